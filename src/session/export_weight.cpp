#include "session/export_weight.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "files/collada.h"
#include "image/work_threads.h"
#include "session/save_options.h"

namespace turnel {

namespace {

// How many weighed settings are kept: every "Optimize Mesh" at a few Hard Angle and
// Scale values.
constexpr std::size_t kRecent = 12;

// Builds with a and b make the same levels. Fitted levels are priced at the node scale, so
// with fitting "Scale" counts too.
bool SameBuild(const LODOptions& a, const LODOptions& b) {
  if (a.optimizeMesh != b.optimizeMesh || a.hardAngle != b.hardAngle || a.fitLevels != b.fitLevels)
    return false;
  return !a.fitLevels || (a.fitError == b.fitError && a.priceScale == b.priceScale &&
                          a.blockBytes == b.blockBytes);
}

}  // namespace

ColladaCheckOptions ColladaCheckOptionsOf(const Settings& settings, const TDbl3D& objectSize) {
  ColladaCheckOptions o;
  o.lod = LODOptionsFrom(settings);
  o.scale = settings.Scale;
  o.saveLOD = settings.SaveLOD;
  o.savePhysics = settings.SaveCubePhisics;
  o.objectSize = objectSize;
  return o;
}

ExportWeigher::ExportWeigher(std::shared_ptr<const TCS> cs, const TDbl3D& objectSize)
    : cs_(std::move(cs)), objectSize_(objectSize) {}

void ExportWeigher::keep(Levels l) {
  if (recent_.size() >= kRecent) recent_.erase(recent_.begin());
  recent_.push_back(std::move(l));
}

void ExportWeigher::build(const LODOptions& lod) {
  // The levels and their welded faces do not depend on "Scale": the document scales the
  // written positions by its node scale, and the block is encoded from the faces' positions
  // times the same node scale, the same product of the same numbers.
  if (built_ && SameBuild(builtFor_, lod)) return;
  if (built_ && LODSameTriangles(builtFor_, lod))
    LODMeshSetRefinish(meshes_, lod.hardAngle, work_);
  else
    LODMeshSetBuild(*cs_, lod, meshes_, work_);
  for (std::size_t level = 0; level < 4; ++level) welder_.weld(meshes_[level], faces_[level]);
  built_ = true;
  builtFor_ = lod;
}

const ExportWeigher::Levels* ExportWeigher::recent(const ColladaCheckOptions& options) {
  const auto same = [&](const Levels& l) {
    return SameBuild(l.lod, options.lod) && l.scale == options.scale;
  };
  const auto it = std::find_if(recent_.begin(), recent_.end(), same);
  if (it == recent_.end()) return nullptr;
  Levels l = *it;
  recent_.erase(it);
  recent_.push_back(std::move(l));
  return &recent_.back();
}

std::array<std::int64_t, 4> ExportWeigher::triangles(const ColladaCheckOptions& options) {
  std::array<std::int64_t, 4> t{};
  const std::size_t written = options.saveLOD ? 4 : 1;
  if (const Levels* l = recent(options)) {
    std::copy_n(l->triangles.begin(), written, t.begin());
    return t;
  }
  build(options.lod);
  for (std::size_t level = 0; level < written; ++level)
    for (const UploadFace& f : faces_[level]) t[level] += std::int64_t(f.indices.size() / 3);
  return t;
}

const ExportWeigher::Levels& ExportWeigher::levels(const ColladaCheckOptions& options) {
  if (const Levels* l = recent(options)) return *l;
  build(options.lod);
  const double nodeScale = ColladaNodeScale(options.scale);

  Levels l;
  l.lod = options.lod;
  l.scale = options.scale;
  l.weighed = true;
  {
    // The radius as the check takes it: half the diagonal of the box of the high level's
    // triangles.
    TDbl3D lo{}, hi{};
    bool any = false;
    for (const UploadFace& f : faces_[kUploadHigh])
      for (const TDbl3D& p : f.positions) {
        for (std::size_t a = 0; a < 3; ++a) {
          const double c = p[a] * nodeScale;
          lo[a] = any ? std::min(lo[a], c) : c;
          hi[a] = any ? std::max(hi[a], c) : c;
        }
        any = true;
      }
    l.radius = UploadWeightRadius(lo, hi);
  }
  // The four blocks are encoded side by side, and the ones not met before deflated side by
  // side: each into a buffer of its own, the same bytes as one after the other.
  std::array<UploadLevelWeight, 4> w;
  RunSideBySide(4, 0, [&](std::size_t level) {
    w[level] = UploadLevelWeightEncode(faces_[level], nodeScale, raw_[level]);
  });
  const std::array<const QByteArray*, 4> raws{&raw_[0], &raw_[1], &raw_[2], &raw_[3]};
  std::array<std::int64_t, 4> bytes{};
  deflate_.deflatedSizes(raws, bytes, 0);
  for (std::size_t level = 0; level < 4; ++level) {
    UploadLevelWeightDeflated(w[level], bytes[level]);
    // More faces than the uploader takes as one model (the check does not weigh that).
    if (w[level].vertices > std::int64_t(kUploadMaxFaces) * kUploadFaceVertices) l.weighed = false;
    l.triangles[level] = w[level].triangles;
    l.blockBytes[level] = w[level].blockBytes;
  }
  keep(std::move(l));
  return recent_.back();
}

void ExportWeigher::remember(const ColladaCheckOptions& options, const UploadReport& report) {
  if (!options.saveLOD || !report.weighed) return;
  Levels l;
  l.lod = options.lod;
  l.scale = options.scale;
  l.weighed = true;
  for (int level = kUploadHigh; level <= kUploadLowest; ++level) {
    const UploadMeshReport& r = report.mesh[std::size_t(level)];
    l.triangles[std::size_t(level)] = r.blockTriangles;
    l.blockBytes[std::size_t(level)] = r.blockBytes;
  }
  l.radius = report.weightRadius;
  keep(std::move(l));
}

ExportWeight ExportWeigher::weigh(const ColladaCheckOptions& options) {
  const Levels& l = levels(options);
  ExportWeight w;
  w.weighed = l.weighed;
  w.radius = l.radius;
  const std::size_t written = options.saveLOD ? 4 : 1;
  for (std::size_t k = 0; k < written; ++k) {
    w.triangles[k] = l.triangles[k];
    w.blockBytes[k] = l.blockBytes[k];
  }
  w.downloadWeight = w.blockBytes[0] > 0 ? UploadDownloadWeight(w.blockBytes, w.radius) : 0;
  return w;
}

void UploadAlternativesFill(ExportWeigher& weigher, const ColladaCheckOptions& options,
                            UploadReport& report) {
  report.alternatives.clear();
  report.shapeCompared = false;
  if (!report.weighed) return;
  report.shapeCompared = true;
  weigher.remember(options, report);
  // The builds take any other value as 0.
  const int m = options.lod.optimizeMesh;
  const int currentMode = m == 1 || m == 2 ? m : 0;
  // The six grid sets, then the fitted set of the current "Optimize Mesh".
  const bool fitNow = options.lod.fitLevels && options.lod.blockBytes && options.saveLOD;
  std::vector<std::tuple<int, bool, bool>> sets;
  for (int mode = 0; mode <= 2; ++mode)
    for (const bool lod : {true, false}) sets.emplace_back(mode, lod, false);
  // Fitting a large grid takes seconds (it prices many candidate meshes), and the check
  // runs while the window waits: larger shapes are compared with fitted levels only when
  // the check itself is of the fitted set.
  if (options.lod.blockBytes && (fitNow || weigher.gridPoints() <= kFitCompareMostPoints))
    sets.emplace_back(currentMode, true, true);
  for (const auto& [mode, lod, fit] : sets) {
    UploadAlternative a;
    a.optimizeMesh = mode;
    a.saveLOD = lod;
    a.fitLevels = fit;
    a.current = mode == currentMode && lod == options.saveLOD && fit == fitNow;
    if (a.current) {
      a.weighed = true;
      a.downloadWeight = report.downloadWeight;
    } else {
      ColladaCheckOptions o = options;
      o.lod.optimizeMesh = mode;
      o.saveLOD = lod;
      o.lod.fitLevels = fit;
      const ExportWeight w = weigher.weigh(o);
      a.weighed = w.weighed;
      a.downloadWeight = w.downloadWeight;
    }
    report.alternatives.push_back(a);
  }
  UploadAlternative* cheapest = nullptr;
  for (UploadAlternative& a : report.alternatives) {
    if (!a.weighed) continue;
    if (!cheapest || a.downloadWeight < cheapest->downloadWeight ||
        (a.current && a.downloadWeight == cheapest->downloadWeight))
      cheapest = &a;
  }
  if (cheapest) cheapest->cheapest = true;
}

}  // namespace turnel
