#include "files/xml_document.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <queue>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "files/file_format.h"
#include "image/save_file.h"
#include "model/object_size.h"

#if defined(Q_OS_UNIX)
#include <pwd.h>
#include <unistd.h>
#endif

namespace turnel {

namespace {

// ---------------------------------------------------------------------------------------
// Writing

const char* stitchingTypeName(TScType t) {
  switch (t) {
    case SCTYPE_SPHERE:
      return "Sphere";
    case SCTYPE_TORUS:
      return "Torus";
    case SCTYPE_PLANE:
      return "Plane";
    case SCTYPE_CYLINDER:
      return "Cylinder";
  }
  return "None";
}

// Text content for <author>: reserved characters escaped, characters that XML 1.0 cannot
// carry (and line breaks, which would split the line) dropped.
QByteArray escapedAuthor(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0xFFFE || u == 0xFFFF) continue;
    if (u == u'&')
      out += QStringLiteral("&amp;");
    else if (u == u'<')
      out += QStringLiteral("&lt;");
    else if (u == u'>')
      out += QStringLiteral("&gt;");
    else
      out += c;
  }
  return out.toUtf8();
}

class Writer {
 public:
  explicit Writer(QByteArray& out) : out_(out) {}
  Writer& text(const char* s) {
    out_.append(s);
    return *this;
  }
  Writer& bytes(const QByteArray& b) {
    out_.append(b);
    return *this;
  }
  Writer& integer(std::int64_t v) {
    char buf[24];
    out_.append(buf, static_cast<qsizetype>(FileFormat::integer(v, buf)));
    return *this;
  }
  Writer& fixed(double v, int decimals) {
    char buf[FileFormat::kMaxChars];
    out_.append(buf, static_cast<qsizetype>(FileFormat::fixed(v, decimals, buf)));
    return *this;
  }
  Writer& point(int i, int j) {
    return text("    <value left=\"").integer(i).text("\" top=\"").integer(j).text("\"");
  }

 private:
  QByteArray& out_;
};

// ---------------------------------------------------------------------------------------
// Reading

// The lowest group number no point of the used grid carries, kept up to date while the
// reader hands out numbers, so that a document with many groups is not read in
// quadratic time. Equal to CSGroupFirstFree at every step.
class GroupNumbers {
 public:
  void invalidate() { valid_ = false; }

  int firstFree(const TCS& cs) {
    if (!valid_) build(cs);
    while (counts_[static_cast<std::size_t>(free_.top())] != 0) free_.pop();
    return free_.top();
  }

  // GP[i][j] := g, keeping the counts.
  void assign(TCS& cs, int i, int j, int g) {
    if (!valid_) build(cs);
    std::int32_t& slot = cs.GP[i][j];
    if (slot == g) return;
    if (slot >= 0 && slot <= limit_ && --counts_[static_cast<std::size_t>(slot)] == 0)
      free_.push(slot);
    if (g >= 0 && g <= limit_) ++counts_[static_cast<std::size_t>(g)];
    slot = g;
  }

 private:
  void build(const TCS& cs) {
    // n points use at most n numbers: the answer is always within 0..n.
    limit_ = cs.CPMaxI * cs.CPMaxJ;
    counts_.assign(static_cast<std::size_t>(limit_) + 1, 0);
    for (int i = 0; i < cs.CPMaxI; ++i)
      for (int j = 0; j < cs.CPMaxJ; ++j) {
        const std::int32_t g = cs.GP[i][j];
        if (g >= 0 && g <= limit_) ++counts_[static_cast<std::size_t>(g)];
      }
    std::vector<int> freeNumbers;
    for (int g = 0; g <= limit_; ++g)
      if (counts_[static_cast<std::size_t>(g)] == 0) freeNumbers.push_back(g);
    free_ = decltype(free_)(std::greater<int>(), std::move(freeNumbers));
    valid_ = true;
  }

  bool valid_ = false;
  int limit_ = 0;
  std::vector<int> counts_;
  // Every free number is in the heap; numbers taken since they were pushed are dropped
  // when they reach the top.
  std::priority_queue<int, std::vector<int>, std::greater<int>> free_;
};

bool isBlank(QChar c) { return c.unicode() <= u' '; }

