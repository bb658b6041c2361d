// Bounds-checked random access to the bytes of a file or of a memory block, for the
// image readers: every read names its offset and length and gets nullptr when the
// bytes are not all there, so a reader cannot run past the end of its input.
#pragma once

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace turnel {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::int64_t size() const = 0;
  // n bytes at off, or nullptr when they are not all inside the data. The pointer is
  // valid until the next call.
  virtual const std::uint8_t* view(std::int64_t off, std::int64_t n) = 0;

 protected:
  bool inside(std::int64_t off, std::int64_t n) const {
    return off >= 0 && n >= 0 && off <= size() && n <= size() - off;
  }
};

class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::int64_t size() const override { return std::int64_t(size_); }
  const std::uint8_t* view(std::int64_t off, std::int64_t n) override {
    return inside(off, n) ? data_ + off : nullptr;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// Reads from an open file into its own buffer. An I/O error gives nullptr like a short
// file and is kept in error() (naming `what`), which a reader checks before it blames the
// data; a file that shrinks while being read gives nullptr like any short file.
class FileByteSource final : public ByteSource {
 public:
  FileByteSource(QFile& file, QString what);
  std::int64_t size() const override { return size_; }
  const std::uint8_t* view(std::int64_t off, std::int64_t n) override;
  // The first I/O error, "" while there was none.
  const QString& error() const { return error_; }

 private:
  const std::uint8_t* fail(const QString& problem);

  QFile& file_;
  QString what_;
  QString error_;
  std::int64_t size_;
  std::vector<std::uint8_t> buf_;
};

}  // namespace turnel
