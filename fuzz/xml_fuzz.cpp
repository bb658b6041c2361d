// The XML shape document (XMLLoadBytes, with the reset Open uses). A read gives a shape
// within 2..257 and the cube; read or not, the shape ends fitted into the cube.
#include <QByteArray>

#include "files/xml_document.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cmath>

using namespace turnel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Init();
  static const auto start = fuzz::StartShape();
  static auto cs = NewTCS();
  *cs = *start;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const FileResult r = XMLLoadBytes(*cs, bytes, true);
  if (r) {
    fuzz::CheckShape(*cs);
  } else {
    FUZZ_CHECK(r.reason().startsWith(QStringLiteral("XML Read Error: ")));
    // What was applied before the fault is fitted too, over the grid CSFitToCube uses.
    const int I = std::clamp(cs->CPMaxI, 1, kGridMax), J = std::clamp(cs->CPMaxJ, 1, kGridMax);
    for (int i = 0; i < I; ++i)
      for (int j = 0; j < J; ++j)
        for (double v : cs->CP[i][j]) FUZZ_CHECK(!(std::fabs(v) > 1.0));
  }
  return 0;
}
