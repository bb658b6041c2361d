// Shared by the fuzz targets: a Qt application for the image codecs, input bytes as a
// temporary file for readers that take a path, and the invariants every shape reader
// keeps. A broken invariant aborts, which libFuzzer (and the replay driver) reports
// with the input.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/cs_type.h"

namespace turnel {
struct UploadMesh;
class FileResult;
}  // namespace turnel

namespace turnel::fuzz {

// The pixel bound the picture targets pass to their readers. The readers' own limit lets a
// run-length BMP or Photoshop file of a few hundred bytes claim 2^25 pixels, and decoding
// that takes seconds: once the fuzzer finds such inputs it makes a few runs a second.
// With this bound the same inputs take the refusal path, which costs nothing, and every
// decoder still runs on pictures up to 1 MiB (512 x 512); the refusal at the readers'
// own limit is the same check with another number, covered by the tests.
inline constexpr std::int64_t kMaxPixels = std::int64_t(1) << 18;

// Prints what failed and aborts.
[[noreturn]] void Fail(const char* what, const char* file, int line);
#define FUZZ_CHECK(cond) ((cond) ? (void)0 : ::turnel::fuzz::Fail(#cond, __FILE__, __LINE__))

// Once per process: the offscreen Qt application, built-in settings.
void Init();

// Writes the bytes to a file named `name` in this process's scratch folder (on /dev/shm
// when there is one) and returns its path.
QString WriteInput(const char* name, const std::uint8_t* data, std::size_t size);

// The extension a picture of these bytes is read under: by its signature (BMP, JPEG,
// PNG, Photoshop), else ".tga", which has none.
const char* PictureExtension(const std::uint8_t* data, std::size_t size);

// A shape to read into: an 17 x 9 torus with some points selected, locked and grouped,
// so that a reader that touches what it should not is seen.
std::unique_ptr<TCS> StartShape();

// A readable shape: grid sides within 2..257, every used coordinate finite and within
// the cube [-1, 1].
void CheckShape(const TCS& cs);
// Byte-for-byte the same record.
bool SameShape(const TCS& a, const TCS& b);

// A mesh read for the pre-upload check: corners in threes, each naming a position it
// holds, one key per corner, parts within the blocks and placed at least twice; its
// check gives counts in range and finite sizes.
void CheckUploadMesh(const UploadMesh& m);
// What a reader of a written set gave for the file at path: a mesh CheckUploadMesh
// accepts, or a refusal that names the file and leaves no mesh.
void CheckUploadRead(const FileResult& r, const UploadMesh& m, const QString& path);

}  // namespace turnel::fuzz
