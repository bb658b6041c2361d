/*
 * Tests the lathe template reader: TemplateLoad reads "radius height" lines between versioned
 * start and end markers and turns them into a sphere-type shape of rings, and ProfileToSphere
 * builds the same kind of shape from profile entries. Each test writes its bytes to a new
 * temporary file through write() and loads them into a 17 x 9 torus from torus(). It then checks
 * the grid size, the ring points through expectRing, or, for a refused input, that the shape is
 * byte-for-byte unchanged. The fixture turns off the symmetric maximum, fixes the poles to the
 * axis and sets the C locale before every test.
 */
#include "files/lathe_template.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

using namespace turnel;

namespace {

const QString kData = QStringLiteral(TURNEL_TEST_DATA "/template/");

class LatheTemplate : public testing::Test {
 protected:
  void SetUp() override {
    options_.maximizeWithSymmetry = false;
    options_.fixedToAxis = true;
    // The parser follows the default QLocale, so each test starts from the C locale, where '.' is
    // the decimal separator.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(dir_.isValid());
  }
  // LocaleDecimalSeparator switches to a German locale; resetting here keeps that from reaching
  // later tests.
  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  QString write(const std::string& bytes) {
    // The counter gives each call its own file (t1.txt, t2.txt, ...), so a test can write several
    // inputs without overwriting an earlier one.
    const QString p = dir_.filePath(QStringLiteral("t%1.txt").arg(++n_));
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
    return p;
  }

  // A template block: `count` lines "radius<sep>height" with radius 10 + k and
  // height 100 + k, between markers of the given versions.
  static std::string block(int version, int count, int endVersion = 0, const char* sep = "\t",
                           const char* eol = "\r\n") {
    std::string s = "--TURNEL DATA V" + std::to_string(version) + eol;
    for (int k = 0; k < count; ++k)
      s += std::to_string(10 + k) + sep + std::to_string(100 + k) + eol;
    // An endVersion of 0 repeats the start version; any other value builds mismatched markers for
    // the rejection cases.
    s += "--END OF TURNEL DATA V" + std::to_string(endVersion ? endVersion : version) + eol;
    return s;
  }

  ShapeReadOptions options_;
  QTemporaryDir dir_;
  int n_ = 0;
};

std::unique_ptr<TCS> torus() {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_TORUS, 17, 9, {});
  return cs;
}

void expectUnchanged(const TCS& got, const TCS& before) {
  EXPECT_EQ(got.ScType, before.ScType);
  EXPECT_EQ(got.CPMaxI, before.CPMaxI);
  EXPECT_EQ(got.CPMaxJ, before.CPMaxJ);
  // Compares the whole CP array, unused slots included, so a refused load that wrote even one
  // point is caught.
  EXPECT_EQ(std::memcmp(&got.CP, &before.CP, sizeof got.CP), 0);
}

// Point (i, j) of a ring of radius r at height h on a grid of I columns.
void expectRing(const TCS& cs, int j, double r, double h) {
  const int I = cs.CPMaxI;
  for (int i = 0; i < I; ++i) {
    // The last column wraps to angle 0 through the modulo, so the seam column repeats column 0.
    // For example, with I = 33, i = 32 gives t = 0.
    const double t = (i % (I - 1)) * 2 * std::numbers::pi / (I - 1);
    EXPECT_NEAR(cs.CP[i][j][0], r * std::cos(t), 1e-12) << i << "," << j;
    EXPECT_NEAR(cs.CP[i][j][1], r * std::sin(t), 1e-12) << i << "," << j;
    EXPECT_DOUBLE_EQ(cs.CP[i][j][2], h) << i << "," << j;
  }
}

}  // namespace

TEST_F(LatheTemplate, VersionThreeGivesSphereOfRings) {
  auto cs = torus();
  cs->SP[3][3] = true;
  cs->GP[4][4] = 7;
  ASSERT_TRUE(TemplateLoad(*cs, write(block(3, 33)), options_));
  EXPECT_EQ(cs->ScType, SCTYPE_SPHERE);
  EXPECT_EQ(cs->CPMaxI, 33);
  EXPECT_EQ(cs->CPMaxJ, 33);
  // Row j comes from line j, so j = 5 has radius 15/128 and height (105 - 127)/128 = -22/128.
  for (int j = 1; j < 32; ++j) expectRing(*cs, j, (10 + j) / 128.0, (100 + j - 127) / 128.0);
  // The poles lie on the axis ("Fixed To axis").
  expectRing(*cs, 0, 0, (100 - 127) / 128.0);
  expectRing(*cs, 32, 0, (132 - 127) / 128.0);
  EXPECT_TRUE(cs->SP[3][3]);  // layers untouched
  EXPECT_EQ(cs->GP[4][4], 7);
}

