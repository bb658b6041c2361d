// The editing session: the one shape, its undo ring, the lathe page, the preview mesh and
// the texture bitmaps, and everything the main window does that is not a widget. The
// window and turnel4-cli both drive a TSession: input and commands go in, and the redraw
// flags say what has to be shown again. Nothing here touches a widget.
#pragma once

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "editor/sc_turnel.h"
#include "files/user_prompt.h"
#include "model/cs_type.h"
#include "model/marks.h"
#include "model/object_size.h"
#include "model/undo.h"
#include "preview/preview_mesh.h"
#include "preview/preview_options.h"
#include "preview/texture.h"
#include "session/shape_files.h"
#include "session/upload_check_run.h"
#include "settings/settings.h"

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
// Collada and glTF sets are exports: the program writes them but does not read them back.
bool IsExportType(int type);
// The save type of an entry of the Export dialog (ShapeExportFilter): 1 the Collada set,
// 2 the glTF set.
int ExportEntrySaveType(int entry);
// The save type that writes a file of path's kind back, for the kinds that are documents
// (XML, TGA, OBJ in the form it was read); -1 for every other file.
int DocumentTypeOf(const QString& path, bool objQuads);
// What the title calls a shape without a document file.
inline constexpr const char* kUntitledName = "Untitled";

// What one idle pass brought up to date, so that the window knows what to show again.
struct TIdleResult {
  bool meshRebuilt = false;     // Mesh() holds a new preview mesh
  bool textureChanged = false;  // Textures().TexturePreview must be applied to the mesh
  bool panelChanged = false;    // the preview's background plane was re-evaluated
  bool viewPainted = false;     // Page().Image holds a new picture
};

// How much of the edit view the next idle pass paints, in rising order.
enum class ViewRedraw {
  None,
  Light,  // a quick repaint during a drag
  Full,   // the whole picture
  All,    // commit the shape (UpdateAll), then the whole picture
};

// What input and commands left to be shown again; the idle pass serves it.
struct RedrawFlags {
  bool mesh = false;     // rebuild the preview mesh
  bool texture = false;  // the preview texture changed
  ViewRedraw view = ViewRedraw::None;
  bool panel = true;  // the preview's background
  bool Pending() const { return mesh || texture || view != ViewRedraw::None || panel; }
};

// How a file is read into the session.
struct LoadRequest {
  int requestedType = kDefaultType;  // see shape_files.h
  // Whether a texture the file names (an OBJ's material) is loaded with it.
  bool withTexture = true;
};

class TSession {
  // Declared first: the page below keeps references to them.
  TObjectSize objectSize_;
  TLatheMarks marks_;
  bool dispMesh_ = true;  // "Disp Mesh": on at start, not stored in the settings

 public:
  // The session works with the settings it is given; the front end that read them takes
  // them back from SettingsRecord() when it writes them. The layers below get the values
  // they need from it as option records, never from the program's record.
  explicit TSession(const Settings& settings = Settings{});
  ~TSession();
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  // --- what the session owns ---
  TCS& CS() { return *cs_; }
  const TCS& CS() const { return *cs_; }
  TScTURNEL& Page() { return page_; }
  const TScTURNEL& Page() const { return page_; }
  TUBuf& UndoRing() { return *ubuf_; }
  const TUBuf& UndoRing() const { return *ubuf_; }
  // The texture bitmaps and the preview mesh are built when first asked for after they
  // went stale, so a session that only reads and writes files never paints them.
  // Textures() has every bitmap at full size (see TextureComplete).
  const TTextures& Textures();
  const TPreviewMesh& Mesh();
  // What a 3-D view shows: with SetPreviewMaxSide, the reduced picture, else TexturePreview.
  const QImage& PreviewTexture();
  // A 3-D view that shows the texture no larger than `side` pixels (0: none): the preview
  // is then kept only at that size (TTextures::PreviewMaxSide). A change that reduces the
  // texture by another factor repaints it.
  void SetPreviewMaxSide(int side);

