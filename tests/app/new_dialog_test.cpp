// The New dialog: which sizes it offers for every "Mesh Size Type" and split direction,
// what it preselects, and the point counts it returns.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include "app/new_dialog.h"
#include "settings/settings.h"

namespace turnel {
namespace {

QStringList items(const QComboBox* box) {
  QStringList out;
  for (int k = 0; k < box->count(); ++k) out << box->itemText(k);
  return out;
}

class NewDialogTest : public ::testing::Test {
 protected:
  void configure(bool dividedHorizontal, int meshSizeType) {
    settings_.DividedHorizontal = dividedHorizontal;
    settings_.MeshSizeType = meshSizeType;
  }
  Settings settings_;
};

TEST_F(NewDialogTest, FixedControlsAndCaptions) {
  TNewDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "New");
  EXPECT_EQ(items(dlg.typeBox()), QStringList({"SPHERE", "TORUS", "PLANE", "CYLINDER"}));
  EXPECT_EQ(items(dlg.sizeTypeBox()),
            QStringList({"single prim", "single prim and multiple prims"}));
  EXPECT_TRUE(dlg.typeBox()->isEnabled());
  EXPECT_FALSE(dlg.sizeTypeBox()->isEnabled());
  EXPECT_EQ(dlg.okButton()->text(), "OK");
  EXPECT_EQ(dlg.cancelButton()->text(), "Cancel");
  EXPECT_GE(dlg.width(), 400);
  EXPECT_GE(dlg.height(), 105);
}

struct ListCase {
  bool dividedHorizontal;
  int meshSizeType;
  int pWidth, pHeight;          // face counts handed to the dialog
  QStringList widths, heights;  // lists shown
  QString width, height;        // entries selected
  bool heightEnabled;
  int sizeTypeIndex;
};

TEST_F(NewDialogTest, ListsForEveryMeshSizeTypeAndSplit) {
  const QStringList widthChoices = {"16", "32", "64"};
  const QStringList heightChoices = {"4", "8", "16", "32", "64", "128", "256"};
  const ListCase cases[] = {
      // Split along j: the width is chosen, the heights follow.
      {true, 0, 32, 32, widthChoices, {"32"}, "32", "32", false, 0},
      {true, 0, 64, 16, widthChoices, {"16"}, "64", "16", false, 0},
      {true, 1, 16, 64, widthChoices, {"64", "128", "256"}, "16", "64", true, 1},
      {true, 1, 16, 256, widthChoices, {"64", "128", "256"}, "16", "256", true, 1},
      {true, 1, 64, 16, widthChoices, {"16", "32", "64", "128", "256"}, "64", "16", true, 1},
      {true, 2, 32, 32, widthChoices, heightChoices, "32", "32", true, 1},
      {true, 2, 32, 128, widthChoices, heightChoices, "32", "128", true, 1},
      // Split along i: the height is chosen, the widths follow.
      {false, 0, 32, 32, {"32"}, heightChoices, "32", "32", false, 0},
      {false, 0, 256, 4, {"256"}, heightChoices, "256", "4", false, 0},
      {false, 1, 32, 32, {"32", "64", "128", "256"}, heightChoices, "32", "32", true, 1},
      {false, 1, 128, 32, {"32", "64", "128", "256"}, heightChoices, "128", "32", true, 1},
      {false,
       2,
       16,
       64,
       {"4", "8", "16", "32", "64", "128", "256"},
       heightChoices,
       "16",
       "64",
       true,
       1},
  };
  TNewDlg dlg;
  for (const ListCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "DH " << c.dividedHorizontal << " type " << c.meshSizeType
                                      << " " << c.pWidth << "x" << c.pHeight);
    configure(c.dividedHorizontal, c.meshSizeType);
    dlg.prepare(settings_, 0, c.pWidth, c.pHeight);
    EXPECT_EQ(items(dlg.widthBox()), c.widths);
    EXPECT_EQ(items(dlg.heightBox()), c.heights);
    EXPECT_EQ(dlg.widthBox()->currentText(), c.width);
    EXPECT_EQ(dlg.heightBox()->currentText(), c.height);
    EXPECT_EQ(dlg.heightBox()->isEnabled(), c.heightEnabled);
    EXPECT_EQ(dlg.sizeTypeBox()->currentIndex(), c.sizeTypeIndex);
  }
}

