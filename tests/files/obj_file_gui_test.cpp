#include "files/obj_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/file_naming.h"
#include "files/text_file.h"

using namespace turnel;

namespace {

const QString kData = QStringLiteral(TURNEL_TEST_DATA "/obj/");

class ObjFile : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path(const QString& name) const { return dir_.filePath(name); }

  static void writeBytes(const QString& p, const std::string& bytes) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
  }
  static std::string readBytes(const QString& p) {
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), size_t(b.size()));
  }

  QTemporaryDir dir_;
};

// The read options that match the "MaximizeWithSymmetry" the saves here use (off unless
// a test says otherwise).
ShapeReadOptions ReadOptions(bool maximizeWithSymmetry = false) {
  ShapeReadOptions o;
  o.maximizeWithSymmetry = maximizeWithSymmetry;
  return o;
}

// The texture a material file names; "" when it names none or cannot be read.
QString TextureOf(const QString& mtl) {
  QString texture = QStringLiteral("stale");
  if (!MTLTexturePath(mtl, texture)) {
    EXPECT_EQ(texture, QString());
  }
  return texture;
}

// Lines of a text ended by CR LF (every line, the last one too).
std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t k = text.find("\r\n"); k != std::string::npos; k = text.find("\r\n", start)) {
    out.push_back(text.substr(start, k - start));
    start = k + 2;
  }
  EXPECT_EQ(start, text.size()) << "text does not end with CR LF";
  return out;
}

struct LineCounts {
  int v = 0, vt = 0, f = 0;
  std::string comment;
};
LineCounts countLines(const std::string& text) {
  LineCounts c;
  const auto lines = crlfLines(text);
  if (lines.size() > 3) c.comment = lines[3];
  for (const auto& l : lines) {
    if (l.rfind("v ", 0) == 0)
      ++c.v;
    else if (l.rfind("vt ", 0) == 0)
      ++c.vt;
    else if (l.rfind("f ", 0) == 0)
      ++c.f;
  }
  return c;
}

// A grid of the type whose distinct points are all different, seams stitched.
std::unique_ptr<TCS> scatteredShape(TScType type, int I, int J, unsigned seed = 1) {
  auto cs = NewTCS();
  CSNew(*cs, type, I, J, {});
  unsigned s = seed;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return (double((s >> 8) & 0xFFFF) / 65535.0 - 0.5) * 0.02;
  };
  for (int i = 0; i < I; ++i)
    for (int j = 0; j < J; ++j)
      for (double& c : cs->CP[i][j]) c = std::clamp(c * 0.95 + next(), kCoordMin, kCoordMax);
  CSStitch(*cs, 0);
  return cs;
}

void expectSameGrid(const TCS& got, const TCS& want, double tol) {
  ASSERT_EQ(got.ScType, want.ScType);
  ASSERT_EQ(got.CPMaxI, want.CPMaxI);
  ASSERT_EQ(got.CPMaxJ, want.CPMaxJ);
  for (int i = 0; i < want.CPMaxI; ++i)
    for (int j = 0; j < want.CPMaxJ; ++j)
      for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(got.CP[i][j][c], want.CP[i][j][c], tol) << "point " << i << "," << j;
}

// Everything a failed read must leave alone.
void expectUnchanged(const TCS& got, const TCS& before) {
  EXPECT_EQ(got.ScType, before.ScType);
  EXPECT_EQ(got.CPMaxI, before.CPMaxI);
  EXPECT_EQ(got.CPMaxJ, before.CPMaxJ);
  EXPECT_EQ(got.PrimSpan, before.PrimSpan);
  EXPECT_EQ(std::memcmp(&got.CP, &before.CP, sizeof got.CP), 0);
}

const char* typeName(TScType t) { return ScTypeName(t); }

}  // namespace

// --- Writer ---------------------------------------------------------------------------

TEST_F(ObjFile, CountsOfSphereAndTorus) {
  struct Case {
    TScType type;
    bool triangles;
    int v, vt, f;
    const char* comment;
  } cases[] = {
      {SCTYPE_SPHERE, true, 994, 1087, 1984, "# 994 vertices, 1984 faces"},
      {SCTYPE_SPHERE, false, 996, 1089, 1024, "# 996 vertices, 1024 faces"},
      {SCTYPE_TORUS, true, 1024, 1089, 2048, "#1024 vertices, 2048 faces"},
      {SCTYPE_TORUS, false, 1024, 1089, 1024, "#1024 vertices, 1024 faces"},
      {SCTYPE_CYLINDER, true, 1056, 1089, 2048, "#1056 vertices, 2048 faces"},
      {SCTYPE_PLANE, false, 1089, 1089, 1024, "#1089 vertices, 1024 faces"},
  };
  auto cs = NewTCS();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << typeName(c.type) << (c.triangles ? " tri" : " quad"));
    CSNew(*cs, c.type, 33, 33, {});
    const LineCounts n = countLines(OBJMeshText(*cs, c.triangles, "m.mtl", false));
    EXPECT_EQ(n.comment, c.comment);
    EXPECT_EQ(n.v, c.v);
    EXPECT_EQ(n.vt, c.vt);
    EXPECT_EQ(n.f, c.f);
  }
}

