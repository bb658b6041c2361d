// Runs the built turnel4-cli as a user would, in temporary folders.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "cli_runner.h"
#include "files/xml_document.h"
#include "qstring_print.h"
#include "settings/settings.h"

namespace {

using Result = CliResult;

// Joins the TURNEL_TEST_DATA folder, its "xml" subfolder and the bare file name, so
// fixture("small_plane.xml") names a file in the test data, not in the run's temporary folder.
QString fixture(const char* name) { return QStringLiteral(TURNEL_TEST_DATA "/xml/") + name; }

// Gives an empty array when the file cannot be opened, so a missing output fails a comparison
// against real content instead of stopping the test.
QByteArray readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Makes the parent folders first, which setupIni() needs for its nested path; a failed open is a
// fatal failure that returns from this helper only, and the calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class Cli : public ::testing::Test {
 protected:
  // Stops every test before it starts when the runner has no program to run, and reports the
  // program path it looked for.
  void SetUp() override { ASSERT_TRUE(cli.ready()) << cli.program().toStdString(); }

  // The settings folder of the editor lives under this run's own data folder.
  QString setupIni() const { return dir.filePath("data/ORVAE PROJECT/turnel4/Setup.ini"); }

  Result run(const QStringList& args) const { return cli.run(args); }

  // Runs "info" on a file and parses its standard output as one JSON object; the default extra
  // argument "--defaults" keeps any Setup.ini out of the result, and on a bad exit or non-object
  // output the returned object is empty, so the caller's field checks fail as well.
  QJsonObject info(const QString& file, const QStringList& extra = {"--defaults"}) const {
    const Result r = run(QStringList{"info", file} + extra);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8());
    EXPECT_TRUE(doc.isObject()) << r.out.toStdString();
    return doc.object();
  }

  QString path(const QString& name) const { return dir.filePath(name); }

  CliRunner cli;
  // A reference into the runner's own temporary folder; it is bound during construction, so cli
  // must stay declared above it.
  const QTemporaryDir& dir = cli.dir();
};

}  // namespace

// Covers four types times eight sizes, 32 new files in all, and reads each back with "info" using
// the default settings.
TEST_F(Cli, NewWritesEveryTypeAndSize) {
  const char* types[] = {"sphere", "torus", "plane", "cylinder"};
  const char* names[] = {"SPHERE", "TORUS", "PLANE", "CYLINDER"};
  // Runs from 4 to 256 on each axis, narrow against wide, plus the largest square.
  const int sizes[][2] = {{4, 256}, {8, 128}, {16, 64}, {32, 32},
                          {64, 16}, {128, 8}, {256, 4}, {256, 256}};
  for (int t = 0; t < 4; ++t) {
    for (const auto& s : sizes) {
      const QString size = QStringLiteral("%1x%2").arg(s[0]).arg(s[1]);
      // One file per pair, such as "sphere-4x256.xml", so no run meets an existing file and needs
      // --force.
      const QString out = path(QStringLiteral("%1-%2.xml").arg(types[t], size));
      const Result r = run({"new", types[t], size, out, "--defaults"});
      ASSERT_EQ(r.code, 0) << r.err.toStdString();
      const QJsonObject o = info(out);
      EXPECT_EQ(o["type"].toString(), names[t]) << size.toStdString();
      // There is one more point than segments on each axis: 8x128 reports [9, 129].
      EXPECT_EQ(o["points"].toArray(), (QJsonArray{s[0] + 1, s[1] + 1}));
      // The default of -1 makes a missing key fail here instead of passing as 0.
      EXPECT_EQ(o["selected"].toInt(-1), 0);
      EXPECT_EQ(o["locked"].toInt(-1), 0);
      EXPECT_EQ(o["groups"].toInt(-1), 0);
      EXPECT_EQ(o["objectSize"].toArray(), (QJsonArray{1.0, 1.0, 1.0}));
    }
  }
}

