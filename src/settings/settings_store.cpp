/*
 * Ties every persisted Settings field to a section and key of Setup.ini through the kKeys table.
 * Each entry holds a member pointer, or a ColourRef for the pen colours, inside a variant; readKey
 * and writeKey visit that variant to choose the encoding by type. SettingsLoad reads every key and
 * then lets SettingsNormalize clamp the values and recompute ShiftRotateStep. SettingsSave first
 * loads the existing file so that lines it does not know survive, then writes every key in table
 * order. SettingsApply sets a single key by name through the same table and normalizes afterwards.
 */
#include "settings/settings_store.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <variant>

#include "settings/ini_file.h"
#include "settings/settings.h"

namespace turnel {

namespace {

namespace fs = std::filesystem;

// A colour key: index into PenColors, or -1 for PenColor.
struct ColourRef {
  // A negative index selects PenColor, and 0 to 3 select PenColors; the table uses only -1 to 3,
  // and nothing here checks the range.
  int index;
};

using Field = std::variant<int Settings::*, bool Settings::*, double Settings::*,
                           std::string Settings::*, ColourRef>;

// section and key are matched without regard to ASCII case, both in the file and in SettingsApply.
struct KeyDef {
  const char* section;
  const char* key;
  Field field;
};

// Every key, in the order in which the file is written.
const KeyDef kKeys[] = {
    {"Setup", "View Level", &Settings::ViewLevel},
    {"Setup", "ZoomBitmap", &Settings::ZoomBitmap},
    {"Setup", "Pointer Size", &Settings::PointerSize},
    {"Setup", "Grid", &Settings::Grid},
    {"Setup", "Maximized Window", &Settings::MaximizedWindow},
    {"Setup", "File OverWrite", &Settings::FileOverWrite},
    {"Setup", "PreViewZoom", &Settings::PreViewZoom},
    {"Setup", "RotateDegreeF", &Settings::RotateDegreeF},
    {"Setup", "TwistDegreeF", &Settings::TwistDegreeF},
    {"Setup", "TgaSize", &Settings::TgaSize},
    {"Setup", "Outline Adjustment", &Settings::OutlineAdjustment},
    {"Setup", "PelmasMode", &Settings::PelmasMode},
    {"Setup", "SculptTransparent", &Settings::SculptTransparent},
    {"Setup", "Fixed To axis", &Settings::FixedToAxis},
    {"Setup", "GaussRadius", &Settings::GaussRadius},
    {"Setup", "RearrangeType", &Settings::RearrangeType},
    {"Setup", "GridRad", &Settings::GridRad},
    {"Setup", "Divided Horizontal", &Settings::DividedHorizontal},
    {"Setup", "3 Panes Display", &Settings::ThreePanesDisplay},
    {"Setup", "Cube of preview", &Settings::CubeOfPreview},
    {"Setup", "PELMAS Background", &Settings::PelmasBackground},
    {"Setup", "Auto Split BkImage", &Settings::AutoSplitBkImage},
    {"Setup", "Edit Level", &Settings::EditLevel},
    {"Setup", "Auto Maximize", &Settings::AutoMaximize},
    {"Setup", "Output text for VASKO", &Settings::OutputTextForVASKO},
    {"Setup", "Simplified display", &Settings::SimplifiedDisplay},
    {"Setup", "useDirect2D", &Settings::UseDirect2D},
    {"Setup", "MaximizeWithSymmetry", &Settings::MaximizeWithSymmetry},
    {"Setup", "Crystallized", &Settings::Crystallized},
    {"Setup", "Mesh Size Type", &Settings::MeshSizeType},
    {"TxDraw", "PenWdith", &Settings::PenWdith},
    {"TxDraw", "EraseWidth", &Settings::EraseWidth},
    {"TxDraw", "PenColor", ColourRef{-1}},
    {"TxDraw", "PenColors0", ColourRef{0}},
    {"TxDraw", "PenColors1", ColourRef{1}},
    {"TxDraw", "PenColors2", ColourRef{2}},
    {"TxDraw", "PenColors3", ColourRef{3}},
    {"Sp3D", "FocalLength", &Settings::FocalLength},
    {"Sp3D", "AroundTargetX", &Settings::AroundTargetX},
    {"Sp3D", "AroundTargetY", &Settings::AroundTargetY},
    {"OldFile", "SclpFile", &Settings::SclpFile},
    {"OldFile", "TxtrFile", &Settings::TxtrFile},
    {"OldFile", "BkgdFile", &Settings::BkgdFile},
    {"OldFile", "FilterIndex", &Settings::FilterIndex},
    {"Setup", "PELMAS Surface", &Settings::PelmasSurface},
    {"Setup", "PELMAS Line", &Settings::PelmasLine},
    {"Collada", "Hard Angle", &Settings::HardAngle},
    {"Collada", "Scale", &Settings::Scale},
    {"Collada", "Optimize Mesh", &Settings::OptimizeMesh},
    {"Collada", "Save OBJ2", &Settings::SaveOBJ2},
    {"Collada", "Save LOD", &Settings::SaveLOD},
    {"Collada", "Save Cube Phisics", &Settings::SaveCubePhisics},
    {"Collada", "Uploader Names", &Settings::UploaderNames},
    {"Collada", "Fit Levels", &Settings::FitLevels},
    {"Collada", "Fit Error", &Settings::FitError},
    {"Setup", "Smart ScrollBar", &Settings::SmartScrollBar},
    {"Setup", "New Sculpt Type", &Settings::NewSculptType},
};

// This overload returns a reference so that readKey can assign through it; the const one below
// serves writeKey.
std::uint32_t& colour(Settings& s, ColourRef c) {
  return c.index < 0 ? s.PenColor : s.PenColors[std::size_t(c.index)];
}
std::uint32_t colour(const Settings& s, ColourRef c) {
  return c.index < 0 ? s.PenColor : s.PenColors[std::size_t(c.index)];
}

// Combines one lambda per variant alternative into a single visitor for std::visit.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Reads one key from its text; a missing text keeps the current value. Returns false
// when a text was there but could not be read.
bool readKey(Settings& s, const KeyDef& def, const std::optional<std::string>& text,
             const std::string& separator) {
  // A key missing from the file keeps the value the caller's Settings already had.
  if (!text) return true;
  return std::visit(Overloaded{
                        [&](int Settings::*f) {
                          const auto v = IniParseInt(*text);
                          if (v) s.*f = *v;
                          return v.has_value();
                        },
                        [&](bool Settings::*f) {
                          const auto v = IniParseInt(*text);
                          // Any nonzero integer is true ("2" gives true), while text such as "yes"
                          // fails and leaves the field unchanged.
                          if (v) s.*f = *v != 0;
                          return v.has_value();
                        },
                        [&](double Settings::*f) {
                          const auto v = IniParseFloat(*text, separator);
                          if (v) s.*f = *v;
                          return v.has_value();
                        },
                        [&](std::string Settings::*f) {
                          // Strings are taken exactly as IniFile trimmed them and never fail.
                          s.*f = *text;
                          return true;
                        },
                        [&](ColourRef c) {
                          // The colour is assigned even when the text is unreadable (becoming
                          // 0xFF000000), but the result still reports the failure.
                          colour(s, c) = IniParseColour(*text);
                          return IniParseInt(*text).has_value();
                        },
                    },
                    def.field);
}

// Ints are written in decimal and bools as "1" or "0". Doubles use IniFormatFloat with the
// locale's separator, and colours use "$RRGGBB", so alpha is lost and reads back as FF.
std::string writeKey(const Settings& s, const KeyDef& def, const std::string& separator) {
  return std::visit(Overloaded{
                        [&](int Settings::*f) { return std::to_string(s.*f); },
                        [&](bool Settings::*f) { return std::string(s.*f ? "1" : "0"); },
                        [&](double Settings::*f) { return IniFormatFloat(s.*f, separator); },
                        [&](std::string Settings::*f) { return s.*f; },
                        [&](ColourRef c) { return IniFormatColour(colour(s, c)); },
                    },
                    def.field);
}

// The same ASCII case folding as the INI store's name match, so "view level" finds "View Level".
bool sameKey(const std::string& a, const char* b) {
  const std::string_view bv(b);
  if (a.size() != bv.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    auto low = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (low(a[k]) != low(bv[k])) return false;
  }
  return true;
}

// Errors are ignored here; a folder that cannot be created shows up later as a failed load or
// save.
void createFolders(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
}

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

// Uses XDG_DATA_HOME when it is an absolute path, otherwise HOME plus "/.local/share". Returns an
// empty path when neither gives a folder: HOME="/home/u/" yields
// "/home/u/.local/share/…/Setup.ini".
std::string SettingsDefaultPath() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {  // a relative value is to be ignored
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) return {};
    base = home;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    base += "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // A base of only "/" would give a path starting with "//"; clearing it leaves a single slash.
  if (base == "/") base.clear();
  return base + "/ORVAE PROJECT/turnel4/Setup.ini";
}

void SettingsNormalize(Settings& s) {
  // View Level ends as 1, 2 or 4: 0 becomes 1, 3 becomes 2 and 7 becomes 4.
  if (s.ViewLevel < 1) s.ViewLevel = 1;
  if (s.ViewLevel == 3) s.ViewLevel = 2;
  if (s.ViewLevel > 4) s.ViewLevel = 4;
  s.ZoomBitmap = std::clamp(s.ZoomBitmap, 2, 8);
  s.PointerSize = std::clamp(s.PointerSize, 1, 20);
  s.Grid = std::clamp(s.Grid, 0, 8);
  for (double* deg : {&s.RotateDegreeF, &s.TwistDegreeF}) {
    // Both angles end in the range 0.125 to 180 degrees: 0 becomes 0.125 and 400 becomes 180.
    if (*deg <= 0.125) *deg = 0.125;
    if (*deg > 180) *deg = 180;
  }
  // Any TgaSize other than 128, 0 included, becomes 64.
  if (s.TgaSize != 128) s.TgaSize = 64;
  if (s.GaussRadius < 0) s.GaussRadius = 0;
  if (s.GaussRadius > 2.5) s.GaussRadius = 2.5;
  s.PelmasMode = std::clamp(s.PelmasMode, 0, 5);
  // An out-of-range RearrangeType becomes 0 (None), not the default 1.
  if (s.RearrangeType < 0 || s.RearrangeType > 3) s.RearrangeType = 0;
  s.PenWdith = std::clamp(s.PenWdith, 1, 100);
  s.EraseWidth = std::clamp(s.EraseWidth, 1, 100);
  if (s.EditLevel != 1 && s.EditLevel != 2 && s.EditLevel != 4) s.EditLevel = 1;
  s.MeshSizeType = std::clamp(s.MeshSizeType, 0, 2);
  s.NewSculptType = std::clamp(s.NewSculptType, -1, 3);
  // PenColor always follows PenColors[0], so a PenColor value read from the file is overwritten.
  s.PenColor = s.PenColors[0];
  // Outline Adjustment is always off, whatever the file holds.
  s.OutlineAdjustment = false;
  if (!s.TxtrFile.empty()) {
    std::error_code ec;
    // A texture path is kept only if it names a regular file now; an error while checking also
    // clears it.
    if (!fs::is_regular_file(fs::path(s.TxtrFile), ec)) s.TxtrFile.clear();
  }
  s.FocalLength = std::clamp(s.FocalLength, 0, 5);
  s.AroundTargetX = std::clamp(s.AroundTargetX, 0, 5);
  s.AroundTargetY = std::clamp(s.AroundTargetY, 0, 5);
  s.HardAngle = std::clamp(s.HardAngle, 0.0, 180.0);
  s.Scale = std::clamp(s.Scale, 1.0, 64.0);
  s.OptimizeMesh = std::clamp(s.OptimizeMesh, 0, 2);
  // A NaN or infinite Fit Error becomes 0; any other value is clamped to 0 through 1000.
  s.FitError = std::isfinite(s.FitError) ? std::clamp(s.FitError, 0.0, 1000.0) : 0.0;
  // A step count below 1 would make the rotation step infinite or negative.
  if (s.GridRad < 1) s.GridRad = Settings{}.GridRad;
  // With GridRad 36 the step is 2π/36, about 0.1745 radians per step.
  s.ShiftRotateStep = kTwoPi / s.GridRad;
}

// The folders are created before reading, so a later save has its parent folder.
bool SettingsLoad(Settings& settings) {
  const std::string path = SettingsDefaultPath();
  createFolders(path);
  return SettingsLoad(settings, path);
}

bool SettingsLoad(Settings& settings, const std::string& path) {
  IniFile ini;
  // A failed load leaves the store empty, so every key keeps its current value; the settings are
  // still normalized, and the return value tells the caller that nothing was read.
  const bool read = ini.load(path);
  const std::string separator = LocaleDecimalSeparator();
  // readKey's failures are not used here; a key with unreadable text keeps its prior value, except
  // colours, which become opaque black.
  for (const KeyDef& def : kKeys)
    readKey(settings, def, ini.value(def.section, def.key), separator);
  SettingsNormalize(settings);
  return read;
}

bool SettingsSave(const Settings& settings, bool maximized, std::string* error) {
  return SettingsSave(settings, SettingsDefaultPath(), maximized, error);
}

bool SettingsSave(const Settings& settings, const std::string& path, bool maximized,
                  std::string* error) {
  if (path.empty()) return false;  // no home folder: nowhere to keep settings
  createFolders(path);
  IniFile ini;
  ini.load(path);  // keep whatever else the file holds
  const std::string separator = LocaleDecimalSeparator();
  for (const KeyDef& def : kKeys) {
    // Maximized Window is written from the caller's `maximized` argument, not from
    // settings.MaximizedWindow.
    if (std::holds_alternative<bool Settings::*>(def.field) &&
        std::get<bool Settings::*>(def.field) == &Settings::MaximizedWindow)
      ini.setValue(def.section, def.key, maximized ? "1" : "0");
    else
      ini.setValue(def.section, def.key, writeKey(settings, def, separator));
  }
  return ini.save(path, error);
}

// Only the key name is matched, and the section is ignored. The result is true whenever the key
// exists, even if its value could not be read; valueRead reports that. Normalizing afterwards
// clamps the new value, so Grid=12 becomes 8.
bool SettingsApply(Settings& settings, const std::string& key, const std::string& value,
                   bool* valueRead) {
  // Blanks around the key are ignored, as in the file.
  const std::size_t first = key.find_first_not_of(" \t");
  // A key made only of blanks gives an empty name, which matches no entry.
  const std::string name = first == std::string::npos
                               ? std::string()
                               : key.substr(first, key.find_last_not_of(" \t") - first + 1);
  for (const KeyDef& def : kKeys) {
    if (!sameKey(name, def.key)) continue;
    const bool ok = readKey(settings, def, value, LocaleDecimalSeparator());
    if (valueRead) *valueRead = ok;
    SettingsNormalize(settings);
    return true;
  }
  if (valueRead) *valueRead = false;
  return false;
}

Settings SettingsDefaults() {
  Settings s;
  // Derives the step from GridRad just as SettingsNormalize does, without the other clamps or the
  // texture file check.
  s.ShiftRotateStep = kTwoPi / s.GridRad;
  return s;
}

}  // namespace turnel
