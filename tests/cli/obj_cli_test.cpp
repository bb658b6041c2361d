// turnel4-cli with OBJ meshes and lathe templates.
#include <gtest/gtest.h>

#include "cli_runner.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// Fixture for tests that run the command-line program through a CliRunner and read back what it
// wrote into the runner's temporary directory.
class ObjCli : public ::testing::Test {
 protected:
  // A runner that is not ready stops the test before its body, and the failure message names the
  // program path.
  void SetUp() override { ASSERT_TRUE(cli.ready()) << cli.program().toStdString(); }

  // Returns only the exit status. When out is given, the standard output is copied into it so that
  // the caller can parse the JSON that info prints.
  int run(const QStringList& args, QString* out = nullptr) const {
    const CliResult r = cli.run(args);
    if (out) *out = r.out;
    return r.code;
  }

  // Returns the first line that starts with "f ", trimmed. The result is empty if the file cannot
  // be opened or holds no face line.
  QByteArray faceLine(const QString& file) const {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& l : f.readAll().split('\n'))
      if (l.startsWith("f ")) return l.trimmed();
    return {};
  }

  CliRunner cli;
  // A reference into cli. It is declared after cli because members are initialised in declaration
  // order, so cli exists when dir binds to it.
  const QTemporaryDir& dir = cli.dir();
};

}  // namespace

TEST_F(ObjCli, WritesTrianglesOrQuadranglesAndReadsThemBack) {
  const QString tri = dir.filePath("s.obj"), quad = dir.filePath("q.obj");
  ASSERT_EQ(run({"new", "sphere", "32x32", tri, "--defaults"}), 0);
  ASSERT_EQ(run({"new", "sphere", "32x32", quad, "--defaults", "--quads"}), 0);
  // Each vertex of a face is written as a/b/c with two slashes. Three vertices give 6 slashes and
  // four give 8.
  EXPECT_EQ(faceLine(tri).count('/'), 6);
  EXPECT_EQ(faceLine(quad).count('/'), 8);
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("q.mtl")));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("q.png")));

  for (const QString& f : {tri, quad}) {
    QString out;
    ASSERT_EQ(run({"info", f, "--defaults"}, &out), 0);
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(o["type"].toString(), "SPHERE");
    // A request for 32x32 cells reads back as 33 points each way, for both the triangle file and
    // the quadrangle file.
    EXPECT_EQ(o["points"].toArray(), (QJsonArray{33, 33}));
  }
  // Giving --quads an explicit value is refused with status 2, not the status 1 that bad input
  // gets.
  EXPECT_EQ(run({"new", "sphere", "32x32", tri, "--defaults", "--quads=1"}), 2);
}

TEST_F(ObjCli, ConvertsATemplate) {
  const QString out = dir.filePath("vase.xml");
  ASSERT_EQ(run({"convert", TURNEL_TEST_DATA "/template/vase_v3_33.txt", out, "--defaults"}), 0);
  QString text;
  ASSERT_EQ(run({"info", out, "--defaults"}, &text), 0);
  const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
  EXPECT_EQ(o["type"].toString(), "SPHERE");
  EXPECT_EQ(o["points"].toArray(), (QJsonArray{33, 33}));
  // --force lets the command replace the vase.xml written above, so the nonzero status comes from
  // the bad template and not from the existing output.
  EXPECT_NE(
      run({"convert", TURNEL_TEST_DATA "/template/wrong_count.txt", out, "--defaults", "--force"}),
      0);
}
