// The glTF reader (GltfRead) as the pre-upload check uses it (GltfCheckReadDocument), and
// the check of what it reads: the invariants of the Collada target.
#include "fuzz_support.h"
#include "upload/gltf_check.h"

using namespace turnel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Init();
  const QString path = fuzz::WriteInput("in.glb", data, size);
  UploadMesh mesh;
  fuzz::CheckUploadRead(GltfCheckReadDocument(path, mesh), mesh, path);
  return 0;
}
