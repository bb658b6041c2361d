// Sets named as the uploader loads them, opened the way the uploader opens them: a script
// that knows nothing of this program follows the sibling rule from the high file; and
// the check finds a set from any of its files, whatever its name ends with.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "cli_runner.h"
#include "gltf_check.h"
#include "qstring_print.h"

namespace {

// Given NAME.ext, the files NAME_LOD2, NAME_LOD1, NAME_LOD0 and NAME_PHYS.ext beside it;
// in each, the node names with the suffix cut off must be the high file's, and the
// materials a subset of the high file's. Prints {"files": [...], "problems": [...]}.
constexpr const char* kSiblingScript = R"PY(
import json, os, re, struct, sys
import xml.etree.ElementTree as ET

def glb(path):
    data = open(path, 'rb').read()
    magic, version, total = struct.unpack_from('<III', data, 0)
    length, kind = struct.unpack_from('<II', data, 12)
    assert magic == 0x46546C67 and kind == 0x4E4F534A
    doc = json.loads(data[20:20 + length])
    nodes = [n.get('name', '') for n in doc.get('nodes', [])]
    used = set()
    for mesh in doc.get('meshes', []):
        for prim in mesh.get('primitives', []):
            if 'material' in prim:
                used.add(doc['materials'][prim['material']].get('name', ''))
    return nodes, used

def dae(path):
    root = ET.parse(path).getroot()
    ns = {'c': 'http://www.collada.org/2005/11/COLLADASchema'}
    nodes = [n.get('name') or n.get('id') for n in root.iterfind('.//c:visual_scene//c:node', ns)]
    used = {m.get('target', '').lstrip('#')
            for m in root.iterfind('.//c:visual_scene//c:instance_material', ns)}
    return nodes, used

high = sys.argv[1]
stem, ext = os.path.splitext(high)
read = glb if ext.lower() == '.glb' else dae
files, problems = [], []
top_nodes, top_materials = read(high)
files.append(os.path.basename(high))
for suffix in ('_LOD2', '_LOD1', '_LOD0', '_PHYS'):
    path = stem + suffix + ext
    if not os.path.isfile(path):
        continue
    files.append(os.path.basename(path))
    nodes, materials = read(path)
    for node in nodes:
        if re.sub(r'_(LOD[0-2]|PHYS)$', '', node) not in top_nodes:
            problems.append('%s: node %s matches no high node' % (files[-1], node))
    if not materials <= top_materials:
        problems.append('%s: materials %s not in the high file' % (files[-1], sorted(materials)))
print(json.dumps({'files': files, 'problems': problems}))
)PY";

class UploaderNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cli.ready()) << cli.program().toStdString();
    QFile script(cli.path("siblings.py"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(kSiblingScript);
  }
  CliResult run(const QStringList& args) const { return cli.run(args); }
  QStringList files(const QString& pattern) const {
    return QDir(cli.dir().path()).entryList({pattern}, QDir::Files, QDir::Name);
  }
  // The sibling script's answer for a high file.
  QJsonObject open(const QString& high) const {
    QProcess p;
    p.setWorkingDirectory(cli.dir().path());
    p.start("/usr/bin/python3", {cli.path("siblings.py"), cli.path(high)});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  }
  static QStringList strings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& s : v.toArray()) out << s.toString();
    return out;
  }
  bool copy(const QString& from, const QString& to) const {
    return QFile::copy(cli.path(from), cli.path(to));
  }

  CliRunner cli;
};

}  // namespace

