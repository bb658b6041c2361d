// The New dialog: every size on each side whatever the settings, what it preselects, what
// "You can select" does, and the point counts it returns.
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
  EXPECT_TRUE(dlg.sizeTypeBox()->isEnabled());
  EXPECT_EQ(dlg.okButton()->text(), "OK");
  EXPECT_EQ(dlg.cancelButton()->text(), "Cancel");
  EXPECT_GE(dlg.width(), 400);
  EXPECT_GE(dlg.height(), 105);
}

struct ListCase {
  bool dividedHorizontal;
  int meshSizeType;
  int pWidth, pHeight;    // face counts handed to the dialog
  QString width, height;  // entries selected
  int sizeTypeIndex;
};

// Every setting offers every face count on each side, as turnel4-cli makes them (the first
// sizes of the width first), and preselects the current size.
TEST_F(NewDialogTest, EverySideOffersEverySizeWhateverTheSettings) {
  const QStringList widths = {"16", "32", "64", "4", "8", "128", "256"};
  const QStringList heights = {"4", "8", "16", "32", "64", "128", "256"};
  const ListCase cases[] = {
      {true, 0, 32, 32, "32", "32", 0},     {true, 0, 64, 16, "64", "16", 0},
      {true, 0, 256, 128, "256", "128", 0}, {true, 1, 16, 256, "16", "256", 1},
      {true, 2, 4, 8, "4", "8", 1},         {false, 0, 256, 4, "256", "4", 0},
      {false, 1, 128, 32, "128", "32", 1},  {false, 2, 8, 256, "8", "256", 1},
  };
  TNewDlg dlg;
  for (const ListCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "DH " << c.dividedHorizontal << " type " << c.meshSizeType
                                      << " " << c.pWidth << "x" << c.pHeight);
    configure(c.dividedHorizontal, c.meshSizeType);
    dlg.prepare(settings_, 0, c.pWidth, c.pHeight);
    EXPECT_EQ(items(dlg.widthBox()), widths);
    EXPECT_EQ(items(dlg.heightBox()), heights);
    EXPECT_EQ(dlg.widthBox()->currentText(), c.width);
    EXPECT_EQ(dlg.heightBox()->currentText(), c.height);
    EXPECT_TRUE(dlg.widthBox()->isEnabled());
    EXPECT_TRUE(dlg.heightBox()->isEnabled());
    EXPECT_EQ(dlg.sizeTypeBox()->currentIndex(), c.sizeTypeIndex);
  }
}

// "single prim": a choice of the first side sets the other to make one prim, which may then
// be changed; "single prim and multiple prims": each side on its own.
TEST_F(NewDialogTest, YouCanSelectTiesTheSidesOnlyForASinglePrim) {
  TNewDlg dlg;
  auto select = [](QComboBox* box, const char* text) {
    box->setCurrentIndex(box->findText(QString::fromLatin1(text)));
  };
  configure(true, 0);
  dlg.prepare(settings_, 0, 32, 32);
  select(dlg.widthBox(), "64");
  EXPECT_EQ(dlg.heightBox()->currentText(), "16");  // 1024 / 64
  select(dlg.heightBox(), "128");                   // the second side stays free
  EXPECT_EQ(dlg.widthBox()->currentText(), "64");
  dlg.storeResult();
  EXPECT_EQ(dlg.SWidth(), 65);
  EXPECT_EQ(dlg.SHeight(), 129);
  EXPECT_EQ(dlg.SMeshSizeType(), 0);

  // Split along i: the height is the first side.
  configure(false, 0);
  dlg.prepare(settings_, 0, 32, 32);
  select(dlg.heightBox(), "256");
  EXPECT_EQ(dlg.widthBox()->currentText(), "4");

  // Multiple prims: nothing follows; switching to "single prim" ties the sides at once.
  configure(true, 1);
  dlg.prepare(settings_, 0, 32, 32);
  select(dlg.widthBox(), "256");
  EXPECT_EQ(dlg.heightBox()->currentText(), "32");
  dlg.storeResult();
  EXPECT_EQ(dlg.SMeshSizeType(), 1);
  dlg.sizeTypeBox()->setCurrentIndex(0);
  EXPECT_EQ(dlg.heightBox()->currentText(), "4");
  dlg.storeResult();
  EXPECT_EQ(dlg.SMeshSizeType(), 0);
  EXPECT_EQ(dlg.SWidth(), 257);
  EXPECT_EQ(dlg.SHeight(), 5);
  // From "single prim" to several prims: the setting that allows every size.
  dlg.sizeTypeBox()->setCurrentIndex(1);
  select(dlg.heightBox(), "128");
  dlg.storeResult();
  EXPECT_EQ(dlg.SMeshSizeType(), 2);
  EXPECT_EQ(dlg.SWidth(), 257);
  EXPECT_EQ(dlg.SHeight(), 129);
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
  dlg.heightBox()->setCurrentIndex(6);  // "256": four prims stacked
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
  // A 97 x 3 grid read from a file: neither side is offered.
  TNewDlg dlg;
  configure(true, 0);
  dlg.prepare(settings_, 0, 96, 2);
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
    dlg.heightBox()->setCurrentIndex(4);  // "64"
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
