#include "files/obj_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "files/file_format.h"
#include "files/file_naming.h"
#include "files/sculpt_map.h"
#include "files/text_file.h"
#include "files/xml_document.h"
#include "image/huge_block.h"
#include "image/save_file.h"

namespace turnel {

namespace {

// ---------------------------------------------------------------------------------------
// Writing

class MeshText {
 public:
  // Room for the body and the header that goes before it once the counts are known.
  explicit MeshText(size_t points) {
    body_.reserve(points * 150 + kHeaderRoom);
    AdviseHugePages(body_.data(), body_.capacity());
  }

  void vertex(const TDbl3D& p, bool symmetric) {
    body_ += 'v';
    for (double c : p) {
      body_ += ' ';
      FileFormat::appendF8(body_, symmetric ? c * 128 / 127 : c);
    }
    body_ += "\r\n";
    ++vertices_;
  }
  void texture(double u, double v) {
    body_ += "vt ";
    FileFormat::appendF8(body_, u);
    body_ += ' ';
    FileFormat::appendF8(body_, v);
    body_ += "\r\n";
  }
  // One face line; corner k is vertex p[k], texture t[k] (both 1-based).
  void face(std::initializer_list<int> p, std::initializer_list<int> t) {
    body_ += 'f';
    auto pt = t.begin();
    for (int pv : p) {
      body_ += ' ';
      FileFormat::appendInt(body_, pv);
      body_ += '/';
      FileFormat::appendInt(body_, *pt++);
      body_ += '/';
    }
    body_ += "\r\n";
    ++faces_;
  }

  std::string finish(const QString& mtlName, bool sphereComment) {
    std::string out;
    out.reserve(kHeaderRoom);
    out += "# Exported from TURNEL Series\r\n";
    out += "mtllib ";
    out += mtlName.toLocal8Bit().toStdString();
    out += "\r\no DEROD_ORVAE\r\n";
    out += sphereComment ? "# " : "#";
    FileFormat::appendInt(out, vertices_);
    out += " vertices, ";
    FileFormat::appendInt(out, faces_);
    out += " faces\r\ng DEROD_default\r\nusemtl derod\r\n";
    // In place: the body only moves up by the header's length.
    body_.insert(0, out);
    return std::move(body_);
  }

 private:
  static constexpr size_t kHeaderRoom = 1024;
  std::string body_;
  long long vertices_ = 0;
  long long faces_ = 0;
};

// Plane, cylinder and torus (and a sphere too short to have a middle row).
void writeGrid(const TCS& cs, bool triangles, bool symmetric, MeshText& m) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ, r = I - 1;
  const TScType type = cs.ScType == SCTYPE_SPHERE ? SCTYPE_CYLINDER : cs.ScType;
  const bool plane = type == SCTYPE_PLANE;
  const bool torus = type == SCTYPE_TORUS;
  const int columns = plane ? I : r;   // distinct vertex columns
  const int rows = torus ? J - 1 : J;  // distinct vertex rows
  for (int b = 0; b < rows; ++b)
    for (int a = 0; a < columns; ++a) m.vertex(cs.CP[a][b], symmetric);
  for (int b = 0; b < J; ++b)
    for (int a = 0; a < I; ++a) m.texture(double(a) / r, double(b) / (J - 1));

