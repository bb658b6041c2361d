/*
 * Prices one built level as the check weighs it: welds it into faces, encodes them at the given
 * scale, and returns only the deflated block's byte count.
 */
#include "upload/upload_level_price.h"

#include "upload/collada_check.h"
#include "upload/upload_weight.h"

namespace turnel {

std::int64_t UploadLevelBlockBytes(const TLODMesh& level, double scale) {
  // Welder, faces and byte buffer are kept per thread and reused by every call on that thread, so
  // concurrent calls share no storage.
  thread_local ColladaCheckLevelWelder welder;
  thread_local std::vector<UploadFace> faces;
  thread_local QByteArray raw;
  welder.weld(level, faces);
  return UploadLevelWeightOfFaces(faces, scale, raw).blockBytes;
}

}  // namespace turnel