TEST_F(ObjFile, HeaderAndLineFormats) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 5, 5, {});
  cs->CP[0][0] = {-0.5, 0.125, -0.0000000001};
  const auto lines = crlfLines(OBJMeshText(*cs, true, "shape.mtl", false));
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], "# Exported from TURNEL Series");
  EXPECT_EQ(lines[1], "mtllib shape.mtl");
  EXPECT_EQ(lines[2], "o DEROD_ORVAE");
  EXPECT_EQ(lines[3], "#25 vertices, 32 faces");
  EXPECT_EQ(lines[4], "g DEROD_default");
  EXPECT_EQ(lines[5], "usemtl derod");
  EXPECT_EQ(lines[6], "v -0.50000000 0.12500000 0.00000000");  // no "-0."
  EXPECT_EQ(lines[6 + 25], "vt 0.00000000 0.00000000");
  EXPECT_EQ(lines[6 + 25 + 1], "vt 0.25000000 0.00000000");
  EXPECT_EQ(lines[6 + 25 + 24], "vt 1.00000000 1.00000000");
  EXPECT_EQ(lines[6 + 50], "f 1/1/ 2/2/ 7/7/");
  EXPECT_EQ(lines[6 + 51], "f 1/1/ 7/7/ 6/6/");
  EXPECT_EQ(lines.back(), "f 19/19/ 25/25/ 24/24/");

  const auto quads = crlfLines(OBJMeshText(*cs, false, "shape.mtl", false));
  EXPECT_EQ(quads[6 + 50], "f 1/1/ 2/2/ 7/7/ 6/6/");
}

TEST_F(ObjFile, FaceNumberingAtTheSeams) {
  auto cs = NewTCS();
  // Torus 5 x 5: vertices 4 per row, 4 rows; the last face wraps both ways while its
  // texture numbers run on to the last column and row.
  CSNew(*cs, SCTYPE_TORUS, 5, 5, {});
  auto lines = crlfLines(OBJMeshText(*cs, false, "m.mtl", false));
  EXPECT_EQ(lines[6 + 16 + 25 + 3], "f 4/4/ 1/5/ 5/10/ 8/9/");
  EXPECT_EQ(lines.back(), "f 16/19/ 13/20/ 1/25/ 4/24/");

  // Sphere 5 x 5 as triangles: poles once, caps use the pole's own texture entries.
  CSNew(*cs, SCTYPE_SPHERE, 5, 5, {});
  lines = crlfLines(OBJMeshText(*cs, true, "m.mtl", false));
  const size_t v = 14, vt = 4 + 3 * 5 + 4, f0 = 6 + v + vt;
  EXPECT_EQ(lines[3], "# 14 vertices, 24 faces");
  EXPECT_EQ(lines[f0], "f 1/1/ 3/6/ 2/5/");
  EXPECT_EQ(lines[f0 + 3], "f 1/4/ 2/9/ 5/8/");  // a' wraps to column 0, texture does not
  EXPECT_EQ(lines.back(), "f 13/18/ 10/19/ 14/23/");

  // Sphere 5 x 5 as quadrangles: each pole twice (1, 2 and 15, 16).
  lines = crlfLines(OBJMeshText(*cs, false, "m.mtl", false));
  EXPECT_EQ(lines[3], "# 16 vertices, 16 faces");
  const size_t q0 = 6 + 16 + 25;
  EXPECT_EQ(lines[q0], "f 1/1/ 2/2/ 4/7/ 3/6/");
  EXPECT_EQ(lines.back(), "f 14/19/ 11/20/ 16/25/ 15/24/");
}

TEST_F(ObjFile, FaceNumbersStayInRangeOnOddAndTinyGrids) {
  // Grids the New dialog never makes (but the XML reader can): every face corner must
  // name an existing vertex and texture line. A sphere of two rows has no middle row
  // and is written with the cylinder's layout.
  const int sizes[][2] = {{2, 2}, {2, 5}, {5, 2}, {3, 3}, {7, 4}, {4, 7}};
  auto cs = NewTCS();
  for (TScType type : {SCTYPE_SPHERE, SCTYPE_TORUS, SCTYPE_PLANE, SCTYPE_CYLINDER}) {
    for (const auto& sz : sizes) {
      for (bool triangles : {true, false}) {
        SCOPED_TRACE(testing::Message() << typeName(type) << " " << sz[0] << "x" << sz[1]);
        CSNew(*cs, type, sz[0], sz[1], {});
        const std::string text = OBJMeshText(*cs, triangles, "m.mtl", false);
        const LineCounts n = countLines(text);
        int faces = 0;
        for (const auto& l : crlfLines(text)) {
          if (l.rfind("f ", 0) != 0) continue;
          ++faces;
          std::vector<std::string_view> fields;
          ASSERT_EQ(SplitFields(l, fields), triangles ? 4 : 5) << l;
          for (size_t k = 1; k < fields.size(); ++k) {
            int pv = 0, tv = 0;
            ASSERT_EQ(std::sscanf(std::string(fields[k]).c_str(), "%d/%d/", &pv, &tv), 2);
            EXPECT_TRUE(pv >= 1 && pv <= n.v) << l;
            EXPECT_TRUE(tv >= 1 && tv <= n.vt) << l;
          }
        }
        EXPECT_EQ(faces, n.f);
        EXPECT_GT(faces, 0);
      }
    }
  }
}

