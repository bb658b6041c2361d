#include "upload/collada_check.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "files/collada.h"
#include "image/input_file.h"

namespace turnel {

namespace {

using Matrix = std::array<double, 16>;  // row-major 4 x 4

constexpr Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Documents larger than this are not read whole into memory.
constexpr qint64 kMaxDocumentBytes = qint64(1) << 30;

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[std::size_t(r * 4 + k)] * b[std::size_t(k * 4 + c)];
      m[std::size_t(r * 4 + c)] = s;
    }
  return m;
}

TDbl3D Apply(const Matrix& m, const TDbl3D& p) {
  TDbl3D q{};
  for (std::size_t r = 0; r < 3; ++r)
    q[r] = m[r * 4] * p[0] + m[r * 4 + 1] * p[1] + m[r * 4 + 2] * p[2] + m[r * 4 + 3];
  return q;
}

// Whitespace-separated numbers; false on anything that is not one.
template <typename T>
bool ParseNumbers(QStringView text, std::vector<T>& out) {
  out.clear();
  const QByteArray bytes = text.toLatin1();
  const char* p = bytes.constData();
  const char* end = p + bytes.size();
  while (true) {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    if (p == end) return true;
    T v{};
    if (*p == '+') ++p;  // from_chars takes no plus sign
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc()) return false;
    if constexpr (std::is_floating_point_v<T>) {
      if (!std::isfinite(v)) return false;
    }
    out.push_back(v);
    p = r.ptr;
  }
}

struct Source {
  QString arrayRef;  // the float_array it reads
  std::int64_t count = 0, stride = 1, offset = 0;
};

struct Input {
  QString semantic, source;
  std::int64_t offset = 0, set = 0;
};

struct Block {
  QString material;
  bool polylist = false;
  std::vector<Input> inputs;
  std::vector<std::int64_t> vcount, p;
  qint64 line = 0;
};

struct Geometry {
  QString id, name;
  QHash<QString, Source> sources;
  QHash<QString, std::vector<Input>> vertices;  // <vertices id> -> its inputs
  std::vector<Block> blocks;
};

struct Document {
  double unit = 1;
  QHash<QString, std::vector<double>> arrays;  // float_array id -> numbers
  std::vector<Geometry> geometries;
  std::vector<std::pair<QString, Matrix>> instances;  // geometry id, world transform
};

QString Ref(const QString& url) { return url.startsWith(u'#') ? url.mid(1) : url; }

std::int64_t IntAttr(const QXmlStreamAttributes& a, const char* name, std::int64_t fallback) {
  bool ok = false;
  const std::int64_t v = a.value(QLatin1String(name)).toLongLong(&ok);
  return ok ? v : fallback;
}

class Reader {
 public:
  Reader(QXmlStreamReader& x, QString* error) : x_(x), error_(error) {}

