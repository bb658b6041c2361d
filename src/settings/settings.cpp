#include "settings/settings.h"

namespace turnel {}  // namespace turnel
