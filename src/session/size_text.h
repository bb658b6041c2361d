// "WxH": the size argument of `new` (face counts) and of the edit view (pixels), as
// turnel4-cli and its edit script write it.
#pragma once

#include <QString>

namespace turnel {

// Reads "W x H" written as two decimal numbers joined by 'x' or 'X' ("256x64", no blanks,
// no signs); false for anything else. The caller checks the range it allows.
bool ParseSizeText(const QString& text, int& width, int& height);

// A shape size for "New ...": face counts the dialog offers (powers of two, 4 to 256).
bool ParseFaceCounts(const QString& text, int& width, int& height);

}  // namespace turnel