TEST_F(Cli, InfoReportsCountsSizeAndBounds) {
  // Switching MaximizeWithSymmetry off gives the stored coordinates unscaled.
  QJsonObject o =
      info(fixture("small_plane.xml"), {"--defaults", "--set", "MaximizeWithSymmetry=0"});
  EXPECT_EQ(o["type"].toString(), "PLANE");
  EXPECT_EQ(o["points"].toArray(), (QJsonArray{3, 2}));
  EXPECT_EQ(o["locked"].toInt(), 2);
  EXPECT_EQ(o["groups"].toInt(), 2);
  EXPECT_EQ(o["objectSize"].toArray(), (QJsonArray{0.3, 1.0, 64.0}));
  EXPECT_EQ(o["min"].toArray(), (QJsonArray{-0.9921875, 0.0, -0.9921875}));
  EXPECT_EQ(o["max"].toArray(), (QJsonArray{1.0, 0.0, 1.0}));

  // The exact text: one JSON object, numbers with eight decimals.
  const Result r =
      run({"info", fixture("small_plane.xml"), "--defaults", "--set", "MaximizeWithSymmetry=0"});
  // Compares the whole standard output, key order, spacing and the final newline included.
  EXPECT_EQ(r.out,
            "{\"type\": \"PLANE\", \"points\": [3, 2], \"selected\": 0, \"locked\": 2, "
            "\"groups\": 2, \"objectSize\": [0.30000000, 1.00000000, 64.00000000], "
            "\"min\": [-0.99218750, 0.00000000, -0.99218750], "
            "\"max\": [1.00000000, 0.00000000, 1.00000000]}\n");

  // Every read shrinks by 127/128 with "MaximizeWithSymmetry" on (the default).
  o = info(fixture("small_plane.xml"));
  // Here max x is the stored 1.0 times 127/128, which is 0.9921875.
  EXPECT_EQ(o["max"].toArray()[0].toDouble(), 0.9921875);

  o = info(fixture("groups_5_2.xml"));
  EXPECT_EQ(o["type"].toString(), "TORUS");
  EXPECT_EQ(o["groups"].toInt(), 2);
}

