// Every save writes a set of files, and the "File OverWrite" rule covers the whole set:
// one question naming the existing files it would replace, or one numbered base under
// which none of the set's files exists. A table of save types x existing files x rule.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "files/file_naming.h"
#include "files/user_prompt.h"
#include "qstring_print.h"
#include "saving.h"
#include "session/shape_files.h"
#include "settings/settings.h"

using namespace turnel;

namespace {

// One row of the table: chosen is the path handed to SaveShapeFile, and files lists the names a
// save must produce when nothing is numbered. The test plants files.back() as the old file, so for
// a one-file type that is the main file itself and for a set it is a side file.
struct SaveType {
  const char* name;
  const char* chosen;                          // the name the user gives
  // Runs after settings are reset to defaults, so a row changes only what differs; collada-obj2,
  // for example, turns LOD and cube physics off and OBJ2 on, which leaves a set of four files.
  std::function<void(TCS&, Settings&)> setUp;  // grid and settings
  QStringList files;                           // what a save of base "v" writes, main file first
};

// Every row but prims uses the 17 x 17 sphere from small; prims builds a 65 x 33 plane and expects
// v-01.tga, v-02.tga and v.txt.
std::vector<SaveType> saveTypes() {
  auto small = [](TCS& cs, Settings&) { CSNew(cs, SCTYPE_SPHERE, 17, 17, {}); };
  return {
      {"xml", "v.xml", small, {"v.xml"}},
      {"tga", "v.tga", small, {"v.tga"}},
      {"png", "v.png", small, {"v.png"}},
      {"prims",
       "v.tga",
       [](TCS& cs, Settings&) { CSNew(cs, SCTYPE_PLANE, 65, 33, {}); },
       {"v-01.tga", "v-02.tga", "v.txt"}},
      {"obj", "v.obj", small, {"v.obj", "v.mtl", "v.png"}},
      {"collada",
       "v.dae",
       small,
       {"v-high.dae", "v-medium.dae", "v-low.dae", "v-lowest.dae", "v-tx.png", "v-phisics.dae"}},
      {"collada-obj2",
       "v.dae",
       [](TCS& cs, Settings& s) {
         CSNew(cs, SCTYPE_SPHERE, 17, 17, {});
         s.SaveLOD = false;
         s.SaveOBJ2 = true;
         s.SaveCubePhisics = false;
       },
       {"v.dae", "v-tx.png", "v-Collada.mtl", "v-Collada.obj"}},
      {"collada-uploader-names",
       "v.dae",
       [](TCS& cs, Settings& s) {
         CSNew(cs, SCTYPE_SPHERE, 17, 17, {});
         s.UploaderNames = true;
       },
       {"v.dae", "v_LOD2.dae", "v_LOD1.dae", "v_LOD0.dae", "v-tx.png", "v_PHYS.dae"}},
      {"gltf", "v.glb", small, {"v.glb", "v_LOD2.glb", "v_LOD1.glb", "v_LOD0.glb", "v_PHYS.glb"}},
  };
}

// Replaces the first character of each name, the base "v", with "v_001", so "v-high.dae" becomes
// "v_001-high.dae" and "v_LOD2.glb" becomes "v_001_LOD2.glb". This only works because every row
// uses the one-letter base v.
QStringList numbered(const QStringList& files) {
  QStringList out;
  for (const QString& f : files) out << QString(f).replace(0, 1, "v_001");
  return out;
}

// An unopenable file gives an empty array, so a missing old file compares unequal to "old" instead
// of stopping the test.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FileSets : public ::testing::Test, protected Saving {
 protected:
  std::unique_ptr<TCS> cs = NewTCS();
};

}  // namespace

