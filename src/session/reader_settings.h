// The shape readers' options from a settings record: the one place that knows which
// settings change what a reader makes of a file.
#pragma once

#include "files/read_options.h"
#include "settings/settings.h"

namespace turnel {

ShapeReadOptions ShapeReadOptionsFrom(const Settings& settings);

}  // namespace turnel
