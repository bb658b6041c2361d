/*
 * Tests how output names are chosen and how the user is told about them. ConfirmOverwrite asks the
 * prompt only when the file exists and overwriting is on. UniqueFileName keeps the name or numbers
 * it with a three-digit _NNN counter, adding each rename to a RenameNotice. ShowRenameNotice shows
 * the collected lines once and empties the notice. The remaining checks cover helpers that add
 * suffixes, prim numbers and extensions to paths. An AnswerPrompt stands in for the user,
 * returning a set answer and recording every question and notice it receives.
 */
#include "files/file_naming.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "answer_prompt.h"
#include "files/user_prompt.h"
#include "qstring_print.h"

using namespace turnel;

namespace {

class FileNamingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path(const QString& name) const { return dir.filePath(name); }
  void touch(const QString& name) const {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  QTemporaryDir dir;
  // Records each question and notice, and returns the answer set in answer.
  AnswerPrompt prompt;
  RenameNotice notice;
  // "File OverWrite" off, numbered names noted in `notice`.
  FileNaming numbering{false, &notice};
};

}  // namespace

TEST_F(FileNamingTest, ConfirmOverwriteAsksOnlyForExistingFilesWithOverwriteOn) {
  // A file that does not exist needs no confirmation, so nothing is asked.
  EXPECT_TRUE(ConfirmOverwrite(path("new.tga"), true, prompt));
  EXPECT_TRUE(prompt.questions.isEmpty());

  touch("old.tga");
  prompt.answer = false;
  EXPECT_FALSE(ConfirmOverwrite(path("old.tga"), true, prompt));
  prompt.answer = true;
  EXPECT_TRUE(ConfirmOverwrite(path("old.tga"), true, prompt));
  ASSERT_EQ(prompt.questions.size(), 2);
  // The question names only the file, not its folder.
  EXPECT_EQ(prompt.questions[0], "old.tga already exists.\r\nDo you want to replace it?");

  prompt.answer = false;
  // With overwrite off it returns true without asking, and the question count stays at 2.
  EXPECT_TRUE(ConfirmOverwrite(path("old.tga"), false, prompt));
  EXPECT_EQ(prompt.questions.size(), 2);
}

TEST_F(FileNamingTest, SilentPromptNeverAgreesToOverwrite) {
  touch("old.xml");
  SilentPrompt none;
  // With a SilentPrompt an existing file is never confirmed, since it never agrees to overwrite.
  EXPECT_FALSE(ConfirmOverwrite(path("old.xml"), true, none));
}

TEST_F(FileNamingTest, UniqueFileNameWithOverwriteOnKeepsTheName) {
  touch("a.tga");
  // With overwrite on, the taken name is returned unchanged and nothing is noted.
  EXPECT_EQ(UniqueFileName(path("a"), ".tga", FileNaming{true, &notice}), path("a.tga"));
  EXPECT_TRUE(notice.isEmpty());
}

