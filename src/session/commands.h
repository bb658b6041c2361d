// The commands of the menus and the pop-up menu as data: action name, caption, shortcut,
// tag, and the rules that enable, check and show them. The window builds its menus from
// this table and asks it for every update; turnel4-cli runs commands by caption.
#pragma once

#include <QString>
#include <span>

namespace turnel {

class TSession;

enum class TAction {
  // File
  AFileNew,
  AFileLoad,
  AFileSaveLast,
  AFileSave,
  AFileExport,
  AFileExportAgain,
  AFileCheckUpload,
  AFileSetup,
  AFileExit,
  // Edit
  AEditUndo,
  AEditRedo,
  AEditRotate0,
  AEditRotate1,
  AEditAlignH,
  AEditAlignV,
  AEditEqIntervals,
  AEditEqDistance,
  AEditEqCurves,
  AEditTwist,
  AEditTwist0,
  AEditTwist1,
  AEditMaximize,
  AEditLock,
  AEditUnlock,
  AEditUnlockAll,
  AEditLockReverse,
  AEditSelectAll,
  AEditSelectNone,
  AEditSelectReverse,
  AEditGroup,
  AEditUngroup,
  AEditUngroupAll,
  AEditSmooth,
  AEditSmoothGauss,
  AEditSmoothMAv,
  AEditSmoothMAvH,
  AEditSmoothMAvV,
  AEditMagnet,
  // Shape
  AShapeCylinder,
  AShapePrism,
  AShapePillar,
  AShapePentagon,
  AShapeHexagon,
  AShapeHeptagon,
  AShapeOctagon,
  AShapeCrystallized,
  AShapeFillPillar,
  AShapeCushion,
  AShapeBevel,
  AShapeBall,
  AShapeCap,
  AShapeCone,
  // View
  AViewZoom2,
  AViewZoom3,
  AViewZoom4,
  AViewZoom5,
  AViewZoom6,
  AViewZoom7,
  AViewZoom8,
  AViewGridNone,
  AViewGrid1,
  AViewGrid4,
  AViewGrid8,
  AViewDispMesh,
  AViewLOD1,
  AViewLOD2,
  AViewLOD3,
  AViewBackgroundDisp,
  AViewBackgroundLoad,
  // Pop-up and Help
  APopupResetPosition,
  APopupResetZoom,
  AViewFit,
  AHelpAbout,
};

struct TActionDef {
  TAction id;
  const char* name;     // "AEditUndo"
  const char* caption;  // "Undo"
  // "Ctrl+Z", or "" for none; several separated by "; " (QKeySequence::listFromString),
  // the first one shown in the menu.
  const char* shortcut;
  int tag;
  // The name turnel4-cli's `apply` knows it by when the caption is not unique
  // ("Select Reverse", "Grid 1"); nullptr: the caption.
  const char* scriptName;
  // Commands that open a dialog or end the program are run by the window itself.
  bool needsWindow;
};

std::span<const TActionDef> ActionTable();
const TActionDef& ActionDef(TAction id);
// The action a script names ("Select Reverse", "Grid 4", "Undo"); null when none.
const TActionDef* ActionByScriptName(const QString& name);

struct TActionState {
  bool enabled = true;
  bool checked = false;
  bool visible = true;
  bool checkable = false;
  QString caption;
};

// The update handler: enabled, checked, visible and caption now.
TActionState ActionUpdate(const TSession& s, TAction id);
// Runs the command when it is enabled; returns false when it is disabled or belongs to
// the window (needsWindow).
bool ActionExecute(TSession& s, TAction id);

}  // namespace turnel