TEST_F(ObjFile, SymmetricMaximumScalesCoordinates) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 5, 5, {});
  cs->CP[0][0] = {0.9921875, 0, -0.9921875};
  const auto lines = crlfLines(OBJMeshText(*cs, true, "m.mtl", true));
  EXPECT_EQ(lines[6], "v 1.00000000 0.00000000 -1.00000000");
}

TEST_F(ObjFile, SaveWritesTextureMaterialAndMesh) {
  auto cs = scatteredShape(SCTYPE_SPHERE, 17, 65);
  QImage texture(32, 16, QImage::Format_ARGB32);
  texture.fill(qRgba(10, 20, 30, 128));
  QString p = path("shape.obj");
  ASSERT_TRUE(OBJSave(*cs, p, ObjSaveOptions{false, false}, texture, FileNaming{}));
  EXPECT_EQ(p, path("shape.obj"));
  EXPECT_EQ(readBytes(path("shape.mtl")), "newmtl derod\r\nmap_Kd shape.png\r\n");
  QImage png(path("shape.png"));
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), texture.size());
  EXPECT_EQ(qAlpha(png.pixel(3, 3)), 128);
  const std::string obj = readBytes(p);
  EXPECT_EQ(obj, OBJMeshText(*cs, false, "shape.mtl", false));

  // Reading it back finds the material and, through it, the texture.
  auto back = NewTCS();
  QString mtl;
  ASSERT_TRUE(OBJLoad(*back, p, mtl, -1, ReadOptions()));
  EXPECT_EQ(QFileInfo(mtl).canonicalFilePath(), QFileInfo(path("shape.mtl")).canonicalFilePath());
  EXPECT_EQ(QFileInfo(TextureOf(mtl)).canonicalFilePath(),
            QFileInfo(path("shape.png")).canonicalFilePath());
  expectSameGrid(*back, *cs, 1e-8);
}

TEST_F(ObjFile, SaveNumbersNamesWhenOverwriteIsOff) {
  RenameNotice notice;
  const FileNaming numbering{false, &notice};
  const ObjSaveOptions triangles{true, false};
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_TORUS, 9, 9, {});
  QImage texture(8, 8, QImage::Format_ARGB32);
  texture.fill(Qt::white);
  QString first = path("t.obj");
  ASSERT_TRUE(OBJSave(*cs, first, triangles, texture, numbering));
  EXPECT_EQ(first, path("t.obj"));
  QString second = path("t.anything");
  ASSERT_TRUE(OBJSave(*cs, second, triangles, texture, numbering));
  EXPECT_EQ(second, path("t_001.obj"));
  EXPECT_EQ(readBytes(path("t_001.mtl")), "newmtl derod\r\nmap_Kd t_001.png\r\n");
  EXPECT_EQ(crlfLines(readBytes(second))[1], "mtllib t_001.mtl");
  EXPECT_TRUE(notice.text().contains(QStringLiteral("\"t_001.obj\"")));
}

TEST_F(ObjFile, SaveFailureIsReportedAndKeepsOldFiles) {
  const ObjSaveOptions triangles{true, false}, quads{false, false};
  const FileNaming naming;
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_PLANE, 5, 5, {});
  QImage texture(8, 8, QImage::Format_ARGB32);
  texture.fill(Qt::white);
  // The mesh name is taken by a folder: the texture and material are written, the mesh
  // cannot be, and the error names it.
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("x.obj")));
  QString p = path("x.obj");
  const FileResult folder = OBJSave(*cs, p, triangles, texture, naming);
  EXPECT_FALSE(folder);
  EXPECT_TRUE(folder.reason().contains(path("x.obj"))) << folder.reason().toStdString();
  EXPECT_TRUE(QFileInfo(path("x.obj")).isDir());

  // A folder that does not exist: nothing is written.
  QString q = path("missing/y.obj");
  EXPECT_FALSE(OBJSave(*cs, q, triangles, texture, naming));
  EXPECT_FALSE(QFileInfo::exists(path("missing")));

  // No texture: nothing at all is written.
  QString n = path("notex.obj");
  EXPECT_FALSE(OBJSave(*cs, n, triangles, QImage(), naming));
  EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("notex*")}).isEmpty());

  // An existing mesh file survives a failed save whole.
  QString good = path("z.obj");
  ASSERT_TRUE(OBJSave(*cs, good, triangles, texture, naming));
  const std::string before = readBytes(good);
  QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  QString again = path("z.obj");
  const bool failed = !OBJSave(*cs, again, quads, texture, naming);
  QFile::setPermissions(dir_.path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (failed) {
    EXPECT_EQ(readBytes(good), before);  // root may write anyway
  }
}