// 9 rows x 3 existing states x 3 rules make 81 cases; SCOPED_TRACE labels each failure with the
// row name and the enum ordinals.
TEST_F(FileSets, EverySaveTypeUnderEveryRule) {
  enum class Rule { AskNo, AskYes, Number };
  enum class Existing { None, LastOfSet, Neighbour };
  for (const SaveType& type : saveTypes()) {
    for (Existing existing : {Existing::None, Existing::LastOfSet, Existing::Neighbour}) {
      for (Rule rule : {Rule::AskNo, Rule::AskYes, Rule::Number}) {
        SCOPED_TRACE(::testing::Message()
                     << type.name << " existing " << int(existing) << " rule " << int(rule));
        // The fixture lives for the whole test, not for each case, so without this reset the
        // questions and notice of an earlier case would break the checks of the next.
        settings = Settings{};
        notice.clear();
        prompt.questions.clear();
        type.setUp(*cs, settings);
        QTemporaryDir dir;
        // Report lists hold full paths, while entryList gives bare names; in turns names into
        // paths in this case's directory.
        auto in = [&](const QStringList& names) {
          QStringList paths;
          for (const QString& n : names) paths << dir.filePath(n);
          return paths;
        };
        // An old file of the set (the last one: the main file comes first), or one
        // beside it that no save of this type writes.
        const QString old = existing == Existing::LastOfSet   ? type.files.back()
                            : existing == Existing::Neighbour ? QStringLiteral("v.bak")
                                                              : QString();
        if (!old.isEmpty()) {
          QFile f(dir.filePath(old));
          ASSERT_TRUE(f.open(QIODevice::WriteOnly));
          f.write("old");
        }
        // Only LastOfSet collides with the set. The neighbour v.bak is in no row's list, so it
        // must cause neither a question nor numbering, and it must stay untouched.
        const bool taken = existing == Existing::LastOfSet;
        // Number means FileOverWrite off; the two Ask rules both turn it on and differ only in the
        // prompt's answer.
        settings.FileOverWrite = rule != Rule::Number;
        prompt.answer = rule == Rule::AskYes;

        QString error, saved;
        SaveReport report;
        const SaveStatus st =
            SaveShapeFile(*cs, dir.filePath(type.chosen), saving(), &error, &saved, &report);
        const QStringList after = QDir(dir.path()).entryList(QDir::Files);

        // A question comes only when a file of the set is taken under an Ask rule.
        if (rule != Rule::Number && taken) {
          // One question, naming exactly the file it would replace.
          ASSERT_EQ(prompt.questions.size(), 1);
          EXPECT_EQ(prompt.questions[0], old + " already exists.\r\nDo you want to replace it?");
        } else {
          EXPECT_TRUE(prompt.questions.isEmpty());
        }
        // On a decline nothing is written: the old file stays the only file, with its content.
        // continue skips the checks for a finished save.
        if (rule == Rule::AskNo && taken) {
          EXPECT_EQ(st, SaveStatus::Declined);
          EXPECT_EQ(report.existing, in({old}));
          EXPECT_TRUE(report.written.isEmpty());
          EXPECT_EQ(after, QStringList{old});
          EXPECT_EQ(readAll(dir.filePath(old)), "old");
          continue;
        }
        ASSERT_EQ(st, SaveStatus::Saved) << error.toStdString();
        // With Number and a taken name the whole set moves to v_001, even though only one of its
        // files collided.
        const QStringList want = rule == Rule::Number && taken ? numbered(type.files) : type.files;
        EXPECT_EQ(report.planned, in(want));
        // written is sorted before comparing because only planned is checked in order.
        QStringList written = report.written;
        written.sort();
        QStringList wantSorted = in(want);
        wantSorted.sort();
        EXPECT_EQ(written, wantSorted);
        for (const QString& f : want) EXPECT_TRUE(after.contains(f)) << f.toStdString();
        if (!old.isEmpty()) {
          // The old content survives unless AskYes replaced it; under Number the set moved away
          // from it.
          EXPECT_EQ(readAll(dir.filePath(old)) == "old", !(taken && rule == Rule::AskYes));
        }
        // Example: obj under Number with v.mtl taken gives want v_001.obj, v_001.mtl and
        // v_001.png; old v.mtl is not in want, so 4 files. Under AskYes, v.mtl is in want, so 3.
        EXPECT_EQ(after.size(), want.size() + (old.isEmpty() || want.contains(old) ? 0 : 1));
        // The notice names every file of a renamed set, and nothing otherwise.
        if (rule == Rule::Number && taken) {
          QStringList lines;
          for (const QString& w : report.written)
            lines << "File name was renamed to \"" + QFileInfo(w).fileName() + "\".";
          EXPECT_EQ(notice.text(), lines.join("\r\n"));
        } else {
          EXPECT_TRUE(notice.isEmpty());
        }
      }
    }
  }
}

// pot.dae belongs to no OBJ set, so the plural question names only pot.mtl and pot.png, in the
// set's order. Declining leaves all three files as they were and writes no pot.obj.
TEST_F(FileSets, TheQuestionListsEveryExistingFileOfTheSet) {
  CSNew(*cs, SCTYPE_SPHERE, 17, 17, {});
  QTemporaryDir dir;
  // pot.png and pot.mtl from an earlier export, and pot.obj's neighbour pot.dae.
  for (const char* name : {"pot.png", "pot.mtl", "pot.dae"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  prompt.answer = false;
  SaveReport report;
  EXPECT_EQ(SaveShapeFile(*cs, dir.filePath("pot.obj"), saving(), nullptr, nullptr, &report),
            SaveStatus::Declined);
  ASSERT_EQ(prompt.questions.size(), 1);
  EXPECT_EQ(prompt.questions[0],
            "These files already exist:\r\npot.mtl\r\npot.png\r\nDo you want to replace them?");
  EXPECT_EQ(report.existing, (QStringList{dir.filePath("pot.mtl"), dir.filePath("pot.png")}));
  for (const char* name : {"pot.png", "pot.mtl", "pot.dae"})
    EXPECT_EQ(readAll(dir.filePath(name)), "old");
  EXPECT_FALSE(QFile::exists(dir.filePath("pot.obj")));
}
