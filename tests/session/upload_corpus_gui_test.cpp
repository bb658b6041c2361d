// One weight whatever the files: a corpus of shapes (every sculpt type, 4 to 256 faces a
// side, twisted, Ball, Cushion, "Scale" 1 to 64), each checked as the shape, as its written
// Collada set and as its written glTF set. The three give the same block bytes per level and
// the same weights, and a second encoder of the uploader's block, written here apart from the
// program's, gives the same bytes again. The test runs in the Debug and the Release build
// (label build_types): a difference the optimiser makes fails it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <numbers>
#include <vector>

#include "file_result_check.h"
#include "files/collada.h"
#include "files/gltf.h"
#include "session/commands.h"
#include "session/session.h"
#include "upload/collada_check.h"
#include "upload/gltf_check.h"
#include "upload/upload_check.h"
#include "upload/upload_weight.h"

namespace turnel {
namespace {

// --- A second encoder of the uploader's block ----------------------------------------------
// Written from the uploader's description, not from upload_weight.cpp: vertices welded in a
// map of their single-precision values, a face closed after the triangle that brings it to
// 65,532 vertices, every step of the quantisation a float stored through a volatile, so
// that no optimiser keeps more precision than the uploader has.

float Single(double v) {
  volatile float f = float(v);
  return f;
}

struct Vertex {
  std::array<float, 8> v;  // position, normal, texture coordinate
  bool operator<(const Vertex& o) const {
    return std::memcmp(v.data(), o.v.data(), sizeof v) < 0;
  }
};

struct Face {
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;
};

// The faces of a mesh read from a Collada set (one block per document, no placements).
std::vector<Face> Faces(const UploadMesh& m) {
  std::vector<Face> faces;
  for (const UploadBlock& b : m.blocks) {
    faces.emplace_back();
    std::map<Vertex, std::uint16_t> seen;
    for (std::size_t k = 0; k + 2 < b.corners.size(); k += 3) {
      if (faces.back().vertices.size() >= 65532) {
        faces.emplace_back();
        seen.clear();
      }
      Face& f = faces.back();
      for (std::size_t c = k; c < k + 3; ++c) {
        const TDbl3D& p = m.positions[std::size_t(b.corners[c])];
        Vertex v{{Single(p[0]) + 0.0f, Single(p[1]) + 0.0f, Single(p[2]) + 0.0f,
                  Single(b.normals[c][0]) + 0.0f, Single(b.normals[c][1]) + 0.0f,
                  Single(b.normals[c][2]) + 0.0f, Single(b.uvs[c][0]) + 0.0f,
                  Single(b.uvs[c][1]) + 0.0f}};
        const auto [at, fresh] = seen.try_emplace(v, std::uint16_t(f.vertices.size()));
        if (fresh) f.vertices.push_back(v);
        f.indices.push_back(at->second);
      }
    }
  }
  return faces;
}

class Llsd {
 public:
  QByteArray out;
  void u32(std::uint32_t n) {
    for (int s = 24; s >= 0; s -= 8) out.append(char((n >> s) & 0xFF));
  }
  void key(const char* k) {
    out.append('k');
    u32(std::uint32_t(std::strlen(k)));
    out.append(k);
  }
  void real(float f) {
    volatile float held = f;
    const double d = held;
    std::uint64_t b = 0;
    std::memcpy(&b, &d, 8);
    out.append('r');
    u32(std::uint32_t(b >> 32));
    u32(std::uint32_t(b));
  }
  void domain(const float* lo, const float* hi, std::uint32_t n) {
    out.append('{');
    u32(2);
    key("Max");
    out.append('[');
    u32(n);
    for (std::uint32_t i = 0; i < n; ++i) real(hi[i]);
    out.append(']');
    key("Min");
    out.append('[');
    u32(n);
    for (std::uint32_t i = 0; i < n; ++i) real(lo[i]);
    out.append(']');
    out.append('}');
  }
  void shorts(const std::vector<std::uint16_t>& s) {
    out.append('b');
    u32(std::uint32_t(2 * s.size()));
    for (std::uint16_t v : s) {
      out.append(char(v & 0xFF));
      out.append(char(v >> 8));
    }
  }
};

// (v - lo) / range * 65535 in single precision, each step rounded, cut toward zero.
std::uint16_t Step(float v, float lo, float range) {
  volatile float d = v - lo;
  volatile float r = d / range;
  volatile float q = r * 65535.0f;
  const float x = q;
  if (!(x > 0)) return 0;
  return x >= 65535.0f ? 65535 : std::uint16_t(x);
}

// The deflated block of a level.
std::int64_t SecondBlockBytes(const UploadMesh& m, QByteArray* raw = nullptr) {
  const std::vector<Face> faces = Faces(m);
  float lo[3], hi[3], range[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = hi[a] = faces.front().vertices.front().v[std::size_t(a)];
    for (const Face& f : faces)
      for (const Vertex& v : f.vertices) {
        lo[a] = std::min(lo[a], v.v[std::size_t(a)]);
        hi[a] = std::max(hi[a], v.v[std::size_t(a)]);
      }
    volatile float r = hi[a] - lo[a];
    range[a] = r;
  }
  Llsd w;
  w.out.append('[');
  w.u32(std::uint32_t(faces.size()));
  for (const Face& f : faces) {
    w.out.append('{');
    w.u32(6);
    std::vector<std::uint16_t> normal, position, uv;
    float tlo[2], thi[2], trange[2];
    for (int a = 0; a < 2; ++a) {
      tlo[a] = thi[a] = f.vertices.front().v[std::size_t(6 + a)];
      for (const Vertex& v : f.vertices) {
        tlo[a] = std::min(tlo[a], v.v[std::size_t(6 + a)]);
        thi[a] = std::max(thi[a], v.v[std::size_t(6 + a)]);
      }
      volatile float r = thi[a] - tlo[a];
      trange[a] = r;
    }
    for (const Vertex& v : f.vertices) {
      for (int a = 0; a < 3; ++a) {
        position.push_back(Step(v.v[std::size_t(a)], lo[a], range[a]));
        volatile float n1 = v.v[std::size_t(3 + a)] + 1.0f;
        volatile float half = n1 * 0.5f;
        normal.push_back(Step(half, 0.0f, 1.0f));
      }
      for (int a = 0; a < 2; ++a) uv.push_back(Step(v.v[std::size_t(6 + a)], tlo[a], trange[a]));
    }
    w.key("Normal");
    w.shorts(normal);
    w.key("Position");
    w.shorts(position);
    w.key("PositionDomain");
    w.domain(lo, hi, 3);
    w.key("TexCoord0");
    w.shorts(uv);
    w.key("TexCoord0Domain");
    w.domain(tlo, thi, 2);
    w.key("TriangleList");
    w.shorts(f.indices);
    w.out.append('}');
  }
  w.out.append(']');
  if (raw) *raw = w.out;
  uLongf size = compressBound(uLong(w.out.size()));
  std::vector<Bytef> z(size);
  EXPECT_EQ(compress2(z.data(), &size, reinterpret_cast<const Bytef*>(w.out.constData()),
                      uLong(w.out.size()), 9),
            Z_OK);
  return std::int64_t(size);
}

// The download weight from the four blocks and the radius, as the world's formula has it.
double SecondWeight(const std::array<std::int64_t, 4>& bytes, double r) {
  const double maxArea = 102944, pi = std::numbers::pi;
  const auto area = [&](double d) { return std::min(pi * d * d, maxArea); };
  const double a3 = area(std::min(r / 0.24, 512.0)), a2 = area(std::min(r / 0.06, 512.0)),
               a1 = area(std::min(r / 0.03, 512.0));
  const std::array<double, 4> a0{a3, a2 - a3, a1 - a2, maxArea - a1};  // high .. lowest
  double sum = 0;
  std::array<double, 4> a{};
  for (std::size_t k = 0; k < 4; ++k) sum += (a[k] = std::clamp(a0[k], 1.0, maxArea));
  double w = 0;
  for (std::size_t k = 0; k < 4; ++k)
    w += double(std::max<std::int64_t>(bytes[k] - 384, 16)) / 16 * a[k] / sum;
  return w * 15000 / 250000;
}

// A glTF document counts v from the image's top row, the uploader turns it back with 1 - v
// in single precision. Where a face's texture domain ends at a v below 0.5 whose single
// value is no such difference (not a multiple of 2^-24), no .glb can give the uploader the
// Collada set's bound, and the blocks differ in that face's texture coordinates: the
// uploader's own rounding, not the check's. Whether every face of a level flips back.
bool FlipsBack(const UploadMesh& level) {
  for (const UploadFace& f : UploadFacesBuild(level)) {
    if (f.uvs.empty()) continue;
    double lo = f.uvs.front()[1], hi = lo;
    for (const TDbl2D& t : f.uvs) {
      lo = std::min(lo, t[1]);
      hi = std::max(hi, t[1]);
    }
    for (const double w : {lo, hi}) {
      volatile float single = float(w);
      volatile float flipped = float(1.0 - double(single));
      if (1.0f - flipped != single) return false;
    }
  }
  return true;
}

// --- The corpus -------------------------------------------------------------------------------

struct Shape {
  TScType type;
  int faces;      // around and up
  TAction shape;  // a command run on the whole shape first (AEditSelectAll: none)
  double scale;   // "Scale"
};

// Every sculpt type, 4 to 256 faces a side, twisted, Ball and Cushion, "Scale" 1 to 64;
// the large grids few, as they take the longest.
std::vector<Shape> Corpus() {
  std::vector<Shape> c;
  const TScType types[4] = {SCTYPE_SPHERE, SCTYPE_TORUS, SCTYPE_PLANE, SCTYPE_CYLINDER};
  const int sides[] = {4, 5, 7, 10, 12, 16, 20, 24, 33, 40};
  const double scales[] = {1, 1.37, 2.5, 64, 8, 1, 17.25, 33, 1, 5};
  int k = 0;
  for (const TScType t : types)
    for (const int side : sides) {
      const TAction shapes[4] = {TAction::AEditSelectAll, TAction::AEditTwist0,
                                 TAction::AShapeBall, TAction::AShapeCushion};
      c.push_back({t, side, shapes[std::size_t(k % 4)], scales[std::size_t(k % 10)]});
      ++k;
    }
  c.push_back({SCTYPE_SPHERE, 64, TAction::AEditTwist1, 3});
  c.push_back({SCTYPE_TORUS, 64, TAction::AShapeCushion, 1});
  c.push_back({SCTYPE_SPHERE, 128, TAction::AShapeBall, 12});
  // Split by the uploader: 66,307 vertices in two faces.
  c.push_back({SCTYPE_CYLINDER, 256, TAction::AEditSelectAll, 1});
  return c;
}

struct Weighed {
  std::array<QByteArray, 4> raw;
  std::array<std::int64_t, 4> bytes{};
  std::array<std::int64_t, 4> vertices{};
  double weight = 0;
};

Weighed Weigh(const UploadSet& set) {
  Weighed w;
  const UploadReport r = UploadCheck(set);
  EXPECT_TRUE(r.weighed);
  w.weight = r.downloadWeight;
  for (std::size_t level = 0; level < 4; ++level) {
    w.bytes[level] = r.mesh[level].blockBytes;
    w.vertices[level] = r.mesh[level].weldedVertices;
    const UploadLevelWeight l = UploadLevelWeightOfFaces(UploadFacesBuild(set.mesh[level]), 1,
                                                          w.raw[level]);
    EXPECT_EQ(l.blockBytes, w.bytes[level]);
  }
  return w;
}

TEST(UploadCorpus, ShapeColladaAndGltfGiveOneWeight) {
  const std::vector<Shape> corpus = Corpus();
  ASSERT_GE(corpus.size(), 40u);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  int n = 0, exactLevels = 0;
  for (const Shape& c : corpus) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.faces << " faces, command "
                                    << int(c.shape) << ", scale " << c.scale);
    TSession s;
    s.Start();
    s.NewShape(c.type, c.faces, c.faces);
    ActionExecute(s, TAction::AEditSelectAll);
    if (c.shape != TAction::AEditSelectAll) ActionExecute(s, c.shape);
    s.Idle();
    const TCS& cs = s.CS();

