#include "session/session.h"

#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "files/file_naming.h"
#include "files/file_set.h"
#include "files/sculpt_map.h"
#include "model/object_size.h"
#include "model/selection.h"
#include "session/read_options.h"
#include "settings/settings.h"

namespace turnel {

QString SaveTypeExtension(int type) {
  switch (type) {
    case kSaveTga:
      return QStringLiteral(".tga");
    case kSaveObjTriangles:
    case kSaveObjQuads:
      return QStringLiteral(".obj");
    case kSaveXml:
      return QStringLiteral(".xml");
    case kSaveCollada:
      return QStringLiteral(".dae");
    case kSaveGltf:
      return QStringLiteral(".glb");
  }
  return QString();
}

TSession::TSession() : CSp(NewTCS()), UBuf(NewUBuf()) {}

TSession::~TSession() = default;

void TSession::Start(const QString& fileArgument) {
  isMesh = false;
  isTxPaint = false;
  isWhPaint = 0;
  isPanelPaint = true;
  StType = -1;
  Page.DispSet();

  // The start shape, as "New ..." builds it but without the dialog and the undo step.
  TCS& cs = CS();
  CSNew(cs, SCTYPE_SPHERE, 33, 33);
  CSSnapshot(cs);
  Status[2] = QStringLiteral("Sculpted Prim:Initial Data");
  Page.Init(cs);
  TextureSizeSet(Textures, cs);
  Status[3] = TextureReset(Textures, cs);
  isMesh = true;
  StatusTypeSet();
  Page.Init(cs);

  documentPath_.clear();
  warpPending_ = false;
  if (!fileArgument.isEmpty() && QFileInfo(fileArgument).isFile()) {
    QString error;
    if (LoadFile(fileArgument, &error)) {
      gSettings.SclpFile = fileArgument.toStdString();
      documentPath_ = fileArgument;
    } else {
      Prompt().Notice(error);
    }
  }

  // A file read replaces the shape record (LoadFile swaps it with its scratch one): what
  // follows takes the shape anew, not the start sphere's record.
  TCS& shape = CS();
  PreviewMeshBuild(shape, Mesh);
  isMesh = false;
  TextureRefresh(Textures, shape);
  isTxPaint = true;
  UBufInit(*UBuf, shape);
  ObjectSizeSet();
  Page.Setup(shape);
  Page.RgSet(shape, true);
  isWhPaint = 2;
  MarkUnmodified();
}

void TSession::Image1Update() {
  Page.MainDisp(CS(), ViewWidth, ViewHeight);
  Page.CrIJSet(CS().CPMaxI, CS().CPMaxJ);
}

void TSession::refreshTexture() {
  TextureRefresh(Textures, CS());
  isTxPaint = true;
}

void TSession::EPageDisp1(bool isRgSet) {
  Page.Setup(CS());
  Page.RgSet(CS(), isRgSet);
  Image1Update();
  // The marks were just rewritten by CrIJSet, so the overlay follows them.
  refreshTexture();
  isPanelPaint = true;
}

void TSession::UpdateAll() {
  CSSnapshot(CS());
  UBufPush(*UBuf, CS());
  isMesh = true;
  EPageDisp1(true);
}

void TSession::StatusTypeSet() {
  Status[0] = QStringLiteral("SculptType:") + QString::fromLatin1(ScTypeName(CS().ScType));
  Status[1] = QStringLiteral("Aspect Ratio:%1x%2").arg(CS().CPMaxI - 1).arg(CS().CPMaxJ - 1);
}

void TSession::ResizeView(int width, int height) {
  ViewWidth = std::max(1, width);
  ViewHeight = std::max(1, height);
  isWhPaint = 3;
}

TIdleResult TSession::Idle() {
  TIdleResult r;
  // A pending UpdateAll commits first: it asks for the mesh and texture itself, which the
  // steps below then serve in this same pass.
  if (isWhPaint == 3) {
    UpdateAll();
    r.viewPainted = true;
  } else if (isWhPaint == 2) {
    Image1Update();
    r.viewPainted = true;
  } else if (isWhPaint == 1) {
    Page.MainDispMove(CS());
    r.viewPainted = true;
  }
  isWhPaint = 0;
  if (isMesh) {
    isMesh = false;
    PreviewMeshBuild(CS(), Mesh);
    r.meshRebuilt = true;
  }
  if (isTxPaint) {
    isTxPaint = false;
    r.textureChanged = true;
  }
  if (isPanelPaint) {
    isPanelPaint = false;
    r.panelChanged = true;
  }
  return r;
}

// --- edit view input ---

void TSession::MouseDown(const TEditMouse& m) { Page.MouseLDown(CS(), m); }

void TSession::MouseMove(const TEditMouse& m) {
  Page.Cursor.MoveTo(int(m.X), int(m.Y));
  if (Page.MouseMove(CS(), m)) {
    isWhPaint = std::max(isWhPaint, 1);
    if (Page.RangeMode >= kWarpCodeFirst && Page.RangeMode <= kWarpCodeLast) warpPending_ = true;
  }
  CoordLabel = Page.LBXYCaption(m.X, m.Y);
}

void TSession::MouseUp(const TEditMouse& m) {
  if (Page.MouseLUp(CS(), m)) {
    warpPending_ = false;  // the commit below stores the warped points too
    CSSnapshot(CS());
    UBufPush(*UBuf, CS());
    isMesh = true;
  }
  Image1Update();
  refreshTexture();
}

int TSession::KeyUp(int key, TShiftState shift) {
  CommitPendingWarp();
  const int r = Page.KeyLUp(CS(), key, shift);
  if (r == 1)
    isWhPaint = std::max(isWhPaint, 2);
  else if (r != 0)
    UpdateAll();
  return r;
}

void TSession::Wheel(int delta, double x, double y) {
  if (x > 0 && x < ViewWidth && y > 0 && y < ViewHeight) {
    Page.ZoomWheel(delta, int(std::nearbyint(ViewWidth / 2.0 - x)),
                   int(std::nearbyint(ViewHeight / 2.0 - y)));
  } else {
    Page.ZoomWheel(delta, 0, 0);
  }
  isWhPaint = std::max(isWhPaint, 2);
}

// --- bottom row ---

void TSession::EditLevelSet(int level) {
  if (level == 1 || level == 2 || level == 4) gSettings.EditLevel = level;
}

void TSession::EditModeSet(int mode) {
  if (mode == 0) CommitPendingWarp();
  Page.RgModeSet(mode);
  EPageDisp1(true);
}

void TSession::WarpUpdate() {
  warpPending_ = false;
  Page.RgUpdate(CS());
  CSSnapshot(CS());
  UBufPush(*UBuf, CS());
  isMesh = true;
  Image1Update();
}

void TSession::CommitPendingWarp() {
  if (warpPending_ && !Page.isDrag) WarpUpdate();
}

void TSession::ObjectSizeChange(int tag, double value) {
  if (tag < 0 || tag > 2) return;
  CommitPendingWarp();
  gObjectSize.ObjectSize[tag] = value;
  ObjectSizeSet();
  EPageDisp1(false);
  isMesh = true;
  isPanelPaint = true;
}

// --- file commands ---

void TSession::textureResetStatus() {
  // The reset brings every bitmap to the grid's size itself.
  Status[3] = TextureReset(Textures, CS());
  isTxPaint = true;
}

void TSession::NewShape(TScType type, int width, int height) {
  CommitPendingWarp();
  TCS& cs = CS();
  CSNew(cs, type, width + 1, height + 1);
  CSSnapshot(cs);
  Status[2] = QStringLiteral("Sculpted Prim:Initial Data");
  Page.Init(cs);
  textureResetStatus();
  isMesh = true;
  StatusTypeSet();
  // Init and the texture reset are repeated here in the original order of the command;
  // both only depend on the new grid, so once is the same.
  UBufPush(*UBuf, cs);
  EPageDisp1(true);
  documentPath_.clear();
  MarkUnmodified();
}

bool TSession::LoadTexture(const QString& path, QString* error) {
  const FileResult r = TextureLoad(Textures, CS(), path, &Status[3]);
  if (!r) {
    if (error) *error = r.reason();
    return false;
  }
  isTxPaint = true;
  return true;
}

bool TSession::LoadFile(const QString& path, QString* error) {
  // The reader fills the scratch record, which starts as a copy of the shape: readers keep
  // what they do not write (locks, groups), as they did when reading into the shape.
  static_assert(std::is_trivially_copyable_v<TCS>);
  if (!scratch_) scratch_ = NewTCS();
  std::memcpy(scratch_.get(), CSp.get(), sizeof(TCS));
  const TObjectSize sizeBefore = gObjectSize;
  LoadInfo info;
  QString err;
  const bool ok =
      LoadShapeFile(*scratch_, path, kDefaultType, &err, &info, ShapeReadOptionsFrom(gSettings));
  if (!ok) {
    gObjectSize = sizeBefore;
    if (error)
      *error = QStringLiteral("Cannot open \"%1\": %2")
                   .arg(ExtractFileName(path), err.isEmpty() ? QStringLiteral("unreadable") : err);
    return false;
  }
  std::swap(CSp, scratch_);
  TCS& cs = CS();
  // A reader may have changed the grid size: the texture loaded or reset below is made
  // at the new size (and scaling the old one first would be thrown away).
  objectSizeChanged = info.objectSizeRead;
  bool textureLoaded = false;
  if (!info.textureFile.isEmpty() && QFileInfo(info.textureFile).isFile())
    textureLoaded = LoadTexture(info.textureFile);
  if (!textureLoaded) textureResetStatus();
  Status[2] = QStringLiteral("Sculpted Prim:") + ExtractFileName(path);
  Page.Init(cs);
  isMesh = true;
  StatusTypeSet();
  if (error) error->clear();
  return true;
}

bool TSession::OpenFile(const QString& path, QString* error) {
  CommitPendingWarp();
  if (!LoadFile(path, error)) return false;
  gSettings.SclpFile = path.toStdString();
  documentPath_ = path;
  UBufPush(*UBuf, CS());
  EPageDisp1(true);
  MarkUnmodified();
  return true;
}

QString TSession::LastFileName() const { return QString::fromStdString(gSettings.SclpFile); }

bool TSession::IsModified() const {
  if (warpPending_ || gObjectSize.ObjectSize != savedObjectSize_) return true;
  const std::uint64_t serial = UBufCurrentSerial(*UBuf);
  if (serial == savedSerial_) return false;
  // Another state of the ring: compare what a file keeps (type, grid, positions, locks,
  // groups), once per state.
  if (checkedSerial_ != serial) {
    const TUbufState& now = UBuf->d[std::size_t(UBuf->p0)];
    const TUbufState& saved = savedState_;
    checkedSerial_ = serial;
    checkedDiffers_ = now.ScType != saved.ScType || now.CPMaxI != saved.CPMaxI ||
                      now.CPMaxJ != saved.CPMaxJ || now.CP != saved.CP || now.RP != saved.RP ||
                      now.GP != saved.GP;
  }
  return checkedDiffers_;
}

void TSession::MarkUnmodified() {
  savedSerial_ = UBufCurrentSerial(*UBuf);
  savedState_ = UBuf->d[std::size_t(UBuf->p0)];
  checkedSerial_ = 0;
  savedObjectSize_ = gObjectSize.ObjectSize;
}

SaveStatus TSession::SaveFile(const QString& path, int type, QString* error,
                              std::function<bool()> beforeWrite) {
  // What is shown is what is saved: a warp still waiting for "Update" goes in first.
  CommitPendingWarp();
  renameNotice_.clear();
  QString name = path;
  SaveOptions options;
  options.objQuads = type == kSaveObjQuads;
  options.texture = &Textures.TextureImage;
  options.beforeWrite = std::move(beforeWrite);
  options.settings = &gSettings;
  options.prompt = &Prompt();
  options.notice = &renameNotice_;
  name = ChangeFileExt(path, SaveTypeExtension(type));
  QString saved = name;
  const SaveStatus st = SaveShapeFile(CS(), name, options, error, &saved, &LastSave);
  ShowRenameNotice(renameNotice_, Prompt());
  StType = type;
  gSettings.SclpFile = (st == SaveStatus::Saved ? saved : name).toStdString();
  if (st == SaveStatus::Saved) {
    documentPath_ = saved;
    MarkUnmodified();
  }
  if (st == SaveStatus::Saved && (type == kSaveCollada || type == kSaveGltf))
    UploadStatus = UploadStatusLine(CheckForUpload().report);
  return st;
}

QString TSession::LastSaveSummary() const {
  return SavedFilesSummary(LastSave.planned, LastSave.written);
}

UploadCheckRun TSession::CheckForUpload() const {
  const QString last = LastFileName();
  return UploadCheckShape(CS(), last.isEmpty() ? QString() : ExtractFileName(last));
}

void TSession::SetupApplied(bool dividedBefore) {
  Page.DispSet();
  if (dividedBefore != gSettings.DividedHorizontal) {
    CSSizeSet(CS());
    textureResetStatus();
    EPageDisp1(false);
  }
  PreviewMeshBuild(CS(), Mesh);
  isMesh = true;
  // Colours, grid and display switches may have changed: the view is painted again.
  isWhPaint = std::max(isWhPaint, 2);
}

void TSession::SelectAllSet(bool v) {
  CommitPendingWarp();
  TCS& cs = CS();
  CSLayerFill(cs, cs.SP, v);
  CSSnapshot(cs);
  refreshTexture();
  CSCountSelected(cs);
  UBufPush(*UBuf, cs);
  Page.RgSet(cs, true);
  Image1Update();
}

bool TSession::LoadBackground(const QString& path) {
  if (!Page.ViewLoadBkImg(path)) return false;
  EPageDisp1(false);
  gSettings.BkgdFile = path.toStdString();
  return true;
}

}  // namespace turnel