TEST_F(NewDialogTest, ChangingTheChoiceRebuildsTheOtherListWithItsPreselection) {
  TNewDlg dlg;
  configure(true, 1);
  dlg.prepare(settings_, 0, 32, 32);
  dlg.widthBox()->setCurrentIndex(0);  // "16"
  EXPECT_EQ(items(dlg.heightBox()), QStringList({"64", "128", "256"}));
  EXPECT_EQ(dlg.heightBox()->currentText(), "64");  // the first: one prim

  configure(true, 2);
  dlg.prepare(settings_, 0, 32, 32);
  dlg.widthBox()->setCurrentIndex(2);  // "64"
  EXPECT_EQ(dlg.heightBox()->count(), 7);
  EXPECT_EQ(dlg.heightBox()->currentText(), "16");  // 1024 / 64
  // Choosing in the dependent list does not touch the choice list.
  dlg.heightBox()->setCurrentIndex(6);
  EXPECT_EQ(items(dlg.widthBox()), QStringList({"16", "32", "64"}));
  EXPECT_EQ(dlg.widthBox()->currentText(), "64");

  configure(false, 1);
  dlg.prepare(settings_, 0, 32, 32);
  dlg.heightBox()->setCurrentIndex(6);  // "256": 1024 / 256 = 4 faces across per prim
  EXPECT_EQ(items(dlg.widthBox()), QStringList({"4", "8", "16", "32", "64", "128", "256"}));
  EXPECT_EQ(dlg.widthBox()->currentText(), "4");
}

TEST_F(NewDialogTest, ResultIsTypeAndPointCounts) {
  TNewDlg dlg;
  configure(true, 0);
  dlg.prepare(settings_, 0, 32, 32);
  dlg.storeResult();
  EXPECT_EQ(dlg.SType(), 0);
  EXPECT_EQ(dlg.SWidth(), 33);
  EXPECT_EQ(dlg.SHeight(), 33);

  // The type preselected comes back when the list is left alone.
  configure(true, 1);
  dlg.prepare(settings_, 2, 16, 64);
  dlg.heightBox()->setCurrentIndex(2);  // "256": four prims stacked
  dlg.storeResult();
  EXPECT_EQ(dlg.SType(), 2);
  EXPECT_EQ(dlg.SWidth(), 17);
  EXPECT_EQ(dlg.SHeight(), 257);

  // With the split along i and a single prim, OK rebuilds a grid of the same size.
  configure(false, 0);
  dlg.prepare(settings_, 3, 64, 16);
  dlg.storeResult();
  EXPECT_EQ(dlg.SType(), 3);
  EXPECT_EQ(dlg.SWidth(), 65);
  EXPECT_EQ(dlg.SHeight(), 17);
}

TEST_F(NewDialogTest, SizesTheListsDoNotOfferStartFrom32) {
  // A 257 x 5 grid read from a file: 256 is not among the widths of a split along j.
  TNewDlg dlg;
  configure(true, 0);
  dlg.prepare(settings_, 0, 256, 4);
  EXPECT_EQ(dlg.widthBox()->currentText(), "32");
  EXPECT_EQ(dlg.heightBox()->currentText(), "32");
  dlg.storeResult();
  EXPECT_EQ(dlg.SWidth(), 33);
  EXPECT_EQ(dlg.SHeight(), 33);

  // An unknown type index is brought into the list.
  dlg.prepare(settings_, 9, 32, 32);
  EXPECT_EQ(dlg.typeBox()->currentIndex(), 3);
}

TEST_F(NewDialogTest, ExecuteReturnsTheChoiceOnOkAndFalseOnCancel) {
  configure(true, 1);
  TNewDlg dlg;
  QTimer::singleShot(0, &dlg, [&] {
    dlg.heightBox()->setCurrentIndex(1);  // width 32: "32", "64", ... -> "64"
    dlg.okButton()->click();
  });
  ASSERT_TRUE(dlg.Execute(settings_, 0, 32, 32));
  EXPECT_EQ(dlg.SWidth(), 33);
  EXPECT_EQ(dlg.SHeight(), 65);

  QTimer::singleShot(0, &dlg, [&] {
    dlg.heightBox()->setCurrentIndex(2);
    dlg.cancelButton()->click();
  });
  EXPECT_FALSE(dlg.Execute(settings_, 0, 16, 16));
  // The previous result stays.
  EXPECT_EQ(dlg.SHeight(), 65);
}

}  // namespace
}  // namespace turnel