// Every accepted size gives (I - 1)(J - 1) = 1024 cells: 64 x 16, 32 x 32 and 16 x 64. Versions 1
// and 2 reach J with one line fewer.
TEST_F(LatheTemplate, SizesOfEveryVersion) {
  struct Case {
    int version, lines, I, J;
  } cases[] = {
      {3, 17, 65, 17}, {3, 33, 33, 33}, {3, 65, 17, 65},
      {1, 16, 65, 17}, {1, 32, 33, 33}, {2, 64, 17, 65},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "V" << c.version << " " << c.lines);
    auto cs = torus();
    ASSERT_TRUE(TemplateLoad(*cs, write(block(c.version, c.lines)), options_));
    EXPECT_EQ(cs->CPMaxI, c.I);
    EXPECT_EQ(cs->CPMaxJ, c.J);
  }
}

TEST_F(LatheTemplate, OldVersionsRepeatTheLastLine) {
  options_.fixedToAxis = false;
  auto cs = torus();
  ASSERT_TRUE(TemplateLoad(*cs, write(block(1, 32)), options_));
  ASSERT_EQ(cs->CPMaxJ, 33);
  // Rows 31 and 32 both come from the 32nd line (10 + 31, 100 + 31); row 32 is a pole,
  // collapsed into its column-0 point.
  expectRing(*cs, 31, 41 / 128.0, 4 / 128.0);
  for (int i = 0; i < 33; ++i) {
    // The last line gives radius 10 + 31 = 41 and height 100 + 31 - 127 = 4. Every column holds
    // the column-0 point at angle 0.
    EXPECT_EQ(cs->CP[i][32], (TDbl3D{41 / 128.0, 0, 4 / 128.0}));
    // With the axis setting off the bottom pole is (radius_0, 0, height_0).
    EXPECT_EQ(cs->CP[i][0], (TDbl3D{10 / 128.0, 0, -27 / 128.0}));
  }
}

TEST_F(LatheTemplate, RadiusAndHeightUnits) {
  std::string s = "--TURNEL DATA V3\n";
  for (int k = 0; k < 17; ++k) s += k == 8 ? "64\t127\n" : "0\t0\n";
  s += "--END OF TURNEL DATA V3\n";
  auto cs = torus();
  ASSERT_TRUE(TemplateLoad(*cs, write(s), options_));
  EXPECT_EQ(cs->CP[0][8], (TDbl3D{0.5, 0, 0}));
  // Column 16 of 65 is at angle 16 * 2pi / 64 = pi/2, so the radius 0.5 moves onto y.
  EXPECT_DOUBLE_EQ(cs->CP[16][8][1], 0.5);  // a quarter turn of 64 columns
  EXPECT_EQ(cs->CP[0][0], (TDbl3D{0, 0, -127 / 128.0}));
}

TEST_F(LatheTemplate, FitsIntoTheCubeWithSymmetricMaximum) {
  options_.maximizeWithSymmetry = true;
  auto cs = torus();
  ASSERT_TRUE(TemplateLoad(*cs, write(block(3, 33)), options_));
  // With the symmetric maximum on, both radius and height are multiplied by 0.9921875.
  expectRing(*cs, 5, 15 / 128.0 * 0.9921875, (105 - 127) / 128.0 * 0.9921875);

  // Radii beyond the cube are shrunk until the far side fits -0.9921875.
  std::string s = "--TURNEL DATA V3\n";
  for (int k = 0; k < 17; ++k) s += "256\t127\n";
  s += "--END OF TURNEL DATA V3\n";
  options_.maximizeWithSymmetry = false;
  ASSERT_TRUE(TemplateLoad(*cs, write(s), options_));
  // A radius of 256 / 128 = 2 would leave the cube. After shrinking, column 0 sits at +0.9921875
  // and column 32, half a turn on 65 columns, at -0.9921875.
  EXPECT_DOUBLE_EQ(cs->CP[0][8][0], 0.9921875);
  EXPECT_DOUBLE_EQ(cs->CP[32][8][0], -0.9921875);
}

