// Saves on a full disk: every writer reports the failure with the file and the system's
// reason, and the file it would have replaced stays whole. Qt 6.4's QSaveFile::commit()
// reports success when the only write error happens in its final flush, which is where
// a small file meets a full disk; these cases are exactly that.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "files/file_naming.h"
#include "files/user_prompt.h"
#include "image/bitmap_ex.h"
#include "qstring_print.h"
#include "saving.h"
#include "session/script.h"
#include "session/shape_files.h"
#include "settings/settings.h"
#include "small_disk.h"

using namespace turnel;

namespace {

class FullDisk : public ::testing::Test, protected Saving {
 protected:
  void SetUp() override {
    if (!disk.skipReason().empty()) GTEST_SKIP() << disk.skipReason();
    prompt.answer = true;  // replace the old files
    CSNew(*cs, SCTYPE_SPHERE, 17, 17, {});
  }
  QString path(const char* name) const { return QString::fromStdString(disk.file(name)); }
  // Files on the disk apart from the (hidden) filler.
  QStringList files() const {
    return QDir(QString::fromStdString(disk.path())).entryList(QDir::Files | QDir::NoDotAndDotDot);
  }

  test::SmallDisk disk;
  std::unique_ptr<TCS> cs = NewTCS();
};

}  // namespace

TEST_F(FullDisk, EveryShapeWriterKeepsTheOldFilesAndSaysWhy) {
  struct Case {
    const char* chosen;
    QStringList old;  // the files of the set, there before the disk filled
    bool lod;
  } cases[] = {
      {"out.xml", {"out.xml"}, true},
      {"out.tga", {"out.tga"}, true},
      {"out.png", {"out.png"}, true},
      {"out.obj", {"out.obj", "out.mtl", "out.png"}, true},
      // One document and the physics box (about 5.5 KB): the physics document is the one
      // that used to be cut short.
      {"out.dae", {"out.dae", "out-tx.png", "out-phisics.dae"}, false},
      {"out.glb", {"out.glb", "out_PHYS.glb"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    test::SmallDisk fresh;
    ASSERT_TRUE(fresh.skipReason().empty()) << fresh.skipReason();
    for (const QString& o : c.old) ASSERT_TRUE(fresh.put(o.toStdString(), "old"));
    fresh.fill();
    settings.SaveLOD = c.lod;
    QString error;
    SaveReport report;
    const QString target = QString::fromStdString(fresh.file(c.chosen));
    EXPECT_EQ(SaveShapeFile(*cs, target, saving(), &error, nullptr, &report), SaveStatus::Failed);
    EXPECT_TRUE(error.startsWith("Cannot write \"" + QString::fromStdString(fresh.path()) + "/"))
        << error.toStdString();
    EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
    EXPECT_TRUE(report.written.isEmpty());
    for (const QString& o : c.old) EXPECT_EQ(fresh.get(o.toStdString()), "old") << o.toStdString();
    QStringList left = QDir(QString::fromStdString(fresh.path())).entryList(QDir::Files);
    left.removeAll(".fill");
    left.sort();
    QStringList want = c.old;
    want.sort();
    EXPECT_EQ(left, want);  // no temporary file stays behind
  }
}

TEST_F(FullDisk, PngSnapshotsAndBitmapsSayWhy) {
  ASSERT_TRUE(disk.put("snap.png", "old"));
  ASSERT_TRUE(disk.put("pic.png", "old"));
  disk.fill();
  QImage image(64, 64, QImage::Format_ARGB32);
  image.fill(0xFF336699u);
  QString error;
  EXPECT_FALSE(SavePng(image, path("snap.png"), &error));
  EXPECT_EQ(error, "No space left on device");
  EXPECT_EQ(disk.get("snap.png"), "old");

  TFMXBitmapEx bitmap;
  bitmap.Image = image;
  const FileResult r = bitmap.SaveToFileEx(path("pic.png"));
  EXPECT_FALSE(r);
  EXPECT_EQ(r.reason(), "Cannot write \"" + path("pic.png") + "\": No space left on device");
  EXPECT_EQ(disk.get("pic.png"), "old");
  EXPECT_EQ(files(), (QStringList{"pic.png", "snap.png"}));  // no temporary file left
}
