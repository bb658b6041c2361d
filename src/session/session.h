// The editing session: the one shape, its undo ring, the lathe page, the preview mesh and
// the texture bitmaps, and everything the main window does that is not a widget. The
// window and turnel4-cli both drive a TSession: input and commands go in, and the four
// redraw flags say what has to be shown again. Nothing here touches a widget.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "editor/sc_turnel.h"
#include "files/user_prompt.h"
#include "model/cs_type.h"
#include "model/undo.h"
#include "preview/preview_mesh.h"
#include "preview/texture.h"
#include "session/shape_files.h"
#include "session/upload_check_run.h"

namespace turnel {

// Save types of the save dialog (its filter index).
enum TSaveType : int {
  kSaveTga = 1,
  kSaveObjTriangles = 2,
  kSaveObjQuads = 3,
  kSaveXml = 4,
  kSaveCollada = 5,
  kSaveGltf = 6,
};

// The extension a save type writes (".tga", ".obj", ".xml", ".dae", ".glb").
QString SaveTypeExtension(int type);

// What one idle pass brought up to date, so that the window knows what to show again.
struct TIdleResult {
  bool meshRebuilt = false;     // Mesh holds a new preview mesh
  bool textureChanged = false;  // Textures.TexturePreview must be applied to the mesh
  bool panelChanged = false;    // the preview's background plane was re-evaluated
  bool viewPainted = false;     // Page.Image holds a new picture
};

class TSession {
 public:
  TSession();
  ~TSession();
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  // --- what the session owns ---
  std::unique_ptr<TCS> CSp;
  std::unique_ptr<TUBuf> UBuf;
  TScTURNEL Page;
  TTextures Textures;
  TPreviewMesh Mesh;
  TCS& CS() { return *CSp; }
  const TCS& CS() const { return *CSp; }

  // --- window state ---
  bool isMesh = false;
  bool isTxPaint = false;
  int isWhPaint = 0;  // 0 none, 1 light redraw, 2 full redraw, 3 UpdateAll
  bool isPanelPaint = true;
  int StType = -1;                // save type of the last save, -1 before the first
  std::array<QString, 4> Status;  // the four status bar fields
  QString CoordLabel = QStringLiteral("---,---");
  // Set when a read changed gObjectSize, so the window shows it in its number boxes.
  bool objectSizeChanged = false;
  int ViewWidth = 640;
  int ViewHeight = 640;

  // Creation of the window, after the settings were read: the start sphere, the page,
  // the file named on the command line (when it exists), preview, texture, undo ring.
  void Start(const QString& fileArgument = QString());

  // --- refresh operations ---
  void Image1Update();
  void EPageDisp1(bool isRgSet);
  void UpdateAll();
  void StatusTypeSet();
  // The view's size in pixels (the edit image control); repaints at the next idle pass.
  void ResizeView(int width, int height);
  // One deferred pass: rebuild the preview mesh, texture and edit view as the flags ask.
  TIdleResult Idle();
  // True while any redraw is pending.
  bool IdlePending() const { return isMesh || isTxPaint || isWhPaint != 0 || isPanelPaint; }

  // --- edit view input ---
  void MouseDown(const TEditMouse& m);
  void MouseMove(const TEditMouse& m);
  void MouseUp(const TEditMouse& m);
  // Key release; Key is a code of EditKeyCode. Returns the page's answer (0, 1, other).
  int KeyUp(int key, TShiftState shift);
  void Wheel(int delta, double x, double y);
  void MouseEnter(bool inside) { Page.Cursor.SetVisible(inside); }

  // --- bottom row ---
  void EditLevelSet(int level);  // 1, 2 or 4
  // 0 "Normal", 1 "Warp"; back to Normal commits a pending warp first.
  void EditModeSet(int mode);
  void WarpUpdate();  // the update button of the warp mode
  // A warp dragged but not yet updated: what the edit view shows and the shape holds,
  // but not the preview nor the undo ring.
  bool WarpPending() const { return warpPending_; }
  // Commits a pending warp as "Update" does (one undo state); nothing otherwise. Runs
  // before switching back to Normal, saving, and every command that reads the shape.
  void CommitPendingWarp();
  // X, Y, Z number boxes (tag 0..2).
  void ObjectSizeChange(int tag, double value);