TEST_F(LatheTemplate, SurroundingTextAndLaterBlocks) {
  auto cs = torus();
  ASSERT_TRUE(TemplateLoad(*cs, kData + "vase_v3_33.txt", options_));
  EXPECT_EQ(cs->CPMaxJ, 33);

  // A second block replaces the first one's markers.
  const std::string two = "intro\r\n" + block(3, 17) + "between\r\n" + block(3, 65) + "outro";
  ASSERT_TRUE(TemplateLoad(*cs, write(two), options_));
  EXPECT_EQ(cs->CPMaxJ, 65);
  // A second start marker without its own end: the data run from it to the first end.
  const std::string restart = "--TURNEL DATA V3\r\n1\t1\r\n" + block(3, 17);
  ASSERT_TRUE(TemplateLoad(*cs, write(restart), options_));
  EXPECT_EQ(cs->CPMaxJ, 17);
  expectRing(*cs, 1, 11 / 128.0, (101 - 127) / 128.0);
}

TEST_F(LatheTemplate, RejectedFilesLeaveTheShape) {
  const std::pair<const char*, std::string> cases[] = {
      {"mismatched versions", block(2, 32, 3)},
      {"wrong count", block(3, 32)},
      {"old version with new count", block(1, 33)},
      {"one field",
       [] {
         std::string s = "--TURNEL DATA V3\n";
         for (int k = 0; k < 33; ++k) s += k == 20 ? "64\n" : "64\t127\n";
         return s + "--END OF TURNEL DATA V3\n";
       }()},
      {"blank data line",
       [] {
         std::string s = "--TURNEL DATA V3\n";
         for (int k = 0; k < 33; ++k) s += k == 3 ? " \t \n" : "64\t127\n";
         return s + "--END OF TURNEL DATA V3\n";
       }()},
      {"end before start", "--END OF TURNEL DATA V3\n" + block(3, 33).substr(0, 100)},
      {"marker with trailing blank",
       [] {
         std::string s = "--TURNEL DATA V3 \n";
         for (int k = 0; k < 33; ++k) s += "64\t127\n";
         return s + "--END OF TURNEL DATA V3\n";
       }()},
      {"markers only", "--TURNEL DATA V3\n--END OF TURNEL DATA V3\n"},
      {"empty", ""},
      {"binary", std::string("\0\x01\xff\r\r\n--TURNEL DATA V", 20)},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    auto cs = torus();
    // The copy is taken before the load, so expectUnchanged compares against the shape as it was.
    auto before = std::make_unique<TCS>(*cs);
    EXPECT_FALSE(TemplateLoad(*cs, write(text), options_));
    expectUnchanged(*cs, *before);
  }
  for (const char* name : {"mismatched_markers.txt", "short_line.txt", "no_end_marker.txt",
                           "wrong_count.txt", "missing.txt"}) {
    SCOPED_TRACE(name);
    auto cs = torus();
    auto before = std::make_unique<TCS>(*cs);
    EXPECT_FALSE(TemplateLoad(*cs, kData + name, options_));
    expectUnchanged(*cs, *before);
  }
}

TEST_F(LatheTemplate, FieldsAndNumbers) {
  // Blanks and control characters separate fields too; extra fields are ignored;
  // text that is not a number counts as 127.
  std::string s = "--TURNEL DATA V3\n";
  // Row 0 is a pole fixed to the axis, so the first line's radius is not checked; the checks start
  // at row 1.
  const char* lines[17] = {"0 127",    "64\v127 extra", "x\t127",   "64\t\t\ty", "  32   127  ",
                           "1e1\t127", "+16\t127",      "-16\t127", "nan\tinf",  "1,000\t127",
                           "0\t127",   "0\t127",        "0\t127",   "0\t127",    "0\t127",
                           "0\t127",   "0\t127"};
  for (const char* l : lines) s += std::string(l) + "\n";
  s += "--END OF TURNEL DATA V3\n";
  auto cs = torus();
  ASSERT_TRUE(TemplateLoad(*cs, write(s), options_));
  const double r[] = {0, 64, 127, 64, 32, 10, 16, -16, 127, 127};
  const double h[] = {127, 127, 127, 127, 127, 127, 127, 127, 127, 127};
  for (int j = 1; j < 10; ++j) {
    SCOPED_TRACE(lines[j]);
    EXPECT_DOUBLE_EQ(cs->CP[0][j][0], r[j] / 128) << j;
    EXPECT_DOUBLE_EQ(cs->CP[0][j][2], (h[j] - 127) / 128) << j;
  }
}