// --- Round trips ------------------------------------------------------------------------

TEST_F(ObjFile, RoundTripEveryTypeAndSize) {
  const int sizes[] = {4, 8, 16, 32, 64, 128, 256};
  const TScType types[] = {SCTYPE_SPHERE, SCTYPE_TORUS, SCTYPE_PLANE, SCTYPE_CYLINDER};
  auto back = NewTCS();
  const QString p = path("rt.obj");
  for (TScType type : types) {
    for (int fi : sizes) {
      for (int fj : sizes) {
        // Square grids and the single-prim grids: every size in both directions.
        if (fi != fj && fi * fj != 1024) continue;
        for (bool triangles : {false, true}) {
          SCOPED_TRACE(testing::Message() << typeName(type) << " " << fi + 1 << "x" << fj + 1
                                          << (triangles ? " tri" : " quad"));
          auto cs = scatteredShape(type, fi + 1, fj + 1, unsigned(fi * 1000 + fj));
          writeBytes(p, OBJMeshText(*cs, triangles, "rt.mtl", false));
          QString mtl;
          CSNew(*back, SCTYPE_PLANE, 9, 9, {});
          ASSERT_TRUE(OBJLoad(*back, p, mtl, -1, ReadOptions()));
          expectSameGrid(*back, *cs, 1e-8);
        }
      }
    }
  }
}

TEST_F(ObjFile, RoundTripWithSymmetricMaximum) {
  const QString p = path("sym.obj");
  for (TScType type : {SCTYPE_SPHERE, SCTYPE_PLANE}) {
    auto cs = scatteredShape(type, 65, 17);
    cs->CP[3][5] = {kCoordMin, kCoordMax, 0.5};
    CSStitch(*cs, 0);
    writeBytes(p, OBJMeshText(*cs, true, "m.mtl", true));
    auto back = NewTCS();
    QString mtl;
    ASSERT_TRUE(OBJLoad(*back, p, mtl, -1, ReadOptions(true)));
    expectSameGrid(*back, *cs, 1e-8);
  }
}

TEST_F(ObjFile, RequestedTypeOverridesDetection) {
  auto cs = scatteredShape(SCTYPE_TORUS, 9, 9);
  const QString p = path("req.obj");
  writeBytes(p, OBJMeshText(*cs, false, "m.mtl", false));
  auto back = NewTCS();
  QString mtl;
  ASSERT_TRUE(OBJLoad(*back, p, mtl, SCTYPE_CYLINDER, ReadOptions()));
  EXPECT_EQ(back->ScType, SCTYPE_CYLINDER);
}

// --- Reader: other encodings and layouts ----------------------------------------------