  bool read(Document& doc) {
    std::vector<Matrix> nodes;
    Geometry* geo = nullptr;
    Source* source = nullptr;
    std::vector<Input>* inputs = nullptr;
    Block* block = nullptr;
    std::vector<double> numbers;
    while (!x_.atEnd()) {
      const auto token = x_.readNext();
      if (token == QXmlStreamReader::EndElement) {
        const auto n = x_.name();
        if (n == u"node" && !nodes.empty())
          nodes.pop_back();
        else if (n == u"geometry")
          geo = nullptr;
        else if (n == u"source")
          source = nullptr;
        else if (n == u"vertices" || n == u"triangles" || n == u"polylist")
          inputs = nullptr, block = nullptr;
        continue;
      }
      if (token != QXmlStreamReader::StartElement) continue;
      const auto n = x_.name();
      const QXmlStreamAttributes a = x_.attributes();
      if (n == u"unit" && geo == nullptr) {
        bool ok = false;
        const double m = a.value(QLatin1String("meter")).toDouble(&ok);
        if (ok && m > 0 && std::isfinite(m)) doc.unit = m;
      } else if (n == u"geometry") {
        doc.geometries.emplace_back();
        geo = &doc.geometries.back();
        geo->id = a.value(QLatin1String("id")).toString();
        geo->name = a.value(QLatin1String("name")).toString();
      } else if (geo && n == u"source") {
        source = &geo->sources[a.value(QLatin1String("id")).toString()];
      } else if (n == u"float_array") {
        const QString id = a.value(QLatin1String("id")).toString();
        if (!ParseNumbers(x_.readElementText(), numbers))
          return fail(QStringLiteral("a number in <float_array> is not one"));
        doc.arrays.insert(id, numbers);
        if (source && source->arrayRef.isEmpty()) source->arrayRef = id;
      } else if (source && n == u"accessor") {
        source->arrayRef = Ref(a.value(QLatin1String("source")).toString());
        source->count = IntAttr(a, "count", -1);
        source->stride = IntAttr(a, "stride", 1);
        source->offset = IntAttr(a, "offset", 0);
        if (source->count < 0 || source->stride < 1 || source->offset < 0)
          return fail(QStringLiteral("an <accessor> has a bad count, stride or offset"));
      } else if (geo && n == u"vertices") {
        inputs = &geo->vertices[a.value(QLatin1String("id")).toString()];
      } else if (geo && (n == u"triangles" || n == u"polylist")) {
        geo->blocks.emplace_back();
        block = &geo->blocks.back();
        block->material = a.value(QLatin1String("material")).toString();
        block->polylist = n == u"polylist";
        block->line = x_.lineNumber();
        inputs = &block->inputs;
      } else if (inputs && n == u"input") {
        Input in;
        in.semantic = a.value(QLatin1String("semantic")).toString();
        in.source = Ref(a.value(QLatin1String("source")).toString());
        in.offset = IntAttr(a, "offset", 0);
        in.set = IntAttr(a, "set", 0);
        if (in.offset < 0 || in.offset > 64)
          return fail(QStringLiteral("an <input> has a bad offset"));
        inputs->push_back(in);
      } else if (block && (n == u"p" || n == u"vcount")) {
        if (!ParseNumbers(x_.readElementText(), n == u"p" ? block->p : block->vcount))
          return fail(QStringLiteral("an index in <%1> is not a whole number").arg(n));
      } else if (n == u"node") {
        nodes.push_back(nodes.empty() ? kIdentity : nodes.back());
      } else if (!nodes.empty() &&
                 (n == u"matrix" || n == u"translate" || n == u"rotate" || n == u"scale")) {
        if (!ParseNumbers(x_.readElementText(), numbers))
          return fail(QStringLiteral("a transform is not numbers"));
        Matrix t = kIdentity;
        if (n == u"matrix" && numbers.size() == 16) {
          std::copy(numbers.begin(), numbers.end(), t.begin());
        } else if (n == u"translate" && numbers.size() == 3) {
          t[3] = numbers[0], t[7] = numbers[1], t[11] = numbers[2];
        } else if (n == u"scale" && numbers.size() == 3) {
          t[0] = numbers[0], t[5] = numbers[1], t[10] = numbers[2];
        } else if (n == u"rotate" && numbers.size() == 4) {
          TDbl3D axis = Dbl3DNormalize({numbers[0], numbers[1], numbers[2]});
          const double an = numbers[3] * std::numbers::pi / 180, c = std::cos(an), s = std::sin(an),
                       k = 1 - c;
          const double x = axis[0], y = axis[1], z = axis[2];
          t = {c + x * x * k,
               x * y * k - z * s,
               x * z * k + y * s,
               0,
               y * x * k + z * s,
               c + y * y * k,
               y * z * k - x * s,
               0,
               z * x * k - y * s,
               z * y * k + x * s,
               c + z * z * k,
               0,
               0,
               0,
               0,
               1};
        } else {
          return fail(QStringLiteral("<%1> has the wrong number of values").arg(n));
        }
        nodes.back() = Multiply(nodes.back(), t);
      } else if (!nodes.empty() && n == u"instance_geometry") {
        doc.instances.emplace_back(Ref(a.value(QLatin1String("url")).toString()), nodes.back());
      }
    }
    if (x_.hasError()) return fail(x_.errorString());
    return true;
  }

