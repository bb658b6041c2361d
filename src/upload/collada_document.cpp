/*
 * Reads a Collada document into plain records (unit, float arrays, geometries with their sources,
 * vertex inputs and index blocks, and geometry instances with world transforms). MarkupGuard is a
 * QIODevice placed before the XML reader: it passes bytes through a small state machine that
 * carries its state from one read to the next, and it ends the stream once it refuses. Reader
 * walks the QXmlStreamReader tokens once, keeping pointers to the geometry, source, input list and
 * block that are open and a stack of node transforms. Elements whose text is numbers are consumed
 * whole by readNumbers, which feeds the text in pieces to NumberParser.
 */
#include "upload/collada_document.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string>

#include "model/dbl3d.h"

namespace turnel::collada_read {

// Row-major product: entry (r,c) is row r of a times column c of b, e.g. m[6] sums a[4..7] times
// b[2], b[6], b[10], b[14]; in Multiply(parent, t) a point is moved by t first, then by parent.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[std::size_t(r * 4 + k)] * b[std::size_t(k * 4 + c)];
      m[std::size_t(r * 4 + c)] = s;
    }
  return m;
}

// Checked after each node transform, so an overflow to infinity or a NaN is refused where it
// arises.
bool Finite(const Matrix& m) {
  return std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v); });
}

