// The ".dae" row of the shape-file dispatch: the overwrite question, the option dialog's
// answer, the texture and the documents of one export.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "files/file_naming.h"
#include "files/user_prompt.h"
#include "qstring_print.h"
#include "saving.h"
#include "session/shape_files.h"
#include "settings/settings.h"

using namespace turnel;

namespace {

class ColladaFiles : public ::testing::Test, protected Saving {
 protected:
  void SetUp() override {
    CSNew(*cs, SCTYPE_SPHERE, 33, 33, {});
    texture.fill(0xFF204060u);
  }
  QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir dir;
  std::unique_ptr<TCS> cs = NewTCS();
  QImage texture{512, 512, QImage::Format_ARGB32};
};

}  // namespace

TEST_F(ColladaFiles, CancelledDialogWritesNothing) {
  SaveOptions options = saving();
  options.texture = &texture;
  int dialogs = 0;
  options.beforeWrite = [&] {
    ++dialogs;
    return false;
  };
  QString error;
  EXPECT_EQ(SaveShapeFile(*cs, dir.filePath("vase.dae"), options, &error), SaveStatus::Declined);
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(files().isEmpty());

  // The dialog comes first, as it decides which files are written; then "No" to the
  // question about an existing file of the set leaves everything as it was. "vase.DAE"
  // itself is not written by a save with levels of detail, so it is not asked about.
  for (const char* name : {"vase.DAE", "vase-medium.dae"}) {
    QFile old(dir.filePath(name));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  }
  options.beforeWrite = [&] {
    ++dialogs;
    return true;
  };
  prompt.answer = false;
  EXPECT_EQ(SaveShapeFile(*cs, dir.filePath("vase.DAE"), options, &error), SaveStatus::Declined);
  EXPECT_EQ(prompt.asked, 1);
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(files(), (QStringList{"vase-medium.dae", "vase.DAE"}));
}

TEST_F(ColladaFiles, AcceptedDialogWritesTheExport) {
  SaveOptions options = saving();
  options.texture = &texture;
  options.beforeWrite = [this] {
    settings.SaveOBJ2 = true;  // what the option dialog stores on OK
    return true;
  };
  QString error, saved;
  ASSERT_EQ(SaveShapeFile(*cs, dir.filePath("vase.dae"), options, &error, &saved),
            SaveStatus::Saved)
      << error.toStdString();
  EXPECT_EQ(saved, dir.filePath("vase.dae"));
  EXPECT_EQ(files(),
            (QStringList{"vase-Collada.mtl", "vase-Collada.obj", "vase-high.dae", "vase-low.dae",
                         "vase-lowest.dae", "vase-medium.dae", "vase-phisics.dae", "vase-tx.png"}));
  EXPECT_EQ(QImage(dir.filePath("vase-tx.png")).pixel(3, 3), 0xFF204060u);
}

TEST_F(ColladaFiles, WithoutATextureTheGridTemplateIsSaved) {
  settings.SaveLOD = false;
  settings.SaveCubePhisics = false;
  QString error, saved;
  ASSERT_EQ(SaveShapeFile(*cs, dir.filePath("v.dae"), saving(), &error, &saved), SaveStatus::Saved)
      << error.toStdString();
  EXPECT_EQ(files(), (QStringList{"v-tx.png", "v.dae"}));
  const QImage tx(dir.filePath("v-tx.png"));
  EXPECT_EQ(tx.size(), QSize(cs->TextureWidth, cs->TextureHeight));
}

TEST_F(ColladaFiles, WriteErrorsReachTheCaller) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("vase-lowest.dae"));
  SaveOptions options = saving();
  options.texture = &texture;
  QString error;
  prompt.answer = true;  // the folder in the way is one of the set's names: asked first
  SaveReport report;
  EXPECT_EQ(SaveShapeFile(*cs, dir.filePath("vase.dae"), options, &error, nullptr, &report),
            SaveStatus::Failed);
  EXPECT_EQ(prompt.asked, 1);
  EXPECT_TRUE(error.startsWith("Cannot create \"" + dir.filePath("vase-lowest.dae") + "\": "))
      << error.toStdString();
  // The message says what the failed save left behind.
  EXPECT_TRUE(
      error.endsWith("\r\nWritten: vase-tx.png. Not written: vase-high.dae, "
                     "vase-medium.dae, vase-low.dae, vase-lowest.dae, vase-phisics.dae."))
      << error.toStdString();
  EXPECT_EQ(report.written, QStringList{dir.filePath("vase-tx.png")});
  EXPECT_EQ(files(), QStringList{"vase-tx.png"});  // the texture came first and stays
}