TEST_F(ObjFile, ReadsTabsCommasLineEndsAndByteOrderMarks) {
  auto cs = scatteredShape(SCTYPE_PLANE, 9, 5);
  const std::string text = OBJMeshText(*cs, false, "m.mtl", false);
  // Commas for points, tabs for blanks, LF only.
  std::string local;
  for (const auto& l : crlfLines(text)) {
    for (char c : l) local += l[0] == 'v' && c == '.' ? ',' : c == ' ' ? '\t' : c;
    local += '\n';
  }
  std::string lfText;
  for (char c : text)
    if (c != '\r') lfText += c;
  auto utf16 = [](const std::string& s, bool little) {
    std::string out = little ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
    for (char c : s) {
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
  const std::pair<const char*, std::string> variants[] = {
      {"commas, tabs, LF", local},
      {"UTF-8 mark", "\xEF\xBB\xBF" + text},
      {"UTF-16 LE", utf16(text, true)},
      {"UTF-16 BE", utf16(lfText, false)},
      {"indented, trailing blanks",
       [&] {
         std::string s;
         for (const auto& l : crlfLines(text)) s += "  \t" + l + " \t \r\n";
         return s;
       }()},
  };
  for (const auto& [name, bytes] : variants) {
    SCOPED_TRACE(name);
    const QString p = path("enc.obj");
    writeBytes(p, bytes);
    auto back = NewTCS();
    QString mtl;
    ASSERT_TRUE(OBJLoad(*back, p, mtl, -1, ReadOptions()));
    expectSameGrid(*back, *cs, 1e-8);
    EXPECT_EQ(QFileInfo(mtl).fileName(), QStringLiteral("m.mtl"));
  }
}

TEST_F(ObjFile, CommaDecimalInTextureLine) {
  // A 4 x 4-face plane whose texture lines use commas: "vt 0,5 0,25" is u 0.5, v 0.25.
  std::string s;
  for (int b = 0; b < 5; ++b)
    for (int a = 0; a < 5; ++a) s += "v " + std::to_string(a) + " 0 " + std::to_string(b) + "\n";
  for (int b = 0; b < 5; ++b)
    for (int a = 0; a < 5; ++a) {
      const char* q[] = {"0", "0,25", "0,5", "0,75", "1"};
      s += std::string("vt ") + q[a] + " " + q[b] + "\n";
    }
  s += "f 1/1/ 2/2/ 7/7/ 6/6/\n";
  s += "f 3/13/ 3/13/ 3/13/\n";  // grid point (2, 2) = "vt 0,5 0,5" takes vertex 3
  s += "f 8/12/ 8/12/ 8/12/\n";  // (1, 2)
  const QString p = path("comma.obj");
  writeBytes(p, s);
  auto back = NewTCS();
  QString mtl;
  ASSERT_TRUE(OBJLoad(*back, p, mtl, -1, ReadOptions()));
  EXPECT_EQ(back->CPMaxI, 5);
  EXPECT_EQ(back->CPMaxJ, 5);
  // Fitted into the cube: x reaches 2 and is halved, z reaches 1 and stays.
  EXPECT_DOUBLE_EQ(back->CP[2][2][0], 1.0);
  EXPECT_DOUBLE_EQ(back->CP[1][2][0], 1.0);
  EXPECT_DOUBLE_EQ(back->CP[1][2][2], 1.0);
  EXPECT_DOUBLE_EQ(back->CP[1][1][0], 0.5);  // corner 3 of face 1
  EXPECT_DOUBLE_EQ(back->CP[1][1][2], 1.0);
  EXPECT_EQ(back->CP[4][4], (TDbl3D{0, 0, 0}));  // used by no face
}

TEST_F(ObjFile, CornerWithoutSlashHasNoTexture) {
  // Quadrangle corners "7" map nothing; the same grid with "7/7/" maps the point.
  std::string s;
  for (int b = 0; b < 5; ++b)
    for (int a = 0; a < 5; ++a)
      s += "v 0." + std::to_string(a) + " 0." + std::to_string(b) + " 0\n";
  for (int b = 0; b < 5; ++b)
    for (int a = 0; a < 5; ++a)
      s += "vt " + std::to_string(a / 4.0) + " " + std::to_string(b / 4.0) + "\n";
  const QString p = path("slash.obj");
  auto back = NewTCS();
  QString mtl;
  writeBytes(p, s + "f 7 8 13 12\n");
  ASSERT_TRUE(OBJLoad(*back, p, mtl, -1, ReadOptions()));
  EXPECT_EQ(back->CP[1][1], (TDbl3D{0, 0, 0}));
  writeBytes(p, s + "f 7/7/ 8 13 12\n");
  ASSERT_TRUE(OBJLoad(*back, p, mtl, -1, ReadOptions()));
  EXPECT_DOUBLE_EQ(back->CP[1][1][0], 0.1);
  EXPECT_DOUBLE_EQ(back->CP[1][1][1], 0.1);
  EXPECT_EQ(back->CP[2][1], (TDbl3D{0, 0, 0}));
}

TEST_F(ObjFile, FirstUsedTextureEntryWins) {
  // Two entries for grid point (0, 0): the first is used by no face, so the second
  // one's first corner decides; later corners of the same entry do not.
  std::string s = "v 0.1 0 0\nv 0.2 0 0\nv 0.3 0 0\n";
  s += "vt 0 0\nvt 0 0\nvt 0.25 0.25\n";
  s += "f 9/1/ 2/2/ 3/2/\n";  // corner with vertex 9 cannot be used
  s += "f 3/2/ 1/3/ 1/3/\n";
  const QString p = path("first.obj");
  writeBytes(p, s);
  auto back = NewTCS();
  QString mtl;
  ASSERT_TRUE(OBJLoad(*back, p, mtl, -1, ReadOptions()));
  EXPECT_DOUBLE_EQ(back->CP[0][0][0], 0.2);
  EXPECT_DOUBLE_EQ(back->CP[1][1][0], 0.1);
}

TEST_F(ObjFile, NormalsDoNotShiftVertexNumbers) {
  // Normals written between the vertices keep "f" vertex numbers counting "v" lines only.
  auto cs = scatteredShape(SCTYPE_CYLINDER, 5, 9);
  std::string withNormals;
  for (const auto& l : crlfLines(OBJMeshText(*cs, true, "m.mtl", false))) {
    withNormals += l + "\r\n";
    if (l.rfind("v ", 0) == 0) withNormals += "vn 0 0 1\r\nvp 0.5\r\n";
  }
  const QString p = path("normals.obj");
  writeBytes(p, withNormals);
  auto back = NewTCS();
  QString mtl;
  ASSERT_TRUE(OBJLoad(*back, p, mtl, -1, ReadOptions()));
  expectSameGrid(*back, *cs, 1e-8);
}

// --- Reader: the sphere fallback -------------------------------------------------------

TEST_F(ObjFile, SphereByVertexCountWhenTexturesGiveNoGrid) {
  // 994 "v" lines and texture coordinates on a 24-step grid: a 33 x 33 sphere.
  auto cs = scatteredShape(SCTYPE_SPHERE, 33, 33);
  std::string s = "# other program\r\nmtllib other.mtl\r\n";
  auto v = [&](const TDbl3D& p) {
    s += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) +
         "\r\n";
  };
  v(cs->CP[0][0]);
  for (int b = 1; b <= 31; ++b)
    for (int a = 0; a < 32; ++a) v(cs->CP[a][b]);
  v(cs->CP[0][32]);
  for (int k = 0; k <= 24; ++k) s += "vt " + std::to_string(k / 24.0) + " 0.5\r\n";
  s += "f 1/1/ 2/2/ 3/3/\r\n";
  const QString p = path("fallback.obj");
  writeBytes(p, s);
  auto back = NewTCS();
  CSNew(*back, SCTYPE_TORUS, 9, 9, {});
  QString mtl;
  ASSERT_TRUE(OBJLoad(*back, p, mtl, 2, ReadOptions()));
  EXPECT_EQ(back->ScType, SCTYPE_SPHERE);
  expectSameGrid(*back, *cs, 1e-6);  // std::to_string keeps six decimals
  EXPECT_EQ(QFileInfo(mtl).fileName(), QStringLiteral("other.mtl"));

  // One line more matches no grid: failure, shape untouched.
  writeBytes(p, s + "v 0 0 0\r\n");
  auto keep = NewTCS();
  CSNew(*keep, SCTYPE_TORUS, 9, 9, {});
  auto before = std::make_unique<TCS>(*keep);
  EXPECT_FALSE(OBJLoad(*keep, p, mtl, -1, ReadOptions()));
  expectUnchanged(*keep, *before);
}

TEST_F(ObjFile, SphereByCountTable) {
  const int table[][3] = {{770, 257, 5},  {898, 129, 9},  {962, 65, 17}, {994, 33, 33},
                          {1010, 17, 65}, {1018, 9, 129}, {1022, 5, 257}};
  auto cs = NewTCS();
  for (const auto& t : table) {
    std::string text;
    for (int k = 0; k < t[0]; ++k) text += "v " + std::to_string(k) + " 0 0\n";
    std::vector<std::string_view> lines;
    SplitLines(text, lines);
    CSNew(*cs, SCTYPE_PLANE, 5, 5, {});
    ASSERT_TRUE(OBJLoadSphereByCount(*cs, lines, true)) << t[0];
    EXPECT_EQ(cs->ScType, SCTYPE_SPHERE);
    EXPECT_EQ(cs->CPMaxI, t[1]);
    EXPECT_EQ(cs->CPMaxJ, t[2]);
    const int I = t[1], J = t[2], r = I - 1;
    EXPECT_EQ(cs->CP[I - 1][0][0], 0);
    EXPECT_EQ(cs->CP[0][1][0], 1);
    EXPECT_EQ(cs->CP[r][1][0], 1);  // the seam repeats column 0
    EXPECT_EQ(cs->CP[r - 1][1][0], r);
    EXPECT_EQ(cs->CP[0][2][0], r + 1);
    EXPECT_EQ(cs->CP[3][J - 1][0], t[0] - 1);
  }
  // A "v" line with two numbers spoils the read and leaves the shape as it was.
  std::string text;
  for (int k = 0; k < 994; ++k) text += k == 500 ? "v 1 2\n" : "v 0 0 0\n";
  std::vector<std::string_view> lines;
  SplitLines(text, lines);
  CSNew(*cs, SCTYPE_PLANE, 5, 5, {});
  auto before = std::make_unique<TCS>(*cs);
  const FileResult r = OBJLoadSphereByCount(*cs, lines, true);
  EXPECT_FALSE(r);
  EXPECT_FALSE(r.reason().isEmpty());
  expectUnchanged(*cs, *before);
}

// --- Reader: broken files --------------------------------------------------------------

TEST_F(ObjFile, BrokenFixtures) {
  auto reference = NewTCS();
  QString mtl;
  ASSERT_TRUE(OBJLoad(*reference, kData + "plane5.obj", mtl, -1, ReadOptions()));
  ASSERT_EQ(reference->ScType, SCTYPE_PLANE);
  EXPECT_DOUBLE_EQ(reference->CP[4][4][0], 0.5);
  EXPECT_DOUBLE_EQ(reference->CP[1][0][0], -0.25);

  // Corners with numbers out of range are never looked up: the point that only such
  // corners reach stays empty, the others read as in the good file.
  auto bad = NewTCS();
  ASSERT_TRUE(OBJLoad(*bad, kData + "bad_indices.obj", mtl, -1, ReadOptions()));
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const TDbl3D want = i == 4 && j == 4 ? TDbl3D{0, 0, 0} : reference->CP[i][j];
      EXPECT_EQ(bad->CP[i][j], want) << i << "," << j;
    }

  // Short "vt" lines keep their numbers.
  auto shortVt = NewTCS();
  ASSERT_TRUE(OBJLoad(*shortVt, kData + "short_vt.obj", mtl, -1, ReadOptions()));
  expectSameGrid(*shortVt, *reference, 0);

  // Only polygons of other sizes: the grid is known, no point is reached.
  auto polys = NewTCS();
  ASSERT_TRUE(OBJLoad(*polys, kData + "other_polygons.obj", mtl, -1, ReadOptions()));
  EXPECT_EQ(polys->CPMaxI, 5);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_EQ(polys->CP[i][j], (TDbl3D{0, 0, 0}));

  // No usable grid at all: failure, the shape keeps everything.
  for (const char* name : {"no_vt.obj", "grid3.obj", "noise.obj", "empty.obj", "bom_only.obj",
                           "bom16_odd.obj", "does_not_exist.obj"}) {
    SCOPED_TRACE(name);
    auto cs = NewTCS();
    CSNew(*cs, SCTYPE_CYLINDER, 17, 9, {});
    auto before = std::make_unique<TCS>(*cs);
    EXPECT_FALSE(OBJLoad(*cs, kData + name, mtl, -1, ReadOptions()));
    expectUnchanged(*cs, *before);
  }
  // A folder is not a file.
  auto cs = NewTCS();
  EXPECT_FALSE(OBJLoad(*cs, kData, mtl, -1, ReadOptions()));
}

