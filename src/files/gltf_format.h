// Constants of the glTF 2.0 binary container and the GL enums its JSON uses, shared by
// the writer and the reader.
#pragma once

#include <bit>
#include <cstdint>

namespace turnel {

// The binary chunk holds the arrays in the machine's own byte order.
static_assert(std::endian::native == std::endian::little, "glTF data is little-endian");

inline constexpr std::uint32_t kGlbMagic = 0x46546C67;      // "glTF"
inline constexpr std::uint32_t kGlbChunkJson = 0x4E4F534A;  // "JSON"
inline constexpr std::uint32_t kGlbChunkBin = 0x004E4942;   // "BIN\0"
inline constexpr int kGlbHeaderSize = 12;
inline constexpr int kGlbChunkHeaderSize = 8;

inline constexpr int kGlUnsignedByte = 5121;
inline constexpr int kGlUnsignedShort = 5123;
inline constexpr int kGlUnsignedInt = 5125;
inline constexpr int kGlFloat = 5126;
inline constexpr int kGlArrayBuffer = 34962;
inline constexpr int kGlElementArrayBuffer = 34963;
inline constexpr int kGlLinear = 9729;
inline constexpr int kGlLinearMipmapLinear = 9987;
inline constexpr int kGlTriangles = 4;

}  // namespace turnel
