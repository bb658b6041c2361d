/*
 * Tests the settings layer that maps a Settings record to and from an INI file. The file has the
 * sections Setup, TxDraw, Sp3D, OldFile and Collada. SettingsApply sets one field from a key and
 * value, clamping out-of-range numbers or falling back to the default. SettingsLoad fills a record
 * from a file, and SettingsSave writes it back through IniFile, keeping foreign lines and adding
 * missing keys at the end of their section. Each test works in its own TempDir. The default-path
 * test changes XDG_DATA_HOME and HOME, and an EnvGuard restores both afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "settings/ini_file.h"
#include "settings/settings.h"
#include "settings/settings_store.h"
#include "small_disk.h"
#include "temp_dir.h"

using namespace turnel;
using turnel::test::TempDir;

namespace {

// A full turn in radians. ShiftRotateStep is expected to equal this value divided by GridRad.
constexpr double kTwoPi = 6.283185307179586;

std::string fixture(const char* name) {
  return std::string(TURNEL_TEST_DATA) + "/settings/" + name;
}

// Each test gets a fresh folder and a default record. path() puts Setup.ini two folders deep, so a
// save must create those folders first.
class SettingsStore : public ::testing::Test {
 protected:
  TempDir dir;
  Settings settings = SettingsDefaults();  // what the tests read, write and change
  std::string path() const { return dir.file("ORVAE PROJECT/turnel4/Setup.ini"); }
};

// Keeps an environment variable for the length of a test.
class EnvGuard {
 public:
  // Records whether the variable was set and keeps a copy of its text. The destructor then
  // restores the old text, or unsets the variable if it was absent, so a test leaves the
  // environment as it found it.
  explicit EnvGuard(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    had_ = v != nullptr;
    if (had_) old_ = v;
  }
  ~EnvGuard() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is stored, so the name it points to must outlive the guard; the tests pass
  // string literals.
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// The exact text a save of the defaults must produce: every known key in fixed section order with
// CRLF endings. Maximized Window is 0 because the save below passes false. File names are empty,
// so they are written as empty values.
const char* const kFreshFile =
    "[Setup]\r\n"
    "View Level=1\r\n"
    "ZoomBitmap=2\r\n"
    "Pointer Size=3\r\n"
    "Grid=0\r\n"
    "Maximized Window=0\r\n"
    "File OverWrite=1\r\n"
    "PreViewZoom=1.02\r\n"
    "RotateDegreeF=30\r\n"
    "TwistDegreeF=60\r\n"
    "TgaSize=64\r\n"
    "Outline Adjustment=0\r\n"
    "PelmasMode=0\r\n"
    "SculptTransparent=0\r\n"
    "Fixed To axis=1\r\n"
    "GaussRadius=1.5\r\n"
    "RearrangeType=1\r\n"
    "GridRad=36\r\n"
    "Divided Horizontal=1\r\n"
    "3 Panes Display=0\r\n"
    "Cube of preview=1\r\n"
    "PELMAS Background=0\r\n"
    "Auto Split BkImage=1\r\n"
    "Edit Level=1\r\n"
    "Auto Maximize=1\r\n"
    "Output text for VASKO=1\r\n"
    "Simplified display=0\r\n"
    "useDirect2D=1\r\n"
    "MaximizeWithSymmetry=1\r\n"
    "Crystallized=0\r\n"
    "Mesh Size Type=0\r\n"
    "PELMAS Surface=1\r\n"
    "PELMAS Line=0\r\n"
    "Smart ScrollBar=0\r\n"
    "New Sculpt Type=-1\r\n"
    "[TxDraw]\r\n"
    "PenWdith=3\r\n"
    "EraseWidth=10\r\n"
    "PenColor=$000000\r\n"
    "PenColors0=$000000\r\n"
    "PenColors1=$FF0000\r\n"
    "PenColors2=$0000FF\r\n"
    "PenColors3=$FFFFFF\r\n"
    "[Sp3D]\r\n"
    "FocalLength=1\r\n"
    "AroundTargetX=3\r\n"
    "AroundTargetY=4\r\n"
    "[OldFile]\r\n"
    "SclpFile=\r\n"
    "TxtrFile=\r\n"
    "BkgdFile=\r\n"
    "FilterIndex=3\r\n"
    "[Collada]\r\n"
    "Hard Angle=75\r\n"
    "Scale=1\r\n"
    "Optimize Mesh=0\r\n"
    "Save OBJ2=0\r\n"
    "Save LOD=1\r\n"
    "Save Cube Phisics=1\r\n"
    "Uploader Names=0\r\n"
    "Fit Levels=0\r\n"
    "Fit Error=0\r\n";

}  // namespace

TEST_F(SettingsStore, NoFileGivesDefaultsAndSaveWritesEveryKey) {
  // A missing file makes load return false and leaves the record at its defaults. ShiftRotateStep
  // still matches the default GridRad of 36.
  EXPECT_FALSE(SettingsLoad(settings, path()));
  EXPECT_EQ(settings, Settings{});
  EXPECT_DOUBLE_EQ(settings.ShiftRotateStep, kTwoPi / 36);
  ASSERT_TRUE(SettingsSave(settings, path(), false));  // creates both folders
  EXPECT_EQ(test::readAll(path()), kFreshFile);
}

// Every field is set to a non-default value inside its allowed range, then saved and reloaded into
// a fresh record. The texture file must really exist, because a TxtrFile that names no file is
// read back as empty.
TEST_F(SettingsStore, RoundTripOfEveryKey) {
  TempDir texDir;
  const std::string texture = texDir.file("tex.png");
  test::writeAll(texture, "png");
  Settings& s = settings;
  s.ViewLevel = 4;
  s.PointerSize = 7;
  s.Grid = 8;
  s.FileOverWrite = false;
  s.RotateDegreeF = 12.5;
  s.TwistDegreeF = 0.3;
  s.TgaSize = 128;
  s.SculptTransparent = true;
  s.FixedToAxis = false;
  s.GaussRadius = 2.25;
  s.RearrangeType = 3;
  s.GridRad = 72;
  s.DividedHorizontal = false;
  s.ThreePanesDisplay = true;
  s.CubeOfPreview = false;
  s.EditLevel = 4;
  s.AutoMaximize = false;
  s.OutputTextForVASKO = false;
  s.SimplifiedDisplay = true;
  s.MaximizeWithSymmetry = false;
  s.Crystallized = true;
  s.MeshSizeType = 2;
  s.SmartScrollBar = true;
  s.NewSculptType = 2;
  s.SclpFile = "/home/u/My Shapes/vase 1.xml";
  s.TxtrFile = texture;
  s.BkgdFile = "back=ground.png";
  s.FilterIndex = 5;
  s.HardAngle = 42.75;
  s.Scale = 3.3;
  s.OptimizeMesh = 2;
  s.SaveOBJ2 = true;
  s.SaveLOD = false;
  s.SaveCubePhisics = false;
  s.UploaderNames = true;
  s.ZoomBitmap = 8;
  s.PreViewZoom = 1.0 / 3;
  s.PelmasMode = 5;
  s.PelmasSurface = false;
  s.PelmasLine = true;
  s.PelmasBackground = true;
  s.AutoSplitBkImage = false;
  s.UseDirect2D = false;
  s.PenWdith = 100;
  s.EraseWidth = 1;
  s.PenColors = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
  s.PenColor = s.PenColors[0];
  s.FocalLength = 0;
  s.AroundTargetX = 5;
  s.AroundTargetY = 0;
  // This matches GridRad 72, because loading sets ShiftRotateStep from GridRad as 2π/72.
  s.ShiftRotateStep = kTwoPi / 72;
  const Settings saved = s;
  ASSERT_TRUE(SettingsSave(settings, path(), true));
  settings = SettingsDefaults();
  ASSERT_TRUE(SettingsLoad(settings, path()));
  Settings expected = saved;
  expected.MaximizedWindow = true;           // written from the argument
  expected.PreViewZoom = 0.333333333333333;  // 15 significant digits
  EXPECT_EQ(settings, expected);
}

TEST_F(SettingsStore, NormalisesOddValuesFromAFile) {
  // The fixture holds hex, blank, out-of-range and unparsable values. Each expectation below is
  // the value left after clamping, or after falling back to the default.
  ASSERT_TRUE(SettingsLoad(settings, fixture("odd_values.ini")));
  const Settings& s = settings;
  EXPECT_EQ(s.ViewLevel, 2);
  EXPECT_EQ(s.ZoomBitmap, 2);
  EXPECT_EQ(s.PointerSize, 10);  // "$A"
  EXPECT_EQ(s.Grid, 4);          // "0x4"
  EXPECT_EQ(s.RotateDegreeF, 0.125);
  EXPECT_EQ(s.TwistDegreeF, 180);
  EXPECT_EQ(s.TgaSize, 64);
  EXPECT_EQ(s.GaussRadius, 1.5);  // unreadable: default
  EXPECT_EQ(s.RearrangeType, 0);
  EXPECT_EQ(s.EditLevel, 1);
  EXPECT_EQ(s.MeshSizeType, 0);
  EXPECT_TRUE(s.AutoMaximize);
  EXPECT_FALSE(s.OutlineAdjustment);
  EXPECT_EQ(s.GridRad, 36);
  EXPECT_DOUBLE_EQ(s.ShiftRotateStep, kTwoPi / 36);
  EXPECT_FALSE(s.DividedHorizontal);    // blanks and case around the key
  EXPECT_TRUE(s.MaximizeWithSymmetry);  // empty: default
  EXPECT_EQ(s.PenWdith, 100);
  EXPECT_EQ(s.PenColors[1], 0xFF00FF00u);
  EXPECT_EQ(s.PenColors[2], 0xFF000000u);  // unparsable colour
  EXPECT_EQ(s.PenColor, s.PenColors[0]);   // whatever the file said
  EXPECT_EQ(s.SclpFile, "/home/user/shapes/vase.xml");
  EXPECT_EQ(s.TxtrFile, "");  // names no existing file
  EXPECT_EQ(s.BkgdFile, "");  // key missing
  EXPECT_EQ(s.HardAngle, 0);
  EXPECT_EQ(s.Scale, 64);
  EXPECT_EQ(s.OptimizeMesh, 2);
}

// Loading and then saving the fixture keeps its comment, its unknown key and its unknown section
// where they were. Known keys are rewritten on their own lines, and keys the file lacked go at the
// end of their section, before the blank line that ends it. The whole Sp3D section is absent, so
// it is appended at the end. Reloading the result must give the same record.
TEST_F(SettingsStore, SaveRewritesAnExistingFileInPlace) {
  std::filesystem::create_directories(dir.file("ORVAE PROJECT/turnel4"));
  std::filesystem::copy_file(fixture("odd_values.ini"), path());
  ASSERT_TRUE(SettingsLoad(settings, path()));
  ASSERT_TRUE(SettingsSave(settings, path(), false));
  const std::string text = test::readAll(path());
  // Foreign lines stay where they were; known keys keep their lines.
  EXPECT_EQ(text.rfind("; kept comment\r\n[Setup]\r\nView Level=2\r\nZoomBitmap=2\r\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("User Note=keep me\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Extra]\r\nSomething=else\r\n"), std::string::npos);
  EXPECT_NE(text.find("MaximizeWithSymmetry=1\r\nUser Note=keep me\r\n"), std::string::npos);
  EXPECT_NE(text.find("Divided Horizontal=0\r\n"), std::string::npos);
  EXPECT_NE(text.find("Outline Adjustment=0\r\n"), std::string::npos);
  EXPECT_NE(text.find("PenColor=$000000\r\n"), std::string::npos);
  EXPECT_NE(text.find("PenColors1=$00FF00\r\n"), std::string::npos);
  EXPECT_NE(text.find("TxtrFile=\r\n"), std::string::npos);
  // New keys go to the end of their section, before its blank line.
  EXPECT_NE(
      text.find(
          "User Note=keep me\r\nMaximized Window=0\r\nFile OverWrite=1\r\nPreViewZoom=1.02\r\n"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("Optimize Mesh=2\r\nSave OBJ2=0\r\nSave LOD=1\r\nSave Cube Phisics=1\r\n"
                      "Uploader Names=0\r\nFit Levels=0\r\nFit Error=0\r\n\r\n[Extra]"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[Sp3D]\r\nFocalLength=1\r\n"), std::string::npos);  // new section at the end
  // Read back, the file gives the same settings.
  const Settings first = settings;
  settings = SettingsDefaults();
  ASSERT_TRUE(SettingsLoad(settings, path()));
  EXPECT_EQ(settings, first);
}

TEST_F(SettingsStore, GarbageFileGivesDefaults) {
  // The garbage fixture is readable, so load succeeds, but nothing in it changes the defaults.
  // Saving over it and loading again still finds the Grid value that was written. The second
  // load's return value is not checked.
  EXPECT_TRUE(SettingsLoad(settings, fixture("garbage.ini")));
  EXPECT_EQ(settings, Settings{});
  // And a save over such a file still produces a readable one.
  std::filesystem::create_directories(dir.file("ORVAE PROJECT/turnel4"));
  std::filesystem::copy_file(fixture("garbage.ini"), path());
  settings.Grid = 8;
  ASSERT_TRUE(SettingsSave(settings, path(), false));
  settings = SettingsDefaults();
  SettingsLoad(settings, path());
  EXPECT_EQ(settings.Grid, 8);
}

// Each case starts from the defaults and applies one key. read reports whether the value parsed,
// and check examines the field afterwards. Numbers outside a range are clamped, so Pointer Size 21
// becomes 20 and RotateDegreeF 0.1 becomes 0.125. Some fields instead fall back to their default,
// so TgaSize 100 gives 64 and RearrangeType 7 gives 0. An unparsable value leaves the default and
// sets read to false, yet SettingsApply still returns true because the key is known.
TEST_F(SettingsStore, KeysReadWithTheirTypes) {
  struct Case {
    const char* key;
    const char* value;
    bool read;
    bool (*check)(const Settings&);
  } cases[] = {
      {"View Level", "3", true, [](const Settings& s) { return s.ViewLevel == 2; }},
      {"View Level", "0", true, [](const Settings& s) { return s.ViewLevel == 1; }},
      {"View Level", "9", true, [](const Settings& s) { return s.ViewLevel == 4; }},
      {"View Level", "2", true, [](const Settings& s) { return s.ViewLevel == 2; }},
      {"view level", "abc", false, [](const Settings& s) { return s.ViewLevel == 1; }},
      {"RotateDegreeF", "0.1", true, [](const Settings& s) { return s.RotateDegreeF == 0.125; }},
      {"RotateDegreeF", "200", true, [](const Settings& s) { return s.RotateDegreeF == 180; }},
      {"RotateDegreeF", "", false, [](const Settings& s) { return s.RotateDegreeF == 30; }},
      {"TwistDegreeF", "0.125", true, [](const Settings& s) { return s.TwistDegreeF == 0.125; }},
      {"TgaSize", "100", true, [](const Settings& s) { return s.TgaSize == 64; }},
      {"TgaSize", "128", true, [](const Settings& s) { return s.TgaSize == 128; }},
      {"RearrangeType", "7", true, [](const Settings& s) { return s.RearrangeType == 0; }},
      {"RearrangeType", "-1", true, [](const Settings& s) { return s.RearrangeType == 0; }},
      {"RearrangeType", "3", true, [](const Settings& s) { return s.RearrangeType == 3; }},
      {"Edit Level", "3", true, [](const Settings& s) { return s.EditLevel == 1; }},
      {"Edit Level", "4", true, [](const Settings& s) { return s.EditLevel == 4; }},
      {"Pointer Size", "0", true, [](const Settings& s) { return s.PointerSize == 1; }},
      {"Pointer Size", "21", true, [](const Settings& s) { return s.PointerSize == 20; }},
      {"Grid", "-1", true, [](const Settings& s) { return s.Grid == 0; }},
      {"ZoomBitmap", "9", true, [](const Settings& s) { return s.ZoomBitmap == 8; }},
      {"GaussRadius", "-1", true, [](const Settings& s) { return s.GaussRadius == 0; }},
      {"GaussRadius", "3", true, [](const Settings& s) { return s.GaussRadius == 2.5; }},
      {"PelmasMode", "6", true, [](const Settings& s) { return s.PelmasMode == 5; }},
      {"PenWdith", "0", true, [](const Settings& s) { return s.PenWdith == 1; }},
      {"EraseWidth", "101", true, [](const Settings& s) { return s.EraseWidth == 100; }},
      {"Mesh Size Type", "3", true, [](const Settings& s) { return s.MeshSizeType == 2; }},
      {"FocalLength", "-3", true, [](const Settings& s) { return s.FocalLength == 0; }},
      {"AroundTargetX", "6", true, [](const Settings& s) { return s.AroundTargetX == 5; }},
      {"AroundTargetY", "9", true, [](const Settings& s) { return s.AroundTargetY == 5; }},
      {"Hard Angle", "181", true, [](const Settings& s) { return s.HardAngle == 180; }},
      {"Scale", "0.5", true, [](const Settings& s) { return s.Scale == 1; }},
      {"Optimize Mesh", "-1", true, [](const Settings& s) { return s.OptimizeMesh == 0; }},
      {"MaximizeWithSymmetry", "0", true,
       [](const Settings& s) { return !s.MaximizeWithSymmetry; }},
      {"Auto Maximize", "$10", true, [](const Settings& s) { return s.AutoMaximize; }},
      {"Save LOD", "0", true, [](const Settings& s) { return !s.SaveLOD; }},
      {"Save LOD", "yes", false, [](const Settings& s) { return s.SaveLOD; }},
      {"Outline Adjustment", "1", true, [](const Settings& s) { return !s.OutlineAdjustment; }},
      {"Maximized Window", "1", true, [](const Settings& s) { return s.MaximizedWindow; }},
      {"PenColors1", "$00FF00", true,
       [](const Settings& s) { return s.PenColors[1] == 0xFF00FF00u; }},
      {"PenColors0", "$ABCDEF", true,
       [](const Settings& s) {
         // Setting PenColors0 also sets PenColor. The next case shows that a PenColor key on its
         // own is ignored, so PenColor follows PenColors[0].
         return s.PenColors[0] == 0xFFABCDEFu && s.PenColor == 0xFFABCDEFu;
       }},
      {"PenColor", "$ABCDEF", true, [](const Settings& s) { return s.PenColor == 0xFF000000u; }},
      {"SclpFile", "  /a b/c.xml", true,
       [](const Settings& s) { return s.SclpFile == "  /a b/c.xml"; }},
      {"TxtrFile", "/nonexistent/t.png", true,
       [](const Settings& s) { return s.TxtrFile.empty(); }},
      {"GridRad", "0", true,
       [](const Settings& s) { return s.GridRad == 36 && std::isfinite(s.ShiftRotateStep); }},
      {"GridRad", "-4", true,
       [](const Settings& s) { return s.GridRad == 36 && s.ShiftRotateStep > 0; }},
      {"GridRad", "72", true, [](const Settings& s) { return s.ShiftRotateStep == kTwoPi / 72; }},
      {"FilterIndex", "-7", true, [](const Settings& s) { return s.FilterIndex == -7; }},
      {"PreViewZoom", "1e3", true, [](const Settings& s) { return s.PreViewZoom == 1000; }},
  };
  for (const auto& c : cases) {
    settings = SettingsDefaults();
    // read starts as the opposite of the expected flag, so a SettingsApply call that never writes
    // it makes the check fail.
    bool read = !c.read;
    EXPECT_TRUE(SettingsApply(settings, c.key, c.value, &read)) << c.key << "=" << c.value;
    EXPECT_EQ(read, c.read) << c.key << "=" << c.value;
    EXPECT_TRUE(c.check(settings)) << c.key << "=" << c.value;
  }
  settings = SettingsDefaults();
  // Keys are matched after trimming blanks and without regard to case. An unknown key or an empty
  // key returns false and sets read to false.
  EXPECT_TRUE(SettingsApply(settings, " tgasize ", "128"));
  EXPECT_EQ(settings.TgaSize, 128);
  bool read = true;
  EXPECT_FALSE(SettingsApply(settings, "No Such Key", "1", &read));
  EXPECT_FALSE(read);
  EXPECT_FALSE(SettingsApply(settings, "", "1"));
}

TEST_F(SettingsStore, ExistingTextureFileIsKept) {
  const std::string texture = dir.file("texture.png");
  test::writeAll(texture, "x");
  // TxtrFile is kept only when it names an existing file that is not a directory; otherwise it
  // becomes empty.
  EXPECT_TRUE(SettingsApply(settings, "TxtrFile", texture));
  EXPECT_EQ(settings.TxtrFile, texture);
  // A folder of that name is not a texture file.
  EXPECT_TRUE(SettingsApply(settings, "TxtrFile", dir.path()));
  EXPECT_EQ(settings.TxtrFile, "");
}

TEST_F(SettingsStore, UnwritableFolderIsNotACrash) {
  // The parent of the target path is a regular file, so the folders cannot be created. Save fails,
  // and load fails and leaves the defaults in place.
  test::writeAll(dir.file("blocker"), "file, not folder");
  const std::string bad = dir.file("blocker/ORVAE PROJECT/turnel4/Setup.ini");
  EXPECT_FALSE(SettingsSave(settings, bad, false));
  EXPECT_FALSE(SettingsLoad(settings, bad));
  EXPECT_EQ(settings, Settings{});
}

TEST_F(SettingsStore, DefaultsAreTheBuiltInRecord) {
  const Settings defaults = SettingsDefaults();
  EXPECT_EQ(defaults, Settings{});
  // The built-in defaults must already satisfy the rule that ShiftRotateStep equals 2π divided by
  // GridRad.
  EXPECT_DOUBLE_EQ(defaults.ShiftRotateStep, kTwoPi / defaults.GridRad);
}

TEST_F(SettingsStore, RecordsNeverSeeEachOther) {
  // Reading, changing and writing one record leaves every other alone: the window and the
  // command-line tool each own theirs.
  const Settings other = SettingsDefaults();
  settings.Grid = 8;
  ASSERT_TRUE(SettingsSave(settings, path(), false));
  ASSERT_TRUE(SettingsLoad(settings, path()));
  EXPECT_TRUE(SettingsApply(settings, "TgaSize", "128"));
  EXPECT_EQ(other, Settings{});
  Settings second = SettingsDefaults();
  ASSERT_TRUE(SettingsLoad(second, path()));
  EXPECT_EQ(second.Grid, 8);
  EXPECT_TRUE(SettingsApply(second, "Grid", "3"));
  ASSERT_TRUE(SettingsSave(second, path(), false));
  EXPECT_EQ(settings.Grid, 8);
  Settings read = SettingsDefaults();
  ASSERT_TRUE(SettingsLoad(read, path()));
  EXPECT_EQ(read.Grid, 3);
  EXPECT_EQ(read.TgaSize, 64);
}

TEST_F(SettingsStore, DefaultPathFollowsTheDataFolder) {
  EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
  // An absolute XDG_DATA_HOME is used, with its trailing slash not doubled. A relative one is
  // ignored in favour of HOME plus '.local/share'. With neither variable set, the path is empty
  // and both default-path forms fail.
  setenv("XDG_DATA_HOME", "/data/share/", 1);
  EXPECT_EQ(SettingsDefaultPath(), "/data/share/ORVAE PROJECT/turnel4/Setup.ini");
  setenv("XDG_DATA_HOME", "relative/share", 1);  // not absolute: ignored
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(SettingsDefaultPath(), "/home/someone/.local/share/ORVAE PROJECT/turnel4/Setup.ini");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(SettingsDefaultPath(), "/home/someone/.local/share/ORVAE PROJECT/turnel4/Setup.ini");
  unsetenv("HOME");
  EXPECT_EQ(SettingsDefaultPath(), "");
  EXPECT_FALSE(SettingsSave(settings, false));
  EXPECT_FALSE(SettingsLoad(settings));

  // The default-path forms create the folders and use the file there.
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  EXPECT_FALSE(SettingsLoad(settings));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("ORVAE PROJECT/turnel4")));
  settings.Grid = 4;
  EXPECT_TRUE(SettingsSave(settings, true));
  settings = SettingsDefaults();
  EXPECT_TRUE(SettingsLoad(settings));
  EXPECT_EQ(settings.Grid, 4);
  EXPECT_TRUE(settings.MaximizedWindow);
}

TEST_F(SettingsStore, AFullDiskKeepsTheOldFileAndSaysWhy) {
  test::SmallDisk disk;
  // skipReason() is non-empty when the small disk is not available, and then the test is skipped.
  if (!disk.skipReason().empty()) GTEST_SKIP() << disk.skipReason();
  ASSERT_TRUE(disk.put("Setup.ini", "[Setup]\r\nGrid=5\r\n"));
  disk.fill();
  std::string error;
  // With no space left, save fails and fills error with the quoted path and the system's message.
  // The old file keeps its text, and only Setup.ini and the filler remain in the folder.
  EXPECT_FALSE(SettingsSave(settings, disk.file("Setup.ini"), false, &error));
  EXPECT_EQ(error, "Cannot write \"" + disk.file("Setup.ini") + "\": No space left on device");
  EXPECT_EQ(disk.get("Setup.ini"), "[Setup]\r\nGrid=5\r\n");
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(disk.path())) entries += e.exists();
  EXPECT_EQ(entries, 2u);  // Setup.ini and the filler: no temporary file left
}
