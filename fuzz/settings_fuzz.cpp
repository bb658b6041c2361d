// Setup.ini (SettingsLoad): whatever the file holds, the settings that come out are
// already normalised (normalising again changes nothing, so every value is in its
// range and none is NaN), and what is saved reads back to the same file: saving,
// reading and saving again writes the same text. (A value may lose digits on the first
// save, which keeps 15 significant digits, so the records themselves may differ.)
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

using namespace turnel;

namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void checkNormalised(const Settings& settings) {
  Settings again = settings;
  SettingsNormalize(again);
  FUZZ_CHECK(again == settings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Init();
  Settings settings = SettingsDefaults();
  const QString path = fuzz::WriteInput("Setup.ini", data, size);
  SettingsLoad(settings, path.toStdString());
  checkNormalised(settings);
  const bool maximized = settings.MaximizedWindow;

  const std::string once = (path + QStringLiteral(".once")).toStdString();
  const std::string twice = (path + QStringLiteral(".twice")).toStdString();
  std::remove(once.c_str());
  std::remove(twice.c_str());
  FUZZ_CHECK(SettingsSave(settings, once, maximized));
  settings = SettingsDefaults();
  FUZZ_CHECK(SettingsLoad(settings, once));
  checkNormalised(settings);
  FUZZ_CHECK(SettingsSave(settings, twice, maximized));
  FUZZ_CHECK(fileText(once) == fileText(twice));
  return 0;
}
