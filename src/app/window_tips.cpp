/*
 * Gives the main window its hover help. A constant table pairs each action's object name with one
 * sentence, and CommandStatusTip finds a name in it by scanning. ApplyWindowTips walks the
 * window's actions and gives each action found in the table its status-bar tip, then sets fixed
 * tooltip texts on the edit view, the preview, both scroll bars, the two combo boxes, the update
 * button and the coordinate label. The window's controls must already exist when ApplyWindowTips
 * runs: only the preview view is checked for null, and every other accessor is dereferenced
 * directly.
 */
#include "app/window_tips.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <cstring>

#include "app/edit_view.h"
#include "app/main_window.h"
#include "app/preview_view.h"

namespace turnel {

namespace {

// Both members point at string literals of static storage, so the table owns nothing and can be
// constexpr. `name` must equal the action's objectName exactly, case included, because the lookup
// is a plain strcmp.
struct CommandTip {
  const char* name;
  const char* tip;
};

// One sentence per command, by action name, in menu order.
constexpr CommandTip kCommandTips[] = {
    // File
    {"AFileNew", "Starts a new shape of the chosen sculpt type and grid size."},
    {"AFileLoad", "Opens a shape, sculpt map, OBJ, XML document or lathe template."},
    {"AFileSaveLast", "Saves the shape to its document, the file the title names."},
    {"AFileSave", "Saves the shape under a new name as TGA, OBJ, XML, Collada or glTF."},
    {"AFileExport", "Writes a Collada or glTF set for the upload; the document stays as it is."},
    {"AFileExportAgain", "Writes the last Collada or glTF export again with the same options."},
    {"AFileCheckUpload",
     "Checks the shape as the Collada export would write it, before you upload it."},
    {"AFileSetup", "Changes the editor's settings: rotation steps, smoothing, display and more."},
    {"AFileExit", "Closes the program, asking first about unsaved changes."},
    // Edit
    {"AEditUndo", "Takes back the last change of the shape, selection, locks or groups."},
    {"AEditRedo", "Does again what Undo took back."},
    {"AEditRotate0", "Turns the selected points clockwise about the frame's pivot."},
    {"AEditRotate1", "Turns the selected points anticlockwise about the frame's pivot."},
    {"AEditAlignH", "Puts the selected points on one horizontal line through the pivot."},
    {"AEditAlignV", "Puts the selected points on one vertical line through the pivot."},
    {"AEditEqIntervals", "Spaces the selected points evenly between the first and the last."},
    {"AEditEqDistance", "Spaces the selected points at equal distances along their curve."},
    {"AEditEqCurves", "Not offered by this version (always greyed)."},
    {"AEditTwist0", "Twists the body about the vertical axis, the top level staying."},
    {"AEditTwist1", "Twists the body about the vertical axis the other way."},
    {"AEditMaximize", "Stretches the shape to fill the whole range a sculpt map can hold."},
    {"AEditLock", "Locks the selected points so that no edit moves them."},
    {"AEditUnlock", "Unlocks the selected points."},
    {"AEditUnlockAll", "Unlocks every point of the shape."},
    {"AEditLockReverse", "Locks the unlocked points and unlocks the locked ones."},
    {"AEditSelectAll", "Selects every point of the shape."},
    {"AEditSelectNone", "Clears the selection."},
    {"AEditSelectReverse", "Selects the points that are not selected and clears the others."},
    {"AEditGroup", "Joins the selected points into a group that is selected as one."},
    {"AEditUngroup", "Takes the selected points out of their groups."},
    {"AEditUngroupAll", "Dissolves every group of the shape."},
    {"AEditSmoothGauss", "Smooths the selected points with a Gaussian filter (radius in Setup)."},
    {"AEditSmoothMAv", "Smooths the selected points with a moving average in both directions."},
    {"AEditSmoothMAvH", "Smooths the selected points with a moving average around the shape."},
    {"AEditSmoothMAvV", "Smooths the selected points with a moving average up the shape."},
    {"AEditMagnet", "Pulls the selected profile points onto the frame's pivot."},
    // Shape
    {"AShapeCylinder", "Makes the rings of the selected levels round."},
    {"AShapePrism", "Makes the rings of the selected levels triangles."},
    {"AShapePillar", "Makes the rings of the selected levels squares."},
    {"AShapePentagon", "Makes the rings of the selected levels pentagons."},
    {"AShapeHexagon", "Makes the rings of the selected levels hexagons."},
    {"AShapeHeptagon", "Makes the rings of the selected levels heptagons."},
    {"AShapeOctagon", "Makes the rings of the selected levels octagons."},
    {"AShapeCrystallized", "Switches sharp polygon corners on or off for the ring commands."},
    {"AShapeFillPillar", "Gives the profile the form of a solid pillar."},
    {"AShapeCushion", "Gives the profile the form of a cushion."},
    {"AShapeBevel", "Gives the profile the form of a block with bevelled edges."},
    {"AShapeBall", "Gives the profile the form of a ball."},
    {"AShapeCap", "Gives the profile the form of a cap."},
    {"AShapeCone", "Gives the profile the form of a cone."},
    // View
    {"AViewZoom2", "Shows the edit view at zoom x2, the default."},
    {"AViewZoom3", "Shows the edit view at zoom x3."},
    {"AViewZoom4", "Shows the edit view at zoom x4."},
    {"AViewZoom5", "Shows the edit view at zoom x5."},
    {"AViewZoom6", "Shows the edit view at zoom x6."},
    {"AViewZoom7", "Shows the edit view at zoom x7."},
    {"AViewZoom8", "Shows the edit view at zoom x8."},
    {"AViewGridNone", "Moves points freely, without a grid."},
    {"AViewGrid1", "Snaps moved points to a grid of 1/128."},
    {"AViewGrid4", "Snaps moved points to a grid of 4/128."},
    {"AViewGrid8", "Snaps moved points to a grid of 8/128."},
    {"AViewDispMesh", "Shows or hides the grid lines on the 3-D preview's texture."},
    {"AViewLOD1", "Shows the preview at full detail (Near)."},
    {"AViewLOD2", "Shows the preview at half detail (Middle)."},
    {"AViewLOD3", "Shows the preview at quarter detail (Far)."},
    {"AViewBackgroundDisp", "Shows or hides the background picture of the edit view."},
    {"AViewBackgroundLoad", "Loads a picture to trace behind the edit view."},
    {"APopupResetPosition", "Centres the edit view without changing the zoom."},
    {"APopupResetZoom", "Sets the edit view back to the default zoom, centred."},
    {"AViewFit", "Zooms the edit view so that the whole shape fills it, centred."},
    // Help
    {"AHelpContents", "Opens the user guide."},
    {"AHelpMouseKeyboard", "Lists every mouse gesture and key on one page."},
    {"AHelpAbout", "Shows the program's version."},
};

}  // namespace

// Scans the table from the top and returns the first entry whose name matches. A duplicated name
// would therefore hide every later entry of the same name. An unknown or empty name matches
// nothing and yields an empty QString, which ApplyWindowTips reads as "no tip".
QString CommandStatusTip(const QString& name) {
  // Converting to Latin-1 lets the narrow table strings be compared with strcmp. A character
  // outside Latin-1 becomes '?', which no table name holds, so such a name never matches.
  const QByteArray key = name.toLatin1();
  for (const CommandTip& t : kCommandTips)
    if (std::strcmp(t.name, key.constData()) == 0) return QString::fromLatin1(t.tip);
  return QString();
}

// Must run after the actions and controls are created. Running it again only sets the same texts
// again.
void ApplyWindowTips(TMainFrm& w) {
  // An action without a table entry keeps whatever status tip it already had, because an empty
  // lookup result is skipped rather than written over it.
  for (QAction* a : w.actions()) {
    const QString tip = CommandStatusTip(a->objectName());
    if (!tip.isEmpty()) a->setStatusTip(tip);
  }
  // editView() is dereferenced without a check, so the edit view must exist before this call.
  w.editView()->setToolTip(QStringLiteral(
      "The profile: drag points or the frame, Space+drag pans, the wheel zooms, right-click "
      "for more (F1: all gestures)."));
  // Over the drawing it goes away by itself, so that it never hides points for long.
  w.editView()->setToolTipDuration(4000);
  // The preview view may be absent, so it alone is tested before its tooltip is set.
  if (w.previewView())
    w.previewView()->setToolTip(
        QStringLiteral("The 3-D preview: drag to turn it, turn the wheel to come nearer."));
  // Both scroll bars pan the edit view, so each tooltip says which direction it moves.
  w.horizontalBar()->setToolTip(QStringLiteral("Pans the edit view sideways."));
  w.verticalBar()->setToolTip(QStringLiteral("Pans the edit view up and down."));
  // The three choices named here (every level, every second, every fourth) are the Near, Middle
  // and Far entries of the box. The wording must follow if the box's entries change.
  w.editLevelBox()->setToolTip(
      QStringLiteral("Which levels you edit: every one (Near), every second or every fourth."));
  // The tooltip names both modes of the box, Normal and Warp, and what each does to the selection.
  w.editModeBox()->setToolTip(
      QStringLiteral("Normal moves and scales the selection; Warp bends it with a curved frame."));
  // The update button commits the warp as one undoable step. The tooltip explains that because its
  // caption alone does not.
  w.updateButton()->setToolTip(
      QStringLiteral("Keeps the warp as one step that Undo can take back."));
  // The stated range 0 to 255 is part of the tooltip text. The label's own scaling is set
  // elsewhere.
  w.coordLabel()->setToolTip(
      QStringLiteral("The pointer's place as sculpt-map values across and up (0 to 255)."));
}

}  // namespace turnel
