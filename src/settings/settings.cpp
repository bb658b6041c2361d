#include "settings/settings.h"

namespace turnel {

Settings gSettings;

}  // namespace turnel
