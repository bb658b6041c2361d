// A session asks its questions and shows its notices through the prompt it was given, and
// collects the rename notice of its own saves: two sessions never see each other's.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "answer_prompt.h"
#include "qstring_print.h"
#include "session/session.h"
#include "settings/settings.h"

using namespace turnel;

namespace {

class SessionPrompt : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  std::unique_ptr<TSession> started() {
    auto s = std::make_unique<TSession>();
    s->ResizeView(64, 64);
    s->Start();
    return s;
  }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  void writeOld(const char* name) const {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  QByteArray read(const char* name) const {
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir;
};

}  // namespace

TEST_F(SessionPrompt, EachSessionAsksAndNotifiesThroughItsOwnPrompt) {
  auto first = started();
  auto second = started();
  AnswerPrompt one, two;
  first->SetPrompt(&one);
  second->SetPrompt(&two);
  writeOld("a.xml");

  // The overwrite question goes to the saving session's prompt only.
  one.answer = false;
  EXPECT_EQ(first->SaveFile(path("a.xml"), kSaveXml), SaveStatus::Declined);
  EXPECT_EQ(one.asked, 1);
  EXPECT_EQ(two.asked, 0);
  EXPECT_EQ(read("a.xml"), "old");

  // So does the rename notice of a numbered save, once, and it starts empty next time.
  Settings numbered = second->SettingsRecord();
  numbered.FileOverWrite = false;
  second->SetSettings(numbered);
  EXPECT_EQ(second->SaveFile(path("a.xml"), kSaveXml), SaveStatus::Saved);
  EXPECT_EQ(two.notices, QStringList{"File name was renamed to \"a_001.xml\"."});
  EXPECT_TRUE(one.notices.isEmpty());
  EXPECT_EQ(first->SaveFile(path("b.xml"), kSaveXml), SaveStatus::Saved);
  EXPECT_TRUE(one.notices.isEmpty());
  EXPECT_EQ(two.notices.size(), 1);
}

TEST_F(SessionPrompt, WithoutAPromptNothingIsReplaced) {
  auto s = started();
  writeOld("a.xml");
  EXPECT_EQ(s->SaveFile(path("a.xml"), kSaveXml), SaveStatus::Declined);
  EXPECT_EQ(read("a.xml"), "old");

  // A prompt taken back (nullptr) leaves the session without one again.
  AnswerPrompt yes;
  yes.answer = true;
  s->SetPrompt(&yes);
  s->SetPrompt(nullptr);
  EXPECT_EQ(s->SaveFile(path("a.xml"), kSaveXml), SaveStatus::Declined);
  EXPECT_EQ(yes.asked, 0);
  EXPECT_EQ(read("a.xml"), "old");
}
