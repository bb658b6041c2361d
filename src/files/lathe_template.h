// Lathe templates: a text block of (radius, height) pairs in sculpt-map units between a
// start and an end marker, read into a sphere-type grid of circles.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "files/read_options.h"
#include "image/file_result.h"
#include "model/cs_type.h"

namespace turnel {

// One profile entry in grid units: [0] radius from the axis, [1] height.
using TProfileEntry = TDbl2D;

// Reads the file; when it holds a complete template (matching start and end markers
// of versions 1..3, 16/32/64 or 17/33/65 data lines of at least two fields each), the
// shape becomes that sphere (ProfileToSphere with options.fixedToAxis), stitched and
// fitted into the cube (CSFitToCube with options.maximizeWithSymmetry). Otherwise the
// shape is left as it was and the result tells why (the file cannot be read, see
// ReadTextFile, or holds no template). Numbers use the locale's decimal separator; a
// field that is not a number counts as 127. Shows no message.
FileResult TemplateLoad(TCS& cs, const QString& path, const ShapeReadOptions& options = {});

// The largest template file read: a template is under 70 lines; the rest of the file
// may be notes, and 1 MiB is plenty of them.
inline constexpr std::int64_t kTemplateMaxBytes = std::int64_t(1) << 20;

// The grid of N = profile.size() rows: CPMaxJ = N, CPMaxI = 1024 div (N - 1) + 1,
// sphere type, row j a circle of radius profile[j][0] at height profile[j][1]. With
// fixedToAxis ("Fixed To axis" on), the first and last rows lie on the axis. The last
// column is left for CSStitch; dividedHorizontal sets its PrimSpan (CSSizeSet). False
// (shape untouched) for N outside 5..257.
bool ProfileToSphere(TCS& cs, const std::vector<TProfileEntry>& profile, bool fixedToAxis,
                     bool dividedHorizontal);

}  // namespace turnel