// A decimal with "." (sign and exponent allowed); NaN and infinities do not count as
// numbers. The usual short field is converted on the stack without allocating.
bool parseNumber(QStringView s, double& v) {
  char buf[64];
  const qsizetype n = s.size();
  if (n > 0 && n < qsizetype(sizeof buf)) {
    bool ascii = true;
    for (qsizetype k = 0; k < n; ++k) {
      const char16_t c = s[k].unicode();
      if (c > 0x7F) {
        ascii = false;
        break;
      }
      buf[k] = static_cast<char>(c);
    }
    if (ascii) {
      const char* b = buf;
      const char* e = buf + n;
      if (*b == '+' && e - b > 1 && b[1] != '-' && b[1] != '+') ++b;
      double d = 0;
      const auto [end, ec] = std::from_chars(b, e, d);
      if (ec == std::errc() && end == e) {
        if (!std::isfinite(d)) return false;
        v = d;
        return true;
      }
    }
  }
  // Anything unusual (blanks around, overflow, long digit strings): Qt's C-locale reader.
  bool ok = false;
  const double d = s.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return false;
  v = d;
  return true;
}

int parseIntOr(QStringView s, int fallback) {
  bool ok = false;
  const int v = s.toInt(&ok, 10);
  return ok ? v : fallback;
}

class DocumentReader {
 public:
  DocumentReader(TCS& cs, TObjectSize& size, bool dividedHorizontal, QXmlStreamReader& xml)
      : cs_(cs), size_(size), dividedHorizontal_(dividedHorizontal), xml_(xml) {}

  // Applies the document element by element. False at the first fault of the document's
  // content (fault() tells it) or when the XML breaks (the reader's error).
  bool apply() {
    if (!xml_.readNextStartElement()) return false;
    if (xml_.name() != u"document") return fail(QStringLiteral("document not found."));
    if (xml_.attributes().value(QLatin1String("version")) != QLatin1String(kXMLVersion))
      return fail(QStringLiteral("ORVAE header not found."));
    while (xml_.readNextStartElement()) {
      const QStringView name = xml_.name();
      bool ok = true;
      if (name == u"object")
        ok = readObject();
      else if (name == u"xyz_size")
        ok = readSize();
      else if (name == u"vertex")
        ok = readVertices();
      else if (name == u"vertex_locked")
        ok = readLocked();
      else if (name == u"vertex_group")
        ok = readGroup();
      else
        xml_.skipCurrentElement();
      if (!ok) return false;
    }
    return !xml_.hasError();
  }

  const QString& fault() const { return fault_; }

 private:
  bool fail(const QString& text) {
    fault_ = text;
    return false;
  }

  // The attribute `name` of the current element; a fault when it is missing.
  bool attribute(const QXmlStreamAttributes& attrs, QLatin1String name, QStringView& value) {
    for (const auto& a : attrs) {
      if (a.qualifiedName() == name) {
        value = a.value();
        return true;
      }
    }
    return fail(QStringLiteral("attribute \"%1\" of element \"%2\" not found (line %3).")
                    .arg(name, xml_.name(), QString::number(xml_.lineNumber())));
  }

  // Reads left and top; true with inRange when they address a point of the used grid.
  bool pointOf(int& i, int& j, bool& inRange) {
    const QXmlStreamAttributes attrs = xml_.attributes();
    QStringView left, top;
    if (!attribute(attrs, QLatin1String("left"), left) ||
        !attribute(attrs, QLatin1String("top"), top))
      return false;
    i = parseIntOr(left, -1);
    j = parseIntOr(top, -1);
    inRange = i >= 0 && i < cs_.CPMaxI && j >= 0 && j < cs_.CPMaxJ;
    return true;
  }

  bool readObject() {
    const QXmlStreamAttributes attrs = xml_.attributes();
    QStringView type, width, height;
    if (!attribute(attrs, QLatin1String("stitching_type"), type) ||
        !attribute(attrs, QLatin1String("width"), width) ||
        !attribute(attrs, QLatin1String("height"), height))
      return false;
    const int w = parseIntOr(width, cs_.CPMaxI);
    const int h = parseIntOr(height, cs_.CPMaxJ);
    // The record holds at most 257 x 257 points, and fewer than 2 have no faces.
    if (w < 2 || w > kGridMax || h < 2 || h > kGridMax)
      return fail(QStringLiteral("grid size %1 x %2 is out of range (2..257).").arg(w).arg(h));
    TScType t = SCTYPE_SPHERE;
    if (type == u"Torus")
      t = SCTYPE_TORUS;
    else if (type == u"Plane")
      t = SCTYPE_PLANE;
    else if (type == u"Cylinder")
      t = SCTYPE_CYLINDER;
    cs_.ScType = t;
    cs_.CPMaxI = w;
    cs_.CPMaxJ = h;
    CSSizeSet(cs_, dividedHorizontal_);
    groups_.invalidate();
    xml_.skipCurrentElement();
    return true;
  }

