#include "files/collada.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "files/file_format.h"
#include "files/file_naming.h"
#include "files/sculpt_map.h"
#include "files/xml_document.h"
#include "image/huge_block.h"
#include "image/png_encode.h"
#include "image/save_file.h"
#include "image/work_threads.h"

namespace turnel {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The text of one file, built in place: numbers are formatted straight into the buffer.
// One buffer serves every file of an export, so it is allocated once. While it streams to
// a file, the text goes out a chunk at a time: a document of tens of megabytes is never
// held whole, and each chunk is still in the cache when it is written.
class TextBuffer {
 public:
  // Empties the buffer and makes room for `expected` bytes (for a chunk, when streaming).
  void reset(std::size_t expected) {
    size_ = 0;
    lastLength_ = 0;
    reserve(file_ ? std::min(expected, kChunk) : expected);
  }
  // From now on the text goes to file (null: it stays in the buffer).
  void stream(CheckedSaveFile* file) { file_ = file; }
  // Writes what the buffer holds to the file it streams to.
  void flush() {
    if (file_ && size_ > 0) file_->write(data_.data, qint64(size_));
    size_ = 0;
  }
  std::string_view view() const { return {data_.data, size_}; }

  void append(std::string_view t) {
    std::memcpy(room(t.size()), t.data(), t.size());
    size_ += t.size();
  }
  // " %.5f"
  void fixed5(double v) {
    char* p = room(1 + FileFormat::kMaxChars);
    *p = ' ';
    size_ += 1 + FileFormat::fixed(v, 5, p + 1);
  }
  // fixed5 of each coordinate. Normals come in runs of equal ones (every corner round a
  // smooth vertex has the same): a triple equal to the last, bit for bit, copies its text.
  void fixed5(const TDbl3D& v) {
    constexpr std::size_t kMost = 3 * (1 + FileFormat::kMaxChars);
    char* p = room(kMost);
    if (lastLength_ > 0 && std::memcmp(&v, &last_, sizeof v) == 0) {
      std::memcpy(p, lastText_.data(), lastLength_);
    } else {
      std::size_t n = 0;
      for (double c : v) {
        p[n] = ' ';
        n += 1 + FileFormat::fixed(c, 5, p + n + 1);
      }
      last_ = v;
      lastLength_ = n;
      std::memcpy(lastText_.data(), p, n);
    }
    size_ += lastLength_;
  }
  void fixed(double v, int decimals) {
    size_ += FileFormat::fixed(v, decimals, room(FileFormat::kMaxChars));
  }
  void integer(std::int64_t v) { size_ += FileFormat::integer(v, room(20)); }
  // One separator character, then v.
  void integer(char separator, std::int64_t v) {
    char* p = room(21);
    *p = separator;
    size_ += 1 + FileFormat::integer(v, p + 1);
  }

 private:
  static constexpr std::size_t kChunk = 256 * 1024;

  char* room(std::size_t n) {
    if (n > capacity_ - size_) makeRoom(n);
    return data_.data + size_;
  }
  void makeRoom(std::size_t n) {
    if (file_) {
      flush();
      reserve(std::max(kChunk, n));
    } else {
      reserve(std::max(2 * capacity_, size_ + n));
    }
  }
  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    Block grown(n);
    if (size_) std::memcpy(grown.data, data_.data, size_);
    swap(data_, grown);
    capacity_ = n;
  }

  // The text of a full-grid document runs to tens of megabytes: huge pages.
  struct Block {
    Block() = default;
    explicit Block(std::size_t n) : data(HugePageAllocator<char>().allocate(n)), size(n) {}
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() {
      if (data) HugePageAllocator<char>().deallocate(data, size);
    }
    friend void swap(Block& a, Block& b) noexcept {
      std::swap(a.data, b.data);
      std::swap(a.size, b.size);
    }
    char* data = nullptr;
    std::size_t size = 0;
  };