 private:
  bool fail(const QString& what) {
    if (error_) *error_ = QStringLiteral("%1 (line %2)").arg(what).arg(x_.lineNumber());
    return false;
  }
  QXmlStreamReader& x_;
  QString* error_;
};

// The numbers of one source, checked against its array once.
struct Values {
  const std::vector<double>* data = nullptr;
  std::int64_t count = 0, stride = 1, offset = 0;
  int width = 0;  // values used per entry (3 or 2)
  bool valid(std::int64_t i) const { return data && i >= 0 && i < count; }
  double at(std::int64_t i, int k) const { return (*data)[std::size_t(offset + i * stride + k)]; }
};

bool Resolve(const Document& doc, const Geometry& g, const QString& id, int width, Values& v) {
  const auto s = g.sources.constFind(id);
  if (s == g.sources.cend()) return false;
  const auto arr = doc.arrays.constFind(s->arrayRef);
  if (arr == doc.arrays.cend()) return false;
  if (s->stride < width) return false;
  // The accessor may not reach past its array.
  const std::int64_t n = std::int64_t(arr->size());
  std::int64_t count = s->count;
  if (count > 0 && s->offset + (count - 1) * s->stride + width > n) return false;
  v.data = &*arr;
  v.count = count;
  v.stride = s->stride;
  v.offset = s->offset;
  v.width = width;
  return true;
}

bool AddGeometry(const Document& doc, const Geometry& g, const Matrix& m, UploadMesh& mesh,
                 QString* error) {
  const auto bad = [&](qint64 line, const QString& what) {
    if (error) *error = QStringLiteral("%1 in geometry \"%2\" (line %3)").arg(what, g.id).arg(line);
    return false;
  };
  for (const Block& b : g.blocks) {
    Values pos, nor, tex;
    std::int64_t vOff = -1, nOff = -1, tOff = -1, texSet = std::numeric_limits<std::int64_t>::max();
    std::int64_t stride = 1;
    for (const Input& in : b.inputs) {
      stride = std::max(stride, in.offset + 1);
      if (in.semantic == u"VERTEX") {
        const auto vi = g.vertices.constFind(in.source);
        if (vi == g.vertices.cend())
          return bad(b.line, QStringLiteral("<vertices> \"%1\" is missing").arg(in.source));
        vOff = in.offset;
        for (const Input& vin : *vi) {
          if (vin.semantic == u"POSITION" && !Resolve(doc, g, vin.source, 3, pos))
            return bad(b.line,
                       QStringLiteral("positions \"%1\" are missing or too short").arg(vin.source));
          if (vin.semantic == u"NORMAL" && Resolve(doc, g, vin.source, 3, nor)) nOff = in.offset;
          if (vin.semantic == u"TEXCOORD" && Resolve(doc, g, vin.source, 2, tex)) tOff = in.offset;
        }
      } else if (in.semantic == u"NORMAL") {
        if (!Resolve(doc, g, in.source, 3, nor))
          return bad(b.line,
                     QStringLiteral("normals \"%1\" are missing or too short").arg(in.source));
        nOff = in.offset;
      } else if (in.semantic == u"TEXCOORD" && in.set < texSet) {
        if (!Resolve(doc, g, in.source, 2, tex))
          return bad(
              b.line,
              QStringLiteral("texture coordinates \"%1\" are missing or too short").arg(in.source));
        tOff = in.offset;
        texSet = in.set;
      }
    }
    if (vOff < 0 || !pos.data)
      return bad(b.line, QStringLiteral("a triangle block has no positions"));
    const std::size_t base = mesh.positions.size();
    for (std::int64_t i = 0; i < pos.count; ++i)
      mesh.positions.push_back(Apply(m, {pos.at(i, 0), pos.at(i, 1), pos.at(i, 2)}));

    UploadBlock out;
    out.material = b.material;
    // Corners of one polygon, checked, as (position index, key).
    const auto corner = [&](std::int64_t at, std::int32_t& index, std::uint64_t& key) {
      const std::int64_t* c = b.p.data() + at * stride;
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
      index = std::int32_t(base + std::size_t(vi));
      key = UploadVertexKey({pos.at(vi, 0), pos.at(vi, 1), pos.at(vi, 2)}, n, t);
      return true;
    };
    const std::int64_t groups = std::int64_t(b.p.size()) / stride;
    if (std::int64_t(b.p.size()) % stride != 0)
      return bad(b.line, QStringLiteral("<p> does not hold whole corners"));
    std::vector<std::int64_t> sizes;
    if (b.polylist) {
      std::int64_t sum = 0;
      for (std::int64_t v : b.vcount) {
        if (v < 0 || v > groups) return bad(b.line, QStringLiteral("<vcount> does not match <p>"));
        sum += v;
      }
      if (sum != groups) return bad(b.line, QStringLiteral("<vcount> does not match <p>"));
      sizes = b.vcount;
    } else {
      if (groups % 3 != 0) return bad(b.line, QStringLiteral("<p> does not hold whole triangles"));
      sizes.assign(std::size_t(groups / 3), 3);
    }
    std::int64_t at = 0;
    for (std::int64_t n : sizes) {
      // A polygon is a fan round its first corner; fewer than three corners draw nothing.
      std::int32_t i0 = 0, i1 = 0, i2 = 0;
      std::uint64_t k0 = 0, k1 = 0, k2 = 0;
      for (std::int64_t k = 2; k < n; ++k) {
        if (!corner(at, i0, k0) || !corner(at + k - 1, i1, k1) || !corner(at + k, i2, k2))
          return bad(b.line, QStringLiteral("an index lies outside its source"));
        out.corners.insert(out.corners.end(), {i0, i1, i2});
        out.keys.insert(out.keys.end(), {k0, k1, k2});
      }
      at += n;
    }
    mesh.blocks.push_back(std::move(out));
  }
  return true;
}

}  // namespace