TEST_F(FileNamingTest, UniqueFileNameNumbersTakenNames) {
  struct Case {
    QStringList existing;
    QString base, ext, result;
  } cases[] = {
      {{}, "a", ".tga", "a.tga"},
      {{"a.tga"}, "a", ".tga", "a_001.tga"},
      {{"a.tga", "a_001.tga"}, "a", ".tga", "a_002.tga"},
      {{"shape_007.tga"}, "shape_007", ".tga", "shape_008.tga"},
      {{"shape_007.tga", "shape_008.tga"}, "shape_007", ".tga", "shape_009.tga"},
      {{"shape_x07.tga"}, "shape_x07", ".tga", "shape_x07_001.tga"},
      {{"shape_000.tga"}, "shape_000", ".tga", "shape_000_001.tga"},
      {{"x_01.tga"}, "x_01", ".tga", "x_01_001.tga"},  // fourth from the end is not "_"
      {{"a.xml"}, "a", ".png", "a.png"},
  };
  for (const auto& c : cases) {
    // Each case runs in a fresh folder, so its existing files don't leak into later cases.
    QTemporaryDir d;
    for (const auto& e : c.existing) {
      QFile f(d.filePath(e));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    notice.clear();
    EXPECT_EQ(UniqueFileName(d.filePath(c.base), c.ext, numbering), d.filePath(c.result))
        << c.base.toStdString();
    // A notice line is expected only when the name actually changed.
    if (c.result == c.base + c.ext)
      EXPECT_TRUE(notice.isEmpty());
    else
      EXPECT_EQ(notice.text(), "File name was renamed to \"" + c.result + "\".");
  }
}

TEST_F(FileNamingTest, CounterIsNotCapped) {
  touch("a_999.obj");
  // Past 999 the counter simply grows to four digits.
  EXPECT_EQ(UniqueFileName(path("a_999"), ".obj", numbering), path("a_1000.obj"));
}

TEST_F(FileNamingTest, RenameNoticeCollectsLinesAndShowsOnce) {
  touch("a.tga");
  touch("b.txt");
  UniqueFileName(path("a"), ".tga", numbering);
  UniqueFileName(path("b"), ".txt", numbering);
  // Both renames arrive as one notice, joined by CR LF, and the notice is emptied afterwards.
  ShowRenameNotice(notice, prompt);
  ASSERT_EQ(prompt.notices.size(), 1);
  EXPECT_EQ(prompt.notices[0],
            "File name was renamed to \"a_001.tga\".\r\nFile name was renamed to \"b_001.txt\".");
  EXPECT_TRUE(notice.isEmpty());
  // An empty notice shows nothing, so the second call adds no entry.
  ShowRenameNotice(notice, prompt);
  EXPECT_EQ(prompt.notices.size(), 1);
}

TEST_F(FileNamingTest, NumberingWithoutANoticeStillNumbers) {
  touch("a.tga");
  // A null notice pointer only turns off the record; numbering still happens.
  EXPECT_EQ(UniqueFileName(path("a"), ".tga", FileNaming{false, nullptr}), path("a_001.tga"));
}

TEST_F(FileNamingTest, SuffixPrimNumbersAndExtensions) {
  // The extension is replaced by the suffix, and a suffix already in place is not added again.
  EXPECT_EQ(EnsureSuffix("/d/model.dae", "-tx", ""), "/d/model-tx");
  EXPECT_EQ(EnsureSuffix("/d/model-tx.dae", "-tx", ""), "/d/model-tx");
  EXPECT_EQ(EnsureSuffix("/d/model.dae", "-tx", ".png"), "/d/model-tx.png");
  EXPECT_EQ(EnsureSuffix("/d/model-tx.png", "-tx", ".png"), "/d/model-tx.png");
  // Only the first occurrence counts.
  EXPECT_EQ(EnsureSuffix("/d/a-tx.png-tx.png", "-tx", ".png"), "/d/a-tx.png-tx-tx.png");

  // Prim numbers are padded to at least two digits and go before the extension.
  EXPECT_EQ(PrimFileName("/d/name.tga", 1), "/d/name-01.tga");
  EXPECT_EQ(PrimFileName("/d/name.tga", 123), "/d/name-123.tga");
  EXPECT_EQ(PrimFileName("/d/name", 4), "/d/name-04");

  // Dots in folder names are not extensions, and only the last dot of the file name counts.
  EXPECT_EQ(ExtractFileExt("/a.b/c"), "");
  EXPECT_EQ(ExtractFileExt("/a/c.tar.gz"), ".gz");
  EXPECT_EQ(ChangeFileExt("/a.b/c", ".xml"), "/a.b/c.xml");
  EXPECT_EQ(ChangeFileExt("c.obj", ".tga"), "c.tga");
  EXPECT_EQ(ExtractFileName("/a/b/c.xml"), "c.xml");
}