  Block data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  CheckedSaveFile* file_ = nullptr;
  // The last triple fixed5 wrote and its text.
  TDbl3D last_{};
  std::array<char, 3 * (1 + FileFormat::kMaxChars)> lastText_{};
  std::size_t lastLength_ = 0;
};

// Writing front end over a TextBuffer.
class TextOut {
 public:
  TextOut(TextBuffer& out, std::size_t expected) : b_(out) { b_.reset(expected); }
  TextOut& operator<<(std::string_view t) {
    b_.append(t);
    return *this;
  }
  void line(std::string_view t) {
    b_.append(t);
    b_.append(kCrLf);
  }
  void end() { b_.append(kCrLf); }
  void fixed5(double v) { b_.fixed5(v); }
  void fixed5(const TDbl3D& v) { b_.fixed5(v); }
  void fixed(double v, int decimals) { b_.fixed(v, decimals); }
  void integer(std::int64_t v) { b_.integer(v); }
  void integer(char separator, std::int64_t v) { b_.integer(separator, v); }

 private:
  TextBuffer& b_;
};

// Upper bound of the text of n numbers below 10 in magnitude (" -0.12345").
constexpr std::size_t kFixedChars = 9;

// Decimal digits of n (n >= 0).
std::size_t Digits(std::int64_t n) {
  std::size_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

QString Underscored(QString s) {
  s.replace(QLatin1Char('.'), QLatin1Char('_'));
  s.replace(QLatin1Char(' '), QLatin1Char('_'));
  return s;
}

// Names and paths are the user's: anything XML reserves is escaped.
std::string Xml(const QString& s) { return s.toHtmlEscaped().toStdString(); }

// The writers number the entries in use consecutively; triangles refer through these.
template <typename Array>
std::int32_t Number(Array& a) {
  std::int32_t n = 0;
  for (auto& e : a) {
    if (e.isUse) e.p = n++;
  }
  return n;
}

std::int32_t CountUsed(const TArF& a) {
  std::int32_t n = 0;
  for (const auto& e : a) n += e.isUse ? 1 : 0;
  return n;
}

FileResult WriteAtomic(const QString& path, std::string_view bytes) {
  return SaveFileBytes(path, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// The file at path, its text made by text() into buffer and written as it is made, through
// an atomic save.
template <typename Text>
FileResult WriteStreamed(const QString& path, TextBuffer& buffer, Text&& text) {
  CheckedSaveFile file(path);
  if (!file.open()) return FileResult::Fail(file.error());
  buffer.stream(&file);
  text();
  buffer.flush();
  buffer.stream(nullptr);
  if (!file.commit()) return FileResult::Fail(file.error());
  return FileResult::Ok();
}

// A texture file's reference from a folder: relative path and file name.
QString RelativeRef(const QString& folder, const QString& file) {
  return QDir(folder).relativeFilePath(QFileInfo(file).absoluteFilePath());
}

void Source(TextOut& o, const std::string& mesh, std::string_view kind, std::int32_t count,
            int stride) {
  const std::string id = mesh + "-" + std::string(kind);
  o << "      <source id=\"" << id << "\">" << kCrLf;
  o << "        <float_array id=\"" << id << "-array\" count=\"";
  o.integer(std::int64_t(count) * stride);
  o << "\">";
}

void SourceEnd(TextOut& o, const std::string& mesh, std::string_view kind, std::int32_t count,
               int stride, std::initializer_list<std::string_view> params) {
  const std::string id = mesh + "-" + std::string(kind);
  o << "</float_array>" << kCrLf;
  o.line("        <technique_common>");
  o << "          <accessor count=\"";
  o.integer(count);
  o << "\" source=\"#" << id << "-array\" stride=\"";
  o.integer(stride);
  o << "\">" << kCrLf;
  for (auto p : params) o << "            <param name=\"" << p << "\" type=\"float\"/>" << kCrLf;
  o.line("          </accessor>");
  o.line("        </technique_common>");
  o.line("      </source>");
}

}  // namespace

double ColladaNodeScale(double scale) {
  // The widest written extent is 1.00000 - (-0.99219); five decimals, rounded down.
  constexpr double kWidest = 1.0 + 0.99219;
  const double most = std::floor(64 / kWidest * 1e5) / 1e5;
  return std::min(std::round(scale * 128 / 255 * 1e5) / 1e5, most);
}

ColladaNames ColladaNamesFor(const QString& basePath, const QString& texturePath) {
  ColladaNames n;
  n.name = Underscored(ExtractFileName(basePath));
  n.mesh = n.name + "-Mesh";
  n.mat = n.name + "-Material";
  if (!texturePath.isEmpty()) {
    n.tex = Underscored(ChangeFileExt(ExtractFileName(texturePath), QString()));
    n.ref = RelativeRef(QFileInfo(basePath).absolutePath(), texturePath);
  }
  return n;
}

namespace {

// The document's names, escaped once for every element that quotes them.
struct DocumentNames {
  std::string name;
  std::string mesh;
  std::string mat;
  std::string tex;
  bool textured = false;
};

void AssetText(TextOut& o, const QString& author, const QString& date) {
  o << "\xEF\xBB\xBF";
  o.line("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  o.line("<COLLADA  xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.0\">");
  o.line("<asset>");
  o.line("  <contributor>");
  o << "    <author>" << Xml(author) << "</author>" << kCrLf;
  o.line("    <authoring_tool>ORVAE PROJECT KILNOR</authoring_tool>");
  o.line("  </contributor>");
  o << "  <created>" << Xml(date) << "</created>" << kCrLf;
  o << "  <modified>" << Xml(date) << "</modified>" << kCrLf;
  o.line("  <up_axis>Z_UP</up_axis>");
  o.line("</asset>");
}

// The one phong effect, sampling the texture when there is one.
void EffectText(TextOut& o, const DocumentNames& n) {
  o.line("<library_effects>");
  o << "  <effect id=\"" << n.mat << "-fx\">" << kCrLf;
  o.line("    <profile_COMMON>");
  if (n.textured) {
    o << "      <newparam sid=\"" << n.tex << "-surface\">" << kCrLf;
    o.line("        <surface type=\"2D\">");
    o << "          <init_from>" << n.tex << "-img</init_from>" << kCrLf;
    o.line("          <format>A8R8G8B8</format>");
    o.line("        </surface>");
    o.line("      </newparam>");
    o << "      <newparam sid=\"" << n.tex << "-sampler\">" << kCrLf;
    o.line("        <sampler2D>");
    o << "          <source>" << n.tex << "-surface</source>" << kCrLf;
    o.line("          <minfilter>LINEAR_MIPMAP_LINEAR</minfilter>");
    o.line("          <magfilter>LINEAR</magfilter>");
    o.line("        </sampler2D>");
    o.line("      </newparam>");
  }
  o.line("      <technique sid=\"ORVAE_PROJECT\">");
  o.line("        <phong>");
  o.line("          <emission><color>0.0 0.0 0.0 1.0</color></emission>");
  o.line("          <ambient><color>1.0 1.0 1.0 1.0</color></ambient>");
  if (n.textured) {
    o.line("          <diffuse>");
    o << "             <texture texcoord=\"" << n.tex << "-ch\" texture=\"" << n.tex
      << "-sampler\"/>" << kCrLf;
    o.line("          </diffuse>");
  } else {
    o.line("          <diffuse><color>1.0 1.0 1.0 1.0</color></diffuse>");
  }
  o.line("          <specular><color>1.0 1.0 1.0 1.0</color></specular>");
  o.line("          <shininess><float>1.0</float></shininess>");
  o.line("        </phong>");
  o.line("      </technique>");
  o.line("    </profile_COMMON>");
  o.line("  </effect>");
  o.line("</library_effects>");
}

// The texture image (when there is one) and the material of the effect.
void MaterialText(TextOut& o, const DocumentNames& n, const QString& textureRef) {
  if (n.textured) {
    o.line("<library_images>");
    o << "  <image id=\"" << n.tex << "-img\" name=\"" << n.tex << "-img\">" << kCrLf;
    o << "    <init_from>" << Xml(textureRef) << "</init_from>" << kCrLf;
    o.line("  </image>");
    o.line("</library_images>");
  }
  o.line("<library_materials>");
  o << "  <material id=\"" << n.mat << "\">" << kCrLf;
  o << "    <instance_effect url=\"#" << n.mat << "-fx\"/>" << kCrLf;
  o.line("  </material>");
  o.line("</library_materials>");
}

// The mesh: positions, normals and texture coordinates of the vertices in use, then one
// <triangles> block of the triangles in use.
void GeometryText(TextOut& o, const DocumentNames& n, const TLODMesh& mesh, std::int32_t nv,
                  std::int32_t nn, std::int32_t nt, std::int32_t nf) {
  o.line("<library_geometries>");
  o << "  <geometry id=\"" << n.mesh << "\">" << kCrLf;
  o.line("    <mesh>");
  Source(o, n.mesh, "positions", nv, 3);
  for (const TVRec& v : mesh.V) {
    if (!v.isUse) continue;
    o.fixed5(v.v[0]);
    o.fixed5(v.v[1]);
    o.fixed5(v.v[2]);
  }
  SourceEnd(o, n.mesh, "positions", nv, 3, {"X", "Y", "Z"});
  Source(o, n.mesh, "normals", nn, 3);
  for (const TNRec& nr : mesh.N) {
    if (!nr.isUse) continue;
    o.fixed5(nr.n);
  }
  SourceEnd(o, n.mesh, "normals", nn, 3, {"X", "Y", "Z"});
  Source(o, n.mesh, "map", nt, 2);
  for (const TTRec& t : mesh.T) {
    if (!t.isUse) continue;
    o.fixed5(t.t[0]);
    o.fixed5(t.t[1]);
  }
  SourceEnd(o, n.mesh, "map", nt, 2, {"U", "V"});
  o << "      <vertices id=\"" << n.mesh << "-vertices\">" << kCrLf;
  o << "        <input semantic=\"POSITION\" source=\"#" << n.mesh << "-positions\"/>" << kCrLf;
  o.line("      </vertices>");
  o << "      <triangles count=\"";
  o.integer(nf);
  o << "\" material=\"" << n.mat << "\">" << kCrLf;
  o << "        <input offset=\"0\" semantic=\"VERTEX\" source=\"#" << n.mesh << "-vertices\"/>"
    << kCrLf;
  o << "        <input offset=\"1\" semantic=\"NORMAL\" source=\"#" << n.mesh << "-normals\"/>"
    << kCrLf;
  o << "        <input offset=\"2\" semantic=\"TEXCOORD\" source=\"#" << n.mesh << "-map\"/>"
    << kCrLf;
  o << "        <p>";
  for (const TFRec& f : mesh.F) {
    if (!f.isUse) continue;
    for (int k = 0; k < 3; ++k) {
      o.integer(' ', mesh.V[std::size_t(f.vp[k])].p);
      o.integer(' ', mesh.N[std::size_t(f.np[k])].p);
      o.integer(' ', mesh.T[std::size_t(f.tp[k])].p);
    }
  }
  o << "</p>" << kCrLf;
  o.line("      </triangles>");
  o.line("    </mesh>");
  o.line("  </geometry>");
  o.line("</library_geometries>");
}

// The scene: one node at the written scale instancing the mesh with its material.
void SceneText(TextOut& o, const DocumentNames& n, double scale) {
  o.line("<library_visual_scenes>");
  o.line("  <visual_scene id=\"Scene\">");
  o << "    <node id=\"" << n.name << "\">" << kCrLf;
  const double s = ColladaNodeScale(scale);
  o << "      <scale>";
  for (int k = 0; k < 3; ++k) {
    if (k) o << " ";
    o.fixed(s, 5);
  }
  o << "</scale>" << kCrLf;
  o << "      <instance_geometry url=\"#" << n.mesh << "\">" << kCrLf;
  o.line("        <bind_material>");
  o.line("          <technique_common>");
  o << "            <instance_material symbol=\"" << n.mat << "\" target=\"#" << n.mat << "\">"
    << kCrLf;
  if (n.textured) {
    o << "              <bind_vertex_input input_semantic=\"TEXCOORD\" input_set=\"1\" semantic=\""
      << n.tex << "-ch\"/>" << kCrLf;
  }
  o.line("            </instance_material>");
  o.line("          </technique_common>");
  o.line("        </bind_material>");
  o.line("      </instance_geometry>");
  o.line("    </node>");
  o.line("  </visual_scene>");
  o.line("</library_visual_scenes>");
  o.line("<scene>");
  o.line("  <instance_visual_scene url=\"#Scene\"/>");
  o.line("</scene>");
}

void DocumentText(TextBuffer& out, const ColladaNames& names, const QString& author,
                  const QString& date, double scale, TLODMesh& mesh) {
  const std::int32_t nv = Number(mesh.V);
  const std::int32_t nn = Number(mesh.N);
  const std::int32_t nt = Number(mesh.T);
  const std::int32_t nf = CountUsed(mesh.F);
  const std::size_t index = 1 + Digits(std::max({nv, nn, nt}));
  TextOut o(out,
            8192 + std::size_t(names.name.size() + author.size()) * 64 +
                kFixedChars * (3 * std::size_t(nv) + 3 * std::size_t(nn) + 2 * std::size_t(nt)) +
                9 * index * std::size_t(nf));
  const DocumentNames n{Xml(names.name), Xml(names.mesh), Xml(names.mat), Xml(names.tex),
                        !names.tex.isEmpty()};
  AssetText(o, author, date);
  EffectText(o, n);
  MaterialText(o, n, names.ref);
  GeometryText(o, n, mesh, nv, nn, nt, nf);
  SceneText(o, n, scale);
  o.line("</COLLADA>");
}

// The second OBJ's base and the texture's name.
QString obj2Base(const QString& daePath) { return ChangeFileExt(daePath, QString()) + "-Collada"; }
QString textureName(const QString& daePath) { return EnsureSuffix(daePath, "-tx", ".png"); }

// The level-of-detail documents, most detailed first.

// How one document of a set is named: its file (basePath + file + ".dae") and the suffix
// of its node's name.
struct DocumentName {
  QString file;
  QString node;
};

// The name of a level's document (level 4: the physics box; single: "Save LOD" off).
DocumentName documentName(int level, bool single, bool uploaderNames) {
  if (uploaderNames) {
    const QString suffix = UploaderSuffix(MeshSetLevel(level));
    return {suffix, suffix};
  }
  if (single && level == 0) return {};
  return {LegacySuffix(MeshSetLevel(level)), QString()};
}

// Writes one document and adds it to *written.
FileResult DocumentWrite(TextBuffer& buffer, const QString& basePath, const DocumentName& doc,
                         const QString& texturePath, double scale, TLODMesh& mesh,
                         const FileNaming& naming, QStringList* written) {
  const QString path = UniqueFileName(basePath + doc.file, ".dae", naming);
  ColladaNames names = ColladaNamesFor(basePath, texturePath);
  if (!doc.node.isEmpty()) {
    // The uploader matches the levels by node name without the suffix; the mesh and its
    // material keep the set's names.
    names.name += doc.node;
  }
  const QString date =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
  FileResult r = WriteStreamed(
      path, buffer, [&] { DocumentText(buffer, names, XMLAuthorName(), date, scale, mesh); });
  if (r && written) written->append(path);
  return r;
}

void ObjText(TextBuffer& out, const QString& mtlName, TLODMesh& mesh);

FileResult ObjWrite(TextBuffer& buffer, const QString& daePath, const QString& texturePath,
                    TLODMesh& mesh, const FileNaming& naming, QString* path, QStringList* written) {
  const QString objPath = UniqueFileName(obj2Base(daePath), ".obj", naming);
  const QString mtlPath = UniqueFileName(ChangeFileExt(objPath, QString()), ".mtl", naming);
  const QString ref = texturePath.isEmpty()
                          ? QString()
                          : RelativeRef(QFileInfo(objPath).absolutePath(), texturePath);
  const QByteArray mtl = ColladaMtlBytes(ref);
  if (FileResult r =
          WriteAtomic(mtlPath, std::string_view(mtl.constData(), std::size_t(mtl.size())));
      !r)
    return r;
  if (written) written->append(mtlPath);
  if (FileResult r =
          WriteStreamed(objPath, buffer, [&] { ObjText(buffer, ExtractFileName(mtlPath), mesh); });
      !r)
    return r;
  if (written) written->append(objPath);
  if (path) *path = objPath;
  return FileResult::Ok();
}

}  // namespace

QByteArray ColladaDocumentBytes(const ColladaNames& names, const QString& author,
                                const QString& date, double scale, TLODMesh& mesh) {
  TextBuffer text;
  DocumentText(text, names, author, date, scale, mesh);
  return QByteArray(text.view().data(), qsizetype(text.view().size()));
}

FileResult ColladaDocumentWrite(const QString& basePath, const QString& suffix,
                                const QString& texturePath, double scale, TLODMesh& mesh,
                                const FileNaming& naming, QString* path) {
  TextBuffer buffer;
  QStringList written;
  const DocumentName doc{suffix.isEmpty() ? QString() : "-" + suffix, QString()};
  FileResult r = DocumentWrite(buffer, basePath, doc, texturePath, scale, mesh, naming, &written);
  if (r && path) *path = written.front();
  return r;
}

QByteArray ColladaMtlBytes(const QString& textureRef) {
  QByteArray b = "newmtl derod\r\n";
  // Without a texture there is nothing to map.
  if (!textureRef.isEmpty()) b += "map_Kd " + textureRef.toLocal8Bit() + "\r\n";
  return b;
}

namespace {

void ObjText(TextBuffer& out, const QString& mtlName, TLODMesh& mesh) {
  const std::int32_t nv = Number(mesh.V);
  const std::int32_t nn = Number(mesh.N);
  const std::int32_t nt = Number(mesh.T);
  const std::int32_t nf = CountUsed(mesh.F);
  const std::size_t index = 1 + Digits(std::int64_t(std::max({nv, nn, nt})) + 1);
  TextOut o(out, 4096 + std::size_t(mtlName.size()) * 4 +
                     (kFixedChars + 1) *
                         (3 * std::size_t(nv) + 3 * std::size_t(nn) + 2 * std::size_t(nt)) +
                     9 * index * std::size_t(nf));
  o.line("# Exported from KILNOR");
  o << "mtllib " << mtlName.toLocal8Bit().toStdString() << kCrLf;
  o.line("o KILNOR_ORVAE");
  o << "#";
  o.integer(nv);
  o << " vertices, ";
  o.integer(nf);
  o << " faces" << kCrLf;
  for (const TVRec& v : mesh.V) {
    if (!v.isUse) continue;
    o << "v ";
    o.fixed5(v.v[0]);
    o.fixed5(v.v[1]);
    o.fixed5(v.v[2]);
    o.end();
  }
  for (const TTRec& t : mesh.T) {
    if (!t.isUse) continue;
    o << "vt ";
    o.fixed5(t.t[0]);
    o.fixed5(t.t[1]);
    o.end();
  }
  for (const TNRec& n : mesh.N) {
    if (!n.isUse) continue;
    o << "vn ";
    o.fixed5(n.n);
    o.end();
  }
  for (const TFRec& f : mesh.F) {
    if (!f.isUse) continue;
    o << "f";
    for (int k = 0; k < 3; ++k) {
      o.integer(' ', std::int64_t(mesh.V[std::size_t(f.vp[k])].p) + 1);
      o.integer('/', std::int64_t(mesh.T[std::size_t(f.tp[k])].p) + 1);
      o.integer('/', std::int64_t(mesh.N[std::size_t(f.np[k])].p) + 1);
    }
    o.end();
  }
}

}  // namespace

QByteArray ColladaObjBytes(const QString& mtlName, TLODMesh& mesh) {
  TextBuffer text;
  ObjText(text, mtlName, mesh);
  return QByteArray(text.view().data(), qsizetype(text.view().size()));
}

FileResult ColladaObjWrite(const QString& daePath, const QString& texturePath, TLODMesh& mesh,
                           const FileNaming& naming, QString* path, QStringList* written) {
  TextBuffer buffer;
  return ObjWrite(buffer, daePath, texturePath, mesh, naming, path, written);
}

QStringList ColladaFileNames(const QString& chosenPath, const ColladaOptions& o) {
  const QString base = ChangeFileExt(chosenPath, QString());
  const QString dae = base + ".dae";
  QStringList names;
  for (int level = 0; level < (o.saveLOD ? 4 : 1); ++level)
    names.append(base + documentName(level, !o.saveLOD, o.uploaderNames).file + ".dae");
  names.append(textureName(dae));
  if (o.saveOBJ2) names << obj2Base(dae) + ".mtl" << obj2Base(dae) + ".obj";
  if (o.savePhysics) names.append(base + documentName(4, false, o.uploaderNames).file + ".dae");
  return names;
}

FileResult ColladaMeshesCheck(const std::array<TLODMesh, 4>& levels, int levelCount,
                              const TLODMesh* physics) {
  const auto empty = [](const TLODMesh& m) {
    return std::none_of(m.F.begin(), m.F.end(), [](const TFRec& f) { return f.isUse; });
  };
  static constexpr const char* kLevel[4] = {"high", "medium", "low", "lowest"};
  for (int level = 0; level < levelCount; ++level) {
    if (!empty(levels[std::size_t(level)])) continue;
    return FileResult::Fail(
        level == 0 ? QStringLiteral("Nothing to export: the shape has no triangle (its points "
                                    "coincide or lie on one line). No file was written.")
                   : QStringLiteral("Nothing to export: the %1 level has no triangle. No file "
                                    "was written.")
                         .arg(QLatin1String(kLevel[level])));
  }
  if (physics && empty(*physics))
    return FileResult::Fail(QStringLiteral(
        "Nothing to export as the physics shape: the shape is flat on two axes, so its box has "
        "no triangle. Turn \"Save Cube Phisics Shape\" off, or give the shape some thickness. "
        "No file was written."));
  return FileResult::Ok();
}

namespace {

// The meshes of one export, all built before any file is written.
struct SetMeshes {
  std::array<TLODMesh, 4> levels;  // levels[0] alone without "Save LOD"
  TLODMesh physics;
  LODWork work;
};

// Builds the meshes options ask for, and says why they cannot be exported (ColladaMeshesCheck).
FileResult BuildSetMeshes(const TCS& cs, const ColladaOptions& options, SetMeshes& m) {
  // All four levels are built first: a level that cannot stand in for the one above
  // takes that level's mesh (LODMeshSetBuild).
  if (options.saveLOD)
    LODMeshSetBuild(cs, options.lod, m.levels, m.work);
  else
    LODMeshBuild(cs, 0, options.lod, m.levels[0], m.work);
  // The physics box always takes a "Hard Angle" of 180, whatever the setting says.
  if (options.savePhysics) PhysicsBoxBuild(cs, 180, m.physics, m.work);
  return ColladaMeshesCheck(m.levels, options.saveLOD ? 4 : 1,
                            options.savePhysics ? &m.physics : nullptr);
}

// The documents of built meshes, levels lowest first.
FileResult WriteSet(SetMeshes& m, const QString& daePath, const QString& texturePath,
                    const ColladaOptions& options, const FileNaming& naming,
                    QStringList* written) {
  const QString base = ChangeFileExt(daePath, QString());
  TextBuffer buffer;  // one text buffer for every file of the export
  for (int level = options.saveLOD ? 3 : 0; level >= 0; --level)
    if (FileResult r = DocumentWrite(buffer, base,
                                     documentName(level, !options.saveLOD, options.uploaderNames),
                                     texturePath, options.scale, m.levels[std::size_t(level)],
                                     naming, written);
        !r)
      return r;
  if (options.saveOBJ2)
    if (FileResult r = ObjWrite(buffer, daePath, texturePath, m.levels[0], naming, nullptr, written);
        !r)
      return r;
  if (options.savePhysics)
    return DocumentWrite(buffer, base, documentName(4, false, options.uploaderNames), texturePath,
                         options.scale, m.physics, naming, written);
  return FileResult::Ok();
}

// The texture encoded while the meshes are built, side by side when options.threads and
// the processor allow two threads; encodePng gives the texture file's bytes. Nothing is
// written until the meshes are known to make a set (ColladaMeshesCheck): then the texture,
// then the documents, so the files and their numbers are those of one thread.
template <typename EncodeTexture>
FileResult ExportBeside(const TCS& cs, const QString& daePath, const QString& texturePath,
                        const ColladaOptions& options, const FileNaming& naming,
                        QStringList* written, EncodeTexture encodeTexture) {
  SetMeshes m;
  FileResult built = FileResult::Ok();
  QByteArray png;
  RunSideBySide(2, options.threads, [&](std::size_t part) {
    if (part == 0)
      png = encodeTexture();
    else
      built = BuildSetMeshes(cs, options, m);
  });
  if (!built) return built;
  if (png.isEmpty())
    return FileResult::Fail(QStringLiteral("Cannot write \"%1\": Image is empty").arg(texturePath));
  if (FileResult saved = SaveFileBytes(texturePath, png); !saved) return saved;
  png = QByteArray();
  if (written) written->append(texturePath);
  return WriteSet(m, daePath, texturePath, options, naming, written);
}

// The texture's file name: numbered as SaveImageFile numbers a picture.
QString TextureFileName(const QString& daePath, const FileNaming& naming) {
  const QString named = textureName(daePath);
  return UniqueFileName(ChangeFileExt(named, QString()), ExtractFileExt(named), naming);
}

}  // namespace

FileResult ColladaSave(const TCS& cs, const QString& daePath, const QString& texturePath,
                       const ColladaOptions& options, const FileNaming& naming,
                       QStringList* written) {
  SetMeshes m;
  if (FileResult r = BuildSetMeshes(cs, options, m); !r) return r;
  return WriteSet(m, daePath, texturePath, options, naming, written);
}

FileResult ColladaExport(const TCS& cs, QString& path, QImage texture,
                         const ColladaOptions& options, const FileNaming& naming,
                         QStringList* written) {
  // Blocks given back are kept for the next: the meshes', the texture's, the texts'.
  const HugeBlockReuse reuse;
  // The documents are numbered one by one; D itself is only where their names come from.
  path = ChangeFileExt(path, ".dae");
  const QString tx = TextureFileName(path, naming);
  return ExportBeside(cs, path, tx, options, naming, written, [&] {
    // The bytes SaveImageFile writes for a PNG picture.
    const QByteArray png = EncodePng(texture.convertToFormat(QImage::Format_ARGB32));
    texture = QImage();
    return png;
  });
}

FileResult ColladaExport(const TCS& cs, QString& path, PngRows& texture,
                         const ColladaOptions& options, const FileNaming& naming,
                         QStringList* written) {
  const HugeBlockReuse reuse;
  path = ChangeFileExt(path, ".dae");
  const QString tx = TextureFileName(path, naming);
  return ExportBeside(cs, path, tx, options, naming, written,
                      [&] { return EncodePng(texture); });
}

}  // namespace turnel