FileResult ColladaCheckReadDocument(const QString& path, UploadMesh& mesh) {
  mesh = UploadMesh{};
  mesh.file = path;
  const auto fail = [&](const QString& what) {
    return FileResult::Fail(QStringLiteral("\"%1\": %2").arg(path, what));
  };
  QFile f;
  if (FileResult r = OpenInputFile(f, path, kMaxDocumentBytes); !r) return r;
  QXmlStreamReader x(&f);
  Document doc;
  QString what;
  if (!Reader(x, &what).read(doc)) return fail(what);
  if (doc.geometries.empty()) return fail(QStringLiteral("no <geometry>"));

  // The geometries the scene shows, each with its transform; all of them, untransformed,
  // when the scene shows none.
  std::vector<std::pair<const Geometry*, Matrix>> shown;
  for (const auto& [id, m] : doc.instances)
    for (const Geometry& g : doc.geometries)
      if (g.id == id) shown.emplace_back(&g, m);
  if (shown.empty())
    for (const Geometry& g : doc.geometries) shown.emplace_back(&g, kIdentity);

  const Matrix unit{doc.unit, 0, 0, 0, 0, doc.unit, 0, 0, 0, 0, doc.unit, 0, 0, 0, 0, 1};
  for (const auto& [g, m] : shown) {
    if (!AddGeometry(doc, *g, Multiply(unit, m), mesh, &what)) return fail(what);
  }
  mesh.geometry =
      shown.front().first->name.isEmpty() ? shown.front().first->id : shown.front().first->name;
  mesh.present = true;
  return FileResult::Ok();
}

