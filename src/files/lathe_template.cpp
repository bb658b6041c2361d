/*
 * Reads a lathe template into a sphere-type grid in two streamed passes over the text. The first
 * pass finds the last start and end markers, and the second reads the first two fields of each
 * line between them as a profile entry. Versions 1 and 2 hold 16, 32 or 64 lines and get their
 * last entry repeated; version 3 holds 17, 33 or 65. Either way, ProfileToSphere always receives
 * 17, 33 or 65 rows. CSStitch and CSFitToCube then finish the shape.
 */
#include "files/lathe_template.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <numbers>
#include <string_view>

#include "files/text_file.h"
#include "files/xml_document.h"

namespace turnel {

namespace {

constexpr std::string_view kStart[3] = {"--TURNEL DATA V1", "--TURNEL DATA V2", "--TURNEL DATA V3"};
constexpr std::string_view kEnd[3] = {"--END OF TURNEL DATA V1", "--END OF TURNEL DATA V2",
                                      "--END OF TURNEL DATA V3"};

// Version 1..3 when line is one of the markers, else 0.
int markerVersion(std::string_view line, const std::string_view (&markers)[3]) {
  for (int v = 0; v < 3; ++v)
    if (line == markers[v]) return v + 1;
  return 0;
}

// A field in the user's locale (no thousands separators); 127 when it is not a number.
double localeNumber(const QLocale& locale, std::string_view field) {
  bool ok = false;
  const double v = locale.toDouble(QString::fromUtf8(field.data(), qsizetype(field.size())), &ok);
  return ok && std::isfinite(v) ? v : 127.0;
}

}  // namespace

bool ProfileToSphere(TCS& cs, const std::vector<TProfileEntry>& profile, bool fixedToAxis,
                     bool dividedHorizontal) {
  const int N = static_cast<int>(profile.size());
  if (N < 5 || N > kGridMax) return false;
  cs.CPMaxJ = N;
  // Columns share 1024 cells among the N - 1 row gaps: N = 17 gives 1024 / 16 + 1 = 65 columns,
  // and N = 65 gives 17.
  cs.CPMaxI = 1024 / (N - 1) + 1;
  cs.ScType = SCTYPE_SPHERE;
  CSSizeSet(cs, dividedHorizontal);
  const int I = cs.CPMaxI;
  for (int j = 0; j < N; ++j) {
    double radius = profile[static_cast<size_t>(j)][0];
    const double height = profile[static_cast<size_t>(j)][1];
    if (fixedToAxis && (j == 0 || j == N - 1)) radius = 0;
    // Column I - 1 would sit at theta = 2π, the same place as column 0, so it is left for CSStitch
    // to fill.
    for (int i = 0; i <= I - 2; ++i) {
      const double theta = i * 2 * std::numbers::pi / (I - 1);
      cs.CP[i][j] = {ZeroTiny(radius * std::cos(theta)), ZeroTiny(radius * std::sin(theta)),
                     ZeroTiny(height)};
    }
  }
  return true;
}

FileResult TemplateLoad(TCS& cs, const QString& path, const ShapeReadOptions& options) {
  TextFileData data;
  if (FileResult r = ReadTextFile(path, data, kTemplateMaxBytes); !r) return r;
  const auto notATemplate = [&] {
    return FileResult::Fail(QStringLiteral("not a lathe template: \"%1\"; the shape is unchanged")
                                .arg(QFileInfo(path).fileName()));
  };

  // Later markers replace earlier ones. The lines are streamed twice (markers, then the
  // block between them): no list of all lines is kept.
  int version = 0, endVersion = 0;
  long long first = 0, last = -1, k = 0;
  ForEachLine(data.text(), [&](std::string_view line) {
    if (const int v = markerVersion(line, kStart)) {
      version = v;
      first = k + 1;
    } else if (const int e = markerVersion(line, kEnd)) {
      endVersion = e;
      // When the end marker comes before the start marker, span is negative and fails the size
      // check below.
      last = k - 1;
    }
    ++k;
  });
  if (version == 0 || version != endVersion) return notATemplate();
  const long long span = last - first;
  // The data lines number span + 1, so a span of 16 means 17 lines and a span of 15 means 16.
  const bool sized = version == 3 ? (span == 16 || span == 32 || span == 64)
                                  : (span == 15 || span == 31 || span == 63);
  if (!sized) return notATemplate();

  const QLocale locale = [] {
    QLocale l;
    // A grouped number such as "1,000" then fails to parse and counts as 127, instead of being
    // read with its separator skipped.
    l.setNumberOptions(l.numberOptions() | QLocale::RejectGroupSeparator);
    return l;
  }();
  std::vector<TProfileEntry> profile;
  profile.reserve(static_cast<size_t>(span) + 2);
  std::vector<std::string_view> fields;
  bool complete = true;
  k = 0;
  ForEachLine(data.text(), [&](std::string_view line) {
    const long long at = k++;
    // Once a line has fewer than two fields, every later line is skipped and the load fails.
    if (at < first || at > last || !complete) return;
    if (SplitFields(line, fields) < 2) {
      complete = false;
      return;
    }
    const double a = localeNumber(locale, fields[0]);
    const double b = localeNumber(locale, fields[1]);
    // For example, a = 64 and b = 191 give radius 0.5 and height 0.5. An unparsed pair (127, 127)
    // gives radius 127/128 and height 0.
    profile.push_back({a / 128, (b - 127) / 128});
  });
  if (!complete) return notATemplate();
  // The profile is not empty here: at least 16 lines were each pushed.
  if (version != 3) profile.push_back(profile.back());

  ProfileToSphere(cs, profile, options.fixedToAxis, options.dividedHorizontal);
  CSStitch(cs, 0);
  CSFitToCube(cs, options.maximizeWithSymmetry);
  return FileResult::Ok();
}

}  // namespace turnel
