// The download weight an export of a shape would have, for other "Collada" settings than
// the current ones: the check's comparison of settings and the Collada option dialog's
// live figure. The figure is the check's own (UploadCheck's weighing of the set
// ColladaCheckBuildSet builds), not an estimate of it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/lod_mesh.h"
#include "model/cs_type.h"
#include "settings/settings.h"
#include "upload/collada_check.h"
#include "upload/upload_weight.h"

namespace turnel {

// The "Collada" settings an export (and its check) of a shape of this size uses.
ColladaCheckOptions ColladaCheckOptionsOf(const Settings& settings, const TDbl3D& objectSize);

struct ExportWeight {
  // False when the high level is too large for the uploader to take as one model.
  bool weighed = false;
  // Per level high .. lowest, as written: triangles after welding (0: the level is not
  // written, "Save LOD" off) and the block's bytes.
  std::array<std::int64_t, 4> triangles{};
  std::array<std::int64_t, 4> blockBytes{};
  double radius = 0;  // half the diagonal of the high level's box, metres
  double downloadWeight = 0;
};

// Weighs the exports of one shape. Remembers what an option change leaves as it was:
// the levels of the last "Optimize Mesh" and "Hard Angle" (a new "Scale" only scales
// them; a new "Hard Angle" without merging makes only their normals again), welded straight
// from the built meshes (ColladaCheckLevelWelder), the weighed levels of recent settings ("Save
// LOD" and the physics box change no block), and the deflated size of recent blocks (an option that
// leaves a block as it was does not deflate it again). Not thread-safe: one caller at a time.
class ExportWeigher {
 public:
  // The shape must outlive the weigher; share a copy when the weigher runs elsewhere.
  ExportWeigher(std::shared_ptr<const TCS> cs, const TDbl3D& objectSize);
  // Uses options.lod, scale and saveLOD. The first weight of new "Optimize Mesh" and
  // "Hard Angle" values builds the four levels: O(export).
  ExportWeight weigh(const ColladaCheckOptions& options);
  // The triangles per level (welded, as weigh() gives them) of an export with these
  // options: the first part of weigh(), which then only encodes and deflates the blocks.
  std::array<std::int64_t, 4> triangles(const ColladaCheckOptions& options);
  // The same from a weighed report of the set the options give (no work is repeated):
  // what the check of the shape already has.
  void remember(const ColladaCheckOptions& options, const UploadReport& report);
  std::size_t deflateHits() const { return deflate_.hits(); }
  // The control points of the shape weighed.
  std::int64_t gridPoints() const { return std::int64_t(cs_->CPMaxI) * cs_->CPMaxJ; }

 private:
  struct Levels {
    LODOptions lod;
    double scale = 0;
    bool weighed = false;
    std::array<std::int64_t, 4> triangles{};
    std::array<std::int64_t, 4> blockBytes{};
    double radius = 0;
  };
  // The levels of these options built and welded (again only when they changed).
  void build(const LODOptions& lod);
  // The weighed levels of these options when recently weighed (then most recent), else null.
  const Levels* recent(const ColladaCheckOptions& options);
  const Levels& levels(const ColladaCheckOptions& options);
  void keep(Levels l);

  std::shared_ptr<const TCS> cs_;
  TDbl3D objectSize_;
  // The levels last built, and for which options.
  bool built_ = false;
  LODOptions builtFor_;
  std::array<TLODMesh, 4> meshes_;
  LODWork work_;
  // The welded faces of those levels, at node scale 1.
  ColladaCheckLevelWelder welder_;
  std::array<std::vector<UploadFace>, 4> faces_;
  std::array<QByteArray, 4> raw_;  // the blocks being weighed, one per level
  UploadDeflateCache deflate_;
  std::vector<Levels> recent_;  // most recently used last
};

// Grids larger than this (in control points) are not compared with fitted levels unless
// the check is of the fitted set: fitting them takes seconds.
inline constexpr std::int64_t kFitCompareMostPoints = 129 * 129;

// Fills report.alternatives (and shapeCompared) for a shape checked with these options:
// "Optimize Mesh" 0, 1 and 2, each with and without the lower levels, the current
// settings taken from the report itself, and the fitted levels of the current "Optimize
// Mesh" (where a pricing function is given) on grids of at most kFitCompareMostPoints
// points or when the report is fitted itself. Nothing when the report is not weighed.
void UploadAlternativesFill(ExportWeigher& weigher, const ColladaCheckOptions& options,
                            UploadReport& report);

}  // namespace turnel