// With the default settings every XML read multiplies the shape by 127/128; the writer
// multiplies by 128/127 to match, so convert a -> b -> c gives the same shape three times
// (to eight decimals) and b and c are the same document.
TEST_F(Cli, OpenAndSaveAgainChangesNothingWithTheDefaults) {
  using namespace turnel;
  ASSERT_EQ(run({"new", "sphere", "64x32", path("sphere.xml"), "--defaults"}).code, 0);
  // Gives the round trip a shape whose points have been moved away from the generated grid.
  ASSERT_EQ(run({"apply", path("sphere.xml"), path("edited.xml"), "--defaults", "-c", "Select All",
                 "-c", "Twist+", "-c", "Gauss Smooth", "-c", "Octagon"})
                .code,
            0);
  for (const QString& a : {fixture("small_plane.xml"), fixture("groups_5_2.xml"),
                           path("sphere.xml"), path("edited.xml")}) {
    SCOPED_TRACE(a.toStdString());
    // Both outputs are deleted on each pass, because otherwise the second source would meet
    // existing files and, with overwriting refused by default, exit 1.
    const QString b = path("b.xml"), c = path("c.xml");
    QFile::remove(b);
    QFile::remove(c);
    Result r = run({"convert", a, b, "--defaults"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = run({"convert", b, c, "--defaults"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Splits both documents into lines so that line index 2, the author line, can be dropped
    // before comparing.
    QList<QByteArray> bl = readAll(b).split('\n'), cl = readAll(c).split('\n');
    ASSERT_EQ(bl.size(), cl.size());
    bl.removeAt(2);  // the author line names whoever converted it
    cl.removeAt(2);
    EXPECT_EQ(bl, cl);

    auto shapeA = NewTCS(), shapeB = NewTCS(), shapeC = NewTCS();
    ASSERT_TRUE(XMLLoad(*shapeA, a, true));
    ASSERT_TRUE(XMLLoad(*shapeB, b, true));
    ASSERT_TRUE(XMLLoad(*shapeC, c, true));
    // The source and the second copy must have the same grid before their points are compared one
    // by one.
    ASSERT_EQ(shapeA->CPMaxI, shapeC->CPMaxI);
    ASSERT_EQ(shapeA->CPMaxJ, shapeC->CPMaxJ);
    for (int i = 0; i < shapeA->CPMaxI; ++i)
      for (int j = 0; j < shapeA->CPMaxJ; ++j)
        for (int k = 0; k < 3; ++k) {
          // 5e-9 is half of the last printed decimal (1e-8), so a value that drifted by a whole
          // step on either trip fails.
          ASSERT_NEAR(shapeB->CP[i][j][k], shapeA->CP[i][j][k], 5e-9) << i << "," << j;
          ASSERT_NEAR(shapeC->CP[i][j][k], shapeA->CP[i][j][k], 5e-9) << i << "," << j;
        }
  }
}

TEST_F(Cli, XmlRoundTripIsByteForByte) {
  // With MaximizeWithSymmetry off, neither the read nor the write scales the shape, so a new file
  // and its converted copy can match byte for byte.
  const QStringList keep{"--defaults", "--set", "MaximizeWithSymmetry=0"};
  ASSERT_EQ(run(QStringList{"new", "cylinder", "16x64", path("a.xml")} + keep).code, 0);
  const Result r = run(QStringList{"convert", path("a.xml"), path("b.xml")} + keep);
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(readAll(path("a.xml")), readAll(path("b.xml")));

  // Locks and groups survive too (ids in first-appearance order come back unchanged);
  // only the author line names whoever converted it.
  QByteArray doc = readAll(fixture("small_plane.xml"));
  // Renumbers the fixture's group ids 2 and 5 to 0 and 1 before converting, so the document
  // written back can be compared with this edited text.
  doc.replace("id=\"2\"", "id=\"0\"").replace("id=\"5\"", "id=\"1\"");
  writeFile(path("c.xml"), doc);
  ASSERT_EQ(run(QStringList{"convert", path("c.xml"), path("d.xml")} + keep).code, 0);
  QList<QByteArray> a = doc.split('\n'), b = readAll(path("d.xml")).split('\n');
  ASSERT_EQ(a.size(), b.size());
  a.removeAt(2);
  b.removeAt(2);
  EXPECT_EQ(a, b);
}

TEST_F(Cli, OverwriteNeedsForceAndNumbersWhenOff) {
  ASSERT_EQ(run({"new", "sphere", "32x32", path("s.xml"), "--defaults"}).code, 0);
  // Marks the file with known bytes so that any write over it shows up.
  writeFile(path("s.xml"), "precious");

  // Without --force the run must fail with exit 1, point the user at --force and leave the file
  // unchanged.
  Result r = run({"new", "torus", "32x32", path("s.xml"), "--defaults"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("--force")) << r.err.toStdString();
  EXPECT_EQ(readAll(path("s.xml")), "precious");

  r = run({"new", "torus", "32x32", path("s.xml"), "--defaults", "--force"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  // The torus stitching attribute proves that --force really replaced the file.
  EXPECT_TRUE(readAll(path("s.xml")).contains("stitching_type=\"Torus\""));

  writeFile(path("s.xml"), "precious");
  // With "File OverWrite" off, each run takes the next free number (s_001, then s_002), reports
  // the new name on standard error and still exits 0.
  for (const char* expected : {"s_001.xml", "s_002.xml"}) {
    r = run({"new", "plane", "8x8", path("s.xml"), "--defaults", "--set", "File OverWrite=0"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QStringLiteral("File name was renamed to \"%1\".\n").arg(expected));
    EXPECT_TRUE(QFileInfo::exists(path(expected)));
  }
  EXPECT_EQ(readAll(path("s.xml")), "precious");
}

TEST_F(Cli, ReadsTheEditorsSetupIniButNeverWritesIt) {
  // Without a Setup.ini the defaults hold, and none is created.
  ASSERT_EQ(run({"new", "sphere", "16x64", path("a.xml")}).code, 0);
  EXPECT_FALSE(QFileInfo::exists(setupIni()));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("data/ORVAE PROJECT")));
  // The first run created a.xml, so this one meets an existing file with the default overwrite
  // setting and, lacking --force, exits 1.
  EXPECT_EQ(run({"new", "sphere", "16x64", path("a.xml")}).code, 1);

  const QByteArray ini = "[Setup]\r\nFile OverWrite=0\r\n";
  writeFile(setupIni(), ini);
  Result r = run({"new", "sphere", "16x64", path("a.xml")});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  // The Setup.ini switched overwriting off, so the existing a.xml makes this run number its
  // output.
  EXPECT_TRUE(QFileInfo::exists(path("a_001.xml")));
  EXPECT_EQ(readAll(setupIni()), ini);

  // --defaults ignores it; --set overrides it; --settings reads another file.
  EXPECT_EQ(run({"new", "sphere", "16x64", path("a.xml"), "--defaults"}).code, 1);
  // A --set overrides the Setup.ini value and brings the refusal back.
  EXPECT_EQ(run({"new", "sphere", "16x64", path("a.xml"), "--set", "File OverWrite=1"}).code, 1);
  writeFile(path("other.ini"), "[Setup]\r\nFile OverWrite=1\r\n");
  EXPECT_EQ(run({"new", "sphere", "16x64", path("a.xml"), "--settings", path("other.ini")}).code,
            1);
  // None of the three refused runs produced the next numbered name, so each one wrote nothing.
  EXPECT_FALSE(QFileInfo::exists(path("a_002.xml")));
}

TEST_F(Cli, UsageErrorsExitWithTwo) {
  // Covers no command, an unknown command, a missing output, an unknown type, size strings that
  // are rejected, an unknown extension, wrong argument counts, and bad, incomplete or conflicting
  // options.
  const QStringList cases[] = {
      {},
      {"frobnicate"},
      {"new", "sphere", "32x32"},
      {"new", "cone", "32x32", "x.xml"},
      {"new", "sphere", "32x33", "x.xml"},
      {"new", "sphere", "2x32", "x.xml"},
      {"new", "sphere", "512x32", "x.xml"},
      {"new", "sphere", "32", "x.xml"},
      {"new", "sphere", "32x32", "x.unknown"},
      {"info"},
      {"info", "a.xml", "b.xml"},
      {"info", "a.xml", "--bogus"},
      {"info", "a.xml", "--set"},
      {"info", "a.xml", "--set", "NoSuchKey=1"},
      {"info", "a.xml", "--set", "novalue"},
      {"info", "a.xml", "--defaults", "--settings", "x.ini"},
  };
  for (const auto& args : cases) {
    const Result r = run(args);
    EXPECT_EQ(r.code, 2) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
    // Each usage error must also explain itself on standard error.
    EXPECT_FALSE(r.err.isEmpty());
  }
  // None of the rejected "new" cases may leave x.xml in the run's folder.
  EXPECT_FALSE(QFileInfo::exists(path("x.xml")));

  const Result help = run({"--help"});
  EXPECT_EQ(help.code, 0);
  // Help goes to standard output with exit 0, unlike the usage errors above.
  EXPECT_TRUE(help.out.startsWith("Usage: turnel4-cli")) << help.out.toStdString();
}

TEST_F(Cli, ReadAndWriteFailuresExitWithOne) {
  struct Case {
    const char* fixture;
    const char* message;
  } cases[] = {
      {"bad_root.xml", "XML Read Error: document not found.\n"},
      {"bad_version.xml", "XML Read Error: ORVAE header not found.\n"},
      {"truncated.xml", nullptr},
      {"grid_too_big.xml", nullptr},
      {"missing_attribute.xml", nullptr},
      {"entity_bomb.xml", nullptr},
  };
  for (const auto& c : cases) {
    // Each broken fixture goes through both a read-only command and one that would write, and both
    // must fail with exit 1.
    for (const char* cmd : {"info", "convert"}) {
      QStringList args{cmd, fixture(c.fixture)};
      if (QByteArray(cmd) == "convert") args << path("out.xml");
      const Result r = run(args + QStringList{"--defaults"});
      EXPECT_EQ(r.code, 1) << c.fixture;
      // Nothing goes to standard output on failure, so no partial JSON is printed.
      EXPECT_TRUE(r.out.isEmpty());
      if (c.message)
        EXPECT_EQ(r.err, c.message);
      else
        EXPECT_TRUE(r.err.startsWith("XML Read Error: ")) << r.err.toStdString();
      EXPECT_FALSE(QFileInfo::exists(path("out.xml")));  // a failed read writes nothing
    }
  }

  // A missing input file counts as a read error (exit 1), not as a usage error (exit 2).
  Result r = run({"info", path("missing.xml"), "--defaults"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.startsWith("XML Read Error: ")) << r.err.toStdString();

  // An output folder that does not exist fails the write with exit 1 and a message.
  r = run({"new", "sphere", "32x32", path("no/such/folder/x.xml"), "--defaults"});
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(r.err.isEmpty());

  // A --settings file that does not exist is a runtime failure (exit 1) whose message names the
  // file, unlike the usage errors that exit with 2.
  r = run({"info", fixture("small_plane.xml"), "--settings", path("none.ini")});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("none.ini")) << r.err.toStdString();
}