TEST_F(ObjFile, HugeTextureNumbersAndCoordinates) {
  std::string s = "v 1e308 -1e308 nan\nv inf 0x10 1e999\n";
  s += "vt 1e-300 1e-300\nvt -5 7\nvt 0.25 1e300\nvt 0.25 0.25\n";  // 1/u overflows
  s += "f 1/1/ 2/2/ 1/3/\n";
  const QString p = path("huge.obj");
  writeBytes(p, s);
  auto cs = NewTCS();
  auto before = std::make_unique<TCS>(*cs);
  QString mtl;
  EXPECT_FALSE(OBJLoad(*cs, p, mtl, -1, ReadOptions()));
  expectUnchanged(*cs, *before);

  // With a sane grid the out-of-range entries simply map nowhere.
  s = "v 1e308 -1e308 nan\nv 0.5 0.5 0.5\n";
  s += "vt -5 7\nvt 0.25 1e300\nvt 0.25 0.25\nvt 1 1\n";
  s += "f 1/1/ 1/2/ 2/3/\n";
  writeBytes(p, s);
  ASSERT_TRUE(OBJLoad(*cs, p, mtl, -1, ReadOptions()));
  EXPECT_EQ(cs->CPMaxI, 5);
  EXPECT_EQ(cs->CP[1][1], (TDbl3D{0.5, 0.5, 0.5}));
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      for (double c : cs->CP[i][j]) EXPECT_TRUE(std::isfinite(c));
}

