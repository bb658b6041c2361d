#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "files/file_naming.h"
#include "qstring_print.h"
#include "saving.h"
#include "session/shape_files.h"
#include "settings/settings.h"

using namespace turnel;

namespace {

class SculptMapFiles : public ::testing::Test, protected Saving {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    CSNew(*cs, SCTYPE_TORUS, 17, 65, {});
  }
  QString path(const char* name) { return dir.filePath(QString::fromLatin1(name)); }

  QTemporaryDir dir;
  std::unique_ptr<TCS> cs = NewTCS();
};

}  // namespace

TEST_F(SculptMapFiles, SaveAndOpenByExtension) {
  SaveOptions options = saving();
  options.confirmOverwrite = false;
  for (const char* name : {"s.tga", "s.png", "S.TGA"}) {
    QString error, saved;
    ASSERT_EQ(SaveShapeFile(*cs, path(name), options, &error, &saved), SaveStatus::Saved) << name;
    EXPECT_TRUE(QFile::exists(saved)) << name;
    auto back = NewTCS();
    LoadInfo info;
    ASSERT_TRUE(LoadShapeFile(*back, saved, kDefaultType, &error, &info)) << error.toStdString();
    EXPECT_EQ(info.formatName, QStringLiteral("TGA File"));
    EXPECT_EQ(back->CPMaxI, 17);
    EXPECT_EQ(back->CPMaxJ, 65);
    EXPECT_EQ(back->ScType, SCTYPE_SPHERE);  // Open reads every sculpt map as a sphere
  }
  // Read-only picture formats.
  QImage img(64, 64, QImage::Format_ARGB32);
  img.fill(qRgb(127, 127, 127));
  ASSERT_TRUE(img.save(path("p.jpg"), "JPEG"));
  ASSERT_TRUE(img.save(path("p.bmp"), "BMP"));
  for (const char* name : {"p.jpg", "p.bmp"}) {
    QString error;
    EXPECT_TRUE(LoadShapeFile(*cs, path(name), kDefaultType, &error)) << name;
    EXPECT_EQ(cs->CPMaxI, 33);
    EXPECT_EQ(SaveShapeFile(*cs, path(name), options, &error), SaveStatus::Unsupported) << name;
  }
}

TEST_F(SculptMapFiles, PictureThatIsNoSculptMap) {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(path("small.png")));
  QString error;
  EXPECT_FALSE(LoadShapeFile(*cs, path("small.png"), kDefaultType, &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("not a sculpt map: "))) << error.toStdString();
  // The shape falls back to the default sphere.
  EXPECT_EQ(cs->CPMaxI, 33);
  EXPECT_EQ(cs->CPMaxJ, 33);
  EXPECT_EQ(cs->ScType, SCTYPE_SPHERE);
}
