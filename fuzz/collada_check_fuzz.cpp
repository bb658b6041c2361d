// The Collada reader of the pre-upload check (ColladaCheckReadDocument) and the check of
// what it reads. A read gives a mesh whose corners all name positions it holds, one key
// per corner, parts within the blocks, and a report of finite sizes; a refusal names the
// file.
#include "fuzz_support.h"
#include "upload/collada_check.h"

using namespace turnel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Init();
  const QString path = fuzz::WriteInput("in.dae", data, size);
  UploadMesh mesh;
  fuzz::CheckUploadRead(ColladaCheckReadDocument(path, mesh), mesh, path);
  return 0;
}
