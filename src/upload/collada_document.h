// The reading half of the Collada check: a document's float arrays, sources, geometries
// and the scene's instances as plain records, read by a streaming XML reader that trusts
// nothing (nesting, number lengths and lists are bounded). collada_check.cpp makes the
// upload meshes from them.
#pragma once

#include <QHash>
#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace turnel::collada_read {

using Matrix = std::array<double, 16>;  // row-major 4 x 4

inline constexpr Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Documents larger than this are not read whole into memory.
inline constexpr qint64 kMaxDocumentBytes = qint64(1) << 30;
// Elements nested deeper than this are refused: no document needs it, and each level
// costs the reader a transform and the XML reader a record.
inline constexpr int kMaxDepth = 256;
// The longest number read; longer runs of digits are refused rather than held.
inline constexpr qsizetype kMaxNumberChars = 256;
// Coordinates, after every transform, stay within this: the box, its size and the
// stretch factors the report prints stay finite.
inline constexpr double kMaxCoordinate = 1e300;
// The most attributes one element may have (Collada's have a handful), and the most
// namespace declarations a document may make.
inline constexpr int kMaxAttributes = 256;
inline constexpr int kMaxNamespaces = 256;

// Hands the bytes of a document to the XML reader after looking at its markup, so that
// what would make that reader slow never reaches it: an element with more than
// kMaxAttributes attributes (it checks each attribute against all before it), more than
// kMaxNamespaces namespace declarations (each prefix is looked up through all of them), a
// document type declaration (its attribute defaults are looked up for every element, and
// it declares entities; Collada documents have none) and bytes that are not UTF-8 or an
// ASCII-based encoding (a NUL byte: the markup could not be read). Once it refuses, the
// reads end and refusal() says why. O(bytes), with no memory of its own.
class MarkupGuard : public QIODevice {
 public:
  explicit MarkupGuard(QIODevice& in);
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override {
    return refusal_.isEmpty() ? in_.bytesAvailable() + QIODevice::bytesAvailable() : 0;
  }
  // "" while the document is not refused; else why, with the line.
  const QString& refusal() const { return refusal_; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  bool scan(const char* p, qint64 n);
  bool refuse(const QString& why);
  enum class State { Text, Open, Bang, CommentOpen, Until, EndTag, Tag, Quoted };
  QIODevice& in_;
  QString refusal_;
  State state_ = State::Text;
  char quote_ = 0;
  // Until: the '>' that ends the markup comes after need_ of closer_ ("-->", "]]>", "?>");
  // run_ of them seen so far.
  char closer_ = 0;
  int need_ = 0;
  int run_ = 0;
  int attributes_ = 0;   // of the element being read
  int namespaces_ = 0;   // in the document
  bool inName_ = false;  // within an attribute's name
  char name_[6]{};       // its first characters ...
  int nameLength_ = 0;   // ... and their count (at most 6)
  bool lastXmlns_ = false;  // the last name read in this tag starts with "xmlns"
  qint64 line_ = 1;
};

Matrix Multiply(const Matrix& a, const Matrix& b);
// Every entry a finite number.
bool Finite(const Matrix& m);

// A long list of numbers in blocks of a fixed size: it is filled without ever being
// copied (a list that grows by doubling holds the old copy and the new at once, and the
// freed copy stays with the process).
template <typename T>
class Chunked {
 public:
  static constexpr int kShift = 16;
  static constexpr std::size_t kBlock = std::size_t(1) << kShift;
  std::size_t size() const { return size_; }
  const T& operator[](std::size_t i) const { return blocks_[i >> kShift][i & (kBlock - 1)]; }
  void push_back(T v) {
    // The first block grows as a vector does, up to the block size: short lists stay small.
    if (blocks_.empty() || blocks_.back().size() == kBlock) {
      blocks_.emplace_back();
      if (blocks_.size() > 1) blocks_.back().reserve(kBlock);
    }
    blocks_.back().push_back(v);
    ++size_;
  }
  // Into one vector of the exact size, each block let go as soon as it is copied.
  void moveTo(std::vector<T>& out) {
    out.clear();
    out.reserve(size_);
    for (std::vector<T>& b : blocks_) {
      out.insert(out.end(), b.begin(), b.end());
      std::vector<T>().swap(b);
    }
    blocks_.clear();
    size_ = 0;
  }

 private:
  std::vector<std::vector<T>> blocks_;
  std::size_t size_ = 0;
};

struct Source {
  QString arrayRef;  // the float_array it reads
  std::int64_t count = 0, stride = 1, offset = 0;
};

struct Input {
  QString semantic, source;
  std::int64_t offset = 0, set = 0;
};

struct Block {
  QString material;
  bool polylist = false;
  std::vector<Input> inputs;
  // Indices are whole numbers within int32: no array can hold more entries.
  std::vector<std::int32_t> vcount, p;
  qint64 line = 0;
};

struct Geometry {
  QString id, name;
  QHash<QString, Source> sources;
  QHash<QString, std::vector<Input>> vertices;  // <vertices id> -> its inputs
  std::vector<Block> blocks;
};

struct Document {
  double unit = 1;
  QHash<QString, Chunked<double>> arrays;  // float_array id -> numbers
  std::vector<Geometry> geometries;
  std::vector<std::pair<QString, Matrix>> instances;  // geometry id, world transform
};

// Reads the whole document into doc. False with *error (what is wrong and where) on a
// document it cannot take.
bool ReadDocument(QXmlStreamReader& x, Document& doc, QString* error);

}  // namespace turnel::collada_read
