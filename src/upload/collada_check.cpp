#include "upload/collada_check.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "files/collada.h"
#include "image/input_file.h"
#include "upload/collada_document.h"
#include "upload/upload_set_files.h"

namespace turnel {

namespace {

using namespace collada_read;

struct Values {
  const Chunked<double>* data = nullptr;
  std::int64_t count = 0, stride = 1, offset = 0;
  int width = 0;  // values used per entry (3 or 2)
  bool valid(std::int64_t i) const { return data && i >= 0 && i < count; }
  double at(std::int64_t i, int k) const { return (*data)[std::size_t(offset + i * stride + k)]; }
};

// Why a source cannot be read, or "" when it can.
QString Resolve(const Document& doc, const Geometry& g, const QString& id, int width, Values& v) {
  const auto s = g.sources.constFind(id);
  if (s == g.sources.cend()) return QStringLiteral("is missing");
  const auto arr = doc.arrays.constFind(s->arrayRef);
  if (arr == doc.arrays.cend())
    return QStringLiteral("reads <float_array> \"%1\", which is missing").arg(s->arrayRef);
  if (s->stride < width)
    return QStringLiteral("has a stride of %1, less than the %2 values it needs")
        .arg(s->stride)
        .arg(width);
  // The accessor may not reach past its array: offset + (count - 1) * stride + width
  // values, worked out without overflow.
  const std::int64_t n = std::int64_t(arr->size());
  const std::int64_t count = s->count;
  if (count > 0 && (s->offset > n - width || (count - 1) > (n - width - s->offset) / s->stride))
    return QStringLiteral(
               "is too short: its <accessor> (offset %1, count %2, stride %3) reaches past the "
               "%4 values of its array")
        .arg(s->offset)
        .arg(count)
        .arg(s->stride)
        .arg(n);
  v.data = &*arr;
  v.count = count;
  v.stride = s->stride;
  v.offset = s->offset;
  v.width = width;
  return {};
}

// What a document may make: positions and corners in proportion to its bytes (each
// takes at least two characters of the file), so that data read many times over is
// refused instead of filling memory.
class Budget {
 public:
  explicit Budget(qint64 fileBytes) : limit_(6 * fileBytes + (qint64(32) << 20)), left_(limit_) {}
  bool take(std::int64_t positions, std::int64_t corners, std::int64_t bytes = 0) {
    // A corner keeps its position index, its vertex key, and the normal and texture
    // coordinate the upload weights encode.
    left_ -= positions * std::int64_t(sizeof(TDbl3D)) +
             corners * std::int64_t(sizeof(std::int32_t) + sizeof(std::uint64_t) + sizeof(TDbl3D) +
                                    sizeof(TDbl2D)) +
             bytes;
    return left_ >= 0;
  }
  QString limit() const { return QStringLiteral("%1 MB of geometry at most").arg(limit_ >> 20); }

