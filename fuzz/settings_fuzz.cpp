// Setup.ini (SettingsLoad): whatever the file holds, the settings that come out are
// already normalised (normalising again changes nothing, so every value is in its
// range and none is NaN), and saving and reading them back gives the same settings.
#include "fuzz_support.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

using namespace turnel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Init();
  SettingsReset();
  const QString path = fuzz::WriteInput("Setup.ini", data, size);
  SettingsLoad(path.toStdString());
  const Settings read = gSettings;
  SettingsNormalize();
  FUZZ_CHECK(gSettings == read);

  const std::string again = (path + QStringLiteral(".again")).toStdString();
  FUZZ_CHECK(SettingsSave(again, read.MaximizedWindow));
  SettingsReset();
  FUZZ_CHECK(SettingsLoad(again));
  FUZZ_CHECK(gSettings == read);
  return 0;
}