  // --- settings ---
  const Settings& SettingsRecord() const { return settings_; }
  // Takes a settings record as it is (the front end read or edited it, e.g. the options
  // of the Collada dialog); nothing is redrawn.
  void SetSettings(const Settings& settings);
  // A change of settings by the user, from the Setup dialog's OK or the script's `set`:
  // takes `next` and brings the grid, texture, preview and edit view in line with it.
  void ChangeSettings(const Settings& next);
  // The script's `set KEY=VALUE` through ChangeSettings. False for an unknown key.
  bool ChangeSetting(const QString& key, const QString& value);

  // --- window state ---
  const RedrawFlags& Redraw() const { return redraw_; }
  void RequestView(ViewRedraw view) { redraw_.view = std::max(redraw_.view, view); }
  void RequestMesh() { meshChanged(); }
  void RequestPanel() { redraw_.panel = true; }
  // The preview texture shows the selection, locks and marks as they are now (painted
  // when next asked for).
  void RefreshTexture();
  // Paints what RefreshTexture asked for now, before input changes what it shows.
  void SettleTexture() { ensureTextures(); }
  // The texture bitmaps follow a grid size the shape changed to (undo, redo).
  void TextureFollowsGrid();
  // Save type of the last save, -1 before the first.
  int StType() const { return stType_; }
  // The four status bar fields.
  const std::array<QString, 4>& Status() const { return status_; }
  const QString& CoordLabel() const { return coordLabel_; }
  // Set when a read changed the object size, so the window shows it in its number boxes;
  // the window takes it with TakeObjectSizeChanged.
  bool ObjectSizeChanged() const { return objectSizeChanged_; }
  bool TakeObjectSizeChanged() { return std::exchange(objectSizeChanged_, false); }
  int ViewWidth() const { return viewWidth_; }
  int ViewHeight() const { return viewHeight_; }
  // The document's object size (the X, Y, Z boxes) and the lathe page's marks.
  const TObjectSize& ObjectSize() const { return objectSize_; }
  const TLatheMarks& Marks() const { return marks_; }
  // "Disp Mesh": the overlay on the preview texture; a change refreshes the texture.
  bool DispMesh() const { return dispMesh_; }
  void SetDispMesh(bool on);
  // The preview's options from the settings and the view switches.
  PreviewOptions ViewPreviewOptions() const;

  // Creation of the window, after the settings were read: the start sphere, the page,
  // the file named on the command line (when it exists), preview, texture, undo ring.
  void Start(const QString& fileArgument = QString());
  // Begins reading the file Start will be given on a worker thread, from the start shape
  // the settings now make, so that the read overlaps the building of the window. Start
  // takes the result when it began from the same shape and reader settings, and reads
  // again otherwise.
  void PrefetchStart(const QString& fileArgument);
  // Whether the last Start took the read PrefetchStart began.
  bool StartWasPrefetched() const { return startPrefetched_; }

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
  bool IdlePending() const { return redraw_.Pending(); }

  // --- edit view input ---
  // While a drag moves points or the frame (not a warp, which waits for "Update"), each
  // step leaves the preview mesh stale without asking the idle pass for it: the window
  // shows the shape as it is now with DragMesh whenever it has time for a preview frame,
  // and the release commits as before.
  bool DragMeshPending() const { return dragMeshPending_; }
  // The preview mesh of the shape as the drag has left it; clears DragMeshPending. It
  // samples at the view level, coarser when that gives more than DragMeshMaxSide()
  // samples a side (a software renderer cannot draw a 257 x 257 mesh 30 times a second)
  // or, with shownSide (the longer side in pixels of the view that shows it), more than
  // one sample per kDragMeshPixelsPerSample pixels: finer triangles cost the renderer
  // without showing more. The release brings the preview back to the view level.
  const TPreviewMesh& DragMesh(int shownSide = 0);
  static constexpr int kDragMeshPixelsPerSample = 4;
  static constexpr int kDragMeshMaxSide = 129;
  int DragMeshMaxSide() const { return dragMeshMaxSide_; }
  // 0: no limit, the view level always (benchmarks).
  void SetDragMeshMaxSide(int side) { dragMeshMaxSide_ = side; }
  void MouseDown(const TEditMouse& m);
  void MouseMove(const TEditMouse& m);
  void MouseUp(const TEditMouse& m);
  // Key release; Key is a code of EditKeyCode. Returns the page's answer (0, 1, other).
  int KeyUp(int key, TShiftState shift);
  void Wheel(int delta, double x, double y);
  void MouseEnter(bool inside) { page_.Cursor.SetVisible(inside); }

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