    ColladaCheckOptions check;
    check.scale = c.scale;
    UploadSet built;
    ColladaCheckBuildSet(cs, check, built);

    const QString base = dir.filePath(QStringLiteral("s%1").arg(n++));
    QString error;
    ColladaOptions collada;
    collada.scale = c.scale;
    ASSERT_TRUE(Check(ColladaSave(cs, base + ".dae", base + "-tx.png", collada, {}), &error))
        << error.toStdString();
    UploadSet dae;
    ASSERT_TRUE(Check(ColladaCheckReadSet(base + "-high.dae", dae), &error)) << error.toStdString();
    GltfOptions gltf;
    gltf.scale = c.scale;
    ASSERT_TRUE(Check(GltfSave(cs, base + ".glb", {}, gltf, {}), &error)) << error.toStdString();
    UploadSet glb;
    ASSERT_TRUE(Check(GltfCheckReadSet(base + ".glb", glb), &error)) << error.toStdString();

    const Weighed b = Weigh(built), d = Weigh(dae), g = Weigh(glb);
    bool glbExact = true;
    for (std::size_t level = 0; level < 4; ++level) {
      SCOPED_TRACE(level);
      EXPECT_EQ(d.raw[level], b.raw[level]);
      EXPECT_EQ(d.vertices[level], b.vertices[level]);
      EXPECT_EQ(g.vertices[level], b.vertices[level]);
      EXPECT_GT(b.bytes[level], 0);
      if (FlipsBack(built.mesh[level])) {
        EXPECT_EQ(g.raw[level], b.raw[level]);
        ++exactLevels;
      } else {
        glbExact = false;
        EXPECT_NEAR(double(g.bytes[level]), double(b.bytes[level]), 0.01 * double(b.bytes[level]));
      }
    }
    EXPECT_EQ(d.weight, b.weight);
    if (glbExact) {
      EXPECT_EQ(g.weight, b.weight);
    } else {
      EXPECT_NEAR(g.weight, b.weight, 0.01 * b.weight);
    }

