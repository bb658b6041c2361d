// turnel4-cli apply and texture, run as a user would.
#include <QFile>
#include <QImage>

#include "cli_runner.h"
#include "qstring_print.h"

namespace {

class ApplyCli : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cli.ready());
    ASSERT_EQ(cli.run({"new", "sphere", "32x32", "a.xml", "--defaults"}).code, 0);
  }
  CliRunner cli;
};

}  // namespace

TEST_F(ApplyCli, RunsCommandsAndSaves) {
  const CliResult r = cli.run({"apply", "a.xml", "b.xml", "--defaults", "-c", "Select All", "-c",
                               "Lock", "-c", "status", "-c", "snapshot view.png"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith("SculptType:SPHERE\tAspect Ratio:32x32\tSculpted Prim:a.xml\t"))
      << r.out.toStdString();
  EXPECT_EQ(QImage(cli.path("view.png")).size(), QSize(640, 640));
  const CliResult info = cli.run({"info", "b.xml", "--defaults"});
  EXPECT_TRUE(info.out.contains("\"locked\": 994") || info.out.contains("\"locked\":994"))
      << info.out.toStdString();
}

TEST_F(ApplyCli, ScriptFileViewSizeAndFailures) {
  {
    QFile f(cli.path("edit.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# twist the whole body\r\nSelect All\r\nTwist+\r\nsnapshot v.png\r\nRotate-\r\n");
  }
  // Rotate- needs two selected points: Select All gave them, so the script runs through.
  CliResult r = cli.run(
      {"apply", "a.xml", "-", "--defaults", "--view", "300x200", "--script", cli.path("edit.txt")});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(QImage(cli.path("v.png")).size(), QSize(300, 200));

  // A disabled command fails with its caption, names the line and saves nothing.
  r = cli.run(
      {"apply", "a.xml", "c.xml", "--defaults", "-c", "Select All", "-c", "None", "-c", "Magnet"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("-c #3: disabled: Magnet")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(cli.path("c.xml")));

  r = cli.run({"apply", "a.xml", "c.xml", "--defaults", "-c", "wiggle"});
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.err.contains("unknown command: wiggle")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(cli.path("c.xml")));

  r = cli.run({"apply", "missing.xml", "c.xml", "--defaults"});
  EXPECT_EQ(r.code, 1);
  r = cli.run({"apply", "a.xml", "c.xml", "--defaults", "--view", "0x0"});
  EXPECT_EQ(r.code, 2);
}

TEST_F(ApplyCli, TextureWithAndWithoutOverlay) {
  ASSERT_EQ(cli.run({"texture", "a.xml", "t.png", "--defaults"}).code, 0);
  ASSERT_EQ(cli.run({"texture", "a.xml", "o.png", "--defaults", "--overlay"}).code, 0);
  const QImage t(cli.path("t.png")), o(cli.path("o.png"));
  EXPECT_EQ(t.size(), QSize(512, 512));
  EXPECT_EQ(o.size(), QSize(512, 512));
  EXPECT_NE(t, o);
  EXPECT_EQ(cli.run({"texture", "a.xml", "t.tga", "--defaults"}).code, 2);
}

// A file that cannot be opened stops the script with its name and the reason; nothing is
// saved.
TEST_F(ApplyCli, AFailedOpenNamesTheFileAndSavesNothing) {
  {
    QFile f(cli.path("broken.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  CliResult r = cli.run({"apply", "a.xml", "out.xml", "--defaults", "-c", "Select All", "-c",
                         "open broken.png", "-c", "status"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("-c #2: Cannot open \"broken.png\": ")) << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_FALSE(QFile::exists(cli.path("out.xml")));

  r = cli.run({"apply", "broken.png", "out.xml", "--defaults"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("Cannot open \"broken.png\": ")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(cli.path("out.xml")));
}

// The script's `set` takes the path of the Setup dialog's OK: a changed "Divided
// Horizontal" draws the level colours of the new division at once.
TEST_F(ApplyCli, SetTakesTheSetupPath) {
  ASSERT_EQ(cli.run({"new", "plane", "256x4", "p.xml", "--defaults"}).code, 0);
  const QStringList start{"apply", "p.xml",
                          "-",     "--defaults",
                          "--set", "Divided Horizontal=0",
                          "-c",    "set Divided Horizontal=1"};
  CliResult r = cli.run(start + QStringList{"-c", "snapshot set.png"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  r = cli.run(start + QStringList{"-c", "new plane 256x4", "-c", "snapshot new.png"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QImage a(cli.path("set.png")), b(cli.path("new.png"));
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(a, b);
}

// A file opened by the script brings its own layers: the locks, groups and selection made
// before it are gone, also where the new grid is larger than the old one.
TEST_F(ApplyCli, OpenStartsWithTheLayersOfTheFile) {
  ASSERT_EQ(cli.run({"new", "sphere", "64x16", "b.xml", "--defaults"}).code, 0);
  const CliResult r = cli.run({"apply", "a.xml", "out.xml", "--defaults", "-c", "Select All", "-c",
                               "Lock", "-c", "Group", "-c", "open b.xml"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const CliResult info = cli.run({"info", "out.xml", "--defaults"});
  ASSERT_EQ(info.code, 0) << info.err.toStdString();
  const QString compact = QString(info.out).remove(u' ');
  EXPECT_TRUE(compact.contains("\"points\":[65,17],\"selected\":0,\"locked\":0,\"groups\":0,"))
      << info.out.toStdString();
}