  bool readSize() {
    const QXmlStreamAttributes attrs = xml_.attributes();
    QStringView v[3];
    if (!attribute(attrs, QLatin1String("x"), v[0]) ||
        !attribute(attrs, QLatin1String("y"), v[1]) || !attribute(attrs, QLatin1String("z"), v[2]))
      return false;
    for (int k = 0; k < 3; ++k) parseNumber(v[k], size_.ObjectSize[static_cast<std::size_t>(k)]);
    ObjectSizeSet(size_);
    xml_.skipCurrentElement();
    return true;
  }

  bool readVertices() {
    while (xml_.readNextStartElement()) {
      if (xml_.name() != u"value") {
        xml_.skipCurrentElement();
        continue;
      }
      int i, j;
      bool inRange;
      if (!pointOf(i, j, inRange)) return false;
      if (!inRange) {
        xml_.skipCurrentElement();
        continue;
      }
      cs_.CP[i][j] = parseCoordinates(elementText());
    }
    return true;
  }

  // The text of the current element, that of child elements included, as a view of a
  // buffer that is reused for every element. Leaves the reader at the element's end.
  QStringView elementText() {
    text_.resize(0);
    int depth = 0;
    while (!xml_.atEnd()) {
      switch (xml_.readNext()) {
        case QXmlStreamReader::Characters:
          text_.append(xml_.text());
          break;
        case QXmlStreamReader::StartElement:
          ++depth;
          break;
        case QXmlStreamReader::EndElement:
          if (depth-- == 0) return text_;
          break;
        default:
          break;
      }
    }
    return text_;
  }

  // Exactly three pieces separated by blanks, else (0, 0, 0); a piece that is no number
  // counts 0.
  static TDbl3D parseCoordinates(QStringView text) {
    QStringView pieces[3];
    int count = 0;
    qsizetype k = 0;
    const qsizetype n = text.size();
    while (k < n) {
      while (k < n && isBlank(text[k])) ++k;
      if (k == n) break;
      const qsizetype start = k;
      while (k < n && !isBlank(text[k])) ++k;
      if (count == 3) return TDbl3D{0, 0, 0};
      pieces[count++] = text.mid(start, k - start);
    }
    if (count != 3) return TDbl3D{0, 0, 0};
    TDbl3D p{0, 0, 0};
    for (int c = 0; c < 3; ++c) parseNumber(pieces[c], p[static_cast<std::size_t>(c)]);
    return p;
  }

  bool readLocked() {
    while (xml_.readNextStartElement()) {
      if (xml_.name() == u"value") {
        int i, j;
        bool inRange;
        if (!pointOf(i, j, inRange)) return false;
        if (inRange) cs_.RP[i][j] = true;
      }
      xml_.skipCurrentElement();
    }
    return true;
  }

  bool readGroup() {
    // The id is not read: each group takes the lowest number free when it is reached.
    // The number is taken before the first member is set; a group without members
    // takes none.
    int g = -1;
    while (xml_.readNextStartElement()) {
      if (xml_.name() == u"value") {
        int i, j;
        bool inRange;
        if (!pointOf(i, j, inRange)) return false;
        if (inRange) {
          if (g < 0) g = groups_.firstFree(cs_);
          groups_.assign(cs_, i, j, g);
        }
      }
      xml_.skipCurrentElement();
    }
    return true;
  }

  TCS& cs_;
  TObjectSize& size_;
  bool dividedHorizontal_;
  QXmlStreamReader& xml_;
  QString fault_;
  QString text_;
  GroupNumbers groups_;
};

FileResult readError(const QString& description) {
  return FileResult::Fail(QStringLiteral("XML Read Error: ") + description);
}

}  // namespace

QString XMLAuthorName() {
#if defined(Q_OS_UNIX)
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
    return QString::fromLocal8Bit(pw->pw_name);
  QString name = qEnvironmentVariable("USER");
  if (name.isEmpty()) name = qEnvironmentVariable("LOGNAME");
  return name;
#else
  return qEnvironmentVariable("USERNAME");
#endif
}

