// Pictures through the bitmap layer's dispatch (LoadFromFileEx), under the extension
// their signature gives: Qt's codecs for BMP, JPEG and PNG, ours for Photoshop and TGA.
// A read gives a 32-bit picture within the bound; a failed one changes nothing.
#include <QImage>

#include "fuzz_support.h"
#include "image/bitmap_ex.h"
#include "image/image_limits.h"

using namespace turnel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Init();
  const QString path = fuzz::WriteInput(
      (std::string("in") + fuzz::PictureExtension(data, size)).c_str(), data, size);
  TFMXBitmapEx b;
  b.Image = QImage(3, 2, QImage::Format_ARGB32);
  b.Author = "before";
  const QImage before = b.Image;
  if (const FileResult r = b.LoadFromFileEx(path, 0, fuzz::kMaxPixels); !r) {
    FUZZ_CHECK(!r.reason().isEmpty());
    FUZZ_CHECK(b.Image.constBits() == before.constBits() && b.Author == "before");
    return 0;
  }
  if (b.Image.constBits() != before.constBits()) {
    FUZZ_CHECK(!b.Image.isNull() && b.Image.format() == QImage::Format_ARGB32);
    FUZZ_CHECK(ImageSizeAllowed(b.width(), b.height(), fuzz::kMaxPixels));
  }
  return 0;
}