    // The second encoder, on the Collada set as read: the same bytes, the same weight.
    std::array<std::int64_t, 4> second{};
    for (std::size_t level = 0; level < 4; ++level) {
      QByteArray raw;
      second[level] = SecondBlockBytes(dae.mesh[level], &raw);
      EXPECT_EQ(raw, d.raw[level]) << "level " << level;
      EXPECT_EQ(second[level], d.bytes[level]) << "level " << level;
    }
    const UploadReport r = UploadCheck(dae);
    EXPECT_NEAR(SecondWeight(second, r.weightRadius), d.weight, 1e-12);
  }
  // Nearly every level flips back exactly.
  EXPECT_GE(exactLevels, int(4 * corpus.size()) * 9 / 10);
}

// A few figures worked out apart from the program. The 4 x 4 sphere: every level's block
// deflates to 407 bytes (the second encoder above gives the same), so each counts
// (407 - 384) / 16 = 1.4375 triangles whatever the distance, and the download weight is
// 1.4375 * 15000 / 250000 = 0.08625. The 32 x 32 sphere's blocks, from the second encoder.
// The 256 x 256 cylinder: 66,308 vertices in two faces, the second face starting after the
// triangle that brought the first to 65,532 or more.
TEST(UploadCorpus, PinnedFigures) {
  struct Case {
    TScType type;
    int faces;
    std::array<std::int64_t, 4> bytes;  // 0: not pinned
    std::int64_t highVertices;
    int highFaces;
  } cases[] = {
      {SCTYPE_SPHERE, 4, {407, 407, 407, 407}, 42, 1},
      {SCTYPE_SPHERE, 32, {12178, 3160, 961, 407}, 0, 1},
      {SCTYPE_CYLINDER, 256, {0, 0, 0, 0}, 66308, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faces);
    auto cs = NewTCS();
    CSNew(*cs, c.type, c.faces + 1, c.faces + 1, {});
    UploadSet set;
    ColladaCheckBuildSet(*cs, {}, set);
    const UploadReport r = UploadCheck(set);
    for (std::size_t level = 0; level < 4; ++level) {
      if (c.bytes[level] == 0) continue;
      EXPECT_EQ(r.mesh[level].blockBytes, c.bytes[level]) << level;
      EXPECT_EQ(SecondBlockBytes(set.mesh[level]), c.bytes[level]) << level;
    }
    if (c.highVertices > 0) {
      EXPECT_EQ(r.mesh[kUploadHigh].weldedVertices, c.highVertices);
    }
    EXPECT_EQ(r.mesh[kUploadHigh].faces, c.highFaces);
    if (c.faces == 4) {
      EXPECT_DOUBLE_EQ(r.downloadWeight, 0.08625);
    }
  }
}

}  // namespace
}  // namespace turnel