 private:
  std::int64_t limit_, left_;
};

// One geometry into the mesh. Placed once (placements.size() == 1), its positions are
// stored as placed; placed more often, in its own frame, with a part listing the
// placements. Its <p> and <vcount> are released as they are used.
bool AddGeometry(const Document& doc, Geometry& g, const std::vector<UploadTransform>& placements,
                 UploadMesh& mesh, Budget& budget, QString* error) {
  const auto bad = [&](qint64 line, const QString& what) {
    if (error) *error = QStringLiteral("%1 in geometry \"%2\" (line %3)").arg(what, g.id).arg(line);
    return false;
  };
  const bool once = placements.size() == 1;
  const std::size_t firstBlock = mesh.blocks.size();
  // Per position source: its entries -> their positions in the mesh (-1: not yet).
  QHash<QString, std::vector<std::int32_t>> remaps;
  for (Block& b : g.blocks) {
    Values pos, nor, tex;
    std::int64_t vOff = -1, nOff = -1, tOff = -1, texSet = std::numeric_limits<std::int64_t>::max();
    std::int64_t stride = 1;
    QString posSource;
    for (const Input& in : b.inputs) {
      stride = std::max(stride, in.offset + 1);
      if (in.semantic == u"VERTEX") {
        const auto vi = g.vertices.constFind(in.source);
        if (vi == g.vertices.cend())
          return bad(b.line, QStringLiteral("<vertices> \"%1\" is missing").arg(in.source));
        vOff = in.offset;
        for (const Input& vin : *vi) {
          if (vin.semantic == u"POSITION") {
            const QString why = Resolve(doc, g, vin.source, 3, pos);
            if (!why.isEmpty())
              return bad(b.line,
                         QStringLiteral("positions \"%1\" are missing or too short: the source %2")
                             .arg(vin.source, why));
            posSource = vin.source;
          }
          if (vin.semantic == u"NORMAL" && Resolve(doc, g, vin.source, 3, nor).isEmpty())
            nOff = in.offset;
          if (vin.semantic == u"TEXCOORD" && Resolve(doc, g, vin.source, 2, tex).isEmpty())
            tOff = in.offset;
        }
      } else if (in.semantic == u"NORMAL") {
        const QString why = Resolve(doc, g, in.source, 3, nor);
        if (!why.isEmpty())
          return bad(b.line,
                     QStringLiteral("normals \"%1\" are missing or too short: the source %2")
                         .arg(in.source, why));
        nOff = in.offset;
      } else if (in.semantic == u"TEXCOORD" && in.set < texSet) {
        const QString why = Resolve(doc, g, in.source, 2, tex);
        if (!why.isEmpty())
          return bad(
              b.line,
              QStringLiteral("texture coordinates \"%1\" are missing or too short: the source %2")
                  .arg(in.source, why));
        tOff = in.offset;
        texSet = in.set;
      }
    }
    if (vOff < 0 || !pos.data)
      return bad(b.line, QStringLiteral("a triangle block has no positions"));
    // Positions are stored as corners first use them, once per source however many
    // blocks read it: a long array that few corners use costs nothing more.
    auto remap = remaps.find(posSource);
    if (remap == remaps.end()) {
      if (!budget.take(0, 0, pos.count * std::int64_t(sizeof(std::int32_t))))
        return bad(b.line,
                   QStringLiteral("the document asks for more positions than its bytes hold (%1)")
                       .arg(budget.limit()));
      remap = remaps.insert(posSource, std::vector<std::int32_t>(std::size_t(pos.count), -1));
    }
    std::vector<std::int32_t>& number = *remap;
    bool overBudget = false;

    UploadBlock out;
    out.material = b.material;
    // Corners of one polygon, checked, as (position index, key).
    const auto corner = [&](std::int64_t at, std::int32_t& index, std::uint64_t& key) {
      const std::int32_t* c = b.p.data() + at * stride;
      const std::int64_t vi = c[vOff];
      if (!pos.valid(vi)) return false;
      TDbl3D n{0, 0, 0};
      TDbl2D t{0, 0};
      if (nOff >= 0) {
        if (!nor.valid(c[nOff])) return false;
        n = {nor.at(c[nOff], 0), nor.at(c[nOff], 1), nor.at(c[nOff], 2)};
      }
      if (tOff >= 0) {
        if (!tex.valid(c[tOff])) return false;
        t = {tex.at(c[tOff], 0), tex.at(c[tOff], 1)};
      }
      std::int32_t& stored = number[std::size_t(vi)];
      if (stored < 0) {
        if (!budget.take(1, 0) ||
            mesh.positions.size() >= std::size_t(std::numeric_limits<std::int32_t>::max())) {
          overBudget = true;
          return false;
        }
        stored = std::int32_t(mesh.positions.size());
        const TDbl3D p{pos.at(vi, 0), pos.at(vi, 1), pos.at(vi, 2)};
        mesh.positions.push_back(once ? UploadPlace(placements.front(), p) : p);
      }
      index = stored;
      key = UploadVertexKey({pos.at(vi, 0), pos.at(vi, 1), pos.at(vi, 2)}, n, t);
      out.normals.push_back(n);
      out.uvs.push_back(t);
      return true;
    };
    const std::int64_t groups = std::int64_t(b.p.size()) / stride;
    if (std::int64_t(b.p.size()) % stride != 0)
      return bad(b.line, QStringLiteral("<p> does not hold whole corners"));
    std::int64_t corners = 0;
    if (b.polylist) {
      std::int64_t sum = 0;
      for (std::int64_t v : b.vcount) {
        if (v < 0 || v > groups) return bad(b.line, QStringLiteral("<vcount> does not match <p>"));
        sum += v;
        corners += 3 * std::max<std::int64_t>(v - 2, 0);
      }
      if (sum != groups) return bad(b.line, QStringLiteral("<vcount> does not match <p>"));
    } else {
      if (groups % 3 != 0) return bad(b.line, QStringLiteral("<p> does not hold whole triangles"));
      corners = groups;
    }
    if (!budget.take(0, corners))
      return bad(b.line,
                 QStringLiteral("the document asks for more triangles than its bytes hold (%1)")
                     .arg(budget.limit()));
    out.keys.reserve(std::size_t(corners));
    out.normals.reserve(std::size_t(corners));
    out.uvs.reserve(std::size_t(corners));
    bool ok = true;
    if (b.polylist) {
      out.corners.reserve(std::size_t(corners));
      std::int64_t at = 0;
      for (std::int64_t n : b.vcount) {
        // A polygon is a fan round its first corner; fewer than three corners draw nothing.
        std::int32_t i0 = 0, i1 = 0, i2 = 0;
        std::uint64_t k0 = 0, k1 = 0, k2 = 0;
        for (std::int64_t k = 2; k < n && ok; ++k) {
          ok = corner(at, i0, k0) && corner(at + k - 1, i1, k1) && corner(at + k, i2, k2);
          out.corners.insert(out.corners.end(), {i0, i1, i2});
          out.keys.insert(out.keys.end(), {k0, k1, k2});
        }
        if (!ok) break;
        at += n;
      }
    } else {
      // Corner g takes the place of the g-th group of <p>, which has been read by then:
      // the indices become the corners without a second array.
      for (std::int64_t g = 0; g < groups && ok; ++g) {
        std::int32_t index = 0;
        std::uint64_t key = 0;
        ok = corner(g, index, key);
        b.p[std::size_t(g)] = index;
        out.keys.push_back(key);
      }
      b.p.resize(std::size_t(groups));
      out.corners = std::move(b.p);
    }
    if (overBudget)
      return bad(b.line,
                 QStringLiteral("the document asks for more positions than its bytes hold (%1)")
                     .arg(budget.limit()));
    if (!ok) return bad(b.line, QStringLiteral("an index lies outside its source"));
    b.p = {};
    b.vcount = {};
    mesh.blocks.push_back(std::move(out));
  }
  if (!once) mesh.parts.push_back(UploadPart{firstBlock, g.blocks.size(), placements});
  return true;
}

// The largest coordinate a placement can give a point of the box [lo, hi]: the check
// that every placed coordinate, and every size, stays finite.
double Reach(const UploadTransform& m, const TDbl3D& lo, const TDbl3D& hi) {
  double most = 0;
  for (std::size_t r = 0; r < 3; ++r) {
    double s = std::fabs(m[r * 4 + 3]);
    for (std::size_t c = 0; c < 3; ++c)
      s += std::fabs(m[r * 4 + c]) * std::max(std::fabs(lo[c]), std::fabs(hi[c]));
    if (!std::isfinite(s)) return std::numeric_limits<double>::infinity();  // NaN too
    most = std::max(most, s);
  }
  return most;
}

}  // namespace

FileResult ColladaCheckReadDocument(const QString& path, UploadMesh& mesh) {
  mesh = UploadMesh{};
  mesh.file = path;
  const auto fail = [&](const QString& what) {
    mesh = UploadMesh{};
    mesh.file = path;
    return FileResult::Fail(QStringLiteral("\"%1\": %2").arg(path, what));
  };
  QFile f;
  if (FileResult r = OpenInputFile(f, path, kMaxDocumentBytes); !r) return r;
  const qint64 fileBytes = f.size();
  Document doc;
  QString what;
  {
    // The XML reader keeps the text of the longest element; it goes before the meshes
    // are made.
    MarkupGuard guard(f);
    QXmlStreamReader x(&guard);
    if (!ReadDocument(x, doc, &what))
      return fail(guard.refusal().isEmpty() ? what : guard.refusal());
  }
  f.close();
  if (doc.geometries.empty()) return fail(QStringLiteral("no <geometry>"));

  // The geometries the scene shows, each with its placements in the order the scene first
  // shows them; all of them, untransformed, when the scene shows none. A geometry placed
  // many times is read once.
  const Matrix unit{doc.unit, 0, 0, 0, 0, doc.unit, 0, 0, 0, 0, doc.unit, 0, 0, 0, 0, 1};
  const auto placement = [&](const Matrix& m) {
    const Matrix u = Multiply(unit, m);
    UploadTransform t{};
    std::copy(u.begin(), u.begin() + 12, t.begin());
    return t;
  };
  QHash<QString, std::size_t> byId;
  for (std::size_t k = doc.geometries.size(); k-- > 0;) byId.insert(doc.geometries[k].id, k);
  std::vector<std::size_t> order;
  std::vector<std::vector<UploadTransform>> placed(doc.geometries.size());
  for (const auto& [id, m] : doc.instances) {
    const auto g = byId.constFind(id);
    if (g == byId.cend()) continue;
    if (placed[*g].empty()) order.push_back(*g);
    placed[*g].push_back(placement(m));
  }
  doc.instances = {};
  if (order.empty())
    for (std::size_t k = 0; k < doc.geometries.size(); ++k) {
      order.push_back(k);
      placed[k].push_back(placement(kIdentity));
    }

  // The triangles placed in all, counted before any is made.
  std::int64_t total = 0;
  for (const std::size_t k : order) {
    std::int64_t triangles = 0;
    for (const Block& b : doc.geometries[k].blocks) {
      if (b.polylist) {
        for (std::int32_t v : b.vcount) triangles += std::max<std::int64_t>(std::int64_t(v) - 2, 0);
      } else {
        std::int64_t stride = 1;
        for (const Input& in : b.inputs) stride = std::max(stride, in.offset + 1);
        triangles += std::int64_t(b.p.size()) / stride / 3;
      }
    }
    total += std::min(triangles, kUploadMaxPlacedTriangles + 1) * std::int64_t(placed[k].size());
    if (total > kUploadMaxPlacedTriangles)
      return fail(QStringLiteral("the scene places more than %1 triangles (geometry \"%2\" has "
                                 "%3, placed %4 times)")
                      .arg(kUploadMaxPlacedTriangles)
                      .arg(doc.geometries[k].id)
                      .arg(triangles)
                      .arg(placed[k].size()));
  }

  Budget budget(fileBytes);
  for (const std::size_t k : order) {
    const std::size_t firstPosition = mesh.positions.size();
    if (!AddGeometry(doc, doc.geometries[k], placed[k], mesh, budget, &what)) return fail(what);
    // Every coordinate as placed, and so every size, stays finite: the positions as
    // stored, and the box of a geometry's own positions under each of its placements.
    TDbl3D lo{}, hi{};
    bool finite = true;
    for (std::size_t v = firstPosition; v < mesh.positions.size(); ++v)
      for (std::size_t a = 0; a < 3; ++a) {
        const double c = mesh.positions[v][a];
        finite = finite && std::fabs(c) <= kMaxCoordinate;
        lo[a] = std::min(lo[a], c);
        hi[a] = std::max(hi[a], c);
      }
    if (finite && placed[k].size() > 1)
      for (const UploadTransform& t : placed[k])
        finite = finite && Reach(t, lo, hi) <= kMaxCoordinate;
    if (!finite)
      return fail(QStringLiteral("geometry \"%1\" is placed beyond %2 m (the unit or a node "
                                 "transform is too large)")
                      .arg(doc.geometries[k].id)
                      .arg(kMaxCoordinate));
  }
  const Geometry& first = doc.geometries[order.front()];
  mesh.geometry = first.name.isEmpty() ? first.id : first.name;
  mesh.present = true;
  return FileResult::Ok();
}

FileResult ColladaCheckReadSet(const QString& path, UploadSet& set, QString* title) {
  set = UploadSet{};
  const UploadSetFiles found = FindUploadSetFiles(path, true);
  std::array<QString, kUploadMeshes> files = found.files;
  // Nothing there: reading the file given fails with the reason.
  if (found.found == 0) files[kUploadHigh] = path;
  int read = 0;
  for (int level = 0; level < kUploadMeshes; ++level) {
    const QString& p = files[std::size_t(level)];
    if (p.isEmpty()) continue;
    if (FileResult r = ColladaCheckReadDocument(p, set.mesh[std::size_t(level)]); !r) return r;
    ++read;
  }
  if (title) {
    const QString first =
        QFileInfo(files[kUploadHigh].isEmpty() ? found.high : files[kUploadHigh]).fileName();
    *title = read > 1
                 ? QStringLiteral("Upload check of %1 and %2 more files").arg(first).arg(read - 1)
                 : QStringLiteral("Upload check of %1").arg(first);
  }
  return FileResult::Ok();
}

namespace {

// One built mesh as its document would hold it.
// old: the mesh this one replaces, whose arrays it reuses (a set built again and again
// then allocates nothing).
void FromLOD(const TLODMesh& lod, double nodeScale, UploadMesh& mesh, ColladaWrittenLevel& written,
             std::vector<std::int32_t>& number, UploadMesh&& old) {
  UploadBlock reused = old.blocks.empty() ? UploadBlock{} : std::move(old.blocks.front());
  UploadBlock b;
  b.corners = std::move(reused.corners);
  b.keys = std::move(reused.keys);
  b.normals = std::move(reused.normals);
  b.uvs = std::move(reused.uvs);
  b.corners.clear();
  b.keys.clear();
  b.normals.clear();
  b.uvs.clear();
  mesh = UploadMesh{};
  mesh.positions = std::move(old.positions);
  mesh.positions.clear();
  mesh.present = true;
  mesh.geometry = QStringLiteral("Mesh");  // every document of an export has the same
  written.prepare(lod);
  number.assign(lod.V.size(), -1);
  mesh.positions.reserve(std::size_t(
      std::count_if(lod.V.begin(), lod.V.end(), [](const TVRec& v) { return v.isUse; })));
  for (std::size_t v = 0; v < lod.V.size(); ++v) {
    if (!lod.V[v].isUse) continue;
    number[v] = std::int32_t(mesh.positions.size());
    const TDbl3D& w = written.position(v);
    mesh.positions.push_back({w[0] * nodeScale, w[1] * nodeScale, w[2] * nodeScale});
  }
  b.material = QStringLiteral("Material");
  const auto corners = 3 * std::size_t(std::count_if(lod.F.begin(), lod.F.end(),
                                                     [](const TFRec& f) { return f.isUse; }));
  b.corners.reserve(corners);
  b.keys.reserve(corners);
  b.normals.reserve(corners);
  b.uvs.reserve(corners);
  for (const TFRec& f : lod.F) {
    if (!f.isUse) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      const ColladaWrittenLevel::Corner c = written.corner(lod, f, k);
      b.corners.push_back(number[std::size_t(f.vp[k])]);
      b.keys.push_back(c.key);
      b.normals.push_back(c.normal);
      b.uvs.push_back(c.uv);
    }
  }
  mesh.blocks.push_back(std::move(b));
}

}  // namespace

