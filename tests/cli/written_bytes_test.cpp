// The files of the largest grid (257 x 257), byte for byte: the Collada set with its
// second OBJ and texture, a single Collada document, and OBJ files of triangles and
// quadrangles, from a plain sphere and from the same sphere twisted. The expected
// SHA-256 sums were taken from files written before the export was sped up; the
// Collada documents' creation dates are blanked before hashing.
#include <QCryptographicHash>
#include <QFile>

#include "cli_runner.h"
#include "qstring_print.h"

namespace {

// One row of a table: a file name in the runner's directory and the lowercase hex SHA-256 that its
// bytes must have.
struct Expected {
  const char* file;
  const char* sha256;
};

class WrittenBytes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cli.ready()); }

  // ASSERT in a void helper returns only from the helper, so the test goes on. A file the failed
  // command did not write then shows up as "missing" in the hash table.
  void run(const QStringList& args) {
    const CliResult r = cli.run(args);
    ASSERT_EQ(r.code, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
  }

  // Hashes the whole file and returns lowercase hex. A file that cannot be opened gives "missing",
  // which never equals a 64-digit sum, so the failure names that file.
  QString sha256(const QString& name) const {
    QFile f(cli.path(name));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("missing");
    QByteArray bytes = f.readAll();
    // In Collada documents the first created element and the first modified element are cut out,
    // tags included, so the time of writing does not change the sum.
    if (name.endsWith(QLatin1String(".dae"))) {
      for (const QByteArray& tag : {QByteArrayLiteral("created"), QByteArrayLiteral("modified")}) {
        const qsizetype from = bytes.indexOf("<" + tag + ">");
        const qsizetype to = bytes.indexOf("</" + tag + ">", from);
        // The closing tag is the tag plus 3 bytes. For "created" that is 10 bytes, so the removal
        // runs from the opening "<" through the closing ">".
        if (from >= 0 && to >= 0) bytes.remove(from, to + tag.size() + 3 - from);
      }
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  }

  // Each row is checked with its own EXPECT, so one mismatch does not hide the others. The file
  // name is printed beside the two sums.
  void expectAll(std::initializer_list<Expected> table) const {
    for (const Expected& e : table) EXPECT_EQ(sha256(e.file), e.sha256) << e.file;
  }

  CliRunner cli;
};

// All the texture files in both tests must have this one sum.
constexpr const char* kTexture = "5d8de63aee4f1bbf39bf03ccbfe52479ead7d6220cbb67531b1393e6e1b18d70";

}  // namespace

TEST_F(WrittenBytes, TwistedSphereCollada) {
  run({"new", "sphere", "256x256", "big.xml", "--defaults"});
  run({"apply", "big.xml", "twisted.xml", "--defaults", "-c", "Select All", "-c", "Twist+", "-c",
       "None"});
  // With Save OBJ2=1, the set gains the set-Collada.obj and set-Collada.mtl files checked below.
  run({"convert", "twisted.xml", "set.dae", "--defaults", "--set", "Save OBJ2=1", "--set",
       "Optimize Mesh=2"});
  // The inputs big.xml and twisted.xml are hashed too. A mismatch there points at new or apply,
  // and not at convert.
  expectAll({
      {"big.xml", "83d6c9ddab84c7ae1ddc10bab5d8d558bb2f2220f2275cab1b2e076634fcdbc9"},
      {"twisted.xml", "30f3b613b384dc7654c10a5b3bd6f95a6232601b4df6a8bd329e5fdd5ba4e5d6"},
      {"set-tx.png", kTexture},
      {"set-lowest.dae", "66880812902a3a32445eb6b6d29ae3de52cdafcf409e9b2ba09ba742d5cc5e16"},
      {"set-low.dae", "14f5f703ba740876f74351cd098fb498314da942e2e3277201394e618992b7ee"},
      {"set-medium.dae", "62fedb2fc1e91dc213e6a30126ff3b6203776106887681ffe7c8e67f8e79ff19"},
      {"set-high.dae", "1044aac53c31fa43d2bd13cae71f64632f83ce4cfcf1b3c44145bd4935f375a8"},
      {"set-Collada.mtl", "5d0a26eed74fef18372be440e8c1c9977feb1b86479cc96dcc0c6f5169a9cd9b"},
      {"set-Collada.obj", "194ebe97ae1b416ae210b327f93a91304464d033f2f4616693a213b1ea5e7499"},
      {"set-phisics.dae", "1a6791b1532abd1e9d17521b970938eee9682c02c46777a4737436d529f81deb"},
  });
}

TEST_F(WrittenBytes, SphereSingleDocumentAndObj) {
  run({"new", "sphere", "256x256", "big.xml", "--defaults"});
  run({"apply", "big.xml", "twisted.xml", "--defaults", "-c", "Select All", "-c", "Twist+", "-c",
       "None"});
  // With levels and the physics cube turned off, only plain.dae and its texture are expected in
  // the table.
  run({"convert", "big.xml", "plain.dae", "--defaults", "--set", "Optimize Mesh=1", "--set",
       "Save LOD=0", "--set", "Save Cube Phisics=0"});
  run({"convert", "twisted.xml", "tri.obj", "--defaults"});
  run({"convert", "big.xml", "quad.obj", "--defaults", "--quads"});
  expectAll({
      {"plain-tx.png", kTexture},
      {"plain.dae", "6c5a9c8c1d6bb1e650784558a23a2b258cf4d165f61aaebcb18b5e900de1b8b3"},
      {"tri.png", kTexture},
      {"tri.mtl", "18765e8949bbdb2c967cb221c9221bd08497455b8372e25379f786eb47c9c07d"},
      {"tri.obj", "cdff5857e6ab3101228eb0b35bddeda1bc2c318b16a419f8f390dd9964c89b80"},
      {"quad.png", kTexture},
      {"quad.mtl", "1da05a154af98f785372b1c7ef4e97c5217e8031f37a4be61ef9ba2d6b7fd1f8"},
      {"quad.obj", "e0db0ca95b73b7fed898a3df0d82bd6838d77142af886cb619bb26143729d9fe"},
  });
}