TEST_F(UploaderNames, SetsOpenFromTheHighFile) {
  ASSERT_EQ(run({"new", "sphere", "32x32", "ball.xml", "--defaults"}).code, 0);
  ASSERT_EQ(run({"new", "torus", "16x16", "ring.xml", "--defaults"}).code, 0);
  CliResult r = run({"convert", "ball.xml", "ball.glb", "--defaults"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  r = run({"convert", "ball.xml", "ball.dae", "--defaults", "--set", "Uploader Names=1"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(files("ball*"),
            (QStringList{"ball-tx.png", "ball.dae", "ball.glb", "ball.xml", "ball_LOD0.dae",
                         "ball_LOD0.glb", "ball_LOD1.dae", "ball_LOD1.glb", "ball_LOD2.dae",
                         "ball_LOD2.glb", "ball_PHYS.dae", "ball_PHYS.glb"}));
  const QStringList five = {"_LOD2", "_LOD1", "_LOD0", "_PHYS"};
  for (const QString ext : {".glb", ".dae"}) {
    SCOPED_TRACE(ext.toStdString());
    const QJsonObject set = open("ball" + ext);
    QStringList want{"ball" + ext};
    for (const QString& s : five) want << "ball" + s + ext;
    EXPECT_EQ(strings(set["files"]), want);
    EXPECT_EQ(strings(set["problems"]), QStringList{});
  }
  // Without "Uploader Names" the Collada set keeps its names: the script finds the high
  // file alone.
  ASSERT_EQ(run({"convert", "ball.xml", "old.dae", "--defaults"}).code, 0);
  EXPECT_EQ(strings(open("old-high.dae")["files"]), QStringList{"old-high.dae"});
  // The script does see a level that belongs to another model.
  ASSERT_EQ(run({"convert", "ring.xml", "ring.glb", "--defaults"}).code, 0);
  ASSERT_TRUE(copy("ball.glb", "mixed.glb"));
  ASSERT_TRUE(copy("ring_LOD2.glb", "mixed_LOD2.glb"));
  EXPECT_EQ(strings(open("mixed.glb")["problems"]),
            (QStringList{"mixed_LOD2.glb: node ring_LOD2 matches no high node",
                         "mixed_LOD2.glb: materials ['ring-Material'] not in the high file"}));

  // The Khronos validator still finds nothing to say.
  QStringList glbs;
  for (const QString& f : files("ball*.glb")) glbs << cli.path(f);
  QString failure;
  const auto verdicts = gltf_check::Validate(glbs, &failure);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  for (const QString& f : glbs) {
    SCOPED_TRACE(f.toStdString());
    EXPECT_EQ(verdicts.value(f).errors, 0) << verdicts.value(f).messages.toStdString();
    EXPECT_EQ(verdicts.value(f).warnings, 0) << verdicts.value(f).messages.toStdString();
  }

  // The check finds both sets from any of their files, and the .glb set, the .dae set and
  // the shape give the same report, weights included: the blocks are the same meshes.
  const CliResult shape = run({"check", "ball.xml", "--defaults"});
  const CliResult glb = run({"check", "ball_LOD1.glb", "--defaults"});
  const CliResult dae = run({"check", "ball_PHYS.dae", "--defaults"});
  EXPECT_TRUE(glb.out.startsWith("Upload check of ball.glb and 4 more files\n"))
      << glb.out.toStdString();
  EXPECT_TRUE(dae.out.startsWith("Upload check of ball.dae and 4 more files\n"))
      << dae.out.toStdString();
  EXPECT_EQ(glb.out.section('\n', 1), dae.out.section('\n', 1));
  // Only the shape compares other export settings.
  EXPECT_EQ(WithoutSettingsComparison(dae.out.section('\n', 1)),
            WithoutSettingsComparison(shape.out.section('\n', 1)));
}

// A set whose own name ends like a level ("rock-low", "rock-high") is checked as the set
// it is, from its high file; a name that cuts to a set still finds that set.
TEST_F(UploaderNames, CheckTakesTheFileGivenAsWhatItIs) {
  ASSERT_EQ(run({"new", "sphere", "16x16", "ball.xml", "--defaults"}).code, 0);
  ASSERT_EQ(run({"convert", "ball.xml", "rock-low.glb", "--defaults"}).code, 0);
  ASSERT_EQ(run({"convert", "ball.xml", "rock-high.dae", "--defaults"}).code, 0);
  ASSERT_EQ(
      run({"convert", "ball.xml", "stone-high.dae", "--defaults", "--set", "Save LOD=0"}).code, 0);
  // The older glTF names, as earlier versions wrote them.
  const char* older[][2] = {{"rock-low.glb", "pebble-low.glb"},
                            {"rock-low_LOD2.glb", "pebble-low-medium.glb"},
                            {"rock-low_LOD1.glb", "pebble-low-low.glb"},
                            {"rock-low_LOD0.glb", "pebble-low-lowest.glb"},
                            {"rock-low_PHYS.glb", "pebble-low-phisics.glb"}};
  for (const auto& o : older) ASSERT_TRUE(copy(o[0], o[1]));
  const struct {
    const char* given;
    const char* title;
  } cases[] = {
      {"rock-low.glb", "Upload check of rock-low.glb and 4 more files"},
      {"rock-low_LOD0.glb", "Upload check of rock-low.glb and 4 more files"},
      {"pebble-low.glb", "Upload check of pebble-low.glb and 4 more files"},
      {"pebble-low-phisics.glb", "Upload check of pebble-low.glb and 4 more files"},
      {"rock-high.dae", "Upload check of rock-high-high.dae and 4 more files"},
      {"rock-high-lowest.dae", "Upload check of rock-high-high.dae and 4 more files"},
      {"stone-high.dae", "Upload check of stone-high.dae and 1 more files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const CliResult r = run({"check", c.given, "--defaults"});
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.out.section('\n', 0, 0), QString::fromLatin1(c.title));
  }

  const CliResult gone = run({"check", "gone_LOD1.glb", "--defaults"});
  EXPECT_EQ(gone.code, 1);
  EXPECT_TRUE(gone.err.startsWith("turnel4-cli: cannot check: ")) << gone.err.toStdString();
  EXPECT_TRUE(gone.err.contains("gone_LOD1.glb")) << gone.err.toStdString();
}
