// File-naming services of every writer: the overwrite question, numbered names when
// overwriting is off, the suffix and prim-number rules, and the rename notice that lists
// the files of one save that got a numbered name.
#pragma once

#include <QString>

#include "files/user_prompt.h"

namespace turnel {

// The rename notice of one save: a line for each file that got a numbered name.
class RenameNotice {
 public:
  // Adds "File name was renamed to "<name>"." (on a new line when the notice is not empty).
  void add(const QString& path);
  void clear() { text_.clear(); }
  const QString& text() const { return text_; }
  bool isEmpty() const { return text_.isEmpty(); }

 private:
  QString text_;
};

// How a writer names its files.
struct FileNaming {
  bool overwrite = true;           // "File OverWrite": names are used as given
  RenameNotice* notice = nullptr;  // gets every numbered name; null: not collected
};

// Path helpers with the usual meaning: the extension is the text from the last "." of the
// file name (after the last folder separator), dot included; "" when there is none.
QString ExtractFileExt(const QString& path);
QString ExtractFileName(const QString& path);
QString ChangeFileExt(const QString& path, const QString& ext);

// With overwrite ("File OverWrite") on and an existing file: asks through prompt
// "<name> already exists.\r\nDo you want to replace it?" and returns true only for Yes.
// Otherwise true without asking. The one-file form of ConfirmOverwriteSet (file_set.h),
// which saves use.
bool ConfirmOverwrite(const QString& path, bool overwrite, UserPrompt& prompt);

// base + ext; when naming.overwrite is off and that name is taken, base + "_" + counter
// (at least three digits, continuing a counter the base already ends with) + ext, and the
// new name is added to naming's rename notice.
QString UniqueFileName(const QString& base, const QString& ext, const FileNaming& naming);

// The k-th name UniqueFileName tries for base: base itself for k = 0, then base + "_" +
// counter (at least three digits), the counter continuing one that base already ends with
// ("shape_007" gives "shape_008" for k = 1).
QString NumberedBase(const QString& base, qint64 k);

// path with its extension replaced by ext, ending in suffix + ext.
QString EnsureSuffix(const QString& path, const QString& suffix, const QString& ext);

// path without extension + "-" + n (at least two digits) + the extension of path.
QString PrimFileName(const QString& path, int n);

// Shows the notice through prompt when it is not empty, then clears it.
void ShowRenameNotice(RenameNotice& notice, UserPrompt& prompt);

// The levels of a mesh set, most detailed first, and its physics mesh.
enum class MeshSetLevel { High, Medium, Low, Lowest, Physics };

// The suffix the mesh uploader expects on the file and node names of a level, so that it
// loads a whole set from its high file NAME.ext: "" (high), "_LOD2" (medium), "_LOD1"
// (low), "_LOD0" (lowest), "_PHYS" (physics). Cutting it off a name gives the high
// level's.
QString UploaderSuffix(MeshSetLevel level);
// The suffix of a level in the names this program's Collada sets have always had (and its
// glTF sets before the uploader's names): "-high", "-medium", "-low", "-lowest" and
// "-phisics", spelt as stored sets and scripts know it.
QString LegacySuffix(MeshSetLevel level);

}  // namespace turnel