  auto V = [&](int a, int b) { return b * columns + a + 1; };
  auto T = [&](int a, int b) { return b * I + a + 1; };
  for (int b = 0; b <= J - 2; ++b) {
    for (int a = 0; a <= I - 2; ++a) {
      const int a1 = plane ? a + 1 : (a + 1) % r;
      const int b1 = torus ? (b + 1) % (J - 1) : b + 1;
      if (triangles) {
        m.face({V(a, b), V(a1, b), V(a1, b1)}, {T(a, b), T(a + 1, b), T(a + 1, b + 1)});
        m.face({V(a, b), V(a1, b1), V(a, b1)}, {T(a, b), T(a + 1, b + 1), T(a, b + 1)});
      } else {
        m.face({V(a, b), V(a1, b), V(a1, b1), V(a, b1)},
               {T(a, b), T(a + 1, b), T(a + 1, b + 1), T(a, b + 1)});
      }
    }
  }
}

// Sphere: each pole written once (triangles) or twice (quadrangles).
void writeSphere(const TCS& cs, bool triangles, bool symmetric, MeshText& m) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ, r = I - 1;
  const double vJ = J - 1;
  if (triangles) {
    m.vertex(cs.CP[0][0], symmetric);
    for (int b = 1; b <= J - 2; ++b)
      for (int a = 0; a < r; ++a) m.vertex(cs.CP[a][b], symmetric);
    m.vertex(cs.CP[I - 1][J - 1], symmetric);
    for (int a = 0; a < r; ++a) m.texture(double(a) / r, 0.0 / vJ);
    for (int b = 1; b <= J - 2; ++b)
      for (int a = 0; a <= r; ++a) m.texture(double(a) / r, b / vJ);
    for (int a = 1; a <= r; ++a) m.texture(double(a) / r, (J - 1) / vJ);

    auto V = [&](int a, int b) { return 2 + (b - 1) * r + a; };
    auto T = [&](int a, int b) { return r + 1 + (b - 1) * I + a; };
    const int top = r * (J - 2) + 2;
    for (int a = 0; a < r; ++a) {
      const int a1 = (a + 1) % r;
      m.face({1, V(a1, 1), V(a, 1)}, {a + 1, T(a + 1, 1), T(a, 1)});
    }
    for (int b = 1; b <= J - 3; ++b) {
      for (int a = 0; a < r; ++a) {
        const int a1 = (a + 1) % r;
        m.face({V(a, b), V(a1, b), V(a1, b + 1)}, {T(a, b), T(a + 1, b), T(a + 1, b + 1)});
        m.face({V(a, b), V(a1, b + 1), V(a, b + 1)}, {T(a, b), T(a + 1, b + 1), T(a, b + 1)});
      }
    }
    for (int a = 0; a < r; ++a) {
      const int a1 = (a + 1) % r;
      m.face({V(a, J - 2), V(a1, J - 2), top},
             {T(a, J - 2), T(a + 1, J - 2), r + (J - 2) * I + a + 1});
    }
    return;
  }

  m.vertex(cs.CP[0][0], symmetric);
  m.vertex(cs.CP[0][0], symmetric);
  for (int b = 1; b <= J - 2; ++b)
    for (int a = 0; a < r; ++a) m.vertex(cs.CP[a][b], symmetric);
  m.vertex(cs.CP[I - 1][J - 1], symmetric);
  m.vertex(cs.CP[I - 1][J - 1], symmetric);
  for (int b = 0; b < J; ++b)
    for (int a = 0; a < I; ++a) m.texture(double(a) / r, b / vJ);

  auto V = [&](int a, int b) { return 3 + (b - 1) * r + a; };
  auto T = [&](int a, int b) { return b * I + a + 1; };
  const int n1 = r * (J - 2) + 3, n2 = n1 + 1;
  for (int a = 0; a < r; ++a) {
    const int a1 = (a + 1) % r;
    m.face({1, 2, V(a1, 1), V(a, 1)}, {T(a, 0), T(a + 1, 0), T(a + 1, 1), T(a, 1)});
  }
  for (int b = 1; b <= J - 3; ++b) {
    for (int a = 0; a < r; ++a) {
      const int a1 = (a + 1) % r;
      m.face({V(a, b), V(a1, b), V(a1, b + 1), V(a, b + 1)},
             {T(a, b), T(a + 1, b), T(a + 1, b + 1), T(a, b + 1)});
    }
  }
  for (int a = 0; a < r; ++a) {
    const int a1 = (a + 1) % r;
    m.face({V(a, J - 2), V(a1, J - 2), n2, n1},
           {T(a, J - 2), T(a + 1, J - 2), T(a + 1, J - 1), T(a, J - 1)});
  }
}