TEST_F(ObjFile, ManyLinesOfNoise) {
  // Hundreds of thousands of lines of every kind around a small valid plane.
  std::string s;
  s.reserve(12 << 20);
  for (int k = 0; k < 100000; ++k) {
    s += "# comment ";
    s += std::to_string(k);
    s += "\nf 1/1/ 2/2/ 3/3/ 4/4/ 5/5/ 6/6/\nvn 0 0 1\ng group\n";
  }
  std::string plane = readBytes(kData + "plane5.obj");
  const QString p = path("many.obj");
  writeBytes(p, s + plane);
  auto cs = NewTCS();
  QString mtl;
  ASSERT_TRUE(OBJLoad(*cs, p, mtl, -1, ReadOptions()));
  auto reference = NewTCS();
  ASSERT_TRUE(OBJLoad(*reference, kData + "plane5.obj", mtl, -1, ReadOptions()));
  expectSameGrid(*cs, *reference, 0);
}

// --- Paths -------------------------------------------------------------------------------

TEST_F(ObjFile, MaterialAndTexturePaths) {
  const QString sub = path("sub");
  ASSERT_TRUE(QDir().mkpath(sub));
  writeBytes(path("a.mtl"),
             "newmtl x\r\nmap_Kd first.png\r\n\tmap_Kd\tsub/tex ture.png\r\nmap_Kd\r\n");
  EXPECT_EQ(TextureOf(path("a.mtl")), QDir::cleanPath(sub + "/tex"));  // cut at the blank
  writeBytes(path("b.mtl"), "newmtl x\nmap_Kd /abs/olute.png\n");
  EXPECT_EQ(TextureOf(path("b.mtl")), QStringLiteral("/abs/olute.png"));
  writeBytes(path("c.mtl"), "newmtl x\nKd 1 1 1\n");
  EXPECT_EQ(TextureOf(path("c.mtl")), QString());
  EXPECT_EQ(TextureOf(path("none.mtl")), QString());

  EXPECT_EQ(RelativePathResolve(sub, "../x.png"), QDir::cleanPath(path("x.png")));
  EXPECT_EQ(RelativePathResolve(sub, "/etc/x.png"), QStringLiteral("/etc/x.png"));
  EXPECT_EQ(RelativePathResolve(path("nope"), "x.png"), QString());
  EXPECT_EQ(RelativePathResolve(sub, ""), QString());

  // The last "mtllib" line names the material; its folder is the OBJ file's.
  std::string obj = readBytes(kData + "plane5.obj");
  obj = "mtllib sub/one.mtl\r\n" + obj + "mtllib two,b.mtl extra.mtl\r\n";
  writeBytes(path("p.obj"), obj);
  auto cs = NewTCS();
  QString mtl = QStringLiteral("stale");
  ASSERT_TRUE(OBJLoad(*cs, path("p.obj"), mtl, -1, ReadOptions()));
  EXPECT_EQ(mtl, QDir::cleanPath(path("two,b.mtl")));
  // A failed read still reports the material it named, and clears a stale value.
  writeBytes(path("q.obj"), "garbage\n");
  ASSERT_FALSE(OBJLoad(*cs, path("q.obj"), mtl, -1, ReadOptions()));
  EXPECT_EQ(mtl, QString());
}