QByteArray XMLDocumentBytes(const TCS& cs, const TDbl3D& size, const QString& author,
                            bool symmetricScale) {
  // The record allows no more than 257 x 257; a damaged size must not read past it.
  const int W = std::clamp(cs.CPMaxI, 0, kGridMax);
  const int H = std::clamp(cs.CPMaxJ, 0, kGridMax);

  std::int64_t locked = 0;
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) locked += cs.RP[i][j] ? 1 : 0;

  // Groups in the order of their first point, column by column; members bucketed by
  // group in row-by-row order, so that writing them is one pass instead of one per group.
  std::unordered_map<std::int32_t, int> groupIndex;
  std::vector<std::int32_t> groupOrder;
  for (int i = 0; i < W; ++i)
    for (int j = 0; j < H; ++j) {
      const std::int32_t g = cs.GP[i][j];
      if (g != -1 && groupIndex.emplace(g, static_cast<int>(groupOrder.size())).second)
        groupOrder.push_back(g);
    }
  std::vector<int> bucketStart(groupOrder.size() + 1, 0);
  std::vector<int> members;
  if (!groupOrder.empty()) {
    std::vector<int> pointGroup(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), -1);
    for (int j = 0; j < H; ++j)
      for (int i = 0; i < W; ++i) {
        const std::int32_t g = cs.GP[i][j];
        if (g == -1) continue;
        const int k = groupIndex.find(g)->second;
        pointGroup[static_cast<std::size_t>(j * W + i)] = k;
        ++bucketStart[static_cast<std::size_t>(k) + 1];
      }
    for (std::size_t k = 1; k < bucketStart.size(); ++k) bucketStart[k] += bucketStart[k - 1];
    members.resize(static_cast<std::size_t>(bucketStart.back()));
    std::vector<int> fill(bucketStart.begin(), bucketStart.end() - 1);
    for (int p = 0; p < W * H; ++p) {
      const int k = pointGroup[static_cast<std::size_t>(p)];
      if (k >= 0) members[static_cast<std::size_t>(fill[static_cast<std::size_t>(k)]++)] = p;
    }
  }

  QByteArray out;
  out.reserve(static_cast<qsizetype>(W) * H * 80 + static_cast<qsizetype>(locked) * 40 +
              static_cast<qsizetype>(members.size()) * 40 +
              static_cast<qsizetype>(groupOrder.size()) * 48 + 512);
  Writer w(out);
  w.text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")
      .text("<document version=\"")
      .text(kXMLVersion)
      .text("\">\r\n")
      .text("<author>")
      .bytes(escapedAuthor(author))
      .text("</author>\r\n")
      .text("  <object stitching_type=\"")
      .text(stitchingTypeName(cs.ScType))
      .text("\" width=\"")
      .integer(cs.CPMaxI)
      .text("\" height=\"")
      .integer(cs.CPMaxJ)
      .text("\" />\r\n")
      .text("  <xyz_size x=\"")
      .fixed(size[0], 1)
      .text("\" y=\"")
      .fixed(size[1], 1)
      .text("\" z=\"")
      .fixed(size[2], 1)
      .text("\" />\r\n")
      .text("  <vertex>\r\n");
  // 1.00787401 * 127/128 stays below 1; 1.00787402 (128/127 rounded) would not, and the
  // read would then shrink the whole axis a little.
  const double k = symmetricScale ? 128.0 / 127.0 : 1.0;
  const double top = symmetricScale ? 1.00787401 : std::numeric_limits<double>::infinity();
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) {
      const TDbl3D& p = cs.CP[i][j];
      const double x = std::min(p[0] * k, top), y = std::min(p[1] * k, top),
                   z = std::min(p[2] * k, top);
      w.point(i, j).text(">").fixed(x, 8).text(" ").fixed(y, 8).text(" ").fixed(z, 8).text(
          "</value>\r\n");
    }
  w.text("  </vertex>\r\n  <vertex_locked>\r\n");
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i)
      if (cs.RP[i][j]) w.point(i, j).text(" />\r\n");
  w.text("  </vertex_locked>\r\n");
  for (std::size_t k = 0; k < groupOrder.size(); ++k) {
    w.text("  <vertex_group id=\"").integer(groupOrder[k]).text("\">\r\n");
    for (int m = bucketStart[k]; m < bucketStart[k + 1]; ++m) {
      const int p = members[static_cast<std::size_t>(m)];
      w.point(p % W, p / W).text(" />\r\n");
    }
    w.text("  </vertex_group>\r\n");
  }
  w.text("</document>\r\n");
  return out;
}

FileResult XMLSave(const TCS& cs, const TDbl3D& objectSize, const QString& path,
                   bool symmetricScale) {
  const QByteArray bytes = XMLDocumentBytes(cs, objectSize, XMLAuthorName(), symmetricScale);
  return SaveFileBytes(path, bytes);
}

