// Lathe templates (TemplateLoad): a read gives a sphere within the cube; a failed one
// leaves the shape exactly as it was and says why.
#include "files/lathe_template.h"
#include "fuzz_support.h"

using namespace turnel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Init();
  static const auto start = fuzz::StartShape();
  static auto cs = NewTCS();
  *cs = *start;
  const QString path = fuzz::WriteInput("in.txt", data, size);
  const FileResult r = TemplateLoad(*cs, path);
  if (r) {
    fuzz::CheckShape(*cs);
    FUZZ_CHECK(cs->ScType == SCTYPE_SPHERE);
  } else {
    FUZZ_CHECK(!r.reason().isEmpty());
    FUZZ_CHECK(fuzz::SameShape(*cs, *start));
  }
  return 0;
}
