#include "session/shape_files.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include "files/collada.h"
#include "files/file_naming.h"
#include "files/file_set.h"
#include "files/gltf.h"
#include "files/lathe_template.h"
#include "files/obj_file.h"
#include "files/sculpt_map.h"
#include "files/xml_document.h"
#include "preview/texture.h"
#include "session/save_options.h"
#include "session/view_options.h"
#include "upload/collada_check.h"
#include "upload/gltf_check.h"

namespace turnel {

namespace {

const Settings& settingsOf(const SaveOptions& options) {
  static const Settings kDefaults;
  return options.settings ? *options.settings : kDefaults;
}

FileNaming namingOf(const SaveOptions& options) {
  return FileNamingFrom(settingsOf(options), options.notice);
}

// --- XML shape document ---------------------------------------------------------------

// A reader's result as the table reports it.
bool reported(const FileResult& r, QString* error) {
  if (!r && error) *error = r.reason();
  return r.ok();
}

bool loadXml(TCS& cs, const QString& path, int, const ShapeReadOptions& options, QString* error,
             LoadInfo* info) {
  TObjectSize size;
  const FileResult r = XMLLoad(cs, path, true, options, info ? &info->objectSize : &size,
                               info ? info->scratch : nullptr);
  if (info) info->objectSizeRead = true;
  return reported(r, error);
}

QStringList xmlFiles(const TCS&, const QString& path, const SaveOptions&) { return {path}; }

FileResult saveXml(TCS& cs, QString& path, const SaveOptions& options, QStringList* written) {
  // With "File OverWrite" off an existing document is never replaced: it gets a number.
  path = UniqueFileName(ChangeFileExt(path, QString()), ExtractFileExt(path), namingOf(options));
  FileResult r = XMLSave(cs, options.objectSize, path, settingsOf(options).MaximizeWithSymmetry);
  if (r && written) written->append(path);
  return r;
}

// --- Sculpt map image ------------------------------------------------------------------

bool loadSculptMap(TCS& cs, const QString& path, int requestedType, const ShapeReadOptions& options,
                   QString* error, LoadInfo*) {
  const FileResult r = LoadSculptMap(cs, path, requestedType, options);
  if (r) return true;
  // The shape is the default sphere now, as Open leaves it.
  if (error) *error = QStringLiteral("not a sculpt map: ") + r.reason();
  return false;
}

QStringList sculptMapFiles(const TCS& cs, const QString& path, const SaveOptions& options) {
  return SculptMapFileNames(cs, path, SculptMapSaveOptionsFrom(settingsOf(options)));
}

FileResult saveSculptMap(TCS& cs, QString& path, const SaveOptions& options, QStringList* written) {
  return SaveSculptMap(cs, options.objectSize, path, SculptMapSaveOptionsFrom(settingsOf(options)),
                       namingOf(options), written);
}

// --- Collada document ------------------------------------------------------------------

// The texture saved beside an export; without one from the caller, the shape's own
// initial grid texture.
QImage exportTexture(const TCS& cs, const SaveOptions& options) {
  if (options.texture) return *options.texture;
  return TextureTemplateImage(cs, PreviewOptionsFrom(settingsOf(options), true));
}

// Read after the option dialog, which sets them.
QStringList colladaFiles(const TCS&, const QString& path, const SaveOptions& options) {
  return ColladaFileNames(path, ColladaOptionsFrom(settingsOf(options)));
}

// The texture as <name>-tx.png, then the documents the "Collada" settings ask for.
// Without a texture from the caller the template is drawn a band at a time as the PNG is
// written: the 64 MB bitmap of a full grid is never made.
FileResult saveCollada(TCS& cs, QString& path, const SaveOptions& options, QStringList* written) {
  const ColladaOptions collada = ColladaOptionsFrom(settingsOf(options));
  if (options.texture)
    return ColladaExport(cs, path, *options.texture, collada, namingOf(options), written);
  TextureTemplateRows texture(cs, PreviewOptionsFrom(settingsOf(options), true));
  return ColladaExport(cs, path, texture, collada, namingOf(options), written);
}

// --- glTF binary -------------------------------------------------------------------------

// Read after the option dialog, which sets them.
QStringList gltfFiles(const TCS&, const QString& path, const SaveOptions& options) {
  return GltfFileNames(path, GltfOptionsFrom(settingsOf(options)));
}

// The documents the "Collada" settings ask for, the texture embedded in the high level's.
// Without a texture from the caller the template is drawn a band at a time as the PNG is
// encoded, as for a Collada export.
FileResult saveGltf(TCS& cs, QString& path, const SaveOptions& options, QStringList* written) {
  const GltfOptions gltf = GltfOptionsFrom(settingsOf(options));
  if (options.texture) return GltfExport(cs, path, *options.texture, gltf, namingOf(options), written);
  TextureTemplateRows texture(cs, PreviewOptionsFrom(settingsOf(options), true));
  return GltfExport(cs, path, texture, gltf, namingOf(options), written);
}

// --- OBJ mesh ------------------------------------------------------------------------------

// Whether the first face of an OBJ file has four corners.
bool objHasQuads(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine(4096).trimmed();
    if (line.startsWith("f ") || line.startsWith("f\t"))
      return line.mid(2).simplified().split(' ').size() == 4;
  }
  return false;
}

bool loadObj(TCS& cs, const QString& path, int requestedType, const ShapeReadOptions& options,
             QString* error, LoadInfo* info) {
  QString mtlPath;
  const FileResult r = OBJLoad(cs, path, mtlPath, requestedType, options);
  if (info && r) info->objQuads = objHasQuads(path);
  // The texture its material names, whether or not a grid was found. Both files named
  // inside are read only when they are regular files (MTLTexturePath and the texture
  // reader check again when they open them); a material file that cannot be read names
  // no texture.
  QString texture;
  if (info && !mtlPath.isEmpty() && QFileInfo(mtlPath).isFile() &&
      MTLTexturePath(mtlPath, texture) && !texture.isEmpty() && QFileInfo(texture).isFile())
    info->textureFile = texture;
  return reported(r, error);
}

QStringList objFiles(const TCS&, const QString& path, const SaveOptions&) {
  return OBJFileNames(path);
}

// Triangles, or quadrangles on request; the texture and material file beside it.
FileResult saveObj(TCS& cs, QString& path, const SaveOptions& options, QStringList* written) {
  return OBJSave(cs, path, ObjSaveOptionsFrom(settingsOf(options), !options.objQuads),
                 exportTexture(cs, options), namingOf(options), written);
}

// --- Lathe template ----------------------------------------------------------------------

bool loadTemplate(TCS& cs, const QString& path, int, const ShapeReadOptions& options,
                  QString* error, LoadInfo*) {
  return reported(TemplateLoad(cs, path, options), error);
}

// --- The table ----------------------------------------------------------------------------
// Rows are searched in order.

const ShapeFileFormat kFormats[] = {
    {"XML File", ".XML", kDetectType, loadXml, xmlFiles, saveXml},
    {"TGA File", ".TGA;.PNG", SCTYPE_SPHERE, loadSculptMap, sculptMapFiles, saveSculptMap},
    {"Image File", ".JPG;.JPEG;.BMP;.PSD", SCTYPE_SPHERE, loadSculptMap, nullptr, nullptr},
    {"Collada File", ".DAE", kDetectType, nullptr, colladaFiles, saveCollada, ColladaCheckReadSet},
    {"glTF binary", ".GLB", kDetectType, nullptr, gltfFiles, saveGltf, GltfCheckReadSet},
    {"OBJ File", ".OBJ", kDetectType, loadObj, objFiles, saveObj},
    {"TURNEL Template", ".TXT", kDetectType, loadTemplate, nullptr, nullptr},
};

// Every extension that no row reads goes to the sculpt map reader, as a sphere: Open
// and the command-line tool alike. For a name it cannot decode, it says why.
const ShapeFileFormat kAnyOtherExtension = {"Image File",  "",      SCTYPE_SPHERE,
                                            loadSculptMap, nullptr, nullptr};

const ShapeDialogEntry kOpenEntries[] = {
    {"BMP File", ".bmp"},
    {"TGA File", ".tga"},
    {"JPEG File", ".jpg"},
    {"PNG File", ".png"},
    {"OBJ File", ".obj"},
    {"KILNOR XML File", ".xml"},
    {"TURNEL Template", ".txt", false},
};

const ShapeDialogEntry kSaveEntries[] = {
    {"TGA File", ".tga"},
    {"OBJ File(Mesh of Triangles)", ".obj"},
    {"OBJ File(Mesh of Quadrangles)", ".obj"},
    {"XML File", ".xml"},
    {"Collada File", ".dae"},
    {"glTF binary", ".glb"},
};

const ShapeDialogEntry kExportEntries[] = {
    {"Collada set", ".dae"},
    {"glTF set", ".glb"},
};

QString filterEntry(const ShapeDialogEntry& e) {
  return QLatin1String(e.caption) + QStringLiteral("|*") + QLatin1String(e.extension);
}

bool hasExtension(const ShapeFileFormat& f, const QString& ext) {
  if (ext.isEmpty()) return false;
  const QStringList list = QString::fromLatin1(f.extensions).split(u';', Qt::SkipEmptyParts);
  return list.contains(ext.toUpper());
}

}  // namespace