FileResult ColladaCheckReadSet(const QString& path, UploadSet& set, QString* title) {
  set = UploadSet{};
  const QFileInfo info(path);
  const QString folder = info.path() + u'/';
  QString base = info.completeBaseName();
  static constexpr const char* kSuffix[kUploadMeshes] = {"high", "medium", "low", "lowest",
                                                         "phisics"};
  bool suffixed = false;
  for (const char* s : kSuffix) {
    for (const QString& suffix : {QString::fromLatin1(s), QStringLiteral("physics")}) {
      if (!suffixed && base.endsWith(u'-' + suffix, Qt::CaseInsensitive)) {
        base.chop(suffix.size() + 1);
        suffixed = true;
      }
    }
  }
  const auto member = [&](int level) {
    for (const QString& suffix : {QString::fromLatin1(kSuffix[level]), QStringLiteral("physics")}) {
      const QString p = folder + base + u'-' + suffix + QStringLiteral(".dae");
      if (QFileInfo(p).isFile()) return p;
      if (level != kUploadPhysics) break;
    }
    return QString();
  };
  std::array<QString, kUploadMeshes> files;
  for (int level = 0; level < kUploadMeshes; ++level) files[std::size_t(level)] = member(level);
  const bool isSet = std::any_of(files.begin(), files.begin() + kUploadPhysics,
                                 [](const QString& s) { return !s.isEmpty(); });
  if (!isSet) {
    // A single document (an export with "Save LOD" off, or another program's file); one
    // that is missing fails its read below, with the reason.
    files = {};
    files[kUploadHigh] = path;
    if (!suffixed) files[kUploadPhysics] = member(kUploadPhysics);
  }
  int read = 0;
  for (int level = 0; level < kUploadMeshes; ++level) {
    const QString& p = files[std::size_t(level)];
    if (p.isEmpty()) continue;
    if (FileResult r = ColladaCheckReadDocument(p, set.mesh[std::size_t(level)]); !r) return r;
    ++read;
  }
  if (title) {
    const QString first =
        QFileInfo(files[kUploadHigh].isEmpty() ? path : files[kUploadHigh]).fileName();
    *title = read > 1
                 ? QStringLiteral("Upload check of %1 and %2 more files").arg(first).arg(read - 1)
                 : QStringLiteral("Upload check of %1").arg(first);
  }
  return FileResult::Ok();
}

namespace {

TDbl3D Written(const TDbl3D& p) { return {LODWritten(p[0]), LODWritten(p[1]), LODWritten(p[2])}; }

// One built mesh as its document would hold it.
void FromLOD(const TLODMesh& lod, double nodeScale, UploadMesh& mesh,
             std::vector<std::int32_t>& number) {
  mesh = UploadMesh{};
  mesh.present = true;
  mesh.geometry = QStringLiteral("Mesh");  // every document of an export has the same
  number.assign(lod.V.size(), -1);
  for (std::size_t v = 0; v < lod.V.size(); ++v) {
    if (!lod.V[v].isUse) continue;
    number[v] = std::int32_t(mesh.positions.size());
    const TDbl3D w = Written(lod.V[v].v);
    mesh.positions.push_back({w[0] * nodeScale, w[1] * nodeScale, w[2] * nodeScale});
  }
  UploadBlock b;
  b.material = QStringLiteral("Material");
  for (const TFRec& f : lod.F) {
    if (!f.isUse) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      b.corners.push_back(number[std::size_t(f.vp[k])]);
      const TDbl2D& t = lod.T[std::size_t(f.tp[k])].t;
      b.keys.push_back(UploadVertexKey(Written(lod.V[std::size_t(f.vp[k])].v),
                                       Written(lod.N[std::size_t(f.np[k])].n),
                                       {LODWritten(t[0]), LODWritten(t[1])}));
    }
  }
  mesh.blocks.push_back(std::move(b));
}

}  // namespace

void ColladaCheckSetFromMeshes(const std::array<TLODMesh, 4>& meshes, bool allLevels,
                               const TLODMesh* physics, const ColladaCheckOptions& options,
                               UploadSet& set) {
  set = UploadSet{};
  set.objectSize = options.objectSize;
  const double s = ColladaNodeScale(options.scale);
  std::vector<std::int32_t> number;
  for (int level = 0; level < (allLevels ? 4 : 1); ++level)
    FromLOD(meshes[std::size_t(level)], s, set.mesh[std::size_t(level)], number);
  if (physics) FromLOD(*physics, s, set.mesh[kUploadPhysics], number);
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
