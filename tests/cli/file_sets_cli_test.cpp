// turnel4-cli and the files of one save: --force for every file of the set, one numbered
// base with "File OverWrite" off, and exit 1 with the old files whole on a full disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "cli_runner.h"
#include "qstring_print.h"
#include "small_disk.h"

namespace {

// Gives an empty array when the file cannot be opened, so a file that was never written compares
// unequal to "old".
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates no folders; each path used here is directly inside the runner's temporary folder.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class CliFileSets : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cli.ready()) << cli.program().toStdString(); }
  QString path(const QString& name) const { return cli.path(name); }
  CliRunner cli;
};

}  // namespace

TEST_F(CliFileSets, ReplacingAnyFileOfTheSetNeedsForce) {
  // pot.obj is new, but its material and texture are not.
  writeFile(path("pot.png"), "old");
  writeFile(path("pot.mtl"), "old");
  CliResult r = cli.run({"new", "sphere", "8x8", path("pot.obj"), "--defaults"});
  EXPECT_EQ(r.code, 1);
  // The plural message lists the clashing files, the material before the texture, and names them
  // by full path.
  EXPECT_EQ(r.err,
            QStringLiteral("turnel4-cli: \"%1\", \"%2\" already exist and \"File OverWrite\" "
                           "is on; use --force to replace them\n")
                .arg(path("pot.mtl"), path("pot.png")));
  EXPECT_EQ(readAll(path("pot.png")), "old");
  EXPECT_EQ(readAll(path("pot.mtl")), "old");
  // The refusal happens before any write, so not even the OBJ file, which was free, is created.
  EXPECT_FALSE(QFileInfo::exists(path("pot.obj")));

  // One file keeps the one-file message; the Collada set is asked about its documents,
  // not about the "vase.dae" it never writes.
  writeFile(path("vase.dae"), "old");
  writeFile(path("vase-phisics.dae"), "old");
  r = cli.run({"new", "sphere", "8x8", path("vase.dae"), "--defaults"});
  EXPECT_EQ(r.code, 1);
  // The singular message names only vase-phisics.dae; the "old" vase.dae is not part of the set
  // and is not mentioned.
  EXPECT_EQ(r.err,
            QStringLiteral("turnel4-cli: \"%1\" already exists and \"File OverWrite\" is on; "
                           "use --force to replace it\n")
                .arg(path("vase-phisics.dae")));
  EXPECT_EQ(readAll(path("vase-phisics.dae")), "old");
  // The high-level document was free, yet it is not written either, because the set is refused as
  // a whole.
  EXPECT_FALSE(QFileInfo::exists(path("vase-high.dae")));

  r = cli.run({"new", "sphere", "8x8", path("pot.obj"), "--defaults", "--force"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  // The forced run rewrites the material with CRLF lines that refer to the texture by its bare
  // file name.
  EXPECT_EQ(readAll(path("pot.mtl")), "newmtl derod\r\nmap_Kd pot.png\r\n");
  EXPECT_FALSE(QImage(path("pot.png")).isNull());
}

// Only vase-lowest.dae clashes, yet every file of the set moves to the base vase_001, so the set
// never mixes two bases.
TEST_F(CliFileSets, NumberingMovesTheWholeSet) {
  writeFile(path("vase-lowest.dae"), "old");
  const CliResult r = cli.run(
      {"new", "sphere", "8x8", path("vase.dae"), "--defaults", "--set", "File OverWrite=0"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  // Listed sorted by name, so the expected list below is in alphabetical order and not in write
  // order.
  QStringList files = QDir(cli.dir().path()).entryList({"vase*"}, QDir::Files, QDir::Name);
  EXPECT_EQ(files, (QStringList{"vase-lowest.dae", "vase_001-high.dae", "vase_001-low.dae",
                                "vase_001-lowest.dae", "vase_001-medium.dae",
                                "vase_001-phisics.dae", "vase_001-tx.png"}));
  EXPECT_EQ(readAll(path("vase-lowest.dae")), "old");
  // The documents refer to the texture of their own set.
  EXPECT_TRUE(
      readAll(path("vase_001-high.dae")).contains("<init_from>vase_001-tx.png</init_from>"));
  // Each renamed file is reported once, in write order: texture, then lowest, low, medium, high
  // and the physics document.
  EXPECT_EQ(r.err,
            "File name was renamed to \"vase_001-tx.png\".\n"
            "File name was renamed to \"vase_001-lowest.dae\".\n"
            "File name was renamed to \"vase_001-low.dae\".\n"
            "File name was renamed to \"vase_001-medium.dae\".\n"
            "File name was renamed to \"vase_001-high.dae\".\n"
            "File name was renamed to \"vase_001-phisics.dae\".\n");
}

TEST_F(CliFileSets, AFullDiskExitsWithOneAndKeepsTheOldFile) {
  turnel::test::SmallDisk disk;
  // Skips, with the reason given, where no small disk can be set up.
  if (!disk.skipReason().empty()) GTEST_SKIP() << disk.skipReason();
  for (const char* name : {"out.xml", "out.tga", "out-phisics.dae", "tx.png"})
    ASSERT_TRUE(disk.put(name, "old"));
  // Fills the disk after the "old" files are in place, so the forced writes below have no room.
  disk.fill();
  const QString folder = QString::fromStdString(disk.path());
  struct Case {
    QStringList args;
    QString file;  // the file the message names
  } cases[] = {
      {{"new", "plane", "4x4", folder + "/out.xml", "--defaults", "--force"}, "out.xml"},
      {{"new", "plane", "4x4", folder + "/out.tga", "--defaults", "--force"}, "out.tga"},
      {{"new", "plane", "4x4", folder + "/out.dae", "--defaults", "--force", "--set", "Save LOD=0",
        "--set", "Save Cube Phisics=1"},
       "out-tx.png"},
      {{"texture", QStringLiteral(TURNEL_TEST_DATA "/xml/small_plane.xml"), folder + "/tx.png",
        "--defaults"},
       "tx.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliResult r = cli.run(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("\"" + folder + "/" + c.file + "\": No space left on device"))
        << r.err.toStdString();
  }
  // Every failed forced write left the earlier file's bytes as they were.
  for (const char* name : {"out.xml", "out.tga", "out-phisics.dae", "tx.png"})
    EXPECT_EQ(disk.get(name), "old") << name;
}