// Writes bytes to path atomically: a failed write leaves any old file whole.
FileResult writeFileAtomic(const QString& path, const std::string& bytes) {
  return SaveFileBytes(path, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// ---------------------------------------------------------------------------------------
// Reading

// One face line of three or four corners: 1-based vertex numbers p and texture numbers t
// (-1 for a corner without one).
struct TFace {
  std::int32_t c;
  std::int32_t p[4];
  std::int32_t t[4];
};

// A number field; "," counts as the decimal point, anything else that is not a number is 0.
double numberField(std::string_view s) {
  char buf[64];
  std::string heap;
  const char* data = s.data();
  if (s.find(',') != std::string_view::npos) {
    char* dst = buf;
    if (s.size() >= sizeof buf) {
      heap.assign(s);
      dst = heap.data();
    }
    for (size_t k = 0; k < s.size(); ++k) dst[k] = s[k] == ',' ? '.' : s[k];
    data = dst;
  }
  double v = 0;
  return ParseDotDecimal(std::string_view(data, s.size()), v) ? v : 0.0;
}

// "p/t/n", "p/t", "p//n" or "p": p is 0 when not an integer, t is -1 when missing.
void cornerField(std::string_view s, std::int32_t& p, std::int32_t& t) {
  const size_t slash = s.find('/');
  if (!ParseInt32(s.substr(0, slash), p)) p = 0;
  t = -1;
  if (slash == std::string_view::npos) return;
  std::string_view rest = s.substr(slash + 1);
  rest = rest.substr(0, rest.find('/'));
  if (!ParseInt32(rest, t)) t = -1;
}

// The first field of a line (see SplitFields), without splitting the rest.
std::string_view firstField(std::string_view line) {
  size_t a = 0;
  while (a < line.size() && static_cast<unsigned char>(line[a]) <= ' ') ++a;
  size_t b = a;
  while (b < line.size() && static_cast<unsigned char>(line[b]) > ' ') ++b;
  return line.substr(a, b - a);
}

bool isPowerOfTwoIn4To256(double c) {
  if (!(c >= 4 && c <= 256)) return false;
  const int n = static_cast<int>(c);
  return n == c && (n & (n - 1)) == 0;
}

}  // namespace

std::string OBJMeshText(const TCS& cs, bool triangles, const QString& mtlName,
                        bool symmetricScale) {
  MeshText m(static_cast<size_t>(cs.CPMaxI) * cs.CPMaxJ);
  const bool sphere = cs.ScType == SCTYPE_SPHERE && cs.CPMaxJ >= 3;
  if (sphere)
    writeSphere(cs, triangles, symmetricScale, m);
  else
    writeGrid(cs, triangles, symmetricScale, m);
  return m.finish(mtlName, cs.ScType == SCTYPE_SPHERE);
}

QStringList OBJFileNames(const QString& path) {
  const QString base = ChangeFileExt(path, QString());
  return {base + QStringLiteral(".obj"), base + QStringLiteral(".mtl"),
          base + QStringLiteral(".png")};
}

FileResult OBJSave(const TCS& cs, QString& path, const ObjSaveOptions& options,
                   const QImage& texture, const FileNaming& naming, QStringList* written) {
  const QStringList names = OBJFileNames(path);
  QString png = names[2];
  // Numbered when needed; PNG keeps the alpha channel.
  if (FileResult r = SaveImageFile(png, texture, naming); !r) return r;
  if (written) written->append(png);

  const QString mtl =
      UniqueFileName(ChangeFileExt(names[1], QString()), QStringLiteral(".mtl"), naming);
  std::string mtlText = "newmtl derod\r\nmap_Kd ";
  mtlText += ExtractFileName(png).toLocal8Bit().toStdString();
  mtlText += "\r\n";
  if (FileResult r = writeFileAtomic(mtl, mtlText); !r) return r;
  if (written) written->append(mtl);

  const std::string mesh =
      OBJMeshText(cs, options.triangles, ExtractFileName(mtl), options.maximizeWithSymmetry);
  const QString obj =
      UniqueFileName(ChangeFileExt(names[0], QString()), QStringLiteral(".obj"), naming);
  if (FileResult r = writeFileAtomic(obj, mesh); !r) return r;
  if (written) written->append(obj);
  path = obj;
  return FileResult::Ok();
}

QString RelativePathResolve(const QString& folder, const QString& name) {
  if (name.isEmpty()) return QString();
  if (QDir::isAbsolutePath(name)) return name;
  if (folder.isEmpty() || !QDir(folder).exists()) return QString();
  return QDir::cleanPath(QDir(folder).absoluteFilePath(name));
}

FileResult MTLTexturePath(const QString& mtlPath, QString& texturePath) {
  texturePath.clear();
  TextFileData data;
  if (FileResult r = ReadTextFile(mtlPath, data, kMtlMaxBytes); !r) return r;
  std::vector<std::string_view> fields;
  const QString folder = QFileInfo(mtlPath).absolutePath();
  ForEachLine(data.text(), [&](std::string_view line) {
    if (SplitFields(line, fields) >= 2 && fields[0] == "map_Kd") {
      texturePath = RelativePathResolve(
          folder, QString::fromUtf8(fields[1].data(), qsizetype(fields[1].size())));
    }
  });
  return FileResult::Ok();
}

namespace {

// OBJLoadSphereByCount over the lines that eachLine(f) hands to f, in order, twice: the
// reader streams them from the text, so the fallback needs no list of all lines.
template <typename EachLine>
FileResult sphereByCount(TCS& cs, bool dividedHorizontal, EachLine&& eachLine) {
  std::vector<std::string_view> fields;
  int count = 0;
  bool bad = false;
  eachLine([&](std::string_view line) {
    const int nf = SplitFields(line, fields);
    if (nf == 0 || fields[0] != "v") return;
    ++count;
    if (nf < 4) bad = true;
  });
  struct Grid {
    int lines, I, J;
  };
  static constexpr Grid kGrids[] = {{770, 257, 5},  {898, 129, 9},  {962, 65, 17}, {994, 33, 33},
                                    {1010, 17, 65}, {1018, 9, 129}, {1022, 5, 257}};
  const Grid* g = nullptr;
  for (const Grid& k : kGrids)
    if (k.lines == count) g = &k;
  if (g == nullptr)
    return FileResult::Fail(
        QStringLiteral("the vertex count %1 fits no sphere of 1024 faces").arg(count));
  if (bad) return FileResult::Fail(QStringLiteral("a \"v\" line has fewer than three numbers"));

  cs.ScType = SCTYPE_SPHERE;
  cs.CPMaxI = g->I;
  cs.CPMaxJ = g->J;
  CSSizeSet(cs, dividedHorizontal);
  const int I = g->I, J = g->J, r = I - 1;
  int k = 0;
  eachLine([&](std::string_view line) {
    const int nf = SplitFields(line, fields);
    if (nf == 0 || fields[0] != "v") return;
    const TDbl3D p{numberField(fields[1]), numberField(fields[2]), numberField(fields[3])};
    if (k == 0) {
      for (int i = 0; i < I; ++i) cs.CP[i][0] = p;
    } else if (k == count - 1) {
      for (int i = 0; i < I; ++i) cs.CP[i][J - 1] = p;
    } else {
      const int b = 1 + (k - 1) / r, a = (k - 1) % r;
      cs.CP[a][b] = p;
      if (a == 0) cs.CP[r][b] = p;
    }
    ++k;
  });
  return FileResult::Ok();
}

}  // namespace

FileResult OBJLoadSphereByCount(TCS& cs, const std::vector<std::string_view>& lines,
                                bool dividedHorizontal) {
  return sphereByCount(cs, dividedHorizontal, [&](auto&& f) {
    for (std::string_view line : lines) f(line);
  });
}

FileResult OBJLoad(TCS& cs, const QString& path, QString& mtlPath, int typeRequest,
                   const ShapeReadOptions& options) {
  mtlPath.clear();
  TextFileData data;
  if (FileResult r = ReadTextFile(path, data, kObjMaxBytes); !r) return r;
  const std::string_view text = data.text();
  const QString folder = QFileInfo(path).absolutePath();
  std::vector<std::string_view> fields;

  // First pass: the numbers of vertex and texture lines, so that face corners can be
  // checked against them as they come and no face needs to be kept.
  size_t nV = 0, nVT = 0;
  ForEachLine(text, [&](std::string_view line) {
    const std::string_view key = firstField(line);
    if (key == "v")
      ++nV;
    else if (key == "vt")
      ++nVT;
  });
  const long long nv = static_cast<long long>(nV), nt = static_cast<long long>(nVT);

  // Second pass: vertices, raw texture coordinates, the first usable corner of every
  // texture entry (faces and corners in file order) and the material file.
  struct UV {
    double u, v;
    bool ok;
  };
  std::vector<TDbl3D> vertices;
  std::vector<UV> uvs;
  vertices.reserve(nV);
  uvs.reserve(nVT);
  std::vector<std::int32_t> firstVertex(nVT, 0);
  long long triangles = 0;
  double cu = 0, cv = 0;
  ForEachLine(text, [&](std::string_view line) {
    const int nf = SplitFields(line, fields);
    if (nf == 0) return;
    const std::string_view key = fields[0];
    if (key == "f") {
      if (nf != 4 && nf != 5) return;
      TFace f{nf - 1, {0, 0, 0, 0}, {-1, -1, -1, -1}};
      for (int k = 0; k < f.c; ++k) {
        cornerField(fields[k + 1], f.p[k], f.t[k]);
        // A corner whose numbers lie outside the lists is never looked up.
        if (f.p[k] < 1 || f.p[k] > nv || f.t[k] < 1 || f.t[k] > nt) continue;
        std::int32_t& slot = firstVertex[static_cast<size_t>(f.t[k] - 1)];
        if (slot == 0) slot = f.p[k];
      }
      triangles += f.c == 3 ? 1 : 2;
    } else if (key == "vt") {
      // Every "vt" line keeps its number; one without u and v maps to no grid point.
      if (nf < 3) {
        uvs.push_back({0, 0, false});
        return;
      }
      const double u = numberField(fields[1]), v = numberField(fields[2]);
      uvs.push_back({u, v, true});
      if (u > 0) cu = std::max(cu, std::nearbyint(1 / u));
      if (v > 0) cv = std::max(cv, std::nearbyint(1 / v));
    } else if (key == "v") {
      vertices.push_back(
          nf >= 4 ? TDbl3D{numberField(fields[1]), numberField(fields[2]), numberField(fields[3])}
                  : TDbl3D{0, 0, 0});
    } else if (key == "mtllib" && nf >= 2) {
      mtlPath = RelativePathResolve(
          folder, QString::fromUtf8(fields[1].data(), qsizetype(fields[1].size())));
    }
  });

  // Every way to fail is known before the shape is touched: the fallback checks its
  // lines first, and a usable texture grid always reads. So a failed read leaves the
  // shape as it was without a scratch copy of the whole record.
  if (!isPowerOfTwoIn4To256(cu) || !isPowerOfTwoIn4To256(cv)) {
    if (!sphereByCount(cs, options.dividedHorizontal, [&](auto&& f) { ForEachLine(text, f); })) {
      return FileResult::Fail(QStringLiteral("no grid in \"%1\": the texture coordinates form no "
                                             "grid and the vertex count fits no sphere; the "
                                             "shape is unchanged")
                                  .arg(ExtractFileName(path)));
    }
    CSFitToCube(cs, options.maximizeWithSymmetry);
    return FileResult::Ok();
  }

  const int I = static_cast<int>(cu) + 1, J = static_cast<int>(cv) + 1, r = I - 1;
  cs.CPMaxI = I;
  cs.CPMaxJ = J;
  CSSizeSet(cs, options.dividedHorizontal);
  const bool sphereLike = triangles == 2LL * r * (J - 2) ||
                          (triangles == 2LL * r * (J - 1) && nv == 1LL * r * (J - 2) + 2);

  // Grid cell of every texture entry, -1 when it lies off the grid.
  std::vector<std::int32_t> cellOf(static_cast<size_t>(nt), -1);
  for (long long t = 0; t < nt; ++t) {
    const UV& e = uvs[static_cast<size_t>(t)];
    if (!e.ok) continue;
    const double x = std::nearbyint(e.u * (I - 1)), y = std::nearbyint(e.v * (J - 1));
    if (x >= 0 && x <= I - 1 && y >= 0 && y <= J - 1)
      cellOf[static_cast<size_t>(t)] =
          static_cast<std::int32_t>(y) * I + static_cast<std::int32_t>(x);
  }
  // Per grid point: the first entry in file order that lies there and that a face uses.
  std::vector<std::int32_t> cellVertex(static_cast<size_t>(I) * J, 0);
  for (long long t = 0; t < nt; ++t) {
    const std::int32_t cell = cellOf[static_cast<size_t>(t)];
    if (cell < 0 || cellVertex[static_cast<size_t>(cell)] != 0) continue;
    cellVertex[static_cast<size_t>(cell)] = firstVertex[static_cast<size_t>(t)];
  }

  bool noted[4] = {false, false, false, false};  // (I-1,0), (0,J-1), (I-1,J-1), (0,0)
  for (int j = 0; j < J; ++j) {
    for (int i = 0; i < I; ++i) {
      const std::int32_t p = cellVertex[static_cast<size_t>(j) * I + i];
      if (p > 0) {
        cs.CP[i][j] = vertices[static_cast<size_t>(p - 1)];
      } else if (sphereLike) {
        if (i == I - 1 && j == 0) noted[0] = true;
        if (i == 0 && j == J - 1) noted[1] = true;
        if (i == I - 1 && j == J - 1) noted[2] = true;
        if (i == 0 && j == 0) noted[3] = true;
      } else {
        cs.CP[i][j] = {0, 0, 0};
      }
    }
  }
  if (sphereLike) {
    if (noted[0]) cs.CP[I - 1][0] = cs.CP[0][0];
    if (noted[1]) cs.CP[0][J - 1] = cs.CP[I - 1][J - 1];
    if (noted[2]) cs.CP[I - 1][J - 1] = cs.CP[0][J - 1];
    if (noted[3]) cs.CP[0][0] = cs.CP[I - 1][0];
  }
  cs.ScType = CSTypeDetect(cs, typeRequest);
  CSStitch(cs, 0);
  CSFitToCube(cs, options.maximizeWithSymmetry);
  return FileResult::Ok();
}

}  // namespace turnel
