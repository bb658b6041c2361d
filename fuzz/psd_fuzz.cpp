// The Photoshop reader: the file reader (PSDRead) and the decoder of bytes in memory
// must agree, and a refused document leaves the bitmap as it was.
#include <QImage>

#include "fuzz_support.h"
#include "image/image_limits.h"
#include "image/psd.h"

using namespace turnel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Init();
  const QImage before(3, 2, QImage::Format_ARGB32);
  QImage mem = before, file = before;
  const FileResult m = PSDReadMemory(data, size, mem, fuzz::kMaxPixels);
  const QString path = fuzz::WriteInput("in.psd", data, size);
  const FileResult f = PSDRead(path, file, fuzz::kMaxPixels);
  FUZZ_CHECK(m.ok() == f.ok());
  if (m) {
    FUZZ_CHECK(!mem.isNull() && mem.format() == QImage::Format_ARGB32);
    FUZZ_CHECK(ImageSizeAllowed(mem.width(), mem.height(), fuzz::kMaxPixels));
    FUZZ_CHECK(mem == file);
  } else {
    FUZZ_CHECK(!m.reason().isEmpty() && !f.reason().isEmpty());
    FUZZ_CHECK(mem.constBits() == before.constBits() && file.constBits() == before.constBits());
  }
  return 0;
}
