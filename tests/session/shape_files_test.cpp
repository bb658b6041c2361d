/*
 * Tests the shape file table: finding a format from a file's extension in any letter case, an XML
 * save and load round trip, the Open and Save dialog entries and filters built from the table,
 * read errors, read options taken from settings, and the overwrite, numbering and cancel paths of
 * a save. Each test starts from a fresh 9 x 17 torus in its own temporary directory. The fixture
 * mixes in Saving, whose saving(), prompt, settings and notice members drive SaveShapeFile and
 * record what it asked and reported.
 */
#include "session/shape_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "files/file_naming.h"
#include "files/user_prompt.h"
#include "model/object_size.h"
#include "profile_file.h"
#include "qstring_print.h"
#include "saving.h"
#include "session/reader_settings.h"
#include "session/session.h"
#include "settings/settings.h"

using namespace turnel;

namespace {

// Saving supplies the save options, the answering prompt, the settings and the notice that the
// save tests change and read back.
class ShapeFiles : public ::testing::Test, protected Saving {
 protected:
  // The 17 given here is what the round trip below expects to read back as CPMaxJ.
  void SetUp() override { CSNew(*cs, SCTYPE_TORUS, 9, 17, {}); }
  QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir;
  std::unique_ptr<TCS> cs = NewTCS();
};

}  // namespace