void ColladaCheckSetFromMeshes(const std::array<TLODMesh, 4>& meshes, bool allLevels,
                               const TLODMesh* physics, const ColladaCheckOptions& options,
                               UploadSet& set) {
  std::array<UploadMesh, kUploadMeshes> old = std::move(set.mesh);
  set = UploadSet{};
  set.objectSize = options.objectSize;
  const double s = ColladaNodeScale(options.scale);
  ColladaWrittenLevel written;
  std::vector<std::int32_t> number;
  for (std::size_t level = 0; level < (allLevels ? 4 : 1); ++level)
    FromLOD(meshes[level], s, set.mesh[level], written, number, std::move(old[level]));
  if (physics)
    FromLOD(*physics, s, set.mesh[kUploadPhysics], written, number, std::move(old[kUploadPhysics]));
}

void ColladaWrittenLevel::prepare(const TLODMesh& lod) {
  position_.resize(lod.V.size());
  positionKey_.resize(lod.V.size());
  for (std::size_t v = 0; v < lod.V.size(); ++v) {
    position_[v] = LODWritten(lod.V[v].v);
    positionKey_[v] = UploadPositionKey(position_[v]);
  }
  uv_.resize(lod.T.size());
  for (std::size_t t = 0; t < lod.T.size(); ++t)
    uv_[t] = {LODWritten(lod.T[t].t[0]), LODWritten(lod.T[t].t[1])};
}

