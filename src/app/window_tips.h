// The one-sentence tips of the main window: the status-bar tip of every command and the
// tooltip of every control. The texts live in one table so that a new command gets its
// tip in one place.
#pragma once

#include <QString>

namespace turnel {

class TMainFrm;

// The status-bar tip of the command whose action is named `name` ("AFileNew",
// "AHelpContents"); empty for an unknown name.
QString CommandStatusTip(const QString& name);

// Gives every named action of the window its status-bar tip (shown while the pointer is on
// its menu entry) and every control of the window its tooltip.
void ApplyWindowTips(TMainFrm& window);

}  // namespace turnel