  // --- shape commands of the File menu ---
  // "New ..." with the dialog's result: face counts around and up.
  void NewShape(TScType type, int width, int height);
  // Reads a file into the shape by its extension (no undo step). The reader fills a
  // scratch record and the shape changes only when the file was usable: false with
  // *error naming the file and the reason leaves the shape, the object size, the
  // remembered name and the status bar exactly as they were.
  bool LoadFile(const QString& path, QString* error = nullptr);
  // "Open ...": LoadFile, remember the name, undo step, refresh (nothing of it on failure).
  bool OpenFile(const QString& path, QString* error = nullptr);
  // Writes the shape with a save type; path's extension is replaced by the type's.
  // beforeWrite (the Collada option dialog) runs before the overwrite question, since it
  // decides which files are written. LastSave then holds the files of the save.
  SaveStatus SaveFile(const QString& path, int type, QString* error = nullptr,
                      std::function<bool()> beforeWrite = {});
  // The file set of the last SaveFile: planned, written, and the files a declined
  // overwrite question named.
  SaveReport LastSave;
  // "Saved vase-high.dae and 5 more files" after a save that wrote files, else "".
  QString LastSaveSummary() const;
  // "Check for Upload ...": the check of the shape as a Collada export with the current
  // options would write it (nothing is written).
  UploadCheckRun CheckForUpload() const;
  // After a Collada save, the check's one line for the status bar; empty before.
  QString UploadStatus;
  // The last file name ("SclpFile").
  QString LastFileName() const;

  // --- unsaved changes ---
  // True when the shape or the object size differs from what was last opened, created or
  // saved; undo and redo back to that state make it false again.
  bool IsModified() const;
  // The document's file as opened or saved in this session; empty before the first.
  QString DocumentPath() const { return documentPath_; }
  // Takes the current state as the one the document holds (after a save, for example).
  void MarkUnmodified();
  // After the Setup dialog changed settings ("Divided Horizontal" in `dividedBefore`).
  void SetupApplied(bool dividedBefore);

  // --- selection commands used by several menus ---
  void SelectAllSet(bool v);

  // Loads a background picture for the edit view; false keeps the previous one.
  bool LoadBackground(const QString& path);
  // Loads a texture picture (also what opening an OBJ with a material does).
  bool LoadTexture(const QString& path, QString* error = nullptr);

  // --- the user ---
  // The prompt that questions and notices go through (not owned; it must outlive its use
  // here). nullptr, and the start, mean nobody to ask: No to every question, notices
  // dropped.
  void SetPrompt(UserPrompt* prompt) { prompt_ = prompt ? prompt : &silentPrompt_; }
  UserPrompt& Prompt() const { return *prompt_; }

 private:
  void refreshTexture();  // TextureRefresh + isTxPaint
  void textureResetStatus();

  // What a reader fills before the shape takes it (3.6 MB: on the heap, made once).
  std::unique_ptr<TCS> scratch_;
  bool warpPending_ = false;
  // The state the document holds: its undo-ring number and a copy of it, so that a change
  // of the selection alone (which no file keeps) is not an unsaved change.
  std::uint64_t savedSerial_ = 0;
  TUbufState savedState_;
  mutable std::uint64_t checkedSerial_ = 0;
  mutable bool checkedDiffers_ = false;
  std::array<double, 3> savedObjectSize_{};
  QString documentPath_;
  mutable SilentPrompt silentPrompt_;
  UserPrompt* prompt_ = &silentPrompt_;
  // The files of the current save that got a numbered name.
  RenameNotice renameNotice_;
};

}  // namespace turnel