// Unbuffered, so the bytes the XML reader asks for come through readData and are scanned as they
// are read.
MarkupGuard::MarkupGuard(QIODevice& in) : in_(in) {
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

// After a refusal every read fails with -1; a chunk that fails its scan is not reported as read
// either, while end of input or an error from the device (n <= 0) passes through unchanged.
qint64 MarkupGuard::readData(char* data, qint64 maxSize) {
  if (!refusal_.isEmpty()) return -1;
  const qint64 n = in_.read(data, maxSize);
  if (n <= 0) return n;
  return scan(data, n) ? n : -1;
}

// Returns false so that scan can end with return refuse(...); line_ counts the newlines seen so
// far, starting at 1.
bool MarkupGuard::refuse(const QString& why) {
  refusal_ = QStringLiteral("%1 (line %2)").arg(why).arg(line_);
  return false;
}

// State carries over between calls, so markup cut between two reads goes on in the next: Text,
// then '<' to Open, which picks declaration, processing instruction, end tag or start tag by the
// next byte.
bool MarkupGuard::scan(const char* p, qint64 n) {
  const auto space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  // Markup that ends at a '>' after `need` of `closer`.
  const auto until = [this](char closer, int need) {
    state_ = State::Until;
    closer_ = closer;
    need_ = need;
    run_ = 0;
  };
  // An attribute's name ends: whether it declares a namespace.
  const auto endName = [this] {
    if (!inName_) return;
    // Only the first six characters are kept, so "xmlns" and "xmlns:a" both match on their first
    // five.
    lastXmlns_ = nameLength_ >= 5 && std::equal(name_, name_ + 5, "xmlns");
    inName_ = false;
  };
  for (qint64 k = 0; k < n; ++k) {
    const char c = p[k];
    // Checked before the state, so a NUL is refused inside quotes and comments too.
    if (c == '\0') return refuse(QStringLiteral("the document holds a NUL byte (it is not UTF-8)"));
    if (c == '\n') ++line_;
    switch (state_) {
      case State::Text:
        if (c == '<') state_ = State::Open;
        break;
      case State::Open:
        if (c == '!') {
          state_ = State::Bang;
        } else if (c == '?') {
          until('?', 1);  // "?>"
        } else if (c == '/') {
          state_ = State::EndTag;
        } else {
          // The element's name is the tag's first word.
          state_ = State::Tag;
          attributes_ = 0;
          inName_ = true;
          // The element's name fills name_ as well; the first attribute name restarts it, so an
          // element name never counts as a declaration.
          name_[0] = c;
          nameLength_ = 1;
          lastXmlns_ = false;
        }
        break;
      case State::Bang:
        if (c == '-') {
          state_ = State::CommentOpen;
        } else if (c == '[') {
          until(']', 2);  // "]]>"
        } else {
          // "<!" followed by anything but '-' or '[' (such as "<!DOCTYPE") is refused.
          return refuse(QStringLiteral(
              "a document type declaration, which Collada documents do not have"));
        }
        break;
      // "<!-" not followed by a second '-' falls back to text.
      case State::CommentOpen:
        if (c == '-')
          until('-', 2);  // "-->"
        else
          state_ = State::Text;
        break;
      case State::Until:  // a comment, CDATA or processing instruction up to its end
        // run_ is capped at need_ so "--->" still ends; any other byte resets it, so in "]x]>" the
        // '>' comes after a run of 1 and does not end the section.
        if (c == '>' && run_ >= need_)
          state_ = State::Text;
        else
          run_ = c == closer_ ? std::min(run_ + 1, need_) : 0;
        break;
      case State::EndTag:
        // An end tag ends at its first '>'.
        if (c == '>') state_ = State::Text;
        break;
      case State::Tag:
        // Quotes switch to Quoted, so a '>' or '=' inside an attribute value is not taken as
        // markup.
        if (c == '>') {
          state_ = State::Text;
        } else if (c == '"' || c == '\'') {
          endName();
          quote_ = c;
          state_ = State::Quoted;
        } else if (c == '=') {
          endName();
          // Each '=' outside quotes is one attribute; attributes_ restarts at every start tag.
          if (++attributes_ > kMaxAttributes)
            return refuse(QStringLiteral("an element has more than %1 attributes").arg(kMaxAttributes));
          // lastXmlns_ holds from the name's end until its '=', so "xmlns:a = ..." with spaces is
          // still counted; namespaces_ is never reset within a document.
          if (lastXmlns_ && ++namespaces_ > kMaxNamespaces)
            return refuse(
                QStringLiteral("more than %1 namespace declarations").arg(kMaxNamespaces));
          lastXmlns_ = false;
        } else if (space(c) || c == '/') {
          endName();
        } else {
          if (!inName_) {
            inName_ = true;
            nameLength_ = 0;
          }
          // Characters past the sixth are dropped; only the prefix is compared.
          if (nameLength_ < int(sizeof(name_))) name_[nameLength_++] = c;
        }
        break;
      case State::Quoted:
        if (c == quote_) state_ = State::Tag;
        break;
    }
  }
  return true;
}

namespace {

// Whitespace-separated numbers, fed in pieces as the XML reader hands out the text; a
// number cut between two pieces is carried over. False on anything that is not one.
// The text is converted a slice at a time, so that a long list never has a second copy.
template <typename T>
class NumberParser {
 public:
  explicit NumberParser(Chunked<T>& out) : out_(out) {}
  bool feed(QStringView text) {
    // Slices of 65536 UTF-16 units bound the Latin-1 copy made at one time.
    constexpr qsizetype kSlice = qsizetype(1) << 16;
    for (qsizetype at = 0; at < text.size(); at += kSlice) {
      // Anything outside Latin-1 becomes '?', which is no number.
      const QByteArray slice = text.mid(at, std::min(kSlice, text.size() - at)).toLatin1();
      if (!parse(slice.constData(), slice.constData() + slice.size())) return false;
    }
    return true;
  }
  // The element has ended, so a carried number is whole now and must parse completely.
  bool finish() {
    if (!carry_.empty()) {
      const std::string last = std::move(carry_);
      carry_.clear();
      if (number(last.data(), last.data() + last.size()) != last.data() + last.size()) return false;
    }
    return true;
  }

 private:
  static bool space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

  // E.g. pieces "1.2 3" and "4 5": 1.2 is parsed, "3" carried, the next piece extends it to "34"
  // up to the space, and "5" waits for the next piece or finish().
  bool parse(const char* p, const char* end) {
    // A number the last piece ended in goes on into this one.
    if (!carry_.empty()) {
      while (p < end && !space(*p)) {
        // A number that grows past kMaxNumberChars across pieces is refused rather than held.
        if (carry_.size() >= std::size_t(kMaxNumberChars)) return false;
        carry_.push_back(*p++);
      }
      if (p == end) return true;
      const std::string last = std::move(carry_);
      carry_.clear();
      if (number(last.data(), last.data() + last.size()) != last.data() + last.size()) return false;
    }
    while (true) {
      while (p < end && space(*p)) ++p;
      if (p == end) return true;
      const char* q = p;
      while (q < end && !space(*q)) ++q;
      // The last token of a piece is always carried, even when the piece happens to end exactly
      // there.
      if (q == end) {
        // Perhaps cut by the end of the piece: parsed with what follows.
        if (q - p > kMaxNumberChars) return false;
        carry_.assign(p, q);
        return true;
      }
      // The whole token must be consumed: "3x" leaves "x" and fails.
      if (number(p, q) != q) return false;
      p = q;
    }
  }

  // Parses one number at p and appends it; where it ends, or nullptr.
  const char* number(const char* p, const char* end) {
    // One leading '+' is skipped.
    if (p < end && *p == '+') ++p;  // from_chars takes no plus sign
    if constexpr (std::is_floating_point_v<T>) {
      T v{};
      const auto r = std::from_chars(p, end, v);
      // from_chars accepts "inf" and "nan", which the finiteness test refuses; values out of range
      // fail with an error code.
      if (r.ec != std::errc() || !std::isfinite(v)) return nullptr;
      push(v);
      return r.ptr;
    } else {
      // Read as 64 bits, then checked against T: for int32, "3000000000" parses but is refused.
      std::int64_t v = 0;
      const auto r = std::from_chars(p, end, v);
      if (r.ec != std::errc() || v < std::numeric_limits<T>::min() ||
          v > std::numeric_limits<T>::max())
        return nullptr;
      push(T(v));
      return r.ptr;
    }
  }

  void push(T v) { out_.push_back(v); }

  Chunked<T>& out_;
  std::string carry_;
};

// "#mesh1" gives "mesh1"; anything else stays whole.
QString Ref(const QString& url) { return url.startsWith(u'#') ? url.mid(1) : url; }

// Those of names the element has, as written: count="3x" stride="3" (each value cut short).
QString Attributes(const QXmlStreamAttributes& a, std::initializer_list<const char*> names) {
  QStringList out;
  for (const char* n : names)
    if (a.hasAttribute(QLatin1String(n)))
      out << QStringLiteral("%1=\"%2\"").arg(QLatin1String(n), a.value(QLatin1String(n)).left(24));
  return out.join(u' ');
}

// A whole-number attribute: fallback when it is absent; false when it is there but not a
// whole number (within 64 bits; spaces around it are allowed, as XML Schema collapses them).
bool IntAttr(const QXmlStreamAttributes& a, const char* name, std::int64_t fallback,
             std::int64_t& out) {
  if (!a.hasAttribute(QLatin1String(name))) {
    out = fallback;
    return true;
  }
  // " 3 " gives 3; an empty or all-space value fails on p < end, "3x" on r.ptr != end.
  const QByteArray text = a.value(QLatin1String(name)).toLatin1().trimmed();
  const char* p = text.constData();
  const char* end = p + text.size();
  if (p < end && *p == '+') ++p;  // from_chars takes no plus sign
  const auto r = std::from_chars(p, end, out);
  return p < end && r.ec == std::errc() && r.ptr == end;
}

class Reader {
 public:
  Reader(QXmlStreamReader& x, QString* error) : x_(x), error_(error) {}

  // geo, source, inputs and block point at what is open and are cleared at its end element; nodes
  // holds the world transform of each open node.
  bool read(Document& doc) {
    std::vector<Matrix> nodes;
    Geometry* geo = nullptr;
    Source* source = nullptr;
    std::vector<Input>* inputs = nullptr;
    Block* block = nullptr;
    std::vector<double> numbers;
    int depth = 0;
    while (!x_.atEnd()) {
      const auto token = x_.readNext();
      if (token == QXmlStreamReader::EndElement) {
        // depth counts open elements; the branches that call readNumbers lower it themselves,
        // since readNumbers consumes their end element.
        --depth;
        const auto n = x_.name();
        if (n == u"node" && !nodes.empty())
          nodes.pop_back();
        else if (n == u"geometry")
          geo = nullptr;
        else if (n == u"source")
          source = nullptr;
        else if (n == u"vertices" || n == u"triangles" || n == u"polylist")
          inputs = nullptr, block = nullptr;
        continue;
      }
      if (token != QXmlStreamReader::StartElement) continue;
      if (++depth > kMaxDepth)
        return fail(QStringLiteral("elements nested deeper than %1").arg(kMaxDepth));
      // The name is kept: reading an element's text moves the XML reader on, and the
      // view it hands out then points at memory it has reused.
      const QString name = x_.name().toString();
      const QStringView n = name;
      const QXmlStreamAttributes a = x_.attributes();
      if (n == u"unit" && geo == nullptr) {
        bool ok = false;
        const double m = a.value(QLatin1String("meter")).toDouble(&ok);
        if (!ok || !(m > 0) || !std::isfinite(m))
          return fail(QStringLiteral("<unit meter=\"%1\"> is not a positive finite number")
                          .arg(a.value(QLatin1String("meter"))));
        doc.unit = m;
      } else if (n == u"geometry") {
        doc.geometries.emplace_back();
        geo = &doc.geometries.back();
        geo->id = a.value(QLatin1String("id")).toString();
        geo->name = a.value(QLatin1String("name")).toString();
        // The vector may have moved: nothing of the geometry before is open any more.
        source = nullptr, inputs = nullptr, block = nullptr;
      } else if (geo && n == u"source") {
        // operator[] makes the record if the id is new; a repeated id reuses the same record.
        source = &geo->sources[a.value(QLatin1String("id")).toString()];
      } else if (n == u"float_array") {
        const QString id = a.value(QLatin1String("id")).toString();
        Chunked<double> array;
        if (!readNumbers(name, array))
          return failNumbers(QStringLiteral("a number in <float_array> \"%1\" is not one").arg(id));
        --depth;
        // Kept whether or not a source is open; a later array with the same id replaces the
        // earlier one.
        doc.arrays[id] = std::move(array);  // moved: insert() would copy it
        // Only a default: an accessor's source, read after, overrides it.
        if (source && source->arrayRef.isEmpty()) source->arrayRef = id;
      } else if (source && n == u"accessor") {
        source->arrayRef = Ref(a.value(QLatin1String("source")).toString());
        // count falls back to -1 when absent, which the count < 0 test refuses, so every accessor
        // needs a count.
        if (!IntAttr(a, "count", -1, source->count) || !IntAttr(a, "stride", 1, source->stride) ||
            !IntAttr(a, "offset", 0, source->offset) || source->count < 0 || source->stride < 1 ||
            source->offset < 0)
          return fail(QStringLiteral("an <accessor> has a bad count, stride or offset (%1)")
                          .arg(Attributes(a, {"count", "stride", "offset"})));
      } else if (geo && n == u"vertices") {
        // A repeated vertices id appends to the same list of inputs.
        inputs = &geo->vertices[a.value(QLatin1String("id")).toString()];
      } else if (geo && (n == u"triangles" || n == u"polylist")) {
        geo->blocks.emplace_back();
        block = &geo->blocks.back();
        block->material = a.value(QLatin1String("material")).toString();
        block->polylist = n == u"polylist";
        block->line = x_.lineNumber();
        inputs = &block->inputs;
      } else if (inputs && n == u"input") {
        Input in;
        in.semantic = a.value(QLatin1String("semantic")).toString();
        in.source = Ref(a.value(QLatin1String("source")).toString());
        if (!IntAttr(a, "set", 0, in.set))
          return fail(QStringLiteral("an <input> has a bad set (%1)").arg(Attributes(a, {"set"})));
        // Offsets are held to 0..64.
        if (!IntAttr(a, "offset", 0, in.offset) || in.offset < 0 || in.offset > 64)
          return fail(QStringLiteral("an <input> has a bad offset (%1; at most 64)")
                          .arg(Attributes(a, {"offset"})));
        inputs->push_back(in);
      } else if (block && (n == u"p" || n == u"vcount")) {
        // The vector overload clears its target, so a second <p> or <vcount> in a block replaces
        // the first.
        if (!readNumbers(name, n == u"p" ? block->p : block->vcount))
          return failNumbers(QStringLiteral("an index in <%1> is not a whole number within %2")
                                 .arg(name)
                                 .arg(std::numeric_limits<std::int32_t>::max()));
        --depth;
      } else if (n == u"node") {
        // A node starts from its parent's world transform, or identity at the top.
        nodes.push_back(nodes.empty() ? kIdentity : nodes.back());
      } else if (!nodes.empty() &&
                 (n == u"matrix" || n == u"translate" || n == u"rotate" || n == u"scale")) {
        if (!readNumbers(name, numbers))
          return failNumbers(QStringLiteral("<%1> is not numbers").arg(name));
        --depth;
        Matrix t = kIdentity;
        // Sixteen values fill the matrix row by row, matching the row-major Matrix; translate
        // fills the last column (3, 7, 11).
        if (n == u"matrix" && numbers.size() == 16) {
          std::copy(numbers.begin(), numbers.end(), t.begin());
        } else if (n == u"translate" && numbers.size() == 3) {
          t[3] = numbers[0], t[7] = numbers[1], t[11] = numbers[2];
        } else if (n == u"scale" && numbers.size() == 3) {
          t[0] = numbers[0], t[5] = numbers[1], t[10] = numbers[2];
        } else if (n == u"rotate" && numbers.size() == 4) {
          // Axis-angle in degrees: e.g. rotate 0 0 1 90 gives c = 0, s = 1, t[1] = -1 and t[4] =
          // 1, turning (1,0,0) into (0,1,0).
          TDbl3D axis = Dbl3DNormalize({numbers[0], numbers[1], numbers[2]});
          const double an = numbers[3] * std::numbers::pi / 180, c = std::cos(an), s = std::sin(an),
                       k = 1 - c;
          const double x = axis[0], y = axis[1], z = axis[2];
          t = {c + x * x * k,
               x * y * k - z * s,
               x * z * k + y * s,
               0,
               y * x * k + z * s,
               c + y * y * k,
               y * z * k - x * s,
               0,
               z * x * k - y * s,
               z * y * k + x * s,
               c + z * z * k,
               0,
               0,
               0,
               0,
               1};
        } else {
          return fail(QStringLiteral("<%1> has the wrong number of values").arg(name));
        }
        // Multiplied on the right, so a node's later transforms move points before its earlier
        // ones and its parent's.
        nodes.back() = Multiply(nodes.back(), t);
        if (!Finite(nodes.back()))
          return fail(
              QStringLiteral("the transform of a <node> is not finite (<%1> overflows)").arg(name));
      } else if (!nodes.empty() && n == u"instance_geometry") {
        // Records the referenced id with the world transform of the innermost open node; an
        // instance outside any node is not recorded.
        doc.instances.emplace_back(Ref(a.value(QLatin1String("url")).toString()), nodes.back());
      }
    }
    // Covers errors of the XML reader, including those readNumbers raises.
    if (x_.hasError()) return fail(x_.errorString());
    return true;
  }

 private:
  // The numbers of the element just started, up to its end; false on anything that is
  // not a number, on an element inside it, or on an XML error (which read() reports).
  template <typename T>
  bool readNumbers(const QString& name, Chunked<T>& out) {
    // Reads tokens until the element's own end; a child element raises an XML error so failNumbers
    // can report it, and reaching the end of input first gives false.
    NumberParser<T> parse(out);
    while (!x_.atEnd()) {
      switch (x_.readNext()) {
        case QXmlStreamReader::Characters:
          if (!parse.feed(x_.text())) return false;
          break;
        case QXmlStreamReader::EndElement:
          return parse.finish();
        case QXmlStreamReader::StartElement:
          x_.raiseError(QStringLiteral("<%1> holds an element <%2>, where only numbers belong")
                            .arg(name, x_.name()));
          return false;
        default:  // comments, processing instructions
          break;
      }
    }
    return false;
  }
  template <typename T>
  bool readNumbers(const QString& name, std::vector<T>& out) {
    Chunked<T> numbers;
    if (!readNumbers(name, numbers)) return false;
    numbers.moveTo(out);
    return true;
  }

  // A failed readNumbers: the XML reader's reason when it has one, else what.
  bool failNumbers(const QString& what) { return fail(x_.hasError() ? x_.errorString() : what); }
  bool fail(const QString& what) {
    // The line is the XML reader's current one; error may be null.
    if (error_) *error_ = QStringLiteral("%1 (line %2)").arg(what).arg(x_.lineNumber());
    return false;
  }
  QXmlStreamReader& x_;
  QString* error_;
};

// The numbers of one source, checked against its array once.
}  // namespace

// doc is filled in place; after a failure it keeps whatever was read before.
bool ReadDocument(QXmlStreamReader& x, Document& doc, QString* error) {
  return Reader(x, error).read(doc);
}

}  // namespace turnel::collada_read