namespace {

FileResult loadFrom(TCS& cs, QIODevice& device, bool reset, const ShapeReadOptions& options,
                    TObjectSize* objectSize, TCS* backup) {
  if (reset) CSDefault(cs, {options.dividedHorizontal, options.maximizeWithSymmetry});

  // A document that is not well-formed applies nothing: the elements are applied as they
  // stream past, so keep the state to go back to.
  static_assert(std::is_trivially_copyable_v<TCS>);
  std::unique_ptr<TCS> own;
  if (!backup) {
    own = std::make_unique_for_overwrite<TCS>();
    backup = own.get();
  }
  TCS& before = *backup;
  std::memcpy(&before, &cs, sizeof(TCS));
  // The size is read into a copy, handed out unless the document is not well-formed (a
  // later fault keeps what was applied before it, the size included).
  TObjectSize size = objectSize ? *objectSize : TObjectSize{};

  QXmlStreamReader xml(&device);
  DocumentReader reader(cs, size, options.dividedHorizontal, xml);
  FileResult result = FileResult::Ok();
  const bool applied = reader.apply();
  // Read to the end in every case: trailing garbage, or a break after a content fault,
  // makes the whole document unreadable.
  while (!xml.atEnd()) xml.readNext();
  if (xml.hasError()) {
    std::memcpy(&cs, &before, sizeof(TCS));
    result = readError(QStringLiteral("%1 (line %2, column %3)")
                           .arg(xml.errorString())
                           .arg(xml.lineNumber())
                           .arg(xml.columnNumber()));
  } else if (!applied) {
    result = readError(reader.fault().isEmpty() ? QStringLiteral("document not found.")
                                                : reader.fault());
  }
  if (objectSize && !xml.hasError()) *objectSize = size;
  if (result) CSStitch(cs, 0);
  CSFitToCube(cs, options.maximizeWithSymmetry);
  return result;
}

}  // namespace

FileResult XMLLoadBytes(TCS& cs, const QByteArray& bytes, bool reset,
                        const ShapeReadOptions& options, TObjectSize* objectSize, TCS* backup) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return loadFrom(cs, buffer, reset, options, objectSize, backup);
}

FileResult XMLLoad(TCS& cs, const QString& path, bool reset, const ShapeReadOptions& options,
                   TObjectSize* objectSize, TCS* backup) {
  const QString name = QFileInfo(path).fileName();
  QString problem;
  const QFileInfo info(path);
  QFile file(path);
  if (info.exists() && !info.isFile()) {
    problem = QStringLiteral("\"%1\" is not a regular file.").arg(name);
  } else if (!file.open(QIODevice::ReadOnly)) {
    problem = QStringLiteral("cannot open \"%1\": %2").arg(name, file.errorString());
  } else if (file.size() > kXMLMaxBytes) {
    problem = QStringLiteral("\"%1\" is too large (%2 bytes, at most %3).")
                  .arg(name)
                  .arg(file.size())
                  .arg(kXMLMaxBytes);
  }
  if (!problem.isEmpty()) {
    if (reset) CSDefault(cs, {options.dividedHorizontal, options.maximizeWithSymmetry});
    CSFitToCube(cs, options.maximizeWithSymmetry);
    return readError(problem);
  }
  return loadFrom(cs, file, reset, options, objectSize, backup);
}

void CSFitToCube(TCS& cs, bool maximizeWithSymmetry) {
  const int I = std::clamp(cs.CPMaxI, 1, kGridMax);
  const int J = std::clamp(cs.CPMaxJ, 1, kGridMax);
  for (std::size_t a = 0; a < 3; ++a) {
    double mn = cs.CP[0][0][a];
    double mx = mn;
    for (int i = 0; i < I; ++i)
      for (int j = 0; j < J; ++j) {
        const double v = cs.CP[i][j][a];
        if (v < mn) mn = v;
        if (v > mx) mx = v;
      }
    double scale = 1;
    if (maximizeWithSymmetry) {
      mn = mn * 0.9921875;
      mx = mx * 0.9921875;
      scale = 0.9921875;
    }
    const double b = mn < -0.9921875 ? -0.9921875 / mn : 1;
    const double c = mx > 1 ? 1 / mx : 1;
    const double f = std::min(b, c);
    if (f < 1) scale = f * scale;
    if (scale == 1) continue;
    // v · (1 / mx) may round one step past 1 (2.05 · (1 / 2.05) is 1.0000000000000002):
    // the clamp keeps such a point on the cube's face.
    for (int i = 0; i < I; ++i)
      for (int j = 0; j < J; ++j)
        cs.CP[i][j][a] = std::clamp(cs.CP[i][j][a] * scale, -0.9921875, 1.0);
  }
}

}  // namespace turnel
