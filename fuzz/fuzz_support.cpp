/*
 * Shared helpers for the fuzz targets: one-time process setup, input files, picture extensions, a
 * start shape and invariant checks. Init builds an offscreen Qt application and a per-process
 * scratch folder. WriteInput places each input in that folder, so Init must run first; otherwise
 * the folder string is empty and the path becomes "/name". Every check goes through FUZZ_CHECK,
 * which calls Fail and aborts.
 */
#include "fuzz_support.h"

#include <QDir>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/file_result.h"
#include "settings/settings_store.h"
#include "upload/upload_check.h"

namespace turnel::fuzz {

void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "fuzz invariant broken: %s (%s:%d)\n", what, file, line);
  std::abort();
}

namespace {

// A function-local static, so Init, WriteInput and the exit handler all share one string.
QString& scratchFolder() {
  static QString folder;
  return folder;
}

}  // namespace

void Init() {
  // Targets call Init for every input; after the first call it returns at once.
  static bool done = false;
  if (done) return;
  done = true;
  // Set before the application is built, because the platform is chosen at construction.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Kept static because QGuiApplication needs argc and argv to stay valid for as long as it lives.
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
  const QString base =
      QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
  // The process id keeps parallel workers apart, e.g. pid 4242 gives /dev/shm/turnel-fuzz-4242.
  scratchFolder() =
      base + QStringLiteral("/turnel-fuzz-%1").arg(QCoreApplication::applicationPid());
  QDir().mkpath(scratchFolder());
  // Leaves no folder behind, whatever way the process ends normally.
  std::atexit([] { QDir(scratchFolder()).removeRecursively(); });
}

QString WriteInput(const char* name, const std::uint8_t* data, std::size_t size) {
  // A later call with the same name overwrites the previous input.
  const QString path = scratchFolder() + u'/' + QLatin1String(name);
  const QByteArray local = QFile::encodeName(path);
  std::FILE* f = std::fopen(local.constData(), "wb");
  FUZZ_CHECK(f != nullptr);
  if (size > 0) FUZZ_CHECK(std::fwrite(data, 1, size, f) == size);
  FUZZ_CHECK(std::fclose(f) == 0);
  return path;
}

const char* PictureExtension(const std::uint8_t* d, std::size_t n) {
  // Inputs shorter than two bytes, or with no known signature, fall through to ".tga".
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return ".bmp";
  if (n >= 2 && d[0] == 0xFF && d[1] == 0xD8) return ".jpg";
  if (n >= 4 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return ".png";
  if (n >= 4 && std::memcmp(d, "8BPS", 4) == 0) return ".psd";
  return ".tga";
}

std::unique_ptr<TCS> StartShape() {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_TORUS, 17, 9, {});
  for (int i = 0; i < 17; i += 3)
    for (int j = 0; j < 9; j += 2) {
      cs->SP[i][j] = true;
      // RP is indexed [j][i], so locks fall on other points than the selections.
      cs->RP[j][i] = true;
      cs->GP[i][j] = i % 4;
    }
  cs->CP[5][5] = {0.25, -0.5, 0.75};
  return cs;
}

void CheckShape(const TCS& cs) {
  FUZZ_CHECK(cs.CPMaxI >= 2 && cs.CPMaxI <= kGridMax);
  FUZZ_CHECK(cs.CPMaxJ >= 2 && cs.CPMaxJ <= kGridMax);
  for (int i = 0; i < cs.CPMaxI; ++i)
    for (int j = 0; j < cs.CPMaxJ; ++j)
      for (double v : cs.CP[i][j]) {
        if (std::isfinite(v) && v >= -1.0 && v <= 1.0) continue;
        // Prints the offending coordinate with its grid position before the check below aborts.
        std::fprintf(stderr, "point [%d][%d] of %d x %d has %.17g\n", i, j, cs.CPMaxI, cs.CPMaxJ,
                     v);
        FUZZ_CHECK(std::isfinite(v) && v >= -1.0 && v <= 1.0);
      }
}

bool SameShape(const TCS& a, const TCS& b) { return std::memcmp(&a, &b, sizeof(TCS)) == 0; }

void CheckUploadMesh(const UploadMesh& m) {
  FUZZ_CHECK(m.present);
  for (const UploadBlock& b : m.blocks) {
    FUZZ_CHECK(b.corners.size() % 3 == 0);
    FUZZ_CHECK(b.corners.size() == b.keys.size());
    for (std::int32_t c : b.corners) FUZZ_CHECK(c >= 0 && std::size_t(c) < m.positions.size());
  }
  for (const UploadPart& p : m.parts) {
    FUZZ_CHECK(p.placements.size() >= 2);
    FUZZ_CHECK(p.firstBlock + p.blocks <= m.blocks.size());
  }
  UploadSet set;
  // Only the high slot is filled, and only its report is checked.
  set.mesh[kUploadHigh] = m;
  const UploadReport r = UploadCheck(set);
  const UploadMeshReport& high = r.mesh[kUploadHigh];
  FUZZ_CHECK(high.triangles >= 0 && high.faces >= 0 && high.zeroArea <= high.triangles);
  for (std::size_t a = 0; a < 3; ++a) FUZZ_CHECK(std::isfinite(high.size[a]) && high.size[a] >= 0);
  FUZZ_CHECK(!UploadReportText(r, QStringLiteral("fuzz")).isEmpty());
}

void CheckUploadRead(const FileResult& r, const UploadMesh& m, const QString& path) {
  if (r) {
    CheckUploadMesh(m);
  } else {
    FUZZ_CHECK(r.reason().contains(path));
    FUZZ_CHECK(!m.present);
  }
}

}  // namespace turnel::fuzz
