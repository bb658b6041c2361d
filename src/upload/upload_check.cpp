/*
 * Measures each of the five meshes of an upload set (high, medium, low, lowest, physics), checks
 * them against the uploader's rules and turns the result into a report read as text, JSON or a
 * one-line status. UploadCheck drives everything in a fixed order: Measure and then CountRefused
 * fill one UploadMeshReport per mesh, the rule functions add UploadFindings through a Findings
 * wrapper, and Weigh optionally works out the download weight. A single UploadFaceIndex is shared
 * by every block of every mesh, and BlockFaces clears it before each use. The findings are
 * stable-sorted by severity at the end, so within one severity they keep the order the rules added
 * them.
 */
#include "upload/upload_check.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <set>

#include "mesh/lod_mesh.h"
#include "upload/face_index.h"
#include "upload/upload_weight.h"

namespace turnel {

namespace {

// Axis names for the messages, indexed 0 to 2 like every size, stretch and percent array here.
constexpr const char* kAxis[3] = {"x", "y", "z"};
// Below this a box side counts as flat; a lower level smaller than the high one by more
// than this part is stretched visibly.
constexpr double kFlat = 1e-9;
// Stretch is high side over level side. With a high side of 2.000 m, a level side of 1.997 m gives
// 1.0015 and is reported as narrower. A level side of 2.003 m gives 0.9985, and 0.9985 × 1.001 <
// 1, so it is reported as wider.
constexpr double kStretchTolerance = 1.001;

// Fixed-point text with the given number of decimals, as every size and weight in the reports is
// printed.
QString Num(double v, int decimals) { return QString::number(v, 'f', decimals); }

// Gives text such as "1.000 x 2.500 x 0.750". UploadReportText also uses its length to widen the
// size column.
QString Size3(const TDbl3D& s) {
  return Num(s[0], 3) + QStringLiteral(" x ") + Num(s[1], 3) + QStringLiteral(" x ") + Num(s[2], 3);
}

// The values that tell the corner k of a block apart beside its key: the position stored,
// and the normal and texture coordinate where the reader kept them.
UploadVertexBits CornerBits(const UploadBlock& b, const std::vector<TDbl3D>& positions,
                            std::size_t k) {
  // A corner index past the positions gives a zero position rather than a read past the array. A
  // missing normal or texture coordinate is zero too, so a block whose reader dropped them is told
  // apart by position alone.
  const auto at = std::size_t(b.corners[k]);
  return UploadVertexBitsOf(at < positions.size() ? positions[at] : TDbl3D{},
                            b.normals.size() > k ? b.normals[k] : TDbl3D{},
                            b.uvs.size() > k ? b.uvs[k] : TDbl2D{});
}

}  // namespace

// True when the block holds at least splitFrom distinct vertices, counted by key and values, and
// so may be split. With splitFrom at zero or below, every block counts as splitting.
bool UploadBlockSplits(const UploadMesh& m, const UploadBlock& b) {
  if (m.splitFrom <= 0) return true;
  const auto from = std::size_t(m.splitFrom);
  // Corners and keys are paired by index, so only the shorter length is walked and neither array
  // is overrun.
  const std::size_t n = std::min(b.corners.size(), b.keys.size());
  // Fewer corners than the threshold cannot hold that many distinct vertices, so no index is
  // built.
  if (n < from) return false;
  // The distinct vertices, by key and values, counted until there are enough.
  UploadFaceIndex seen(from);
  // Stops as soon as the threshold is reached, so a large block costs only as many inserts as it
  // needs.
  for (std::size_t k = 0; k < n && seen.size() < from; ++k)
    seen.insert(b.keys[k], CornerBits(b, m.positions, k));
  return seen.size() >= from;
}

namespace {

// Faces of one block, split as the uploader splits it (kUploadFaceVertices): after a
// triangle that leaves the face with limit vertices or more, the next starts a new face.
int BlockFaces(const UploadMesh& m, const UploadBlock& b, UploadFaceIndex& seen) {
  // Whole triangles only. With 7 paired corners, n is 6 and the seventh corner is ignored.
  const std::size_t n = std::min(b.corners.size(), b.keys.size()) / 3 * 3;
  if (n == 0) return 0;
  // A block that never reaches the split threshold is one face, and its vertices are not counted.
  if (!UploadBlockSplits(m, b)) return 1;
  const auto limit = std::size_t(m.faceVertices);
  int faces = 1;
  // The index comes from the caller and still holds the previous block's vertices, so it is
  // emptied first.
  seen.clear();
  for (std::size_t k = 0; k < n; k += 3) {
    // The limit is tested before a triangle is added, so a face can pass the limit by up to two
    // vertices. With a limit of 5 and triangles that share no corners, the first two triangles
    // give 6 vertices, and only the third starts a new face.
    if (seen.size() >= limit) {
      ++faces;
      seen.clear();
    }
    for (std::size_t c = 0; c < 3; ++c) seen.insert(b.keys[k + c], CornerBits(b, m.positions, k + c));
  }
  return faces;
}

// The box of a mesh, grown point by point.
struct Box {
  // lo and hi stay zero until the first point, so an empty mesh reports a zero box at the origin.
  // any tells whether a point was ever added.
  TDbl3D lo{}, hi{};
  bool any = false;
  void grow(const TDbl3D& q) {
    for (std::size_t a = 0; a < 3; ++a) {
      // The first point sets both corners; after that each axis only widens.
      if (!any || q[a] < lo[a]) lo[a] = q[a];
      if (!any || q[a] > hi[a]) hi[a] = q[a];
    }
    any = true;
  }
};

// The further placements of a part (every one but the first, which the triangle pass
// measures): a placement that keeps the axes moves the part's own box exactly; any
// other moves each vertex the part uses.
void GrowByPlacements(const UploadMesh& m, const UploadPart& part, std::vector<std::uint32_t>& mark,
                      std::uint32_t stamp, Box& box) {
  // Collects the distinct vertices the part's blocks use and their box. mark[v] == stamp means v
  // is already taken for this part, so each part gets a fresh stamp and the array never needs
  // clearing between parts.
  const std::size_t np = m.positions.size();
  std::vector<std::int32_t> used;
  Box own;
  // The part's block range is clamped to the mesh, so a range past the end yields no blocks rather
  // than an out-of-range read.
  const std::size_t last = std::min(m.blocks.size(), part.firstBlock + part.blocks);
  for (std::size_t bi = std::min(part.firstBlock, last); bi < last; ++bi) {
    const UploadBlock& b = m.blocks[bi];
    const std::size_t n = b.corners.size() / 3 * 3;
    for (std::size_t k = 0; k < n; k += 3) {
      const std::int32_t c[3] = {b.corners[k], b.corners[k + 1], b.corners[k + 2]};
      // A triangle with any corner out of range is skipped whole, as Measure skips it, so both
      // passes measure the same triangles.
      if (std::size_t(c[0]) >= np || std::size_t(c[1]) >= np || std::size_t(c[2]) >= np) continue;
      for (std::int32_t v : c) {
        if (mark[std::size_t(v)] == stamp) continue;
        mark[std::size_t(v)] = stamp;
        used.push_back(v);
        own.grow(m.positions[std::size_t(v)]);
      }
    }
  }
  // A part with no usable triangle adds nothing to the mesh's box.
  if (!own.any) return;
  // Starts at 1 because Measure already placed the triangles by placement 0.
  for (std::size_t k = 1; k < part.placements.size(); ++k) {
    const UploadTransform& t = part.placements[k];
    // When these six entries are all zero (the axis-keeping case), placing the two corners of the
    // part's own box is enough. Both placed corners go through grow's min and max, so a placement
    // that mirrors an axis still bounds the part correctly.
    if (t[1] == 0 && t[2] == 0 && t[4] == 0 && t[6] == 0 && t[8] == 0 && t[9] == 0) {
      box.grow(UploadPlace(t, own.lo));
      box.grow(UploadPlace(t, own.hi));
    } else {
      // Any other placement can turn the box, so each used vertex is placed. The cost is used
      // vertices times placements.
      for (std::int32_t v : used) box.grow(UploadPlace(t, m.positions[std::size_t(v)]));
    }
  }
}

// Fills the report of one mesh: triangles, faces, split faces, zero-area triangles, distinct
// materials and the box, with every count multiplied by the copies drawn. present, file and
// geometry are copied even for an absent mesh, which returns with nothing else filled in.
UploadMeshReport Measure(const UploadMesh& m, UploadFaceIndex& seen) {
  UploadMeshReport r;
  r.present = m.present;
  r.file = m.file;
  r.geometry = m.geometry;
  if (!m.present) return r;
  // The part each block belongs to, if any.
  std::vector<const UploadPart*> partOf(m.blocks.size(), nullptr);
  // A part without placements is not recorded, so its blocks are measured once at their stored
  // positions. A block covered by two parts' ranges is given to the later part.
  for (const UploadPart& part : m.parts) {
    if (part.placements.empty()) continue;
    const std::size_t last = std::min(m.blocks.size(), part.firstBlock + part.blocks);
    for (std::size_t bi = std::min(part.firstBlock, last); bi < last; ++bi) partOf[bi] = &part;
  }
  // A set, so a material used by many blocks counts once.
  std::set<QString> materials;
  Box box;
  // 64-bit sums so that triangles times copies cannot overflow before count() clamps them to int.
  std::int64_t triangles = 0, faces = 0, splitFaces = 0, zeroArea = 0;
  const std::size_t np = m.positions.size();
  for (std::size_t bi = 0; bi < m.blocks.size(); ++bi) {
    const UploadBlock& b = m.blocks[bi];
    const UploadPart* part = partOf[bi];
    // Trailing corners that do not make a whole triangle are ignored, as in BlockFaces.
    const std::size_t n = b.corners.size() / 3 * 3;
    std::int64_t used = 0, zero = 0;
    for (std::size_t k = 0; k < n; k += 3) {
      const std::int32_t c[3] = {b.corners[k], b.corners[k + 1], b.corners[k + 2]};
      // Readers check indices; a builder that did not is not trusted either.
      if (std::size_t(c[0]) >= np || std::size_t(c[1]) >= np || std::size_t(c[2]) >= np) continue;
      ++used;
      TDbl3D p[3];
      for (std::size_t d = 0; d < 3; ++d) {
        const TDbl3D& q = m.positions[std::size_t(c[d])];
        // Placed by the part's first placement, so the zero-area test and the box see the triangle
        // where it is drawn. The other placements reach the box through GrowByPlacements.
        p[d] = part ? UploadPlace(part->placements.front(), q) : q;
      }
      if (LODZeroArea(p[0], p[1], p[2])) ++zero;
      for (const TDbl3D& q : p) box.grow(q);
    }
    // Every placement and repeat draws the block again.
    const std::int64_t copies =
        std::int64_t(1 + b.repeats.size()) * std::int64_t(part ? part->placements.size() : 1);
    // Copies are the repeats plus one, times the part's placements. A block with 2 repeats in a
    // part of 3 placements is drawn 9 times, so 40 usable triangles count as 360.
    triangles += used * copies;
    zeroArea += zero * copies;
    // A block without any usable triangle adds no material, even if it names one.
    if (used > 0) {
      materials.insert(b.material);
      materials.insert(b.repeats.begin(), b.repeats.end());
    }
    // Faces of one drawing; each copy is drawn again and makes the same faces.
    const int own = BlockFaces(m, b, seen);
    faces += own * copies;
    // Only the faces beyond the first of each block count as split.
    if (own > 1) splitFaces += (own - 1) * copies;
  }
  // mark is allocated only when some part has two placements or more. The first stamp is 1, so the
  // zero-filled marks never match it.
  std::vector<std::uint32_t> mark;
  std::uint32_t stamp = 0;
  for (const UploadPart& part : m.parts) {
    if (part.placements.size() < 2) continue;
    if (mark.empty()) mark.assign(np, 0);
    GrowByPlacements(m, part, mark, ++stamp, box);
  }
  // Clamps to the largest int, so a huge mesh reports INT_MAX rather than a wrapped value.
  const auto count = [](std::int64_t v) {
    return int(std::min<std::int64_t>(v, std::numeric_limits<int>::max()));
  };
  r.triangles = count(triangles);
  r.faces = count(faces);
  r.splitFaces = count(splitFaces);
  r.faceVertices = m.faceVertices;
  r.zeroArea = count(zeroArea);
  r.materials = int(materials.size());
  r.lo = box.lo;
  r.hi = box.hi;
  // An empty mesh keeps a zero box and so reports a zero size.
  for (std::size_t a = 0; a < 3; ++a) r.size[a] = r.hi[a] - r.lo[a];
  return r;
}

// The uploader's physics test on every triangle of a mesh. The uploader fits each model
// into its own box first: a part's blocks are judged in the part's own coordinates (every
// placement draws the same triangles), the other blocks in the box they span as the set
// holds them, in metres with the document's transform applied. A uniform scale and shift do
// not change the outcome, and the transforms of our documents (unit and node scale; a glTF
// file's scale is in its coordinates) are no more than that; geometries of another
// program's document that differ in size are judged here as one model.
void CountRefused(const UploadMesh& m, UploadMeshReport& r) {
  // Runs the uploader's physics test, LODPhysicsRefused, on each usable triangle, judged in a
  // frame made from the box of its own group of blocks. Frame 0 holds every block in no part;
  // frame p + 1 holds the blocks of part p. The counts are multiplied by copies as Measure
  // multiplies its own.
  if (!m.present) return;
  const std::size_t np = m.positions.size();
  const auto valid = [np](const UploadBlock& b, std::size_t k) {
    return std::size_t(b.corners[k]) < np && std::size_t(b.corners[k + 1]) < np &&
           std::size_t(b.corners[k + 2]) < np;
  };
  // Boxes are grown from the stored positions with no placement applied, so a part is judged in
  // its own coordinates.
  const auto blockBox = [&](const UploadBlock& b, Box& box) {
    for (std::size_t k = 0; k + 2 < b.corners.size(); k += 3)
      if (valid(b, k))
        for (std::size_t d = 0; d < 3; ++d) box.grow(m.positions[std::size_t(b.corners[k + d])]);
  };
  // Each block's frame: its part's, or the one of the blocks in no part.
  std::vector<int> frameOf(m.blocks.size(), 0);
  // One box per frame: index 0 for blocks in no part, then one per part.
  std::vector<Box> boxes(1 + m.parts.size());
  // Defaults to 1, so blocks in no part, and parts without placements, count once per repeat.
  std::vector<std::int64_t> placements(1 + m.parts.size(), 1);
  for (std::size_t p = 0; p < m.parts.size(); ++p) {
    const UploadPart& part = m.parts[p];
    // A part without placements leaves its blocks in frame 0.
    if (part.placements.empty()) continue;
    placements[p + 1] = std::int64_t(part.placements.size());
    const std::size_t last = std::min(m.blocks.size(), part.firstBlock + part.blocks);
    for (std::size_t bi = std::min(part.firstBlock, last); bi < last; ++bi)
      frameOf[bi] = int(p + 1);
  }
  for (std::size_t bi = 0; bi < m.blocks.size(); ++bi)
    blockBox(m.blocks[bi], boxes[std::size_t(frameOf[bi])]);
  // A frame whose box got no point keeps a default frame. No triangle is ever judged in it,
  // because every usable triangle of a frame's blocks grew that frame's box.
  std::vector<LODPhysicsFrame> frames(boxes.size());
  for (std::size_t k = 0; k < boxes.size(); ++k)
    if (boxes[k].any) frames[k] = LODPhysicsFrameOf(boxes[k].lo, boxes[k].hi);
  std::int64_t count[4] = {};
  for (std::size_t bi = 0; bi < m.blocks.size(); ++bi) {
    const UploadBlock& b = m.blocks[bi];
    const auto fi = std::size_t(frameOf[bi]);
    std::int64_t own[4] = {};
    for (std::size_t k = 0; k + 2 < b.corners.size(); k += 3) {
      if (!valid(b, k)) continue;
      const auto at = [&](std::size_t d) -> const TDbl3D& {
        return m.positions[std::size_t(b.corners[k + d])];
      };
      // Each triangle is judged at its stored positions, in the frame its block's box gave.
      ++own[int(LODPhysicsRefused(frames[fi], at(0), at(1), at(2)))];
    }
    // Only refusal kinds 1 to 3 are summed, so whatever the value 0 stands for is never counted.
    const std::int64_t copies = std::int64_t(1 + b.repeats.size()) * placements[fi];
    for (int w = 1; w < 4; ++w) count[w] += own[w] * copies;
  }
  const auto clamp = [](std::int64_t v) {
    return int(std::min<std::int64_t>(v, std::numeric_limits<int>::max()));
  };
  r.refusedNoArea = clamp(count[int(LODPhysicsRefusal::NoArea)]);
  r.refusedNeedles = clamp(count[int(LODPhysicsRefusal::Needle)]);
  r.refusedTiny = clamp(count[int(LODPhysicsRefusal::Tiny)]);
}

// Materials of every block holding at least one corner triple. Corner indices are not checked
// here. A std::set is sorted, which the std::includes in CheckLevel needs.
std::set<QString> Materials(const UploadMesh& m) {
  std::set<QString> s;
  for (const UploadBlock& b : m.blocks) {
    if (b.corners.size() < 3) continue;
    s.insert(b.material);
    s.insert(b.repeats.begin(), b.repeats.end());
  }
  return s;
}

// Holds a reference to the report's findings, so it must not outlive that vector. Findings are
// appended in the order the rules call add.
class Findings {
 public:
  explicit Findings(std::vector<UploadFinding>& out) : out_(out) {}
  void add(UploadSeverity s, const char* code, int mesh, const QString& reason,
           const QString& action) {
    out_.push_back(UploadFinding{s, code, mesh, reason, action});
  }

