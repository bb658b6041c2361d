// OBJ meshes through the shape file dispatch (LoadShapeFile), which also follows the
// material file and texture the mesh names. A read gives a shape within the cube; a
// failed one leaves the shape exactly as it was and says why.
#include "fuzz_support.h"
#include "session/shape_files.h"

using namespace turnel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Init();
  static const auto start = fuzz::StartShape();
  static auto cs = NewTCS();
  *cs = *start;
  const QString path = fuzz::WriteInput("in.obj", data, size);
  QString error;
  LoadInfo info;
  if (LoadShapeFile(*cs, path, kDefaultType, &error, &info)) {
    fuzz::CheckShape(*cs);
  } else {
    FUZZ_CHECK(!error.isEmpty());
    FUZZ_CHECK(fuzz::SameShape(*cs, *start));
  }
  return 0;
}