  // --- settings changed by the menus ---
  void GridSet(int grid);        // "Grid None", "Grid 1", ...
  void ViewLevelSet(int level);  // "Near", "Middle", "Far"
  void CrystallizedToggle();     // "Crystallized"
  void DispMeshToggle();         // "Disp Mesh"

  // --- shape commands of the File menu ---
  // "New ..." with the dialog's result: face counts around and up.
  void NewShape(TScType type, int width, int height);
  // Reads a file into the shape by its extension (no undo step). The reader fills a
  // scratch record and the shape changes only when the file was usable: false with
  // *error naming the file and the reason leaves the shape, the object size, the
  // remembered name and the status bar exactly as they were.
  bool LoadFile(const QString& path, QString* error = nullptr,
                const LoadRequest& request = LoadRequest{});
  // The reader's own message of the last LoadFile that failed, without the file name.
  const QString& LoadReason() const { return loadReason_; }
  // "Open ...": LoadFile, remember the name, undo step, refresh (nothing of it on failure).
  bool OpenFile(const QString& path, QString* error = nullptr);
  // Writes the shape with a save type; path's extension is replaced by the type's.
  // Written onto the document's own file (Save Last, the close question's Save, or Save
  // ... to that name) it replaces it without a question whatever "File OverWrite" says.
  // beforeWrite (the Collada option dialog) runs before the overwrite question, since it
  // decides which files are written. LastSave then holds the files of the save. Only a
  // save that wrote its files changes names: a document type makes the file the document
  // (and the shape unmodified), an export type makes it the last export.
  SaveStatus SaveFile(const QString& path, int type, QString* error = nullptr,
                      std::function<bool()> beforeWrite = {});
  // Writes the shape to path by its own extension, as turnel4-cli does (no save type, no
  // remembered name); OBJ as quadrangles on request.
  SaveStatus ExportFile(const QString& path, bool objQuads, QString* error = nullptr);
  // The file set of the last SaveFile or ExportFile: planned, written, and the files a
  // declined overwrite question named.
  const SaveReport& LastSave() const { return lastSave_; }
  // "Saved vase-high.dae and 5 more files" after a save that wrote files, else "".
  QString LastSaveSummary() const;
  // "Check for Upload ...": the check of the shape as a Collada export with the current
  // options would write it (nothing is written).
  // weigh: with the upload weights (the saves' status line goes without).
  UploadCheckRun CheckForUpload(bool weigh = true) const;
  // After a Collada save, the check's one line for the status bar; empty before.
  const QString& UploadStatus() const { return uploadStatus_; }
  // The last file name ("SclpFile").
  QString LastFileName() const;
  // "Save Last": writes the document file back in its format; Unsupported without one.
  SaveStatus SaveDocument(QString* error = nullptr);
  // The last export (Collada or glTF set): its main file as written and its save type;
  // empty and -1 before the first.
  const QString& LastExportPath() const { return lastExportPath_; }
  int LastExportType() const { return lastExportType_; }
  // "Export Again": the last export once more, to the same names with its options.
  SaveStatus ExportAgain(QString* error = nullptr);
  // Opens a recovery copy as the unsaved state of the document it was made from: the
  // document file (and its save type) or, without one, the file it came from.
  bool OpenRecovered(const QString& copy, const QString& documentPath, int documentType,
                     const QString& origin, QString* error = nullptr);

