// Sculpt map pictures read into the grid (LoadSculptMap) under the extension their
// signature gives, with each requested sculpt type (sphere, torus, plane, cylinder,
// detected) chosen by the input's size. A read gives a shape within the cube; a failed
// one leaves the default sphere, the other layers untouched.
#include "files/sculpt_map.h"
#include "fuzz_support.h"

using namespace turnel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Init();
  static const auto start = fuzz::StartShape();
  static const auto fallback = [] {
    auto cs = fuzz::StartShape();
    CSDefault(*cs, {});
    return cs;
  }();
  static auto cs = NewTCS();
  *cs = *start;
  const int requested = int(size % 5) - 1;  // -1 detects, 0..3 force a type
  const QString path = fuzz::WriteInput(
      (std::string("in") + fuzz::PictureExtension(data, size)).c_str(), data, size);
  const FileResult r = LoadSculptMap(*cs, path, requested);
  if (r) {
    fuzz::CheckShape(*cs);
    FUZZ_CHECK(requested < 0 || cs->ScType == requested);
  } else {
    FUZZ_CHECK(!r.reason().isEmpty());
    FUZZ_CHECK(fuzz::SameShape(*cs, *fallback));
  }
  return 0;
}