 private:
  std::vector<UploadFinding>& out_;
};

// Gives "?" for a number outside the five meshes, as UploadLevelName does.
QString Name(int level) { return QString::fromLatin1(UploadLevelName(level)); }

// A lower level or the physics mesh against the high level's box.
void CompareBox(const UploadMeshReport& high, UploadMeshReport& r, int level, Findings& f) {
  for (std::size_t a = 0; a < 3; ++a) {
    const double hs = high.size[a];
    const double s = r.size[a];
    if (hs <= kFlat) continue;
    r.smallerPercent[a] = (hs - s) / hs * 100;
    r.stretch[a] = s > kFlat ? hs / s : 0;
  }
  // Findings are added only when both meshes have triangles. An empty mesh already has its own
  // error from the caller.
  if (r.triangles == 0 || high.triangles == 0) return;
  for (std::size_t a = 0; a < 3; ++a) {
    if (high.size[a] <= kFlat) continue;
    if (r.size[a] <= kFlat) {
      f.add(UploadSeverity::Error, "lod-flat", level,
            QStringLiteral("The %1 mesh is flat on %2 where the high level measures %3 m.")
                .arg(Name(level), kAxis[a], Num(high.size[a], 3)),
            QStringLiteral("Give this level more rows and columns, or let the uploader use the "
                           "high level for it."));
    } else if (r.stretch[a] > kStretchTolerance) {
      f.add(UploadSeverity::Warning, "lod-smaller", level,
            QStringLiteral("The %1 mesh is %2 % narrower on %3 than the high level; the uploader "
                           "stretches it by %4.")
                .arg(Name(level), Num(r.smallerPercent[a], 2), kAxis[a], Num(r.stretch[a], 3)),
            QStringLiteral("Make the widest points lie on the level's sample grid, or let the "
                           "uploader use the high level for it."));
    } else if (r.stretch[a] * kStretchTolerance < 1) {
      // The uploader fits every level into the high level's box: a larger one shrinks.
      f.add(UploadSeverity::Warning, "lod-larger", level,
            QStringLiteral("The %1 mesh is %2 % wider on %3 than the high level; the uploader "
                           "shrinks it to %4 of its size.")
                .arg(Name(level), Num(-r.smallerPercent[a], 2), kAxis[a], Num(r.stretch[a], 3)),
            QStringLiteral("Keep this mesh within the high level's box, or let the uploader use "
                           "the high level for it."));
    }
  }
}

// "1 warning", "2 warnings".
QString countOf(int k, const char* thing) {
  // k == 1 gives the singular: "1 error", but "0 errors" and "3 errors".
  return QStringLiteral("%1 %2%3").arg(k).arg(QLatin1String(thing)).arg(k == 1 ? "" : "s");
}

}  // namespace

// The names follow the mesh numbers 0 to 4, which the table, the JSON and every message use. Any
// other number gives "?".
const char* UploadLevelName(int level) {
  static constexpr const char* kNames[kUploadMeshes] = {"high", "medium", "low", "lowest",
                                                        "physics"};
  return level >= 0 && level < kUploadMeshes ? kNames[level] : "?";
}

// Any value other than Error or Warning reads as "note".
const char* UploadSeverityName(UploadSeverity s) {
  switch (s) {
    case UploadSeverity::Error:
      return "error";
    case UploadSeverity::Warning:
      return "warning";
    default:
      return "note";
  }
}

// A linear scan over the findings; the status line and the totals call it once per severity.
int UploadReport::count(UploadSeverity s) const {
  return int(std::count_if(findings.begin(), findings.end(),
                           [s](const UploadFinding& f) { return f.severity == s; }));
}

// A stored reason wins. Without one, tooLargeToWeigh chooses between the two messages, and the
// face-count message is the fallback.
QString UploadNotWeighedReason(const UploadReport& report) {
  if (!report.notWeighed.isEmpty()) return report.notWeighed;
  return report.tooLargeToWeigh
             ? QStringLiteral("the set is too large for its files to weigh")
             : QStringLiteral("a level has more than %1 faces").arg(kUploadMaxFaces);
}

// Notes alone never ask for attention.
bool UploadReport::needsAttention() const {
  return count(UploadSeverity::Error) > 0 || count(UploadSeverity::Warning) > 0;
}

namespace {

// The rules of the uploader, one function each: every one reads the measured meshes and adds
// what it finds. A new rule is a new function here and one call in UploadCheck.

// The high level must hold triangles.
void CheckHigh(const UploadMeshReport& high, Findings& f) {
  // The message tells an absent high level apart from a present one with no triangles.
  if (high.triangles == 0) {
    f.add(UploadSeverity::Error, "empty-lod", kUploadHigh,
          high.present ? QStringLiteral("The high level has no triangles.")
                       : QStringLiteral("The set has no high level."),
          QStringLiteral("Export a shape whose points do not all coincide."));
  }
}

// A lower level against the high level and the nearest level above it (up). False when the
// level is missing or empty: it is then no level above for the next.
bool CheckLevel(const UploadSet& set, const UploadMeshReport& high, const UploadMeshReport& up,
                int above, int level, UploadMeshReport& r, Findings& f) {
  // A missing level is only a note, and false keeps the same level above for the next one down.
  if (!r.present) {
    f.add(UploadSeverity::Note, "missing-lod", level,
          QStringLiteral("The set has no %1 level; the uploader makes its own from the high level.")
              .arg(Name(level)),
          QStringLiteral("Export with \"Save lowest/low/medium/high LoD\" on to upload your own."));
    return false;
  }
  if (r.triangles == 0) {
    f.add(UploadSeverity::Error, "empty-lod", level,
          QStringLiteral("The %1 level has no triangles, so the uploader has nothing to match.")
              .arg(Name(level)),
          QStringLiteral("Export again with this version, or let the uploader make this level."));
    return false;
  }
  // Compared with the nearest present, non-empty level above. If the medium level is missing, a
  // low level of 500 triangles against a high level of 400 gets an error naming "high". With an
  // empty level above, there is no count to compare against.
  if (r.triangles > up.triangles && up.triangles > 0) {
    f.add(UploadSeverity::Error, "lod-more-triangles", level,
          QStringLiteral("The %1 level has %2 triangles, more than the %3 level's %4.")
              .arg(Name(level))
              .arg(r.triangles)
              .arg(Name(above))
              .arg(up.triangles),
          QStringLiteral("Let the uploader make this level, or load the %1 level for it.")
              .arg(Name(above)));
  }
  // Also fills this report's smallerPercent and stretch, which the table and the JSON print.
  CompareBox(high, r, level, f);
  // Geometry names are compared only against a high level that exists.
  if (r.geometry != high.geometry && high.present) {
    f.add(UploadSeverity::Warning, "geometry-name", level,
          QStringLiteral("The %1 level's geometry is \"%2\", the high level's \"%3\": the "
                         "uploader matches them by name.")
              .arg(Name(level), r.geometry, high.geometry),
          QStringLiteral("Give every level the same geometry name."));
  }
  // Built from the raw meshes, not the reports. A level using {a, c} against a high level using
  // {a, b} is not included, so it warns.
  const auto own = Materials(set.mesh[std::size_t(level)]);
  const auto top = Materials(set.mesh[kUploadHigh]);
  if (!std::includes(top.begin(), top.end(), own.begin(), own.end())) {
    f.add(UploadSeverity::Warning, "lod-materials", level,
          QStringLiteral("The %1 level uses materials the high level does not have.")
              .arg(Name(level)),
          QStringLiteral("Use the high level's materials in every level."));
  }
  // True even after errors, so a level with too many triangles still serves as the level above the
  // next one.
  return true;
}

// The physics mesh: present, with triangles, and the high level's box.
void CheckPhysics(const UploadMeshReport& high, UploadMeshReport& phys, Findings& f) {
  // An absent physics mesh is only a note; an empty one is an error. Only a mesh with triangles is
  // compared against the high level's box.
  if (!phys.present) {
    f.add(UploadSeverity::Note, "no-physics", kUploadPhysics,
          QStringLiteral("The set has no physics mesh."),
          QStringLiteral("Export with \"Save Cube Phisics Shape\" on, or choose a physics shape in "
                         "the uploader."));
  } else if (phys.triangles == 0) {
    // A box without triangles is flat on two axes: the shape is a line or a point (then the
    // levels have no triangles either), or thinner than the uploader's limit on two axes.
    f.add(UploadSeverity::Error, "empty-lod", kUploadPhysics,
          high.triangles == 0
              ? QStringLiteral("The physics mesh has no triangles, nor has the high level: the "
                               "shape's points coincide or lie on one line.")
              : QStringLiteral("The physics mesh has no triangles: it is flat on two axes."),
          high.triangles == 0
              ? QStringLiteral("Give the shape an extent on two axes at least, then export again.")
              : QStringLiteral("Give the shape some thickness on its flat axes, or choose another "
                               "physics shape in the uploader."));
  } else {
    CompareBox(high, phys, kUploadPhysics, f);
  }
}

// The triangles of the physics mesh the uploader's test refuses, by why: "2 long thin
// needles, 1 tiny triangle".
QString RefusedParts(const UploadMeshReport& r) {
  // The counts are joined in a fixed order: without area, needles, tiny. "without area" reads the
  // same for one or many.
  QStringList parts;
  if (r.refusedNoArea > 0) parts << QStringLiteral("%1 without area").arg(r.refusedNoArea);
  if (r.refusedNeedles > 0)
    parts << (r.refusedNeedles == 1 ? QStringLiteral("1 long thin needle")
                                    : QStringLiteral("%1 long thin needles").arg(r.refusedNeedles));
  if (r.refusedTiny > 0)
    parts << (r.refusedTiny == 1 ? QStringLiteral("1 tiny triangle")
                                 : QStringLiteral("%1 tiny triangles").arg(r.refusedTiny));
  return parts.join(QStringLiteral(", "));
}

// Every mesh: triangles without area (in the physics mesh, every triangle the uploader's
// test refuses), the faces one model holds, and blocks the uploader splits.
void CheckEachMesh(const UploadReport& rep, Findings& f) {
  // The physics mesh is judged by its refused counts and the other meshes by zeroArea, so zeroArea
  // of the physics mesh is never reported on its own.
  for (int level = 0; level < kUploadMeshes; ++level) {
    const UploadMeshReport& r = rep.mesh[std::size_t(level)];
    if (level == kUploadPhysics && r.refused() > 0) {
      f.add(UploadSeverity::Error, "zero-area", level,
            QStringLiteral("The physics mesh has %1 triangle%2 the uploader refuses as degenerate "
                           "(%3); they block the upload.")
                .arg(r.refused())
                .arg(r.refused() == 1 ? "" : "s")
                .arg(RefusedParts(r)),
            QStringLiteral("Export again with this version, which leaves them out; in a mesh "
                           "from elsewhere, merge the corners of needles and tiny triangles, or "
                           "choose another physics shape."));
    } else if (level != kUploadPhysics && r.zeroArea > 0) {
      f.add(UploadSeverity::Warning, "zero-area", level,
            QStringLiteral("The %1 level has %2 triangles without area; used as a physics shape "
                           "it blocks the upload.")
                .arg(Name(level))
                .arg(r.zeroArea),
            QStringLiteral("Export again with this version, which leaves them out, or use another "
                           "physics shape."));
    }
    // Too many faces and the split note exclude each other: a mesh over the limit gets only the
    // warning.
    if (r.faces > kUploadMaxFaces) {
      // One face per material at least: past eight materials no grid helps.
      const bool materials = r.materials > kUploadMaxFaces;
      f.add(UploadSeverity::Warning, "too-many-faces", level,
            QStringLiteral("The %1 mesh makes %2 faces%3; a model holds %4, the rest spill into "
                           "a further model.")
                .arg(Name(level))
                .arg(r.faces)
                .arg(materials ? QStringLiteral(" from its %1 materials").arg(r.materials)
                               : QString())
                .arg(kUploadMaxFaces),
            materials ? QStringLiteral("Merge materials until %1 are left at most: give parts that "
                                       "look alike one material, or bake their textures into one.")
                            .arg(kUploadMaxFaces)
                      : QStringLiteral("Use a smaller grid, or a larger \"Hard Angle\" so that "
                                       "neighbours share normals."));
    } else if (r.splitFaces > 0) {
      f.add(UploadSeverity::Note, "face-split", level,
            QStringLiteral("The %1 mesh has a triangle block of more than %2 vertices; the "
                           "uploader splits it, so the mesh makes %3 faces.")
                .arg(Name(level))
                .arg(r.faceVertices)
                .arg(r.faces),
            QStringLiteral("Nothing to do unless each material should be one face: a smaller grid "
                           "keeps the block whole."));
    }
  }
}

// The size of a prim.
void CheckPrimSize(const UploadMeshReport& high, Findings& f) {
  // Judged on the high level only, and only when it has triangles. Each axis gets at most one
  // finding: too large first, then flat as a note, then too small as a warning.
  if (high.triangles > 0) {
    for (std::size_t a = 0; a < 3; ++a) {
      const double s = high.size[a];
      if (s > kPrimSizeMax) {
        f.add(UploadSeverity::Error, "too-large", kUploadHigh,
              QStringLiteral("The shape is %1 m on %2, more than the %3 m a prim may measure.")
                  .arg(Num(s, 5), kAxis[a], Num(kPrimSizeMax, 0)),
              QStringLiteral("Lower \"Scale\" in the Collada options."));
      } else if (s <= kFlat) {
        f.add(UploadSeverity::Note, "flat-shape", kUploadHigh,
              QStringLiteral("The shape is flat on %1; the world makes it %2 m thick.")
                  .arg(kAxis[a], Num(kPrimSizeMin, 2)),
              QStringLiteral("Nothing to do unless it should have a thickness."));
      } else if (s < kPrimSizeMin) {
        f.add(
            UploadSeverity::Warning, "too-small", kUploadHigh,
            QStringLiteral("The shape is %1 m on %2, less than the %3 m a prim measures at least.")
                .arg(Num(s, 5), kAxis[a], Num(kPrimSizeMin, 2)),
            QStringLiteral("Widen the shape on that axis or raise \"Scale\"."));
      }
    }
  }
}

// An object size the documents do not carry.
void CheckObjectSize(const UploadSet& set, Findings& f) {
  // Any side not exactly 1 gives a note. Mesh -1 marks a finding about the whole set, which the
  // JSON writes as a null mesh.
  const TDbl3D& os = set.objectSize;
  if (os[0] != 1 || os[1] != 1 || os[2] != 1) {
    f.add(UploadSeverity::Note, "object-size", -1,
          QStringLiteral("\"ObjectSize\" is %1, but the Collada documents leave it out.")
              .arg(Size3(os)),
          QStringLiteral("Set the size in the world after the upload, or use \"Scale\"."));
  }
}

// The blocks of the four levels and the weights they give, within kUploadWeighMaxBytes
// and kUploadWeighSeconds.
void Weigh(const UploadSet& set, UploadReport& rep, Findings& f) {
  // With no high level nothing is weighed, and notWeighed stays empty.
  if (!rep.mesh[kUploadHigh].present) return;
  // Records why weighing stopped; finding says whether a warning is added as well. Every gate
  // below returns right after it, so weighed stays false.
  const auto notWeighed = [&](const QString& why, bool finding) {
    rep.notWeighed = why;
    if (finding)
      f.add(UploadSeverity::Warning, "not-weighed", -1,
            QStringLiteral("The download weight was not worked out: %1.").arg(why),
            QStringLiteral("Check a set of fewer triangles, or one whose levels are each one "
                           "model of at most %1 faces.")
                .arg(kUploadMaxFaces));
  };
  // A face count over the limit already has its warning from CheckEachMesh, so no second one is
  // added.
  for (int level = kUploadHigh; level <= kUploadLowest; ++level)
    if (rep.mesh[std::size_t(level)].faces > kUploadMaxFaces) {
      // The face count has a warning of its own.
      notWeighed(QStringLiteral("a level has more than %1 faces").arg(kUploadMaxFaces), false);
      return;
    }
  // A reader drops the normals and texture coordinates of a set too large for its file.
  for (int level = kUploadHigh; level <= kUploadLowest; ++level)
    for (const UploadBlock& b : set.mesh[std::size_t(level)].blocks)
      if (b.normals.size() != b.keys.size()) {
        // Normals that no longer pair with the keys show that the reader dropped them. This is the
        // case UploadNotWeighedReason picks out by tooLargeToWeigh.
        rep.tooLargeToWeigh = true;
        notWeighed(QStringLiteral("the set is too large for its files to weigh"), true);
        return;
      }
  // The blocks' bytes, known from the counts before anything is built: 6 per triangle, 16
  // per vertex (at most three per triangle and the split's limit per face) and a little
  // per face.
  std::int64_t bytes = 0;
  for (int level = kUploadHigh; level <= kUploadLowest; ++level) {
    const UploadMeshReport& r = rep.mesh[std::size_t(level)];
    if (!r.present) continue;
    // Vertices are taken as the lower of three per triangle and the face limit per face. With 1000
    // triangles, 2 faces and a limit of 600, that is min(3000, 1200) = 1200, so bytes = 6000 +
    // 19200 + 512 = 25712.
    const std::int64_t vertices =
        std::min(3 * std::int64_t(r.triangles), std::int64_t(r.faces) * r.faceVertices);
    bytes += 6 * std::int64_t(r.triangles) + 16 * vertices + 256 * std::int64_t(r.faces);
  }
  if (bytes > kUploadWeighMaxBytes) {
    // Megabytes rounded up: 1,048,577 bytes is reported as 2 MB.
    notWeighed(QStringLiteral("its blocks would take %1 MB, more than the %2 MB weighed at most")
                   .arg((bytes + (1 << 20) - 1) >> 20)
                   .arg(kUploadWeighMaxBytes >> 20),
               true);
    return;
  }
  // One deadline shared by all four levels, so the time limit bounds the whole weighing, not each
  // level.
  const auto deadline = UploadWeighClock::now() + std::chrono::seconds(kUploadWeighSeconds);
  std::array<UploadLevelWeight, 4> weights{};
  for (int level = kUploadHigh; level <= kUploadLowest; ++level) {
    if (!rep.mesh[std::size_t(level)].present) continue;
    weights[std::size_t(level)] = UploadLevelWeightMeasure(set.mesh[std::size_t(level)], deadline);
    // The first late level stops the weighing, and the weights of the earlier levels are dropped.
    if (weights[std::size_t(level)].late) {
      notWeighed(QStringLiteral("weighing took longer than %1 s").arg(kUploadWeighSeconds), true);
      return;
    }
  }
  // Set only once every present level was weighed in time.
  rep.weighed = true;
  // Stays zero for the block sizes of absent levels.
  std::array<std::int64_t, 4> blocks{};
  for (int level = kUploadHigh; level <= kUploadLowest; ++level) {
    UploadMeshReport& r = rep.mesh[std::size_t(level)];
    if (!r.present) continue;
    const UploadLevelWeight& w = weights[std::size_t(level)];
    r.weldedVertices = w.vertices;
    r.blockTriangles = w.triangles;
    r.blockBytes = w.blockBytes;
    r.estimatedTriangles = w.estimatedTriangles;
    blocks[std::size_t(level)] = w.blockBytes;
  }
  rep.weightRadius = UploadWeightRadius(rep.mesh[kUploadHigh].lo, rep.mesh[kUploadHigh].hi);
  // Without block bytes for the high level, the download weight is 0.
  rep.downloadWeight = blocks[0] > 0 ? UploadDownloadWeight(blocks, rep.weightRadius) : 0;
  rep.serverWeight = rep.mesh[kUploadHigh].present ? kUploadServerWeight : 0;
  // The estimated land impact is the larger of the download and server weights.
  rep.landImpact = std::max(rep.downloadWeight, rep.serverWeight);
}

// The weights as the object is scaled in the world, at the table's largest sides
// ("bySide"), and the sides past which the lower levels no longer count ("switchSides");
// both null when the report has no curve.
void InsertScaleJson(const UploadReport& report, QJsonObject& weight) {
  // Both keys are always written, so a reader of the JSON finds them as null rather than missing.
  const UploadWeightScale scale = UploadWeightScaleOf(report);
  if (!scale.valid) {
    weight.insert("bySide", QJsonValue(QJsonValue::Null));
    weight.insert("switchSides", QJsonValue(QJsonValue::Null));
    return;
  }
  QJsonArray bySide;
  for (const double side : kUploadTableSides) {
    const UploadWeightAtSide at = scale.at(side);
    bySide.append(
        QJsonObject{{"side", side}, {"download", at.download}, {"landImpact", at.landImpact}});
  }
  weight.insert("bySide", bySide);
  // switchSides are stored medium, low, lowest at indices 0, 1, 2.
  weight.insert("switchSides", QJsonObject{{"medium", scale.switchSides[0]},
                                           {"low", scale.switchSides[1]},
                                           {"lowest", scale.switchSides[2]}});
}

// "Optimize Mesh" 1 with "Save LOD" off.
QString AlternativeName(const UploadAlternative& a) {
  // " and "Fit Levels" on" is added only when fitLevels is set; otherwise %3 is empty.
  return QStringLiteral("\"Optimize Mesh\" %1 with \"Save LOD\" %2%3")
      .arg(a.optimizeMesh)
      .arg(a.saveLOD ? QStringLiteral("on") : QStringLiteral("off"))
      .arg(a.fitLevels ? QStringLiteral(" and \"Fit Levels\" on") : QString());
}

// The weights of the other export settings, as a block of its own.
void AlternativesText(const UploadReport& report, QStringList& lines) {
  // A blank line separates the block from what comes before it.
  lines << QString();
  // When shapes were not compared, a single line explains it and no table follows.
  if (!report.shapeCompared) {
    lines << QStringLiteral(
        "Cheaper settings compared only for a shape: files do not say how they were made");
    return;
  }
  lines << QStringLiteral("Optimize Mesh  Save LOD  Download weight  (same Scale and Hard Angle)");
  const UploadAlternative* cheapest = nullptr;
  const UploadAlternative* current = nullptr;
  for (const UploadAlternative& a : report.alternatives) {
    // Columns 15, 10 and 15 wide line up with the header above. The weight is right-aligned so the
    // decimals stack.
    QString line =
        QString::number(a.optimizeMesh).leftJustified(15) +
        (a.saveLOD ? QStringLiteral("on") : QStringLiteral("off")).leftJustified(10) +
        (a.weighed ? Num(a.downloadWeight, 3) : QStringLiteral("not estimated")).rightJustified(15);
    QStringList marks;
    if (a.fitLevels) marks << QStringLiteral("fitted levels");
    if (a.current) marks << QStringLiteral("current");
    if (a.cheapest) marks << QStringLiteral("cheapest");
    if (!marks.isEmpty()) line += QStringLiteral("  ") + marks.join(QStringLiteral(", "));
    lines << line;
    // If several alternatives were marked cheapest or current, the last one of each wins.
    if (a.cheapest) cheapest = &a;
    if (a.current) current = &a;
  }
  // Without a cheapest entry there is no summary line.
  if (!cheapest) return;
  // Pointer equality: the same entry is both current and cheapest.
  if (cheapest == current) {
    lines << QStringLiteral("Cheapest: the current settings (%1)").arg(AlternativeName(*cheapest));
  } else {
    // The current weight reads "not estimated" when no entry is current or it was not weighed.
    lines << QStringLiteral("Cheapest: %1, download weight %2 (now %3)")
                 .arg(AlternativeName(*cheapest), Num(cheapest->downloadWeight, 3),
                      current && current->weighed ? Num(current->downloadWeight, 3)
                                                  : QStringLiteral("not estimated"));
  }
}

}  // namespace

// Measures every mesh before any rule runs, because the rules read across meshes, such as the high
// level's box and the level above. weigh false skips Weigh, leaving weighed false.
UploadReport UploadCheck(const UploadSet& set, bool weigh) {
  UploadReport rep;
  UploadFaceIndex seen;
  for (int k = 0; k < kUploadMeshes; ++k) {
    rep.mesh[std::size_t(k)] = Measure(set.mesh[std::size_t(k)], seen);
    CountRefused(set.mesh[std::size_t(k)], rep.mesh[std::size_t(k)]);
  }
  Findings f(rep.findings);
  const UploadMeshReport& high = rep.mesh[kUploadHigh];
  CheckHigh(high, f);
  // above is the nearest level that passed CheckLevel, starting at high. If medium is missing, low
  // is compared with high.
  int above = kUploadHigh;
  for (int level = kUploadMedium; level <= kUploadLowest; ++level) {
    if (CheckLevel(set, high, rep.mesh[std::size_t(above)], above, level,
                   rep.mesh[std::size_t(level)], f))
      above = level;
  }
  CheckPhysics(high, rep.mesh[kUploadPhysics], f);
  CheckEachMesh(rep, f);
  CheckPrimSize(high, f);
  CheckObjectSize(set, f);
  if (weigh) Weigh(set, rep, f);
  // Ordered by severity value, higher first. Being stable, it keeps each severity's findings in
  // the order the rules ran.
  std::stable_sort(rep.findings.begin(), rep.findings.end(),
                   [](const UploadFinding& a, const UploadFinding& b) {
                     return int(a.severity) > int(b.severity);
                   });
  return rep;
}

// Builds the title, a table of the meshes, the weights when weighed, the alternatives and the
// findings with their totals, one string per line.
QString UploadReportText(const UploadReport& report, const QString& title) {
  QStringList lines;
  lines << title << QString();
  // The size column is as wide as its widest entry (150 m or 1000 m on an axis takes more
  // than the usual 0.750), with two spaces before the next.
  int sizeWidth = 23;
  // The column widens to the longest size text: "1000.000 x 1.000 x 1.000" is 24 characters, so
  // the width becomes 24.
  for (const UploadMeshReport& r : report.mesh)
    if (r.present) sizeWidth = std::max(sizeWidth, int(Size3(r.size).size()));
  lines << QStringLiteral("Mesh      Triangles  Faces  Materials  Zero-area  ") +
               QStringLiteral("Size in m (x, y, z)").leftJustified(sizeWidth + 2) +
               QStringLiteral("Box against high (x, y, z)");
  for (int level = 0; level < kUploadMeshes; ++level) {
    const UploadMeshReport& r = report.mesh[std::size_t(level)];
    // The mesh name fills 8 characters before the right-aligned counts.
    QString line = QString::fromLatin1(UploadLevelName(level)).leftJustified(8);
    if (!r.present) {
      lines << line + QStringLiteral("  (not in the set)");
      continue;
    }
    line += QString::number(r.triangles).rightJustified(11) +
            QString::number(r.faces).rightJustified(7) +
            QString::number(r.materials).rightJustified(11) +
            QString::number(r.zeroArea).rightJustified(11) + QStringLiteral("  ") +
            Size3(r.size).leftJustified(sizeWidth + 2);
    // The high level, and any mesh without triangles, shows "-" instead of the box comparison.
    if (level == kUploadHigh || r.triangles == 0) {
      line += QStringLiteral("-");
    } else {
      QStringList box;
      // A stretch of 0 reads "flat". Otherwise the sign is flipped so that wider is positive:
      // smallerPercent 25 prints "-25.00 %".
      for (std::size_t a = 0; a < 3; ++a)
        box << (r.stretch[a] == 0 ? QStringLiteral("flat")
                                  : QStringLiteral("%1 %").arg(Num(-r.smallerPercent[a], 2)));
      line += box.join(QStringLiteral(", "));
    }
    // Trimmed so the padded columns leave no trailing spaces.
    lines << line.trimmed();
  }
  // With a high level but no weights, one line gives the reason. Without a high level, no weight
  // lines appear at all.
  if (report.mesh[kUploadHigh].present && !report.weighed) {
    lines << QString();
    lines << QStringLiteral("Download weight  not estimated: ") + UploadNotWeighedReason(report);
  } else if (report.weighed) {
    lines << QString();
    lines << QStringLiteral(
        "Block     Welded vertices  Triangles  Block bytes  Estimated triangles");
    for (int level = kUploadHigh; level <= kUploadLowest; ++level) {
      const UploadMeshReport& r = report.mesh[std::size_t(level)];
      QString line = QString::fromLatin1(UploadLevelName(level)).leftJustified(8);
      if (!r.present) {
        lines << line + QStringLiteral("  (not in the set: the level above counts)");
        continue;
      }
      lines << line + QString::number(r.weldedVertices).rightJustified(17) +
                   QString::number(r.blockTriangles).rightJustified(11) +
                   QString::number(r.blockBytes).rightJustified(13) +
                   Num(r.estimatedTriangles, 1).rightJustified(21);
    }
    // The weights as the object is scaled in the world.
    if (const UploadWeightScale scale = UploadWeightScaleOf(report); scale.valid) {
      // One column per table side, each 10 characters wide, below the three row labels.
      lines << QString();
      QString sides = QStringLiteral("Largest side    ");
      QString download = QStringLiteral("  download      ");
      QString impact = QStringLiteral("  land impact   ");
      for (const double side : kUploadTableSides) {
        const UploadWeightAtSide at = scale.at(side);
        sides += (QString::number(side) + QStringLiteral(" m")).rightJustified(10);
        download += Num(at.download, 3).rightJustified(10);
        impact += Num(at.landImpact, 3).rightJustified(10);
      }
      lines << sides << download << impact;
      // The switch sides are printed from the lowest level up to the medium one, the reverse of
      // their stored order.
      lines << QStringLiteral(
                   "Past %1 m the lowest level no longer counts, past %2 m the low, past %3 m "
                   "the medium.")
                   .arg(Num(scale.switchSides[2], 2), Num(scale.switchSides[1], 2),
                        Num(scale.switchSides[0], 2));
    }
    lines << QString();
    lines << QStringLiteral("Download weight  %1 at %2 m")
                 .arg(Num(report.downloadWeight, 3), Size3(report.mesh[kUploadHigh].size));
    lines << QStringLiteral("Server weight    %1").arg(Num(report.serverWeight, 3));
    lines << QStringLiteral(
                 "Land impact      %1 (estimated: the larger of the two; the physics weight is "
                 "not included)")
                 .arg(Num(report.landImpact, 3));
  }
  // The alternatives are compared by weight, so they appear only in a weighed report.
  if (report.weighed) AlternativesText(report, lines);
  lines << QString();
  if (report.findings.empty()) {
    lines << QStringLiteral("No problems found.");
  } else {
    for (const UploadFinding& f : report.findings) {
      lines << QString::fromLatin1(UploadSeverityName(f.severity)).leftJustified(8) + f.reason;
      lines << QStringLiteral("        ") + f.action;
    }
    lines << QString();
    // The totals always name all three severities, zeros included: "0 errors, 1 warning, 2
    // notes.".
    lines << countOf(report.count(UploadSeverity::Error), "error") + QStringLiteral(", ") +
                 countOf(report.count(UploadSeverity::Warning), "warning") + QStringLiteral(", ") +
                 countOf(report.count(UploadSeverity::Note), "note") + QStringLiteral(".");
  }
  // Lines are joined with newlines, and the text ends with one.
  return lines.join(u'\n') + u'\n';
}

// Every mesh object holds its name and present; the measurements follow only for a present mesh.
// Each finding's mesh name is null for a set-wide finding (-1).
QByteArray UploadReportJson(const UploadReport& report, const QString& title) {
  const auto triple = [](const TDbl3D& v) { return QJsonArray{v[0], v[1], v[2]}; };
  QJsonArray meshes;
  for (int level = 0; level < kUploadMeshes; ++level) {
    const UploadMeshReport& r = report.mesh[std::size_t(level)];
    QJsonObject m{{"mesh", UploadLevelName(level)}, {"present", r.present}};
    if (r.present) {
      m.insert("file", r.file);
      m.insert("geometry", r.geometry);
      m.insert("triangles", r.triangles);
      m.insert("faces", r.faces);
      m.insert("materials", r.materials);
      m.insert("zeroAreaTriangles", r.zeroArea);
      m.insert("refusedAsPhysics", QJsonObject{{"withoutArea", r.refusedNoArea},
                                               {"needles", r.refusedNeedles},
                                               {"tiny", r.refusedTiny}});
      m.insert("splitFaces", r.splitFaces);
      m.insert("min", triple(r.lo));
      m.insert("max", triple(r.hi));
      m.insert("size", triple(r.size));
      // The high level is its own reference, so it has no comparison fields.
      if (level != kUploadHigh) {
        m.insert("smallerThanHighPercent", triple(r.smallerPercent));
        m.insert("stretch", triple(r.stretch));
      }
      // Block fields appear only for the four levels and only when weighed. The integer counts are
      // written as JSON numbers through double.
      if (level <= kUploadLowest && report.weighed) {
        m.insert("weldedVertices", double(r.weldedVertices));
        m.insert("blockTriangles", double(r.blockTriangles));
        m.insert("blockBytes", double(r.blockBytes));
        m.insert("estimatedTriangles", r.estimatedTriangles);
      }
    }
    meshes.append(m);
  }
  QJsonArray findings;
  for (const UploadFinding& f : report.findings) {
    findings.append(QJsonObject{
        {"severity", UploadSeverityName(f.severity)},
        {"code", QString::fromStdString(f.code)},
        {"mesh", f.mesh < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(UploadLevelName(f.mesh))},
        {"reason", f.reason},
        {"action", f.action}});
  }
  QJsonValue weight(QJsonValue::Null);
  if (report.weighed) {
    // The physics weight is always written as null, which the text's land impact line also states.
    QJsonObject w{{"radius", report.weightRadius},
                  {"download", report.downloadWeight},
                  {"server", report.serverWeight},
                  {"physics", QJsonValue(QJsonValue::Null)},
                  {"landImpact", report.landImpact}};
    InsertScaleJson(report, w);
    weight = w;
  }
  QJsonObject root{{"check", title},
                   {"meshes", meshes},
                   {"findings", findings},
                   {"errors", report.count(UploadSeverity::Error)},
                   {"warnings", report.count(UploadSeverity::Warning)},
                   {"notes", report.count(UploadSeverity::Note)},
                   {"weight", weight}};
  // The other export settings of a shape (null for a set read from files).
  QJsonArray alternatives;
  for (const UploadAlternative& a : report.alternatives)
    alternatives.append(QJsonObject{
        {"optimizeMesh", a.optimizeMesh},
        {"saveLOD", a.saveLOD},
        {"fitLevels", a.fitLevels},
        {"download", a.weighed ? QJsonValue(a.downloadWeight) : QJsonValue(QJsonValue::Null)},
        {"current", a.current},
        {"cheapest", a.cheapest}});
  // null when shapes were not compared, otherwise the array, which can be empty.
  root.insert("alternatives",
              report.shapeCompared ? QJsonValue(alternatives) : QJsonValue(QJsonValue::Null));
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Notes are named only when there are no errors or warnings. One error with three notes reads
// "Upload check: 1 error — File > Check for Upload".
QString UploadStatusLine(const UploadReport& report) {
  const int e = report.count(UploadSeverity::Error);
  const int w = report.count(UploadSeverity::Warning);
  const int n = report.count(UploadSeverity::Note);
  QStringList parts;
  if (e) parts << countOf(e, "error");
  if (w) parts << countOf(w, "warning");
  if (parts.isEmpty() && n) parts << countOf(n, "note");
  if (parts.isEmpty()) return QStringLiteral("Upload check: no problems");
  return QStringLiteral("Upload check: ") + parts.join(QStringLiteral(", ")) +
         QStringLiteral(" \u2014 File > Check for Upload");
}

}  // namespace turnel