std::span<const ShapeFileFormat> ShapeFileFormats() { return kFormats; }

std::span<const ShapeDialogEntry> ShapeOpenEntries() { return kOpenEntries; }

std::span<const ShapeDialogEntry> ShapeSaveEntries() { return kSaveEntries; }

QString ShapeOpenFilter() {
  QStringList all, entries;
  for (const auto& e : kOpenEntries) {
    if (e.inAllFiles) all << QStringLiteral("*") + QLatin1String(e.extension);
    entries << filterEntry(e);
  }
  // The first entry lists the sculpt maps before the BMP pictures, as it always has.
  std::stable_partition(all.begin(), all.end(),
                        [](const QString& p) { return p == QStringLiteral("*.tga"); });
  return QStringLiteral("All File|") + all.join(u';') + u'|' + entries.join(u'|');
}

QString ShapeSaveFilter() {
  QStringList entries;
  for (const auto& e : kSaveEntries) entries << filterEntry(e);
  return entries.join(u'|');
}

QString ShapeExportFilter() {
  QStringList entries;
  for (const auto& e : kExportEntries) entries << filterEntry(e);
  return entries.join(u'|');
}

const ShapeFileFormat* FindShapeFormat(const QString& path) {
  const QString ext = ExtractFileExt(path);
  for (const auto& f : kFormats)
    if (hasExtension(f, ext)) return &f;
  return nullptr;
}

