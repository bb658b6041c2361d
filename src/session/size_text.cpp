/*
 * Turns "WxH" text into two sizes. ParseSizeText splits the text at the first 'x', or at the first
 * 'X' when there is no 'x', and reads each side with readCount. ParseFaceCounts adds the check
 * that both sides are offered face counts. Neither function touches width or height unless the
 * whole text is accepted.
 */
#include "session/size_text.h"

#include "model/initial_shapes.h"

namespace turnel {

namespace {

// Up to five digits: every size either caller allows, and never an overflow.
bool readCount(QStringView digits, int& value) {
  if (digits.isEmpty() || digits.size() > 5) return false;
  value = 0;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') return false;
    // Reading "256" builds 2, then 25, then 256; at most five digits gives at most 99999, well
    // inside int.
    value = value * 10 + (c.unicode() - u'0');
  }
  return true;
}

}  // namespace

bool ParseSizeText(const QString& text, int& width, int& height) {
  qsizetype x = text.indexOf(u'x');
  if (x < 0) x = text.indexOf(u'X');
  if (x < 0) return false;
  int w = 0, h = 0;
  if (!readCount(QStringView(text).left(x), w) || !readCount(QStringView(text).mid(x + 1), h))
    return false;
  width = w;
  height = h;
  return true;
}

bool ParseFaceCounts(const QString& text, int& width, int& height) {
  int w = 0, h = 0;
  if (!ParseSizeText(text, w, h) || !IsOfferedFaceCount(w) || !IsOfferedFaceCount(h)) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace turnel
