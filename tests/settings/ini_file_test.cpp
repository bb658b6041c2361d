/*
 * Checks the INI reader and writer and the text encoders used by the settings code. Parsed text is
 * looked up by section and key without regard to case, and only the first section of a given name
 * is read. setValue rewrites a key's line in place or adds it at the end of its section, and
 * text() writes every line with CRLF endings. The save and load tests use real files in a TempDir:
 * a failed save must leave no temporary file behind, and load must refuse anything that is not a
 * small regular file. The integer, float and colour encoders are checked against tables of text
 * and expected values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "settings/ini_file.h"
#include "temp_dir.h"

using namespace turnel;
using turnel::test::TempDir;

// Lines with no '=' or with an empty key are skipped, and keys and values are trimmed of blanks.
// Only the first '=' splits a line, so Path keeps 'C:\a=b.txt'. A key that comes before any
// section header belongs to no section, so 'top' is not found in Setup.
TEST(IniFile, ReadsSectionsAndKeysWithoutRegardToCase) {
  IniFile ini;
  // The first line has a byte prefix before its ';', and line endings mix CRLF and LF. The lookups
  // below only pass if the parser skips that prefix and strips a trailing CR.
  ini.parse(
      "\xEF\xBB\xBF; comment=not a key\n"
      "top=outside any section\r\n"
      "[Setup]\r\n"
      "  View Level = 2 \r\n"
      "Empty=\n"
      "no equals sign\n"
      "=no key\n"
      "Path=C:\\a=b.txt\n"
      "[ txdraw ]\n"
      "PenWdith=7\n"
      "[Setup]\n"
      "View Level=4\n"
      "Late=1\n");
  EXPECT_EQ(ini.value("Setup", "View Level"), "2");
  EXPECT_EQ(ini.value("setup", "VIEW LEVEL"), "2");
  EXPECT_EQ(ini.value("Setup", "Empty"), "");
  EXPECT_EQ(ini.value("Setup", "Path"), "C:\\a=b.txt");
  // The header '[ txdraw ]' is trimmed and matched without regard to case, so 'TxDraw' finds it.
  // Its key PenWdith is then not visible from Setup.
  EXPECT_EQ(ini.value("TxDraw", "PenWdith"), "7");
  EXPECT_FALSE(ini.value("Setup", "PenWdith"));
  EXPECT_FALSE(ini.value("Setup", "no equals sign"));
  EXPECT_FALSE(ini.value("Setup", "top"));
  EXPECT_FALSE(ini.value("Setup", "; comment"));
  EXPECT_FALSE(ini.value("Missing", "View Level"));
  // Only the first section of a name is read, as the profile functions do.
  EXPECT_FALSE(ini.value("Setup", "Late"));
}

// A rewritten line takes the key as spelled in the setValue call, so 'View Level' becomes 'view
// level'. Lines that setValue does not touch, such as 'Odd Line' and 'x = 1', keep their text and
// only get CRLF endings. A new key goes after the section's last non-blank line, so TgaSize lands
// before the blank line ahead of [Other]. An unknown section such as Collada is appended at the
// end of the file.
TEST(IniFile, RewritesInPlaceAndAppendsAtTheEndOfTheSection) {
  IniFile ini;
  ini.parse(
      "; header\n"
      "[Setup]\n"
      "View Level=1\n"
      "Odd Line\n"
      "Grid=0\n"
      "\n"
      "[Other]\n"
      "x = 1\n");
  ini.setValue("Setup", "view level", "4");
  ini.setValue("Setup", "TgaSize", "128");
  ini.setValue("Other", "y", "2");
  ini.setValue("Collada", "Scale", "1.5");
  EXPECT_EQ(ini.text(),
            "; header\r\n"
            "[Setup]\r\n"
            "view level=4\r\n"
            "Odd Line\r\n"
            "Grid=0\r\n"
            "TgaSize=128\r\n"
            "\r\n"
            "[Other]\r\n"
            "x = 1\r\n"
            "y=2\r\n"
            "[Collada]\r\n"
            "Scale=1.5\r\n");
  EXPECT_EQ(ini.value("Setup", "View Level"), "4");
  EXPECT_EQ(ini.value("Collada", "Scale"), "1.5");
}

// With no parsed text, each section is created on its first write. Later keys join the end of
// their section, so a, e and g stay together under [Setup] even though other sections were written
// in between.
TEST(IniFile, FreshFileKeepsTheOrderOfFirstWrites) {
  IniFile ini;
  ini.setValue("Setup", "a", "1");
  ini.setValue("TxDraw", "b", "2");
  ini.setValue("Sp3D", "c", "3");
  ini.setValue("OldFile", "d", "4");
  ini.setValue("Setup", "e", "5");
  ini.setValue("Collada", "f", "6");
  ini.setValue("Setup", "g", "7");
  EXPECT_EQ(ini.text(),
            "[Setup]\r\na=1\r\ne=5\r\ng=7\r\n[TxDraw]\r\nb=2\r\n[Sp3D]\r\nc=3\r\n"
            "[OldFile]\r\nd=4\r\n[Collada]\r\nf=6\r\n");
}

TEST(IniFile, LineBreaksInValuesCannotInjectKeys) {
  IniFile ini;
  // CR and LF are dropped from the value, not escaped. The '[Setup]' inside the value therefore
  // stays part of the SclpFile line, and a reparse finds no Setup section.
  ini.setValue("OldFile", "SclpFile", "/tmp/a\r\n[Setup]\nView Level=4");
  EXPECT_EQ(ini.text(), "[OldFile]\r\nSclpFile=/tmp/a[Setup]View Level=4\r\n");
  IniFile back;
  back.parse(ini.text());
  EXPECT_FALSE(back.value("Setup", "View Level"));
  EXPECT_EQ(back.value("OldFile", "SclpFile"), "/tmp/a[Setup]View Level=4");
}

// What is written reads back as written, so a second save gives the same text: blanks
// that only the dropped NULs and line breaks kept inside the value are trimmed on writing,
// as the reader would trim them.
TEST(IniFile, WrittenValuesReadBackTheSame) {
  using namespace std::string_literals;
  // Each case pairs the value given to setValue with the line text() must write. Trace for the
  // first case: dropping the NULs leaves '/home/vase  \t', and trimming that gives '/home/vase'.
  // In the same way, ' \0 /tmp/a b\r\n ' becomes '/tmp/a b', and a lone NUL becomes an empty
  // value.
  const struct {
    std::string value, line;
  } cases[] = {{"/home/vas\0\0e  \0\0\t"s, "SclpFile=/home/vase"},
               {" \0 /tmp/a b\r\n "s, "SclpFile=/tmp/a b"},
               {"\0"s, "SclpFile="},
               {"plain"s, "SclpFile=plain"}};
  for (const auto& c : cases) {
    IniFile ini;
    ini.setValue("OldFile", "SclpFile", c.value);
    EXPECT_EQ(ini.text(), "[OldFile]\r\n" + c.line + "\r\n") << c.line;
    IniFile back;
    back.parse(ini.text());
    const auto read = back.value("OldFile", "SclpFile");
    ASSERT_TRUE(read) << c.line;
    // Writing back what was read must give identical text, so a second save of the same settings
    // changes nothing.
    back.setValue("OldFile", "SclpFile", *read);
    EXPECT_EQ(back.text(), ini.text()) << c.line;
  }
}

TEST(IniFile, SaveAndLoad) {
  TempDir dir;
  const std::string path = dir.file("Setup.ini");
  IniFile ini;
  // load returns false for a file that does not exist yet; the setValue and save that follow still
  // work on the empty object.
  EXPECT_FALSE(ini.load(path));  // missing
  ini.setValue("Setup", "Grid", "4");
  ASSERT_TRUE(ini.save(path));
  EXPECT_EQ(test::readAll(path), "[Setup]\r\nGrid=4\r\n");
  IniFile back;
  ASSERT_TRUE(back.load(path));
  EXPECT_EQ(back.value("Setup", "Grid"), "4");
  // No temporary file is left behind.
  int files = 0;
  // Only regular files are counted, so a leftover temporary file would make the count 2.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(IniFile, FailedSaveLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  // A folder where the file should be: the rename must fail.
  const std::string blocked = dir.file("Setup.ini");
  // A directory with a file inside sits where Setup.ini should go. The save must fail without
  // touching what the directory holds.
  std::filesystem::create_directory(blocked);
  test::writeAll(blocked + "/inside", "keep");
  IniFile ini;
  ini.setValue("Setup", "Grid", "4");
  EXPECT_FALSE(ini.save(blocked));
  EXPECT_EQ(test::readAll(blocked + "/inside"), "keep");
  int entries = 0;
  // Every entry is counted here, not only regular files, so any leftover of any kind would raise
  // the count above 1.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  // A parent that is a file: the temporary cannot even be created.
  test::writeAll(dir.file("plain"), "x");
  // The parent of the target is a regular file, so saving fails before any rename is tried; an
  // empty path fails as well.
  EXPECT_FALSE(ini.save(dir.file("plain") + "/Setup.ini"));
  EXPECT_FALSE(ini.save(""));
}

TEST(IniFile, RefusesWhatIsNotASmallRegularFile) {
  TempDir dir;
  IniFile ini;
  // A directory, a device that is not a regular file, and an empty path are all refused.
  EXPECT_FALSE(ini.load(dir.path()));
  EXPECT_FALSE(ini.load("/dev/null"));
  EXPECT_FALSE(ini.load(""));
  const std::string big = dir.file("big.ini");
  // A valid header plus kMaxFileSize filler bytes is over the size limit. The load is refused, and
  // no value from that file can be read afterwards.
  test::writeAll(big, "[Setup]\nGrid=4\n" + std::string(IniFile::kMaxFileSize, ';'));
  EXPECT_FALSE(ini.load(big));
  EXPECT_FALSE(ini.value("Setup", "Grid"));
  const std::string garbage = std::string(TURNEL_TEST_DATA) + "/settings/garbage.ini";
  // The garbage fixture is small and regular, so it loads, but it yields no Setup value.
  EXPECT_TRUE(ini.load(garbage));  // readable; what it holds is another matter
  EXPECT_FALSE(ini.value("Setup", "View Level"));
}

// Accepted forms are an optional sign, then decimal digits or hex digits after '$', '0x' or '0X',
// with surrounding blanks trimmed. Hex is read as 32 bits, so '$FFFFFFFF' gives -1 and '$80000000'
// gives INT32_MIN. A sign in front negates the hex value, so '-$10' gives -16. Anything that needs
// more than 32 bits, such as '$100000000' or 2147483648, gives nullopt, as do trailing characters
// and a prefix with no digits after it.
TEST(IniEncoding, Integers) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> v;
  } cases[] = {
      {"12", 12},
      {"-5", -5},
      {"+7", 7},
      {" 42 ", 42},
      {"$1F", 31},
      {"$1f", 31},
      {"0x1f", 31},
      {"0X10", 16},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"1.5", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"$G", std::nullopt},
      {"--1", std::nullopt},
      {"1 2", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(IniParseInt(c.text), c.v) << '"' << c.text << '"';
}

// '.' is always accepted, and the given separator is accepted as well: '1.02' reads with ',' but
// '1,02' does not read with '.'. nan, inf, the out-of-range '1e999', hex, a doubled sign and a
// second separator all give nullopt. The last case uses a two-byte separator.
TEST(IniEncoding, FloatsReadWithEitherSeparator) {
  struct Case {
    const char* text;
    const char* sep;
    std::optional<double> v;
  } cases[] = {
      {"30", ".", 30},
      {"1.02", ".", 1.02},
      {"1,02", ",", 1.02},
      {"1.02", ",", 1.02},
      {"1,02", ".", std::nullopt},
      {" -0.5 ", ".", -0.5},
      {"+2.5", ".", 2.5},
      {"1e3", ".", 1000},
      {"1E-2", ",", 0.01},
      {"", ".", std::nullopt},
      {"  ", ".", std::nullopt},
      {"abc", ".", std::nullopt},
      {"1.2.3", ".", std::nullopt},
      {"+-1", ".", std::nullopt},
      {"nan", ".", std::nullopt},
      {"inf", ".", std::nullopt},
      {"-inf", ".", std::nullopt},
      {"1e999", ".", std::nullopt},
      {"0x10", ".", std::nullopt},
      {"5.", ".", 5},
      {".5", ".", 0.5},
      {"1\xC2\xA0"
       "5",
       "\xC2\xA0", 1.5},
  };
  for (const auto& c : cases) EXPECT_EQ(IniParseFloat(c.text, c.sep), c.v) << '"' << c.text << '"';
}

// Output is the shortest form that fits in 15 significant digits, using the given separator. For
// example, 0.1+0.2 becomes '0.3' and 1/3 becomes fifteen 3s. Large values switch to exponent form,
// as '1e+20' does.
TEST(IniEncoding, FloatsWriteShortestUpTo15Digits) {
  struct Case {
    double v;
    const char* sep;
    const char* text;
  } cases[] = {
      {30, ".", "30"},         {1.02, ".", "1.02"},
      {0.125, ".", "0.125"},   {1.5, ",", "1,5"},
      {100, ".", "100"},       {-2.5, ".", "-2.5"},
      {0.1 + 0.2, ".", "0.3"}, {1.0 / 3, ".", "0.333333333333333"},
      {1e20, ".", "1e+20"},    {0.0001, ".", "0.0001"},
      {0, ".", "0"},           {123456789012345678.0, ",", "1,23456789012346e+17"},
      {180, ".", "180"},       {2.5, ".", "2.5"},
      {75, ".", "75"},
  };
  for (const auto& c : cases) EXPECT_EQ(IniFormatFloat(c.v, c.sep), c.text) << c.v;

  // Whatever has a 15-digit form reads back exactly.
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> dist(-1000, 1000);
  // Each random value is first cut to 1 to 15 significant digits, so it has an exact 15-digit
  // form. Its formatted text must read back to the same double and be at most one character longer
  // than the snprintf text. The fixed seed makes every run draw the same values.
  for (int k = 0; k < 2000; ++k) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*g", 1 + int(rng() % 15), dist(rng));
    const double v = std::strtod(buf, nullptr);
    const std::string text = IniFormatFloat(v, ",");
    ASSERT_EQ(IniParseFloat(text, ","), v) << text;
    ASSERT_LE(text.size(), std::string(buf).size() + 1) << text << " vs " << buf;
  }
}

// Writing keeps '$' plus six hex digits of the low 24 bits and drops the top byte. Parsing keeps
// the low 24 bits and sets the top byte to FF, so '65280' (0x00FF00) gives 0xFF00FF00 and '-1'
// gives 0xFFFFFFFF. Unreadable or empty text gives 0xFF000000.
TEST(IniEncoding, Colours) {
  EXPECT_EQ(IniFormatColour(0xFF12AB34u), "$12AB34");
  EXPECT_EQ(IniFormatColour(0x00000000u), "$000000");
  EXPECT_EQ(IniFormatColour(0x80FFFFFFu), "$FFFFFF");
  EXPECT_EQ(IniParseColour("$00FF00"), 0xFF00FF00u);
  EXPECT_EQ(IniParseColour("$ff00ff00"), 0xFF00FF00u);  // only the low 24 bits count
  EXPECT_EQ(IniParseColour("65280"), 0xFF00FF00u);
  EXPECT_EQ(IniParseColour("-1"), 0xFFFFFFFFu);
  EXPECT_EQ(IniParseColour("garbage"), 0xFF000000u);
  EXPECT_EQ(IniParseColour(""), 0xFF000000u);
}