TEST_F(LatheTemplate, LocaleDecimalSeparator) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  std::string s = "--TURNEL DATA V3\n";
  for (int k = 0; k < 17; ++k) s += k == 4 ? "63,5\t127\n" : k == 5 ? "63.5\t0,5\n" : "0\t127\n";
  s += "--END OF TURNEL DATA V3\n";
  auto cs = torus();
  ASSERT_TRUE(TemplateLoad(*cs, write(s), options_));
  EXPECT_DOUBLE_EQ(cs->CP[0][4][0], 63.5 / 128);
  // Under the German locale the comma is the decimal separator, so "0,5" reads as 0.5 and "63.5"
  // falls back to 127.
  EXPECT_DOUBLE_EQ(cs->CP[0][5][0], 127.0 / 128);  // "63.5" is no number here
  EXPECT_DOUBLE_EQ(cs->CP[0][5][2], (0.5 - 127) / 128);

  QLocale::setDefault(QLocale::c());
  // The same file read under the C locale swaps the two results: "63,5" becomes 127 and "63.5"
  // becomes 63.5.
  ASSERT_TRUE(TemplateLoad(*cs, write(s), options_));
  EXPECT_DOUBLE_EQ(cs->CP[0][4][0], 127.0 / 128);
  EXPECT_DOUBLE_EQ(cs->CP[0][5][0], 63.5 / 128);
}

TEST_F(LatheTemplate, LineEndsAndByteOrderMarks) {
  const std::string lf = "before\n" + block(3, 33, 0, "\t", "\n");
  const std::string cr = block(3, 33, 0, "\t", "\r");
  // Builds UTF-16 after the matching byte order mark by pairing each byte with a zero byte. This
  // holds only for ASCII text, as every input here is.
  auto utf16 = [](const std::string& t, bool little) {
    std::string out = little ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
    for (char c : t) {
      if (little) {
        out += c;
        out += '\0';
      } else {
        out += '\0';
        out += c;
      }
    }
    return out;
  };
  for (const std::string& text :
       {lf, cr, "\xEF\xBB\xBF" + block(3, 33), utf16(block(3, 33), true), utf16(lf, false)}) {
    auto cs = torus();
    ASSERT_TRUE(TemplateLoad(*cs, write(text), options_));
    // Row 7 has radius 17/128 and height (107 - 127)/128 for every line ending and encoding.
    expectRing(*cs, 7, 17 / 128.0, (107 - 127) / 128.0);
  }
}

TEST_F(LatheTemplate, ProfileSizes) {
  auto cs = torus();
  // Nine entries give J = 9 and I = 129. Column 32 is at 32 * 2pi / 128 = pi/2, and the fixed axis
  // sets row 0's radius to 0 while keeping its height.
  std::vector<TProfileEntry> p(9, TProfileEntry{0.25, 0.5});
  ASSERT_TRUE(ProfileToSphere(*cs, p, true, true));
  EXPECT_EQ(cs->CPMaxI, 129);
  EXPECT_EQ(cs->CPMaxJ, 9);
  EXPECT_EQ(cs->ScType, SCTYPE_SPHERE);
  EXPECT_EQ(cs->CP[0][4], (TDbl3D{0.25, 0, 0.5}));
  EXPECT_EQ(cs->CP[0][0], (TDbl3D{0, 0, 0.5}));
  // A quarter turn: x is only the rounding residue of cos(pi/2).
  EXPECT_DOUBLE_EQ(cs->CP[32][4][1], 0.25);
  EXPECT_LE(std::abs(cs->CP[32][4][0]), 1e-16);

  auto before = std::make_unique<TCS>(*cs);
  // Profiles of 4 and of 258 entries are refused, and neither changes the shape.
  EXPECT_FALSE(ProfileToSphere(*cs, std::vector<TProfileEntry>(4), true, true));
  EXPECT_FALSE(ProfileToSphere(*cs, std::vector<TProfileEntry>(258), true, true));
  expectUnchanged(*cs, *before);
}
