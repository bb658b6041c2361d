// The TGA reader: the file reader the program uses (ReadTGAFile) and the decoder of
// bytes in memory must agree, and a failed read leaves the image as it was.
#include <QImage>

#include "fuzz_support.h"
#include "image/image_limits.h"
#include "image/tga.h"

using namespace turnel;

namespace {

enum Outcome { kRead, kUnsupported, kDamaged };

template <typename F>
Outcome attempt(F&& read) {
  bool decoded = false;
  const FileResult r = read(&decoded);
  if (!r) {
    FUZZ_CHECK(!r.reason().isEmpty() && !decoded);
    return kDamaged;
  }
  return decoded ? kRead : kUnsupported;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Init();
  const QImage before(3, 2, QImage::Format_ARGB32);
  QImage mem = before, file = before;
  TTGAParamsVals pm, pf;
  const Outcome m = attempt([&](bool* d) {
    return DecodeTGA(data, size, mem, pm, d, QStringLiteral("TGA data"), fuzz::kMaxPixels);
  });
  const QString path = fuzz::WriteInput("in.tga", data, size);
  const Outcome f =
      attempt([&](bool* d) { return ReadTGAFile(path, file, pf, d, fuzz::kMaxPixels); });
  FUZZ_CHECK(m == f);
  if (m == kRead) {
    FUZZ_CHECK(!mem.isNull() && mem.format() == QImage::Format_ARGB32);
    FUZZ_CHECK(ImageSizeAllowed(mem.width(), mem.height(), fuzz::kMaxPixels));
    FUZZ_CHECK(mem == file);
    FUZZ_CHECK(pm.TGA_Author == pf.TGA_Author);
  } else {
    FUZZ_CHECK(mem.constBits() == before.constBits() && file.constBits() == before.constBits());
  }
  return 0;
}
