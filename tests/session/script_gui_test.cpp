// The edit script of turnel4-cli apply.
#include <gtest/gtest.h>
#include <QImage>
#include <QTemporaryDir>

#include "session/script.h"
#include "settings/settings.h"

using namespace turnel;

namespace {

struct ScriptFixture : ::testing::Test {
  void SetUp() override {
    s = std::make_unique<TSession>();
    s->ResizeView(640, 640);
    s->Start();
    s->Idle();
    runner = std::make_unique<TScriptRunner>(*s);
  }
  std::unique_ptr<TSession> s;
  std::unique_ptr<TScriptRunner> runner;
};

}  // namespace

TEST_F(ScriptFixture, ErrorsAreTold) {
  struct Case {
    const char* line;
    int code;
    const char* message;
  } cases[] = {
      {"", 0, ""},
      {"# a comment", 0, ""},
      {"Frobnicate", 2, "unknown command: Frobnicate"},
      {"press 10", 2, "expected X Y: press 10"},
      {"press 10 10 hyper", 2, "unknown modifier: press 10 10 hyper"},
      {"key Escape", 2, "expected a key name or code: key Escape"},
      {"new sphere 33x32", 2, "sizes are powers of two from 4 to 256: new sphere 33x32"},
      {"set NoSuchKey=1", 2, "unknown setting: set NoSuchKey=1"},
      {"Rotate+", 1, "disabled: Rotate+"},
      {"Undo", 1, "disabled: Undo"},
      {"update", 1, "disabled: update (not in Warp mode)"},
      {"open /no/such/file.xml", 1, nullptr},
  };
  for (const auto& c : cases) {
    const TScriptResult r = runner->Run(QString::fromUtf8(c.line));
    EXPECT_EQ(r.code, c.code) << c.line;
    if (c.message) {
      EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.line;
    }
  }
}

TEST_F(ScriptFixture, CommandsGesturesAndStatus) {
  EXPECT_EQ(runner->Run("Select All").code, 0);
  EXPECT_EQ(s->CS().Count, 994);
  EXPECT_EQ(runner->Run("Select Reverse").code, 0);
  EXPECT_EQ(s->CS().Count, 0);
  EXPECT_EQ(runner->Run("new torus 16x64").code, 0);
  EXPECT_EQ(s->CS().CPMaxI, 17);
  EXPECT_EQ(s->CS().CPMaxJ, 65);
  EXPECT_EQ(runner->Run("Grid 4").code, 0);
  EXPECT_EQ(s->SettingsRecord().Grid, 4);
  EXPECT_EQ(runner->Run("Far").code, 0);
  EXPECT_EQ(s->SettingsRecord().EditLevel, 4);
  EXPECT_EQ(runner->Run("edit-level Middle").code, 0);
  EXPECT_EQ(s->SettingsRecord().EditLevel, 2);
  EXPECT_EQ(runner->Run("set MaximizeWithSymmetry=0").code, 0);
  EXPECT_FALSE(s->SettingsRecord().MaximizeWithSymmetry);
  EXPECT_EQ(runner->Run("x4").code, 0);
  EXPECT_EQ(s->Page().ZoomGet(), 4);
  EXPECT_EQ(runner->Run("wheel 120 320 320").code, 0);
  EXPECT_EQ(runner->Run("edit-mode Warp").code, 0);
  EXPECT_EQ(s->Page().RgMode, 1);
  EXPECT_EQ(runner->Run("update").code, 0);
  EXPECT_EQ(runner->Run("move 100 100").code, 0);
  const TScriptResult st = runner->Run("status");
  EXPECT_EQ(st.code, 0);
  EXPECT_TRUE(st.output.startsWith("SculptType:TORUS\tAspect Ratio:16x64\t"))
      << st.output.toStdString();
  EXPECT_NE(s->CoordLabel(), "---,---");
}

TEST_F(ScriptFixture, SnapshotAndTextureWritePictures) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_EQ(runner->Run("snapshot " + dir.filePath("view.png")).code, 0);
  ASSERT_EQ(runner->Run("texture " + dir.filePath("tx.png")).code, 0);
  EXPECT_EQ(QImage(dir.filePath("view.png")).size(), QSize(640, 640));
  EXPECT_EQ(QImage(dir.filePath("tx.png")).size(), QSize(512, 512));
  EXPECT_EQ(runner->Run("snapshot /no/such/dir/x.png").code, 1);
}

// `set KEY=VALUE` is a change of settings like the Setup dialog's OK: what depends on the
// setting (here the grid division "Divided Horizontal") follows at once, so the view is the
// one a fresh shape would show.
TEST_F(ScriptFixture, SetRunsWhatTheSetupDialogRuns) {
  Settings settings = s->SettingsRecord();
  settings.DividedHorizontal = false;
  s->SetSettings(settings);
  ASSERT_EQ(runner->Run("new plane 256x4").code, 0);
  ASSERT_EQ(runner->Run("set Divided Horizontal=1").code, 0);
  s->Idle();
  const QImage viaSet = s->Page().Image;
  const QImage textureViaSet = s->Textures().TexturePreview;
  ASSERT_EQ(runner->Run("new plane 256x4").code, 0);
  s->Idle();
  EXPECT_EQ(viaSet, s->Page().Image);
  EXPECT_EQ(textureViaSet, s->Textures().TexturePreview);
}
