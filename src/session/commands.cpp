/*
 * Keeps every menu command as one constant definition (name, caption, shortcut, tag, script name,
 * needsWindow) in a table indexed by TAction, and routes state queries and execution to the
 * session. ActionUpdate derives enabled, visible, checked and caption from the session's shape
 * state, page and settings. ActionExecute repeats that check, settles the texture, commits any
 * pending warp for non-view commands, then runs the command. Cases sharing one branch are told
 * apart by the table's tag: rotation sign, zoom, grid step, side count or smoothing kind. Shape
 * edits mostly end in UpdateAll; lock and group edits push an undo state and redraw.
 */
#include "session/commands.h"

#include <array>

#include "files/file_naming.h"
#include "model/selection.h"
#include "model/transforms.h"
#include "session/session.h"

namespace turnel {

namespace {

using A = TAction;

// Menu order within each menu; the window arranges them into its menus.
constexpr std::array kActions{
    TActionDef{A::AFileNew, "AFileNew", "New ...", "", 0, nullptr, true},
    TActionDef{A::AFileLoad, "AFileLoad", "Open ...", "Ctrl+O", 0, nullptr, true},
    TActionDef{A::AFileSaveLast, "AFileSaveLast", "Save Last", "Ctrl+S", 0, nullptr, true},
    TActionDef{A::AFileSave, "AFileSave", "Save ...", "Ctrl+Alt+S; Ctrl+Shift+S", 0, nullptr, true},
    // Ctrl+E is "Vertical Align" and Ctrl+Shift+E "Export Again".
    TActionDef{A::AFileExport, "AFileExport", "Export ...", "Ctrl+Alt+E", 0, nullptr, true},
    TActionDef{A::AFileExportAgain, "AFileExportAgain", "Export Again", "Ctrl+Shift+E", 0, nullptr,
               true},
    TActionDef{A::AFileCheckUpload, "AFileCheckUpload", "Check for Upload ...", "", 0, nullptr,
               true},
    TActionDef{A::AFileSetup, "AFileSetup", "Setup ...", "", 0, nullptr, true},
    TActionDef{A::AFileExit, "AFileExit", "Exit", "Ctrl+X; Ctrl+Q", 0, nullptr, true},
    TActionDef{A::AEditUndo, "AEditUndo", "Undo", "Ctrl+Z", 0, nullptr, false},
    TActionDef{A::AEditRedo, "AEditRedo", "Redo", "Ctrl+Y; Ctrl+Shift+Z", 0, nullptr, false},
    TActionDef{A::AEditRotate0, "AEditRotate0", "Rotate+", "Ctrl+R", 1, nullptr, false},
    TActionDef{A::AEditRotate1, "AEditRotate1", "Rotate-", "Ctrl+T", -1, nullptr, false},
    TActionDef{A::AEditAlignH, "AEditAlignH", "Horizontal Align", "Ctrl+W", 1, nullptr, false},
    TActionDef{A::AEditAlignV, "AEditAlignV", "Vertical Align", "Ctrl+E", 0, nullptr, false},
    TActionDef{A::AEditEqIntervals, "AEditEqIntervals", "Equal Intervals", "Ctrl+D", 0, nullptr,
               false},
    TActionDef{A::AEditEqDistance, "AEditEqDistance", "Equal Distance", "Shift+Ctrl+D", 0, nullptr,
               false},
    TActionDef{A::AEditEqCurves, "AEditEqCurves", "Equal Curves", "", 0, nullptr, false},
    TActionDef{A::AEditTwist, "AEditTwist", "Twist", "", 0, nullptr, false},
    TActionDef{A::AEditTwist0, "AEditTwist0", "Twist+", "", 1, nullptr, false},
    TActionDef{A::AEditTwist1, "AEditTwist1", "Twist-", "", -1, nullptr, false},
    TActionDef{A::AEditMaximize, "AEditMaximize", "Maximize", "", 0, nullptr, false},
    TActionDef{A::AEditLock, "AEditLock", "Lock", "Ctrl+L", 0, nullptr, false},
    TActionDef{A::AEditUnlock, "AEditUnlock", "Unlock", "Shift+Ctrl+L", 1, nullptr, false},
    TActionDef{A::AEditUnlockAll, "AEditUnlockAll", "Unlock All", "", 0, nullptr, false},
    TActionDef{A::AEditLockReverse, "AEditLockReverse", "Reverse", "", 0, "Lock Reverse", false},
    TActionDef{A::AEditSelectAll, "AEditSelectAll", "Select All", "Ctrl+A", 0, nullptr, false},
    TActionDef{A::AEditSelectNone, "AEditSelectNone", "None", "Ctrl+N", 1, nullptr, false},
    TActionDef{A::AEditSelectReverse, "AEditSelectReverse", "Reverse", "", 0, "Select Reverse",
               false},
    TActionDef{A::AEditGroup, "AEditGroup", "Group", "", 0, nullptr, false},
    TActionDef{A::AEditUngroup, "AEditUngroup", "Ungroup", "", 0, nullptr, false},
    TActionDef{A::AEditUngroupAll, "AEditUngroupAll", "Ungroup All", "", 0, nullptr, false},
    TActionDef{A::AEditSmooth, "AEditSmooth", "Smooth", "", 0, nullptr, false},
    TActionDef{A::AEditSmoothGauss, "AEditSmoothGauss", "Gauss Smooth", "Ctrl+F", 0, nullptr,
               false},
    TActionDef{A::AEditSmoothMAv, "AEditSmoothMAv", "Moving Average", "Shift+Ctrl+F", 1, nullptr,
               false},
    TActionDef{A::AEditSmoothMAvH, "AEditSmoothMAvH", "Horizontal Moving Average", "", 2, nullptr,
               false},
    TActionDef{A::AEditSmoothMAvV, "AEditSmoothMAvV", "Vertical Moving Average", "", 3, nullptr,
               false},
    TActionDef{A::AEditMagnet, "AEditMagnet", "Magnet", "Ctrl+B", 0, nullptr, false},
    TActionDef{A::AShapeCylinder, "AShapeCylinder", "Cylinder", "", 0, nullptr, false},
    TActionDef{A::AShapePrism, "AShapePrism", "Prism", "", 3, nullptr, false},
    TActionDef{A::AShapePillar, "AShapePillar", "Pillar", "", 4, nullptr, false},
    TActionDef{A::AShapePentagon, "AShapePentagon", "Pentagon", "", 5, nullptr, false},
    TActionDef{A::AShapeHexagon, "AShapeHexagon", "Hexagon", "", 6, nullptr, false},
    TActionDef{A::AShapeHeptagon, "AShapeHeptagon", "Heptagon", "", 7, nullptr, false},
    TActionDef{A::AShapeOctagon, "AShapeOctagon", "Octagon", "", 8, nullptr, false},
    TActionDef{A::AShapeCrystallized, "AShapeCrystallized", "Crystallized", "", 0, nullptr, false},
    TActionDef{A::AShapeFillPillar, "AShapeFillPillar", "Fill Pillar", "", 4, nullptr, false},
    TActionDef{A::AShapeCushion, "AShapeCushion", "Cushion", "", 5, nullptr, false},
    TActionDef{A::AShapeBevel, "AShapeBevel", "Bevel", "", 3, nullptr, false},
    TActionDef{A::AShapeBall, "AShapeBall", "Ball", "", 0, nullptr, false},
    TActionDef{A::AShapeCap, "AShapeCap", "Cap", "", 1, nullptr, false},
    TActionDef{A::AShapeCone, "AShapeCone", "Cone", "", 2, nullptr, false},
    TActionDef{A::AViewZoom2, "AViewZoom2", "x2", "", 2, nullptr, false},
    TActionDef{A::AViewZoom3, "AViewZoom3", "x3", "", 3, nullptr, false},
    TActionDef{A::AViewZoom4, "AViewZoom4", "x4", "", 4, nullptr, false},
    TActionDef{A::AViewZoom5, "AViewZoom5", "x5", "", 5, nullptr, false},
    TActionDef{A::AViewZoom6, "AViewZoom6", "x6", "", 6, nullptr, false},
    TActionDef{A::AViewZoom7, "AViewZoom7", "x7", "", 7, nullptr, false},
    TActionDef{A::AViewZoom8, "AViewZoom8", "x8", "", 8, nullptr, false},
    TActionDef{A::AViewGridNone, "AViewGridNone", "None", "", 0, "Grid None", false},
    TActionDef{A::AViewGrid1, "AViewGrid1", "1", "", 1, "Grid 1", false},
    TActionDef{A::AViewGrid4, "AViewGrid4", "4", "", 4, "Grid 4", false},
    TActionDef{A::AViewGrid8, "AViewGrid8", "8", "", 8, "Grid 8", false},
    TActionDef{A::AViewDispMesh, "AViewDispMesh", "Disp Mesh", "", 0, nullptr, false},
    TActionDef{A::AViewLOD1, "AViewLOD1", "Near", "", 1, nullptr, false},
    TActionDef{A::AViewLOD2, "AViewLOD2", "Middle", "", 2, nullptr, false},
    TActionDef{A::AViewLOD3, "AViewLOD3", "Far", "", 4, nullptr, false},
    TActionDef{A::AViewBackgroundDisp, "AViewBackgroundDisp", "Disp Background", "", 0, nullptr,
               false},
    TActionDef{A::AViewBackgroundLoad, "AViewBackgroundLoad", "Load Background...", "", 0, nullptr,
               true},
    TActionDef{A::APopupResetPosition, "APopupResetPosition", "Reset Position", "", 0, nullptr,
               false},
    TActionDef{A::APopupResetZoom, "APopupResetZoom", "Reset Zoom", "", 0, nullptr, false},
    TActionDef{A::AViewFit, "AViewFit", "Fit", "", 0, nullptr, false},
    TActionDef{A::AHelpAbout, "AHelpAbout", "About ...", "", 0, nullptr, true},
};

// Checked at compile time: entry k must have id k, so ActionDef can index the table by the enum
// directly. Reordering the enum or the table without the other stops the build.
constexpr bool tableIsInEnumOrder() {
  for (std::size_t k = 0; k < kActions.size(); ++k)
    if (static_cast<std::size_t>(kActions[k].id) != k) return false;
  return true;
}
static_assert(tableIsInEnumOrder(), "the action table is indexed by TAction");

// The end of the lock and group commands: push, preview stale, redraw.
void layerCommandEnd(TSession& s) {
  // Lock, group and ungroup edits don't go through UpdateAll, so this is their whole follow-up:
  // the new state goes on the undo ring, the mesh is asked for again and the edit view redraws.
  UBufPush(s.UndoRing(), s.CS());
  s.RequestMesh();
  s.Image1Update();
}

// Commands that change only how the edit view looks.
bool viewOnly(TAction id) {
  // Relies on enum order: AViewZoom2 to AViewGrid8 covers the seven zooms and the four grid steps.
  // Disp Mesh and the LOD commands are outside this set, so they do commit a pending warp.
  return (id >= A::AViewZoom2 && id <= A::AViewGrid8) || id == A::AViewBackgroundDisp ||
         id == A::APopupResetPosition || id == A::APopupResetZoom || id == A::AViewFit;
}

// The page's Edit methods report whether they changed anything, and the full update runs only
// then.
void updateAllIf(TSession& s, bool changed) {
  if (changed) s.UpdateAll();
}

}  // namespace

// A span over the constexpr table, which lives for the whole program.
std::span<const TActionDef> ActionTable() { return kActions; }

const TActionDef& ActionDef(TAction id) { return kActions[static_cast<std::size_t>(id)]; }

// Linear search with the first match returned. Window-run commands are skipped, so a script can't
// name them. Where the caption repeats, only the script name matches: "Reverse" finds nothing,
// since both reverse entries have one. "None" finds Select None, because Grid None answers only to
// "Grid None".
const TActionDef* ActionByScriptName(const QString& name) {
  for (const auto& a : kActions) {
    if (a.needsWindow) continue;
    const char* key = a.scriptName ? a.scriptName : a.caption;
    if (name == QLatin1String(key)) return &a;
  }
  return nullptr;
}

// Starts from enabled, visible, unchecked and the table caption; each case overrides only what it
// governs. Commands with no case, for example the File ones, stay enabled.
TActionState ActionUpdate(const TSession& s, TAction id) {
  const TCS& cs = s.CS();
  const TActionDef& def = ActionDef(id);
  TActionState st;
  st.caption = QString::fromLatin1(def.caption);
  const int count = cs.Count;
  switch (id) {
    case A::AFileSaveLast:
      // Without a document file it asks for a name, so it is always there.
      if (!s.DocumentPath().isEmpty())
        st.caption = QStringLiteral("Save \"%1\"").arg(ExtractFileName(s.DocumentPath()));
      break;
    // A negative LastExportType means nothing has been exported yet: the command is disabled and
    // keeps the plain caption.
    case A::AFileExportAgain:
      st.enabled = s.LastExportType() >= 0;
      if (st.enabled)
        st.caption = QStringLiteral("Export Again \"%1\"").arg(ExtractFileName(s.LastExportPath()));
      break;
    case A::AEditUndo:
      st.enabled = UBufCanUndo(s.UndoRing());
      break;
    case A::AEditRedo:
      st.enabled = UBufCanRedo(s.UndoRing());
      break;
    case A::AEditRotate0:
    case A::AEditRotate1:
    case A::AEditAlignH:
    case A::AEditAlignV:
    case A::AEditMagnet:
      // Count, which CSCountSelected refreshes, must be at least 2, the same bound ActionExecute
      // checks before rotating, aligning or applying the magnet.
      st.enabled = count > 1;
      break;
    case A::AEditEqIntervals:
      st.enabled = s.Page().EditEQLineCan(cs);
      break;
    case A::AEditEqDistance:
      st.enabled = s.Page().EditEQDistCan(cs);
      break;
    case A::AEditEqCurves:
      // Equal Curves is always disabled, so ActionExecute never gets past its state check for it.
      st.enabled = false;
      break;
    case A::AEditTwist:
      st.enabled = s.Page().EditTwistCanV(cs.ScType);
      break;
    case A::AEditTwist0:
    case A::AEditTwist1:
      // Twist+ and Twist- are hidden for shape types that cannot twist and, where shown, enabled
      // by the current selection. ActionExecute needs both flags set.
      st.visible = s.Page().EditTwistCanV(cs.ScType);
      st.enabled = s.Page().EditTwistCanE(cs);
      break;
    case A::AEditSmooth:
    case A::AEditSmoothGauss:
    case A::AEditSmoothMAv:
    case A::AEditSmoothMAvH:
    case A::AEditSmoothMAvV:
      // Smoothing needs at least 3 counted points, matching the Count >= 3 bound in ActionExecute.
      st.enabled = count > 2;
      break;
    case A::AShapeCrystallized:
      st.checkable = true;
      st.checked = s.SettingsRecord().Crystallized;
      break;
    case A::AShapeBall:
    case A::AShapeCap:
    case A::AShapeCone:
    case A::AShapeBevel:
    case A::AShapeFillPillar:
    case A::AShapeCushion:
      // The table tag names the shape to ShapeJCan: Ball 0, Cap 1, Cone 2, Bevel 3, Fill Pillar 4,
      // Cushion 5; ShapeJ gets the same number.
      st.enabled = TScTURNEL::ShapeJCan(cs.ScType, def.tag);
      break;
    case A::AViewZoom2:
    case A::AViewZoom3:
    case A::AViewZoom4:
    case A::AViewZoom5:
    case A::AViewZoom6:
    case A::AViewZoom7:
    case A::AViewZoom8:
      st.checkable = true;
      // A zoom entry is checked when the page zoom equals its tag, so x3 is checked at zoom 3.
      st.checked = s.Page().ZoomGet() == def.tag;
      break;
    case A::AViewGridNone:
    case A::AViewGrid1:
    case A::AViewGrid4:
    case A::AViewGrid8:
      st.checkable = true;
      // Grid tags 0, 1, 4 and 8 are compared with the stored Grid value.
      st.checked = s.SettingsRecord().Grid == def.tag;
      break;
    case A::AViewDispMesh:
      st.checkable = true;
      st.checked = s.DispMesh();
      break;
    case A::AViewLOD1:
    case A::AViewLOD2:
    case A::AViewLOD3:
      st.checkable = true;
      // The LOD tags are 1, 2 and 4: Far is 4, not 3, and that is the value stored in ViewLevel.
      st.checked = s.SettingsRecord().ViewLevel == def.tag;
      break;
    case A::AViewBackgroundDisp:
      st.checkable = true;
      st.checked = s.Page().isBitmap;
      break;
    default:
      break;
  }
  return st;
}

// One case per command, each a few lines that call the session: the switch reads as the
// command list itself, so it stays one function however long the list grows.
bool ActionExecute(TSession& s, TAction id) {
  const TActionDef& def = ActionDef(id);
  // Window commands are refused before any state check or side effect, so the caller can tell them
  // apart and run them itself.
  if (def.needsWindow) return false;
  // The state is computed afresh, so a script or a stale menu cannot run a disabled or hidden
  // command.
  const TActionState st = ActionUpdate(s, id);
  if (!st.enabled || !st.visible) return false;
  // A texture asked for before the command is painted from the state it was asked for in.
  s.SettleTexture();
  // Commands that read the shape take a pending warp in first, as "Update" would; the
  // view's own commands leave it pending.
  if (!viewOnly(id)) s.CommitPendingWarp();
  TCS& cs = s.CS();
  const int tag = def.tag;
  switch (id) {
    case A::AEditUndo:
    case A::AEditRedo: {
      const bool undo = id == A::AEditUndo;
      if (undo ? !UBufCanUndo(s.UndoRing()) : !UBufCanRedo(s.UndoRing())) return true;
      // The grid size before the step shows whether the restored state has another size.
      const int oldI = cs.CPMaxI, oldJ = cs.CPMaxJ;
      if (undo)
        UBufUndo(s.UndoRing(), cs, s.SettingsRecord().DividedHorizontal);
      else
        UBufRedo(s.UndoRing(), cs, s.SettingsRecord().DividedHorizontal);
      if (cs.CPMaxI != oldI || cs.CPMaxJ != oldJ) {
        // The restored state has another grid size: the texture and the page follow it.
        s.TextureFollowsGrid();
        s.Page().Init(cs);
      }
      // Every undo or redo refreshes the status, asks for a new mesh and redisplays the page,
      // whether or not the size changed.
      s.StatusTypeSet();
      s.RequestMesh();
      s.EPageDisp1(true);
      return true;
    }
    case A::AEditRotate0:
    case A::AEditRotate1:
      if (cs.Count >= 2)
        updateAllIf(s, s.Page().EditRotate(cs, s.SettingsRecord().RotateDegreeF * tag));
      return true;
    case A::AEditAlignH:
    case A::AEditAlignV:
      // tag 1 aligns horizontally and tag 0 vertically.
      if (cs.Count >= 2) updateAllIf(s, s.Page().EditAlign(cs, tag));
      return true;
    case A::AEditEqIntervals:
      updateAllIf(s, s.Page().EditEQLine(cs));
      return true;
    case A::AEditEqDistance:
      updateAllIf(s, s.Page().EditEQDist(cs));
      return true;
    case A::AEditTwist0:
    case A::AEditTwist1:
      updateAllIf(s, s.Page().EditTwist(cs, tag));
      return true;
    case A::AEditMaximize:
      // SelectAllSet(false) clears the selection first, then the count is recomputed for the
      // maximized shape before the full update.
      s.SelectAllSet(false);
      CSMaximize(cs, s.SettingsRecord().MaximizeWithSymmetry);
      CSCountSelected(cs);
      s.UpdateAll();
      return true;
    case A::AEditLock:
    case A::AEditUnlock:
      // Lock has tag 0, so it passes true; Unlock has tag 1 and passes false.
      CSLockSelected(cs, tag == 0);
      layerCommandEnd(s);
      return true;
    case A::AEditUnlockAll:
      // Unlock All clears the whole RP layer and Reverse inverts it; both end like the other lock
      // commands.
      CSLayerFill(cs, cs.RP, false);
      layerCommandEnd(s);
      return true;
    case A::AEditLockReverse:
      CSLayerReverse(cs, cs.RP);
      layerCommandEnd(s);
      return true;
    case A::AEditSelectAll:
    case A::AEditSelectNone:
      // Select All has tag 0 and passes true; Select None has tag 1 and passes false.
      s.SelectAllSet(tag == 0);
      return true;
    case A::AEditSelectReverse:
      // Reversing the selection records its own undo state (snapshot, then push) and refreshes
      // only the texture, the page and the view, not the whole document.
      CSLayerReverse(cs, cs.SP);
      CSCountSelected(cs);
      CSSnapshot(cs);
      UBufPush(s.UndoRing(), cs);
      s.RefreshTexture();
      s.Page().RgSet(cs, true);
      s.Image1Update();
      return true;
    case A::AEditGroup:
      // The new group takes the first group number not yet in use.
      CSGroupSelected(cs, CSGroupFirstFree(cs));
      layerCommandEnd(s);
      return true;
    case A::AEditUngroup:
      CSUngroupSelected(cs);
      layerCommandEnd(s);
      return true;
    case A::AEditUngroupAll:
      CSUngroupAll(cs);
      layerCommandEnd(s);
      return true;
    case A::AEditSmoothGauss:
    case A::AEditSmoothMAv:
    case A::AEditSmoothMAvH:
    case A::AEditSmoothMAvV:
      // The tag picks the smoothing: 0 Gauss, 1 moving average, 2 horizontal, 3 vertical.
      if (cs.Count >= 3) updateAllIf(s, s.Page().EditSmooth(cs, tag));
      return true;
    case A::AEditMagnet:
      if (cs.Count >= 2) updateAllIf(s, s.Page().EditMagnet(cs));
      return true;
    case A::AShapeCylinder:
    case A::AShapePrism:
    case A::AShapePillar:
    case A::AShapePentagon:
    case A::AShapeHexagon:
    case A::AShapeHeptagon:
    case A::AShapeOctagon:
      // The tag is the side count (Cylinder 0, Prism 3 up to Octagon 8); a torus goes through its
      // own shaping.
      if (cs.ScType == SCTYPE_TORUS)
        s.Page().ShapeITorus(cs, tag);
      else
        s.Page().ShapeI(cs, tag, false);
      s.UpdateAll();
      return true;
    case A::AShapeCrystallized:
      s.CrystallizedToggle();
      return true;
    case A::AShapeBall:
    case A::AShapeCap:
    case A::AShapeCone:
    case A::AShapeBevel:
    case A::AShapeFillPillar:
    case A::AShapeCushion:
      s.Page().ShapeJ(cs, tag);
      s.UpdateAll();
      return true;
    case A::AViewZoom2:
    case A::AViewZoom3:
    case A::AViewZoom4:
    case A::AViewZoom5:
    case A::AViewZoom6:
    case A::AViewZoom7:
    case A::AViewZoom8:
      // Sets the zoom to the tag's absolute value (2 to 8) and asks for a full redraw of the view.
      s.Page().ZoomAbs(tag);
      s.RequestView(ViewRedraw::Full);
      return true;
    case A::AViewGridNone:
    case A::AViewGrid1:
    case A::AViewGrid4:
    case A::AViewGrid8:
      // Grid step from the tag: 0, 1, 4 or 8.
      s.GridSet(tag);
      return true;
    case A::AViewDispMesh:
      s.DispMeshToggle();
      return true;
    case A::AViewLOD1:
    case A::AViewLOD2:
    case A::AViewLOD3:
      // Stores the LOD tag 1, 2 or 4, the same values ActionUpdate compares with ViewLevel.
      s.ViewLevelSet(tag);
      return true;
    case A::AViewBackgroundDisp:
      s.Page().BackgroundToggle();
      // Only the background changed, so the page is redisplayed with false, where undo and redo
      // pass true.
      s.EPageDisp1(false);
      return true;
    case A::APopupResetPosition:
      s.Page().DefaultPos();
      s.Image1Update();
      return true;
    case A::APopupResetZoom:
      // The default zoom, centred.
      s.Page().Default();
      s.Image1Update();
      return true;
    case A::AViewFit:
      s.Page().FitView(s.CS());
      s.Image1Update();
      return true;
    // Enabled commands with no case here, such as Twist and Smooth, return false after the texture
    // was settled and any pending warp committed.
    default:
      return false;
  }
}

}  // namespace turnel
