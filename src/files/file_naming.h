// File-naming services of every writer: the overwrite question, numbered names when
// overwriting is off, the suffix and prim-number rules, and the rename notice that lists
// the files of one save that got a numbered name.
#pragma once

#include <QString>

namespace turnel {

// Path helpers with the usual meaning: the extension is the text from the last "." of the
// file name (after the last folder separator), dot included; "" when there is none.
QString ExtractFileExt(const QString& path);
QString ExtractFileName(const QString& path);
QString ChangeFileExt(const QString& path, const QString& ext);

// With "File OverWrite" on and an existing file: asks through the current prompt
// "<name> already exists.\r\nDo you want to replace it?" and returns true only for Yes.
// Otherwise true without asking. The one-file form of ConfirmOverwriteSet (file_set.h),
// which saves use.
bool ConfirmOverwrite(const QString& path);

// base + ext; when "File OverWrite" is off and that name is taken, base + "_" + counter
// (at least three digits, continuing a counter the base already ends with) + ext, and the
// new name is added to the rename notice.
QString UniqueFileName(const QString& base, const QString& ext);

// The k-th name UniqueFileName tries for base: base itself for k = 0, then base + "_" +
// counter (at least three digits), the counter continuing one that base already ends with
// ("shape_007" gives "shape_008" for k = 1).
QString NumberedBase(const QString& base, qint64 k);

// path with its extension replaced by ext, ending in suffix + ext.
QString EnsureSuffix(const QString& path, const QString& suffix, const QString& ext);

// path without extension + "-" + n (at least two digits) + the extension of path.
QString PrimFileName(const QString& path, int n);

// The collected rename notice.
const QString& RenameNotice();
void RenameNoticeClear();
// Adds "File name was renamed to "<name>"." (on a new line when the notice is not empty).
void RenameNoticeAdd(const QString& path);
// Shows the notice through the current prompt when it is not empty, then clears it.
void ShowRenameNotice();

}  // namespace turnel