const ShapeFileFormat* ShapeFormatForLoad(const QString& path) {
  if (const auto* f = FindShapeFormat(path); f && f->load) return f;
  return &kAnyOtherExtension;
}

const ShapeFileFormat* ShapeFormatForSave(const QString& path) {
  const auto* f = FindShapeFormat(path);
  return f && f->save ? f : nullptr;
}

bool LoadShapeFile(TCS& cs, const QString& path, int requestedType, QString* error, LoadInfo* info,
                   const ShapeReadOptions& options) {
  const ShapeFileFormat* f = ShapeFormatForLoad(path);
  if (info) {
    *info = LoadInfo{};
    info->formatName = QString::fromLatin1(f->name);
  }
  if (requestedType == kDefaultType) requestedType = f->defaultRequestedType;
  return f->load(cs, path, requestedType, options, error, info);
}

SaveStatus SaveShapeFile(TCS& cs, const QString& path, const SaveOptions& options, QString* error,
                         QString* savedPath, SaveReport* report) {
  SaveReport local;
  SaveReport& r = report ? *report : local;
  r = SaveReport{};
  const ShapeFileFormat* f = ShapeFormatForSave(path);
  if (!f) {
    if (error) *error = QStringLiteral("No writer for \"%1\".").arg(ExtractFileName(path));
    return SaveStatus::Unsupported;
  }
  // The option dialog first: its choices decide which files the save writes.
  if (options.beforeWrite && !options.beforeWrite()) return SaveStatus::Declined;
  const QString ext = ExtractFileExt(path);
  const FileSetChoice set = ChooseFileSet(
      ChangeFileExt(path, QString()),
      [&](const QString& base) {
        // A row without a list writes just the file it is given.
        return f->files ? f->files(cs, base + ext, options) : QStringList{base + ext};
      },
      settingsOf(options).FileOverWrite);
  r.planned = set.paths;
  SilentPrompt nobody;
  UserPrompt& prompt = options.prompt ? *options.prompt : nobody;
  if (options.confirmOverwrite && !ConfirmOverwriteSet(set.existing, prompt)) {
    r.existing = set.existing;
    return SaveStatus::Declined;
  }
  QString name = set.base + ext;
  const FileResult result = f->save(cs, name, options, &r.written);
  if (savedPath) *savedPath = name;
  // With a numbered base every file of the set is renamed; the notice names each.
  if (set.renamed && options.notice)
    for (const QString& w : r.written) options.notice->add(w);
  if (!result && error) *error = PartialSaveMessage(result.reason(), r.planned, r.written);
  return result ? SaveStatus::Saved : SaveStatus::Failed;
}

}  // namespace turnel