// --- Other readers -----------------------------------------------------------------------

TEST_F(ObjFile, ImportsIntoAssimp) {
  const QString assimp = QStandardPaths::findExecutable(QStringLiteral("assimp"));
  if (assimp.isEmpty()) GTEST_SKIP() << "assimp not installed";
  struct Case {
    TScType type;
    int I, J;
    bool triangles;
  };
  const Case cases[] = {
      {SCTYPE_SPHERE, 33, 33, true},   {SCTYPE_SPHERE, 33, 33, false},
      {SCTYPE_TORUS, 17, 65, true},    {SCTYPE_TORUS, 17, 65, false},
      {SCTYPE_PLANE, 65, 17, true},    {SCTYPE_PLANE, 65, 17, false},
      {SCTYPE_CYLINDER, 9, 129, true}, {SCTYPE_CYLINDER, 9, 129, false},
  };
  QImage texture(16, 16, QImage::Format_ARGB32);
  texture.fill(Qt::gray);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << typeName(c.type) << (c.triangles ? " tri" : " quad"));
    auto cs = scatteredShape(c.type, c.I, c.J);
    QString p = path(QStringLiteral("as_%1_%2.obj").arg(int(c.type)).arg(c.triangles));
    ASSERT_TRUE(OBJSave(*cs, p, ObjSaveOptions{c.triangles, false}, texture, FileNaming{}));
    const std::string text = readBytes(p);
    const LineCounts n = countLines(text);

    // Raw import: every face line is one face of its own corner count.
    QProcess raw;
    raw.start(assimp, {QStringLiteral("info"), p, QStringLiteral("-r")});
    ASSERT_TRUE(raw.waitForFinished(60000));
    ASSERT_EQ(raw.exitCode(), 0) << raw.readAllStandardError().toStdString();
    const QString rawOut = QString::fromUtf8(raw.readAllStandardOutput());
    auto field = [](const QString& out, const char* name) {
      for (const QString& l : out.split(u'\n'))
        if (l.trimmed().startsWith(QLatin1String(name)))
          return l.section(u':', 1).trimmed().toLongLong();
      return -1LL;
    };
    EXPECT_EQ(field(rawOut, "Faces"), n.f);
    EXPECT_EQ(field(rawOut, "Vertices"), (c.triangles ? 3LL : 4LL) * n.f);

    // Converted without post-processing, assimp writes each distinct position once and
    // keeps the faces as they are: the vertex lines (the poles of the quadrangle sphere
    // are written twice) and the face lines of the file.
    std::set<std::string> positions;
    for (const auto& l : crlfLines(text))
      if (l.rfind("v ", 0) == 0) positions.insert(l);
    const long long distinct = n.v - (c.type == SCTYPE_SPHERE && !c.triangles ? 2 : 0);
    EXPECT_EQ((long long)positions.size(), distinct);
    const QString outPath = p + QStringLiteral(".out.obj");
    QProcess conv;
    conv.start(assimp, {QStringLiteral("export"), p, outPath});
    ASSERT_TRUE(conv.waitForFinished(60000));
    ASSERT_EQ(conv.exitCode(), 0) << conv.readAllStandardError().toStdString();
    const std::string out = readBytes(outPath);
    long long outV = 0, outF = 0;
    size_t start = 0;
    while (start < out.size()) {
      size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      const std::string_view l(out.data() + start, end - start);
      if (l.substr(0, 2) == "v ") ++outV;
      if (l.substr(0, 2) == "f ") ++outF;
      start = end + 1;
    }
    EXPECT_EQ(outV, distinct);
    EXPECT_EQ(outF, n.f);
  }
}
