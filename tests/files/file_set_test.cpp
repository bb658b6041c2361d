#include "files/file_set.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "answer_prompt.h"
#include "files/user_prompt.h"
#include "qstring_print.h"

using namespace turnel;

namespace {

class FileSet : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir.filePath(name); }
  void touch(const QString& name) const {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // An OBJ-like set: mesh, material, texture.
  static QStringList threeFiles(const QString& base) {
    return {base + ".obj", base + ".mtl", base + ".png"};
  }

  QTemporaryDir dir;
};

}  // namespace

TEST_F(FileSet, OneNumberedBaseForTheWholeSet) {
  // Existing files -> the base chosen with "File OverWrite" off. Any file of the set
  // moves the whole set; files outside it do not.
  struct Case {
    QStringList existing;
    const char* base;
    const char* chosen;
  } cases[] = {
      {{}, "pot", "pot"},
      {{"pot.png"}, "pot", "pot_001"},
      {{"pot.mtl", "pot_001.obj"}, "pot", "pot_002"},
      {{"pot.txt", "pot.dae"}, "pot", "pot"},
      {{"pot_007.png"}, "pot_007", "pot_008"},  // a counter the base has goes on
      {{"pot_999.obj"}, "pot_999", "pot_1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.existing.join(",").toStdString());
    QTemporaryDir fresh;
    for (const QString& e : c.existing) {
      QFile f(fresh.filePath(e));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const FileSetChoice off = ChooseFileSet(fresh.filePath(c.base), threeFiles, false);
    EXPECT_EQ(off.base, fresh.filePath(c.chosen));
    EXPECT_EQ(off.paths, threeFiles(fresh.filePath(c.chosen)));
    EXPECT_EQ(off.renamed, QString(c.base) != c.chosen);
    EXPECT_TRUE(off.existing.isEmpty());

    // On: the base stays and the existing files of the set are listed, in set order.
    const FileSetChoice on = ChooseFileSet(fresh.filePath(c.base), threeFiles, true);
    EXPECT_EQ(on.base, fresh.filePath(c.base));
    EXPECT_FALSE(on.renamed);
    QStringList want;
    for (const QString& p : on.paths)
      if (QFile::exists(p)) want << p;
    EXPECT_EQ(on.existing, want);
  }
}

TEST_F(FileSet, OneQuestionListsTheFilesItWouldReplace) {
  AnswerPrompt prompt;
  EXPECT_TRUE(ConfirmOverwriteSet({}, prompt));
  EXPECT_EQ(prompt.asked, 0);

  // One file keeps the single-file question word for word.
  EXPECT_EQ(OverwriteQuestion({path("pot.obj")}),
            "pot.obj already exists.\r\nDo you want to replace it?");
  EXPECT_EQ(OverwriteQuestion({path("pot.obj"), path("pot.png")}),
            "These files already exist:\r\npot.obj\r\npot.png\r\nDo you want to replace them?");
  prompt.answer = true;
  EXPECT_TRUE(ConfirmOverwriteSet({path("pot.obj"), path("pot.png")}, prompt));
  prompt.answer = false;
  EXPECT_FALSE(ConfirmOverwriteSet({path("pot.obj")}, prompt));
  EXPECT_EQ(prompt.asked, 2);
}

TEST_F(FileSet, MessagesSayWhatWasWritten) {
  const QStringList planned = threeFiles(path("pot"));
  const QString error = "Cannot write \"" + path("pot.mtl") + "\": No space left on device";
  EXPECT_EQ(PartialSaveMessage(error, planned, {}), error);
  EXPECT_EQ(PartialSaveMessage(error, planned, {path("pot.png")}),
            error + "\r\nWritten: pot.png. Not written: pot.obj, pot.mtl.");
  EXPECT_EQ(PartialSaveMessage(error, planned, planned),
            error + "\r\nWritten: pot.obj, pot.mtl, pot.png.");

  EXPECT_EQ(SavedFilesSummary(planned, {}), "");
  EXPECT_EQ(SavedFilesSummary({path("vase.xml")}, {path("vase.xml")}), "Saved vase.xml");
  // The main file is named whatever the writing order.
  EXPECT_EQ(SavedFilesSummary(planned, {path("pot.png"), path("pot.mtl"), path("pot.obj")}),
            "Saved pot.obj and 2 more files");
  EXPECT_EQ(SavedFilesSummary(planned, {path("pot.png"), path("pot.mtl")}),
            "Saved pot.mtl and 1 more file");
  // A file numbered on its own (it appeared after the plan) still counts.
  EXPECT_EQ(SavedFilesSummary(planned, {path("pot_001.png")}), "Saved pot_001.png");
}