  // --- unsaved changes ---
  // True when the shape or the object size differs from what was last opened, created or
  // saved; undo and redo back to that state make it false again.
  bool IsModified() const;
  // The document file: the file the shape was opened from or last saved to in a format
  // the program reads back (XML, TGA, OBJ); empty when there is none.
  QString DocumentPath() const { return documentPath_; }
  // The save type that writes the document file back; -1 without one.
  int DocumentType() const { return documentType_; }
  // The file a shape without a document file was read from (a picture, a template).
  const QString& DocumentOrigin() const { return documentOrigin_; }
  // Whether path names the document file.
  bool IsDocumentFile(const QString& path) const;
  // What the title names: "vase.xml", "Untitled", "Untitled (from vase.png)".
  QString DocumentTitle() const;
  // Takes the current state as the one the document holds (after a save, for example).
  void MarkUnmodified();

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
  // How much of the texture bitmaps is stale, in rising order.
  enum class TextureWork { None, Overlay, Template };
  void textureResetStatus();
  // What LoadFile does once its reader has run into scratch_.
  bool takeRead(const QString& path, bool ok, const QString& reason, const LoadInfo& info,
                QString* error, const LoadRequest& request);
  // The read PrefetchStart began for path, when Start may take it: the outcome of
  // takeRead, or nothing.
  std::optional<bool> takeStartRead(const QString& path, QString* error);
  void ensureTextures();
  // Forgets what the overlay was last drawn from: the next refresh draws it.
  void textureReplaced();
  void meshChanged();
  // After any change of the settings: hands the page the options it works with (the
  // preview's are built from the record whenever they are used).
  void OptionsRefresh();
  // writerSettings: the settings the writers follow instead of the session's.
  SaveStatus saveShape(const QString& path, SaveOptions options, QString* error, QString* saved,
                       const Settings* writerSettings = nullptr);
  // The file just read becomes the document file, or the origin of an untitled shape.
  void takeDocument(const QString& path);
  void forgetDocument();

  Settings settings_;
  std::unique_ptr<TCS> cs_;
  std::unique_ptr<TUBuf> ubuf_;
  TScTURNEL page_;
  TTextures textures_;
  TPreviewMesh mesh_;
  TextureWork textureWork_ = TextureWork::Template;
  // What the preview texture's overlay was last drawn from (OverlayInputs): a refresh that
  // finds the same, as the release of a drag that moved points does, has nothing to draw.
  std::vector<std::uint8_t> overlayDrawn_;
  bool textureFresh_ = false;  // the bitmaps changed since the last idle pass
  bool meshStale_ = true;

  RedrawFlags redraw_;
  int stType_ = -1;
  std::array<QString, 4> status_;
  QString coordLabel_ = QStringLiteral("---,---");
  bool objectSizeChanged_ = false;
  int viewWidth_ = 640;
  int viewHeight_ = 640;
  SaveReport lastSave_;
  QString uploadStatus_;
  QString loadReason_;

  // What a reader fills before the shape takes it (3.6 MB: on the heap, made once).
  std::unique_ptr<TCS> scratch_;
  // What a reader may use for its own work (the XML reader's state to go back to).
  std::unique_ptr<TCS> readBackup_;
  // A read PrefetchStart began (see there).
  struct StartRead;
  std::unique_ptr<StartRead> startRead_;
  bool startPrefetched_ = false;
  bool warpPending_ = false;
  bool dragMeshPending_ = false;
  bool dragMeshShown_ = false;  // this drag's shape went to the preview
  int dragMeshMaxSide_ = kDragMeshMaxSide;
  TPreviewMesh dragMesh_;
  // The state the document holds: its undo-ring number and a copy of it, so that a change
  // of the selection alone (which no file keeps) is not an unsaved change.
  std::uint64_t savedSerial_ = 0;
  TUbufState savedState_;
  mutable std::uint64_t checkedSerial_ = 0;
  mutable bool checkedDiffers_ = false;
  std::array<double, 3> savedObjectSize_{};
  QString documentPath_;
  int documentType_ = -1;
  QString documentOrigin_;
  // Set by OpenRecovered: unsaved whatever the undo ring says.
  bool recovered_ = false;
  // The last OBJ read was of quadrangles.
  bool loadedObjQuads_ = false;
  QString lastExportPath_;
  int lastExportType_ = -1;
  Settings lastExportSettings_;
  mutable SilentPrompt silentPrompt_;
  UserPrompt* prompt_ = &silentPrompt_;
  // The files of the current save that got a numbered name.
  RenameNotice renameNotice_;
};

}  // namespace turnel