void ColladaCheckLevelWelder::weld(const TLODMesh& lod, std::vector<UploadFace>& faces) {
  written_.prepare(lod);
  // Corners of one vertex with the same texture coordinate and the same normal are one
  // uploaded vertex: only the first is looked up by its key. A vertex's corners come one
  // after another in lod.N, and corners with equal normals there are one run, whose
  // written normal is made once.
  run_.resize(lod.N.size());
  runNormal_.clear();
  for (std::size_t i = 0; i < lod.N.size(); ++i) {
    if (i == 0 || lod.N[i].n != lod.N[i - 1].n) runNormal_.push_back(LODWritten(lod.N[i].n));
    run_[i] = std::int32_t(runNormal_.size() - 1);
  }
  known_.resize(lod.V.size());
  std::size_t corners = 0;
  for (const TFRec& f : lod.F) corners += f.isUse ? 3 : 0;
  // As UploadFacesBuild welds the one block of the level's document.
  welder_.begin(faces, std::min(corners, std::size_t(kUploadFaceVertices)));
  welder_.drawing(kUploadFaceVertices, nullptr);

  // The number a corner's vertex has in the face being filled, when a corner before it
  // with the same vertex, texture coordinate and normal gave it one (else -1).
  const auto knownNumber = [&](const TFRec& f, std::size_t k) {
    const std::uint64_t serial = welder_.serial();
    for (const Known& seen : known_[std::size_t(f.vp[k])])
      if (seen.serial == serial && seen.t == f.tp[k] && seen.normal == run_[std::size_t(f.np[k])])
        return int(seen.number);
    return -1;
  };
  std::uint64_t key[3]{};
  TDbl3D p[3], n[3];
  TDbl2D t[3];
  const auto normalOf = [&](const TFRec& f, std::size_t k) -> const TDbl3D& {
    return runNormal_[std::size_t(run_[std::size_t(f.np[k])])];
  };
  // A few triangles ahead, the keys of the corners not yet known are made and their slots
  // fetched, so that their lookups do not each wait for memory.
  constexpr std::size_t kAhead = 8;
  struct Ahead {
    ColladaWrittenLevel::Corner corner[3];
    bool made[3]{};
  };
  std::array<Ahead, kAhead> ring;
  std::size_t ahead = 0;  // the next triangle to look ahead at
  const auto fetch = [&](Ahead& slot) {
    while (ahead < lod.F.size() && !lod.F[ahead].isUse) ++ahead;
    if (ahead == lod.F.size()) return;
    const TFRec& g = lod.F[ahead++];
    for (std::size_t k = 0; k < 3; ++k) {
      slot.made[k] = knownNumber(g, k) < 0;
      if (!slot.made[k]) continue;
      slot.corner[k] = written_.corner(g, k, normalOf(g, k));
      welder_.prefetch(slot.corner[k].key, written_.position(std::size_t(g.vp[k])),
                       slot.corner[k].normal, slot.corner[k].uv);
    }
  };
  for (Ahead& slot : ring) fetch(slot);
  std::size_t next = 0;  // the triangle's place in the ring
  for (const TFRec& f : lod.F) {
    if (!f.isUse) continue;
    Ahead& slot = ring[next];
    const auto work = [&](std::size_t k) {
      const ColladaWrittenLevel::Corner c =
          slot.made[k] ? slot.corner[k] : written_.corner(f, k, normalOf(f, k));
      key[k] = c.key;
      p[k] = written_.position(std::size_t(f.vp[k]));
      n[k] = c.normal;
      t[k] = c.uv;
    };
    const bool room = welder_.roomForTriangle();
    int number[3]{-1, -1, -1};
    if (room) {
      for (std::size_t k = 0; k < 3; ++k) {
        number[k] = knownNumber(f, k);
        if (number[k] < 0) work(k);
      }
      welder_.triangleInRoom(number, key, p, n, t);
    } else {
      for (std::size_t k = 0; k < 3; ++k) work(k);
      welder_.triangle(key, p, n, t);
    }
    const std::uint64_t serial = welder_.serial();
    const std::array<std::uint16_t, 3> numbers = welder_.lastNumbers();
    for (std::size_t k = 0; k < 3; ++k) {
      if (room && number[k] >= 0) continue;  // known: remembered already
      std::array<Known, 2>& memo = known_[std::size_t(f.vp[k])];
      const Known now{f.tp[k], run_[std::size_t(f.np[k])], numbers[k], serial};
      const auto same = [&](const Known& seen) {
        return seen.serial == serial && seen.t == now.t && seen.normal == now.normal;
      };
      if (same(memo[0]) || same(memo[1])) continue;
      memo[memo[0].serial != serial ? 0 : 1] = now;
    }
    fetch(slot);
    next = (next + 1) % kAhead;
  }
  welder_.end();
}

void ColladaCheckBuildSet(const TCS& cs, const ColladaCheckOptions& options, UploadSet& set) {
  LODWork work;
  std::array<TLODMesh, 4> meshes;
  if (options.saveLOD)
    LODMeshSetBuild(cs, options.lod, meshes, work);
  else
    LODMeshBuild(cs, 0, options.lod, meshes[0], work);
  TLODMesh box;
  if (options.savePhysics) PhysicsBoxBuild(cs, 180, box, work);
  ColladaCheckSetFromMeshes(meshes, options.saveLOD, options.savePhysics ? &box : nullptr, options,
                            set);
}

}  // namespace turnel
