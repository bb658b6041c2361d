// Reading and writing the settings file Setup.ini into and from a settings record. Every
// form takes the caller's record: the window and the command-line tool each own theirs.
#pragma once

#include <string>

#include "settings/settings.h"

namespace turnel {

// $XDG_DATA_HOME (or ~/.local/share) + "/ORVAE PROJECT/turnel4/Setup.ini"; empty when
// neither that variable (absolute) nor HOME is set.
std::string SettingsDefaultPath();

// Reads every key, each keeping its current value when missing or unreadable, then
// normalises. True when the file could be read. The default-path form creates the
// settings folders first.
bool SettingsLoad(Settings& settings);
bool SettingsLoad(Settings& settings, const std::string& path);

// Writes every key (keeping any other content of an existing file), "Maximized Window"
// from `maximized`. Creates the folders. False when the file could not be written, the
// old file then whole and *error (when given) naming the file and the system's reason
// (empty when there is no path at all).
bool SettingsSave(const Settings& settings, bool maximized, std::string* error = nullptr);
bool SettingsSave(const Settings& settings, const std::string& path, bool maximized,
                  std::string* error = nullptr);

// Sets one key, named by its Setup.ini text (ASCII case and surrounding blanks ignored),
// from its file text, then normalises. False for an unknown key. An unreadable value
// leaves the key as it was, as reading the file would (a colour becomes black);
// `valueRead` tells which.
bool SettingsApply(Settings& settings, const std::string& key, const std::string& value,
                   bool* valueRead = nullptr);

// The built-in defaults, with ShiftRotateStep derived from them.
Settings SettingsDefaults();

// Brings every value into its range and recomputes ShiftRotateStep; run after reading.
void SettingsNormalize(Settings& settings);

}  // namespace turnel