TEST_F(ShapeFiles, DispatchesByExtensionInAnyCase) {
  for (const char* name : {"a.xml", "a.XML", "dir.d/a.Xml"}) {
    const auto* f = FindShapeFormat(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_STREQ(f->name, "XML File");
  }
  // Only the final extension picks a format: "a.xml.bak" ends in .bak, and a name that is just
  // "xml" has no dot, so neither has a save format.
  EXPECT_EQ(ShapeFormatForSave("a.xml.bak"), nullptr);
  EXPECT_EQ(ShapeFormatForSave("xml"), nullptr);

  const QString path = dir.filePath("shape.XML");
  QString saved, error;
  ASSERT_EQ(SaveShapeFile(*cs, path, saving(), &error, &saved), SaveStatus::Saved)
      << error.toStdString();
  EXPECT_EQ(saved, path);

  auto back = NewTCS();
  LoadInfo info;
  // Symmetry maximizing is turned off so the read keeps the saved values; with it on, every read
  // shrinks by 127/128, as the read options test shows.
  ShapeReadOptions flat;
  flat.maximizeWithSymmetry = false;
  ASSERT_TRUE(LoadShapeFile(*back, path, kDefaultType, &error, &info, flat)) << error.toStdString();
  EXPECT_EQ(info.formatName, "XML File");
  EXPECT_TRUE(info.objectSizeRead);
  EXPECT_EQ(back->ScType, SCTYPE_TORUS);
  EXPECT_EQ(back->CPMaxJ, 17);
}

TEST(ShapeDialogs, EveryEntryIsARowOfTheTable) {
  // The dialogs' filters are made from their entries: each names an extension its row reads
  // (Open) or writes (Save), so the dialogs cannot offer what the table does not take.
  for (const auto& e : ShapeOpenEntries()) {
    const auto* row = FindShapeFormat(QStringLiteral("a") + QLatin1String(e.extension));
    ASSERT_NE(row, nullptr) << e.caption;
    EXPECT_NE(row->load, nullptr) << e.caption;
  }
  // type counts the save entries from 1, so their order must match the save type numbers: the last
  // entry equals kSaveGltf, and 0 and one past the end have no extension.
  int type = 0;
  for (const auto& e : ShapeSaveEntries()) {
    ++type;
    const QString name = QStringLiteral("a") + QLatin1String(e.extension);
    EXPECT_NE(ShapeFormatForSave(name), nullptr) << e.caption;
    EXPECT_EQ(SaveTypeExtension(type), QLatin1String(e.extension)) << e.caption;
  }
  EXPECT_EQ(type, int(kSaveGltf));
  EXPECT_EQ(SaveTypeExtension(0), QString());
  EXPECT_EQ(SaveTypeExtension(type + 1), QString());

  // These strings pin every entry's caption and order, so adding or reordering a table row changes
  // them.
  EXPECT_EQ(ShapeOpenFilter(),
            QStringLiteral("All File|*.tga;*.bmp;*.jpg;*.png;*.obj;*.xml|BMP File|*.bmp|TGA File|"
                           "*.tga|JPEG File|*.jpg|PNG File|*.png|OBJ File|*.obj|KILNOR XML File|"
                           "*.xml|TURNEL Template|*.txt"));
  EXPECT_EQ(
      ShapeSaveFilter(),
      QStringLiteral("TGA File|*.tga|OBJ File(Mesh of Triangles)|*.obj|OBJ File(Mesh of "
                     "Quadrangles)|*.obj|XML File|*.xml|Collada File|*.dae|glTF binary|*.glb"));
}

TEST_F(ShapeFiles, ReadErrorsReachTheCaller) {
  QFile f(dir.filePath("bad.xml"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<?xml version=\"1.0\"?><doc/>");
  f.close();
  QString error;
  // The file is well-formed XML without the expected document, and the reader's message reaches
  // error unchanged.
  EXPECT_FALSE(LoadShapeFile(*cs, f.fileName(), kDefaultType, &error));
  EXPECT_EQ(error, "XML Read Error: document not found.");
}

// What a reader makes of a file follows the settings handed to it: "Fixed To axis" puts a
// template's end rows on the axis, "MaximizeWithSymmetry" shrinks every read by 127/128.
TEST_F(ShapeFiles, ReadOptionsFollowTheSettingsGiven) {
  const QString path = dir.filePath("ring.txt");
  ASSERT_TRUE(WriteRingTemplate(path));
  for (const bool symmetric : {false, true}) {
    for (const bool fixed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "symmetric " << symmetric << ", fixed " << fixed);
      Settings settings;
      settings.MaximizeWithSymmetry = symmetric;
      settings.FixedToAxis = fixed;
      const ShapeReadOptions options = ShapeReadOptionsFrom(settings);
      EXPECT_EQ(options.maximizeWithSymmetry, symmetric);
      EXPECT_EQ(options.fixedToAxis, fixed);
      QString error;
      ASSERT_TRUE(LoadShapeFile(*cs, path, kDefaultType, &error, nullptr, options))
          << error.toStdString();
      // 0.9921875 is 127/128, so with symmetry on the ring's 0.5 radius becomes 0.49609375.
      const double radius = symmetric ? 0.5 * 0.9921875 : 0.5;
      EXPECT_EQ(cs->CP[0][8][0], radius);
      // Row 8 keeps the radius in every case; row 0 is an end row, which Fixed To axis moves onto
      // the axis at 0.
      EXPECT_EQ(cs->CP[0][0][0], fixed ? 0.0 : radius);
    }
  }
}

TEST_F(ShapeFiles, OverwriteQuestionNumberingAndCancel) {
  const QString path = dir.filePath("s.xml");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("old");
  f.close();

  QString saved;
  prompt.answer = false;
  // With FileOverWrite on, an existing file raises the question, and a "no" gives Declined and
  // leaves "old" in place.
  EXPECT_EQ(SaveShapeFile(*cs, path, saving(), nullptr, &saved), SaveStatus::Declined);
  EXPECT_EQ(prompt.asked, 1);
  EXPECT_EQ(readAll(path), "old");

  // The option step comes before the question (it decides the files): no question then.
  SaveOptions cancel = saving();
  // beforeWrite returning false cancels before the question is reached, so asked stays at 1
  // although the answer is now yes.
  cancel.beforeWrite = [] { return false; };
  prompt.answer = true;
  EXPECT_EQ(SaveShapeFile(*cs, path, cancel, nullptr), SaveStatus::Declined);
  EXPECT_EQ(readAll(path), "old");
  EXPECT_EQ(prompt.asked, 1);

  // With overwriting off, the save takes the next numbered name, s_001.xml, asks nothing, leaves
  // s.xml alone and reports the rename through the notice.
  settings.FileOverWrite = false;
  EXPECT_EQ(SaveShapeFile(*cs, path, saving(), nullptr, &saved), SaveStatus::Saved);
  EXPECT_EQ(saved, dir.filePath("s_001.xml"));
  EXPECT_EQ(readAll(path), "old");
  EXPECT_EQ(notice.text(), "File name was renamed to \"s_001.xml\".");
  EXPECT_EQ(prompt.asked, 1);

  QString error;
  // An unknown extension gives Unsupported and a missing folder gives Failed; both fill error.
  EXPECT_EQ(SaveShapeFile(*cs, dir.filePath("s.unknown"), saving(), &error),
            SaveStatus::Unsupported);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(SaveShapeFile(*cs, dir.filePath("none/s.xml"), saving(), &error), SaveStatus::Failed);
  EXPECT_FALSE(error.isEmpty());
}
