// Reading and writing a shape by the file's extension: the one dispatch behind the
// window's Open and Save and the command-line tool. Each format is one row of a table
// (shape_files.cpp); adding a format is adding its row and two small adapter functions.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>

#include "files/file_naming.h"
#include "files/read_options.h"
#include "files/user_prompt.h"
#include "image/file_result.h"
#include "model/cs_type.h"
#include "model/object_size.h"
#include "settings/settings.h"
#include "upload/upload_check.h"

namespace turnel {

// Requested sculpt type for readers: 0..3 forces the type, kDetectType lets the reader
// detect it from the seams, kDefaultType means what Open does for that format (a sculpt
// map is always read as a sphere, an OBJ file is detected).
inline constexpr int kDetectType = -1;
inline constexpr int kDefaultType = -2;

// What a reader reports beyond the shape.
struct LoadInfo {
  QString formatName;           // the row's name, e.g. "XML File"
  QString textureFile;          // a texture the file names (OBJ material), empty when none
  bool objectSizeRead = false;  // objectSize was set from the file
  bool objQuads = false;        // an OBJ file of quadrangles (else triangles)
  // In: the current object size; out: the one the file set when objectSizeRead.
  TObjectSize objectSize;
  // In: a scratch record of the caller that a reader may overwrite for its own work (the
  // XML reader keeps the state to go back to in it); null: the reader makes its own.
  TCS* scratch = nullptr;
};

struct SaveOptions {
  bool objQuads = false;  // OBJ: quadrangles instead of triangles
  // The texture that OBJ and Collada exports save beside the mesh (TextureImage);
  // null: the writer makes the initial grid texture of the shape itself.
  const QImage* texture = nullptr;
  bool confirmOverwrite = true;  // ask before replacing files of the set
  // The shape's object size, which the XML document and the sculpt maps' placement list keep.
  TDbl3D objectSize{1, 1, 1};
  // Runs before the files are planned and the overwrite question is asked (an option
  // dialog that decides which files are written); false cancels the save.
  std::function<bool()> beforeWrite;
  // The settings the writers follow ("File OverWrite" and the keys of each format), read
  // after beforeWrite, which may change them; null: the defaults.
  const Settings* settings = nullptr;
  // Asked the overwrite question; null: nobody to ask, so nothing is replaced.
  UserPrompt* prompt = nullptr;
  // Gets every numbered name of the save; null: not collected.
  RenameNotice* notice = nullptr;
};

// The file set of one save.
struct SaveReport {
  QStringList planned;   // every file of the set, the main file first (ChooseFileSet)
  QStringList written;   // the files written, in writing order
  QStringList existing;  // Declined by the overwrite question: the files it named
};

enum class SaveStatus {
  Saved,
  Declined,     // the overwrite question or beforeWrite said no; nothing written
  Failed,       // the writer failed; *error tells why
  Unsupported,  // no writer for the extension
};

// One row of the format table.
struct ShapeFileFormat {
  const char* name;        // "XML File", "TGA File", ...
  const char* extensions;  // upper-case with dots, ";"-separated: ".TGA;.PNG"
  // The reader for kDefaultType.
  int defaultRequestedType;
  // Reads path into cs. False with *error when the file cannot be used (the shape is then
  // whatever the reader's fallback left).
  bool (*load)(TCS& cs, const QString& path, int requestedType, const ShapeReadOptions& options,
               QString* error, LoadInfo* info);
  // Every file a save to path writes, the main file first (see file_set.h): the names
  // the writer uses when nothing is in its way.
  QStringList (*files)(const TCS& cs, const QString& path, const SaveOptions& options);
  // Writes cs to path; may change path (the main file's name as written). Appends each
  // file to *written as it is written.
  FileResult (*save)(TCS& cs, QString& path, const SaveOptions& options, QStringList* written);
  // Reads a written set of this format back into neutral meshes for the upload check
  // (the exports); null for the other formats. *title names the set.
  FileResult (*readUploadSet)(const QString& path, UploadSet& set, QString* title) = nullptr;
};

// Every row, in search order.
std::span<const ShapeFileFormat> ShapeFileFormats();

// One entry of the window's Open or Save dialog: a caption and one extension that a row of
// the table reads (Open) or writes (Save). The dialogs' filters are made from these lists
// alone, and a test holds every entry to its row.
struct ShapeDialogEntry {
  const char* caption;    // "PNG File"
  const char* extension;  // ".png", as the filter shows it
  // Open: listed in the first entry, "All File" (the template is not).
  bool inAllFiles = true;
};
// The Open dialog's entries after "All File", in the dialog's order.
std::span<const ShapeDialogEntry> ShapeOpenEntries();
// The Save dialog's entries: entry k is save type k + 1 (TSaveType, "FilterIndex").
std::span<const ShapeDialogEntry> ShapeSaveEntries();
// The filters as the dialogs take them: "All File|*.tga;...|BMP File|*.bmp|..." and
// "TGA File|*.tga|OBJ File(Mesh of Triangles)|*.obj|...".
QString ShapeOpenFilter();
QString ShapeSaveFilter();
// The Export dialog's filter: the sets the program writes but does not read back,
// "Collada set|*.dae|glTF set|*.glb" (entry 1 and 2 of ExportEntrySaveType).
QString ShapeExportFilter();

// The row whose extensions hold path's extension (any letter case), or null.
const ShapeFileFormat* FindShapeFormat(const QString& path);
// The reader for path, the one dispatch of Open and the command-line tool:
// FindShapeFormat's row when it has a reader, else the sculpt map reader (as a sphere)
// for every other extension. Never null.
const ShapeFileFormat* ShapeFormatForLoad(const QString& path);
// The row with a writer for path's extension, or null.
const ShapeFileFormat* ShapeFormatForSave(const QString& path);

// Reads path into cs by its extension. requestedType as above; options as the settings
// say (ShapeReadOptionsFrom). False with *error when the file cannot be read; cs then
// holds the reader's fallback.
bool LoadShapeFile(TCS& cs, const QString& path, int requestedType, QString* error,
                   LoadInfo* info = nullptr, const ShapeReadOptions& options = {});

// Writes cs by the extension of path as one file set: beforeWrite, then the set's names
// from the row's `files`, then the "File OverWrite" rule for the whole set (on: one
// question through options.prompt listing the files it would replace, unless
// confirmOverwrite is off; off: one numbered base under which none of the files exists,
// each written file added to options.notice), then the writer. *savedPath gets the name
// actually written. On failure *error also says which files of the set were written and
// which not. The caller clears and shows the rename notice around it.
SaveStatus SaveShapeFile(TCS& cs, const QString& path, const SaveOptions& options, QString* error,
                         QString* savedPath = nullptr, SaveReport* report = nullptr);

}  // namespace turnel
