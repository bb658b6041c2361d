// The price of a built level for fitted levels (LODOptions::blockBytes): the deflated
// bytes of the block the check weighs for it.
#pragma once

#include <cstdint>

#include "mesh/lod_mesh.h"

namespace turnel {

// The level welded as the check welds a built level (ColladaCheckLevelWelder), encoded with
// its positions times scale (the written node scale) and deflated. Thread-safe: each thread
// keeps its own storage. O(level).
std::int64_t UploadLevelBlockBytes(const TLODMesh& level, double scale);

}  // namespace turnel
