// Limits shared by the readers of written mesh sets (the glTF reader here, the Collada
// reader of the upload check).
#pragma once

#include <cstdint>

namespace turnel {

// The most triangles a set's document may place, counting every placement and repeat:
// far above anything the uploader takes (8 faces of 65,532 vertices), low enough that
// the check of a document that asks for more ends in a refusal within seconds.
inline constexpr std::int64_t kMaxPlacedTriangles = std::int64_t(1) << 24;

}  // namespace turnel
