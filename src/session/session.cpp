#include "session/session.h"

#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <future>
#include <type_traits>

#include "files/file_naming.h"
#include "files/file_set.h"
#include "files/sculpt_map.h"
#include "model/object_size.h"
#include "model/selection.h"
#include "preview/texture_shrink.h"
#include "session/reader_settings.h"
#include "session/view_options.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

namespace turnel {

QString SaveTypeExtension(int type) {
  const auto entries = ShapeSaveEntries();
  if (type < 1 || type > int(entries.size())) return QString();
  return QString::fromLatin1(entries[std::size_t(type - 1)].extension);
}

bool IsExportType(int type) { return type == kSaveCollada || type == kSaveGltf; }

int ExportEntrySaveType(int entry) { return entry == 2 ? kSaveGltf : kSaveCollada; }

int DocumentTypeOf(const QString& path, bool objQuads) {
  const QString ext = ExtractFileExt(path).toUpper();
  if (ext == QLatin1String(".XML")) return kSaveXml;
  if (ext == QLatin1String(".TGA")) return kSaveTga;
  if (ext == QLatin1String(".OBJ")) return objQuads ? kSaveObjQuads : kSaveObjTriangles;
  return -1;
}

namespace {

// What the preview texture's overlay is drawn from besides the bitmaps under it: the grid
// and its texture layout, the selection and lock layers of the used grid, the marks, the
// switches and the size the preview is kept at. Positions are not among them.
std::vector<std::uint8_t> OverlayInputs(const TCS& cs, const TLatheMarks& marks,
                                        const PreviewOptions& o, int previewMaxSide) {
  std::vector<std::uint8_t> k;
  auto put = [&](const auto& v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    k.insert(k.end(), p, p + sizeof v);
  };
  put(cs.ScType);
  put(cs.CPMaxI);
  put(cs.CPMaxJ);
  put(cs.TextureWidth);
  put(cs.TextureHeight);
  put(cs.PrimSpan);
  put(cs.TopCapRow);
  put(o.DispMesh);
  put(o.DividedHorizontal);
  put(previewMaxSide);
  put(marks.ColumnMarks);
  put(marks.RowMarks);
  const auto J = std::size_t(cs.CPMaxJ);
  for (int i = 0; i < cs.CPMaxI; ++i) {
    const auto& sp = cs.SP[std::size_t(i)];
    const auto& rp = cs.RP[std::size_t(i)];
    for (std::size_t j = 0; j < J; ++j) k.push_back(std::uint8_t(sp[j] | rp[j] << 1));
  }
  return k;
}

void clearLayers(TCS& cs) {
  for (int i = 0; i < kGridMax; ++i) {
    cs.SP[std::size_t(i)].fill(false);
    cs.RP[std::size_t(i)].fill(false);
    cs.GP[std::size_t(i)].fill(-1);
  }
  cs.Count = 0;
}

}  // namespace

TSession::TSession(const Settings& settings)
    : settings_(settings), cs_(NewTCS()), ubuf_(NewUBuf()), page_(objectSize_, marks_) {
  OptionsRefresh();
}

// The file named at start, read on a worker thread into records of its own.
struct TSession::StartRead {
  QString path;
  ShapeReadOptions options;
  TObjectSize objectSize;
  std::unique_ptr<TCS> start;  // the shape the read began from
  std::unique_ptr<TCS> shape;  // what the reader filled
  std::unique_ptr<TCS> backup;
  LoadInfo info;
  QString reason;
  std::future<bool> done;  // joined when dropped
};

TSession::~TSession() = default;

void TSession::meshChanged() {
  meshStale_ = true;
  redraw_.mesh = true;
}

void TSession::OptionsRefresh() { page_.Options = EditorOptionsFrom(settings_); }

PreviewOptions TSession::ViewPreviewOptions() const {
  return PreviewOptionsFrom(settings_, dispMesh_);
}

void TSession::SetSettings(const Settings& settings) {
  settings_ = settings;
  OptionsRefresh();
}

void TSession::ChangeSettings(const Settings& next) {
  const bool dividedBefore = settings_.DividedHorizontal;
  SetSettings(next);
  page_.DispSet();
  if (dividedBefore != settings_.DividedHorizontal) {
    CSSizeSet(CS(), settings_.DividedHorizontal);
    textureResetStatus();
    EPageDisp1(false);
  }
  meshChanged();
  // Colours, grid and display switches may have changed: the view is painted again.
  RequestView(ViewRedraw::Full);
}

bool TSession::ChangeSetting(const QString& key, const QString& value) {
  Settings next = settings_;
  if (!SettingsApply(next, key.toStdString(), value.toStdString())) return false;
  ChangeSettings(next);
  return true;
}

const TTextures& TSession::Textures() {
  ensureTextures();
  TextureComplete(textures_, CS(), ViewPreviewOptions(), marks_);
  return textures_;
}

const QImage& TSession::PreviewTexture() {
  ensureTextures();
  return textures_.PreviewMaxSide > 0 ? textures_.TexturePreviewReduced : textures_.TexturePreview;
}

void TSession::SetPreviewMaxSide(int side) {
  side = std::max(0, side);
  const int old = textures_.PreviewMaxSide;
  if (side == old) return;
  textures_.PreviewMaxSide = side;
  const int w = CS().TextureWidth, h = CS().TextureHeight;
  if (old == 0 || side == 0 || TextureShrinkFactor(w, h, old) != TextureShrinkFactor(w, h, side))
    RefreshTexture();
}

const TPreviewMesh& TSession::Mesh() {
  if (meshStale_) {
    PreviewMeshBuild(CS(), ViewPreviewOptions(), objectSize_, mesh_);
    meshStale_ = false;
  }
  return mesh_;
}

void TSession::ensureTextures() {
  const TextureWork work = std::exchange(textureWork_, TextureWork::None);
  if (work == TextureWork::None) return;
  const PreviewOptions options = ViewPreviewOptions();
  std::vector<std::uint8_t> inputs = OverlayInputs(CS(), marks_, options, textures_.PreviewMaxSide);
  if (work == TextureWork::Template) {
    TextureReset(textures_, CS(), options, marks_);
  } else if (inputs.size() != overlayDrawn_.size()) {
    TextureRefresh(textures_, CS(), options, marks_);
  } else {
    // The flags of point (i, j) come last, column by column: when nothing before them
    // changed, only the rows whose flags changed are drawn again.
    const std::size_t J = std::size_t(CS().CPMaxJ);
    const std::size_t head = inputs.size() - std::size_t(CS().CPMaxI) * J;
    const auto diff = std::mismatch(inputs.begin(), inputs.end(), overlayDrawn_.begin());
    if (diff.first == inputs.end()) return;  // the overlay would come out as it is
    if (std::size_t(diff.first - inputs.begin()) < head) {
      TextureRefresh(textures_, CS(), options, marks_);
    } else {
      int jLo = int(J), jHi = -1;
      for (std::size_t k = std::size_t(diff.first - inputs.begin()); k < inputs.size(); ++k) {
        if (inputs[k] == overlayDrawn_[k]) continue;
        const int j = int((k - head) % J);
        jLo = std::min(jLo, j);
        jHi = std::max(jHi, j);
      }
      TextureRefreshRows(textures_, CS(), options, marks_, jLo, jHi);
    }
  }
  overlayDrawn_ = std::move(inputs);
  textureFresh_ = true;
}

void TSession::textureReplaced() {
  overlayDrawn_.clear();
  textureFresh_ = true;
}

void TSession::RefreshTexture() {
  textureWork_ = std::max(textureWork_, TextureWork::Overlay);
  redraw_.texture = true;
}

void TSession::TextureFollowsGrid() {
  // A template still to be drawn is drawn at the grid's size anyway.
  if (textureWork_ != TextureWork::Template) {
    TextureSizeSet(textures_, CS());
    textureReplaced();
    redraw_.texture = true;
  }
}

void TSession::Start(const QString& fileArgument) {
  redraw_ = RedrawFlags{};
  stType_ = -1;
  page_.DispSet();

  // The start shape, as "New ..." builds it but without the dialog and the undo step.
  TCS& cs = CS();
  CSNew(cs, SCTYPE_SPHERE, 33, 33, GridOptionsFrom(settings_));
  CSSnapshot(cs);
  status_[2] = QStringLiteral("Sculpted Prim:Initial Data");
  page_.Init(cs);
  textureResetStatus();
  StatusTypeSet();

  forgetDocument();
  warpPending_ = false;
  startPrefetched_ = false;
  if (!fileArgument.isEmpty() && QFileInfo(fileArgument).isFile()) {
    QString error;
    const std::optional<bool> prefetched = takeStartRead(fileArgument, &error);
    startPrefetched_ = prefetched.has_value();
    if (prefetched ? *prefetched : LoadFile(fileArgument, &error)) {
      settings_.SclpFile = fileArgument.toStdString();
      takeDocument(fileArgument);
    } else {
      Prompt().Notice(error);
    }
  }

  // A file read replaces the shape record (LoadFile swaps it with its scratch one): what
  // follows takes the shape anew, not the start sphere's record.
  TCS& shape = CS();
  // The preview mesh and the texture are built when they are first shown.
  meshChanged();
  RefreshTexture();
  UBufInit(*ubuf_, shape);
  ObjectSizeSet(objectSize_);
  page_.Setup(shape);
  page_.RgSet(shape, true);
  RequestView(ViewRedraw::Full);
  MarkUnmodified();
}

void TSession::Image1Update() {
  page_.MainDisp(CS(), viewWidth_, viewHeight_);
  page_.CrIJSet(CS().CPMaxI, CS().CPMaxJ);
}

void TSession::EPageDisp1(bool isRgSet) {
  page_.Setup(CS());
  page_.RgSet(CS(), isRgSet);
  Image1Update();
  // The marks were just rewritten by CrIJSet, so the overlay follows them.
  RefreshTexture();
  redraw_.panel = true;
}

void TSession::UpdateAll() {
  CSSnapshot(CS());
  UBufPush(*ubuf_, CS());
  meshChanged();
  EPageDisp1(true);
}

void TSession::StatusTypeSet() {
  status_[0] = QStringLiteral("SculptType:") + QString::fromLatin1(ScTypeName(CS().ScType));
  status_[1] = QStringLiteral("Aspect Ratio:%1x%2").arg(CS().CPMaxI - 1).arg(CS().CPMaxJ - 1);
}

void TSession::ResizeView(int width, int height) {
  viewWidth_ = std::max(1, width);
  viewHeight_ = std::max(1, height);
  redraw_.view = ViewRedraw::All;
}

TIdleResult TSession::Idle() {
  TIdleResult r;
  // A pending UpdateAll commits first: it asks for the mesh and texture itself, which the
  // steps below then serve in this same pass.
  switch (redraw_.view) {
    case ViewRedraw::All:
      UpdateAll();
      r.viewPainted = true;
      break;
    case ViewRedraw::Full:
      Image1Update();
      r.viewPainted = true;
      break;
    case ViewRedraw::Light:
      page_.MainDispMove(CS());
      r.viewPainted = true;
      break;
    case ViewRedraw::None:
      break;
  }
  redraw_.view = ViewRedraw::None;
  if (redraw_.mesh) {
    redraw_.mesh = false;
    Mesh();
    r.meshRebuilt = true;
  }
  if (redraw_.texture) {
    redraw_.texture = false;
    ensureTextures();
    r.textureChanged = std::exchange(textureFresh_, false);
  }
  if (redraw_.panel) {
    redraw_.panel = false;
    r.panelChanged = true;
  }
  return r;
}

// --- edit view input ---

void TSession::MouseDown(const TEditMouse& m) {
  // The texture shows the state up to this input.
  ensureTextures();
  page_.MouseLDown(CS(), m);
}

namespace {
// The drag code of the frame's pivot: it moves without moving a point.
constexpr int kPivotCode = 10;
}  // namespace

void TSession::MouseMove(const TEditMouse& m) {
  page_.Cursor.MoveTo(int(m.X), int(m.Y));
  if (page_.MouseMove(CS(), m)) {
    RequestView(ViewRedraw::Light);
    const int code = page_.RangeMode;
    if (code >= kWarpCodeFirst && code <= kWarpCodeLast) {
      warpPending_ = true;
    } else if (page_.isDrag && code >= 0 && code != kPivotCode) {
      // The points moved (a pan or the pivot alone leave the shape as it is).
      meshStale_ = true;
      dragMeshPending_ = true;
    }
  }
  coordLabel_ = page_.LBXYCaption(m.X, m.Y);
}

const TPreviewMesh& TSession::DragMesh(int shownSide) {
  dragMeshPending_ = false;
  dragMeshShown_ = true;
  PreviewOptions options = ViewPreviewOptions();
  int limit = dragMeshMaxSide_;
  if (limit > 0 && shownSide > 0)
    limit = std::min(limit, std::max(2, shownSide / kDragMeshPixelsPerSample));
  auto tooFine = [&] {
    return limit > 0 && (PreviewSampling(CS().CPMaxI, options.ViewLevel).n > limit ||
                         PreviewSampling(CS().CPMaxJ, options.ViewLevel).n > limit);
  };
  while (options.ViewLevel < 4 && tooFine()) options.ViewLevel *= 2;
  PreviewMeshBuild(CS(), options, objectSize_, dragMesh_);
  return dragMesh_;
}

void TSession::MouseUp(const TEditMouse& m) {
  // A preview that showed the drag is brought back to the shape by the idle pass, whatever
  // the release makes of it.
  if (dragMeshShown_ || dragMeshPending_) meshChanged();
  dragMeshShown_ = false;
  dragMeshPending_ = false;
  if (page_.MouseLUp(CS(), m)) {
    warpPending_ = false;  // the commit below stores the warped points too
    CSSnapshot(CS());
    UBufPush(*ubuf_, CS());
    meshChanged();
  }
  Image1Update();
  RefreshTexture();
}

int TSession::KeyUp(int key, TShiftState shift) {
  ensureTextures();
  CommitPendingWarp();
  const int r = page_.KeyLUp(CS(), key, shift);
  if (r == 1)
    RequestView(ViewRedraw::Full);
  else if (r != 0)
    UpdateAll();
  return r;
}

void TSession::Wheel(int delta, double x, double y) {
  if (x > 0 && x < viewWidth_ && y > 0 && y < viewHeight_) {
    page_.ZoomWheel(delta, int(std::nearbyint(viewWidth_ / 2.0 - x)),
                    int(std::nearbyint(viewHeight_ / 2.0 - y)));
  } else {
    page_.ZoomWheel(delta, 0, 0);
  }
  RequestView(ViewRedraw::Full);
}

// --- bottom row ---

void TSession::EditLevelSet(int level) {
  if (level != 1 && level != 2 && level != 4) return;
  settings_.EditLevel = level;
  OptionsRefresh();
}

void TSession::EditModeSet(int mode) {
  if (mode == 0) CommitPendingWarp();
  page_.RgModeSet(mode);
  EPageDisp1(true);
}

void TSession::WarpUpdate() {
  warpPending_ = false;
  page_.RgUpdate(CS());
  CSSnapshot(CS());
  UBufPush(*ubuf_, CS());
  meshChanged();
  Image1Update();
}

void TSession::CommitPendingWarp() {
  if (warpPending_ && !page_.isDrag) WarpUpdate();
}

void TSession::ObjectSizeChange(int tag, double value) {
  if (tag < 0 || tag > 2) return;
  CommitPendingWarp();
  objectSize_.ObjectSize[tag] = value;
  ObjectSizeSet(objectSize_);
  EPageDisp1(false);
  meshChanged();
  redraw_.panel = true;
}

// --- settings changed by the menus ---

void TSession::GridSet(int grid) {
  settings_.Grid = grid;
  OptionsRefresh();
  page_.Setup(CS());
  Image1Update();
}

void TSession::ViewLevelSet(int level) {
  settings_.ViewLevel = level;
  settings_.EditLevel = level;
  OptionsRefresh();
  meshChanged();
  EPageDisp1(false);
}

void TSession::CrystallizedToggle() {
  settings_.Crystallized = !settings_.Crystallized;
  OptionsRefresh();
}

void TSession::DispMeshToggle() { SetDispMesh(!dispMesh_); }

void TSession::SetDispMesh(bool on) {
  dispMesh_ = on;
  RefreshTexture();
}

// --- file commands ---

void TSession::textureResetStatus() {
  // The reset brings every bitmap to the grid's size itself.
  status_[3] = QStringLiteral("Texture:Initial Data");
  textureWork_ = TextureWork::Template;
  redraw_.texture = true;
}

void TSession::NewShape(TScType type, int width, int height) {
  CommitPendingWarp();
  TCS& cs = CS();
  CSNew(cs, type, width + 1, height + 1, GridOptionsFrom(settings_));
  CSSnapshot(cs);
  status_[2] = QStringLiteral("Sculpted Prim:Initial Data");
  page_.Init(cs);
  textureResetStatus();
  meshChanged();
  StatusTypeSet();
  // Init and the texture reset are repeated here in the original order of the command;
  // both only depend on the new grid, so once is the same.
  UBufPush(*ubuf_, cs);
  EPageDisp1(true);
  forgetDocument();
  MarkUnmodified();
}

bool TSession::LoadTexture(const QString& path, QString* error) {
  // The picture is loaded at the grid's size and replaces whatever was still to be drawn.
  const FileResult r =
      TextureLoad(textures_, CS(), path, ViewPreviewOptions(), marks_, &status_[3]);
  if (!r) {
    if (error) *error = r.reason();
    return false;
  }
  settings_.TxtrFile = path.toStdString();
  textureWork_ = TextureWork::None;
  textureReplaced();
  redraw_.texture = true;
  return true;
}

bool TSession::LoadFile(const QString& path, QString* error, const LoadRequest& request) {
  // The reader fills the scratch record, which starts as a copy of the shape without its
  // layers: a reader that fails leaves the shape untouched.
  static_assert(std::is_trivially_copyable_v<TCS>);
  if (!scratch_) scratch_ = NewTCS();
  std::memcpy(scratch_.get(), cs_.get(), sizeof(TCS));
  // A file brings its own layers: what it does not list is neither selected, locked nor
  // grouped, whatever the shape before it held.
  clearLayers(*scratch_);
  if (!readBackup_) readBackup_ = std::make_unique_for_overwrite<TCS>();
  LoadInfo info;
  info.objectSize = objectSize_;
  info.scratch = readBackup_.get();
  QString err;
  const bool ok = LoadShapeFile(*scratch_, path, request.requestedType, &err, &info,
                                ShapeReadOptionsFrom(settings_));
  return takeRead(path, ok, err, info, error, request);
}

void TSession::PrefetchStart(const QString& fileArgument) {
  startRead_.reset();
  if (fileArgument.isEmpty() || !QFileInfo(fileArgument).isFile()) return;
  auto r = std::make_unique<StartRead>();
  r->path = fileArgument;
  r->options = ShapeReadOptionsFrom(settings_);
  r->objectSize = objectSize_;
  const TGridOptions grid = GridOptionsFrom(settings_);
  StartRead* read = r.get();
  // Everything the worker touches is the record's own.
  r->done = std::async(std::launch::async, [read, grid] {
    read->start = NewTCS();
    CSNew(*read->start, SCTYPE_SPHERE, 33, 33, grid);
    CSSnapshot(*read->start);
    read->shape = NewTCS();
    std::memcpy(read->shape.get(), read->start.get(), sizeof(TCS));
    read->backup = std::make_unique_for_overwrite<TCS>();
    read->info.objectSize = read->objectSize;
    read->info.scratch = read->backup.get();
    return LoadShapeFile(*read->shape, read->path, kDefaultType, &read->reason, &read->info,
                         read->options);
  });
  startRead_ = std::move(r);
}

std::optional<bool> TSession::takeStartRead(const QString& path, QString* error) {
  if (!startRead_) return std::nullopt;
  const std::unique_ptr<StartRead> r = std::move(startRead_);
  const bool ok = r->done.get();
  // Only a read that began where LoadFile would begin now stands for it.
  if (r->path != path || r->options != ShapeReadOptionsFrom(settings_) ||
      std::memcmp(&r->objectSize, &objectSize_, sizeof(TObjectSize)) != 0 ||
      std::memcmp(r->start.get(), cs_.get(), sizeof(TCS)) != 0)
    return std::nullopt;
  scratch_ = std::move(r->shape);
  readBackup_ = std::move(r->backup);
  return takeRead(path, ok, r->reason, r->info, error, LoadRequest{});
}

bool TSession::takeRead(const QString& path, bool ok, const QString& err, const LoadInfo& info,
                        QString* error, const LoadRequest& request) {
  if (!ok) {
    loadReason_ = err;
    if (error)
      *error = QStringLiteral("Cannot open \"%1\": %2")
                   .arg(ExtractFileName(path), err.isEmpty() ? QStringLiteral("unreadable") : err);
    return false;
  }
  loadReason_.clear();
  loadedObjQuads_ = info.objQuads;
  std::swap(cs_, scratch_);
  if (info.objectSizeRead) objectSize_ = info.objectSize;
  TCS& cs = CS();
  // The snapshot is the opened shape: the tools that keep a point's direction (the Shape
  // presets, Magnet, the spacing tools) read it from there, and the one the reader's
  // record still held was the previous shape's, of another grid.
  CSSnapshot(cs);
  // A reader may have changed the grid size: the texture loaded or reset below is made
  // at the new size (and scaling the old one first would be thrown away).
  objectSizeChanged_ = info.objectSizeRead;
  bool textureLoaded = false;
  if (request.withTexture && !info.textureFile.isEmpty() && QFileInfo(info.textureFile).isFile())
    textureLoaded = LoadTexture(info.textureFile);
  if (!textureLoaded) textureResetStatus();
  status_[2] = QStringLiteral("Sculpted Prim:") + ExtractFileName(path);
  page_.Init(cs);
  meshChanged();
  StatusTypeSet();
  if (error) error->clear();
  return true;
}

bool TSession::OpenFile(const QString& path, QString* error) {
  CommitPendingWarp();
  if (!LoadFile(path, error)) return false;
  settings_.SclpFile = path.toStdString();
  takeDocument(path);
  UBufPush(*ubuf_, CS());
  EPageDisp1(true);
  MarkUnmodified();
  return true;
}

bool TSession::OpenRecovered(const QString& copy, const QString& documentPath, int documentType,
                             const QString& origin, QString* error) {
  CommitPendingWarp();
  if (!LoadFile(copy, error)) return false;
  status_[2] =
      QStringLiteral("Sculpted Prim:") +
      (documentPath.isEmpty() ? QString::fromLatin1(kUntitledName) : ExtractFileName(documentPath));
  forgetDocument();
  if (!documentPath.isEmpty() && documentType >= 0 && !IsExportType(documentType)) {
    documentPath_ = documentPath;
    documentType_ = documentType;
  } else {
    documentOrigin_ = origin;
  }
  UBufPush(*ubuf_, CS());
  EPageDisp1(true);
  MarkUnmodified();
  recovered_ = true;  // nothing of it is in the document file yet
  return true;
}

void TSession::forgetDocument() {
  documentPath_.clear();
  documentOrigin_.clear();
  documentType_ = -1;
  recovered_ = false;
}

void TSession::takeDocument(const QString& path) {
  forgetDocument();
  documentType_ = DocumentTypeOf(path, loadedObjQuads_);
  if (documentType_ >= 0)
    documentPath_ = path;
  else
    documentOrigin_ = path;
}

QString TSession::DocumentTitle() const {
  if (!documentPath_.isEmpty()) return ExtractFileName(documentPath_);
  if (!documentOrigin_.isEmpty())
    return QStringLiteral("%1 (from %2)")
        .arg(QString::fromLatin1(kUntitledName), ExtractFileName(documentOrigin_));
  return QString::fromLatin1(kUntitledName);
}

bool TSession::IsDocumentFile(const QString& path) const {
  if (documentPath_.isEmpty() || path.isEmpty()) return false;
  const QFileInfo a(path), b(documentPath_);
  if (a.exists() && b.exists()) return a.canonicalFilePath() == b.canonicalFilePath();
  return a.absoluteFilePath() == b.absoluteFilePath();
}

QString TSession::LastFileName() const { return QString::fromStdString(settings_.SclpFile); }

bool TSession::IsModified() const {
  if (recovered_ || warpPending_ || objectSize_.ObjectSize != savedObjectSize_) return true;
  const std::uint64_t serial = UBufCurrentSerial(*ubuf_);
  if (serial == savedSerial_) return false;
  // Another state of the ring: compare what a file keeps (type, grid, positions, locks,
  // groups), once per state.
  if (checkedSerial_ != serial) {
    const TUbufState& now = ubuf_->d[std::size_t(ubuf_->p0)];
    const TUbufState& saved = savedState_;
    checkedSerial_ = serial;
    checkedDiffers_ = now.ScType != saved.ScType || now.CPMaxI != saved.CPMaxI ||
                      now.CPMaxJ != saved.CPMaxJ || now.CP != saved.CP || now.RP != saved.RP ||
                      now.GP != saved.GP;
  }
  return checkedDiffers_;
}

void TSession::MarkUnmodified() {
  recovered_ = false;
  savedSerial_ = UBufCurrentSerial(*ubuf_);
  savedState_ = ubuf_->d[std::size_t(ubuf_->p0)];
  checkedSerial_ = 0;
  savedObjectSize_ = objectSize_.ObjectSize;
}

SaveStatus TSession::saveShape(const QString& path, SaveOptions options, QString* error,
                               QString* saved, const Settings* writerSettings) {
  // What is shown is what is saved: a warp still waiting for "Update" goes in first.
  CommitPendingWarp();
  // A texture that was never painted is the template, which the writers draw themselves;
  // so is one only recorded, while the grid would still draw it the same.
  if (textureWork_ != TextureWork::Template) {
    ensureTextures();
    if (!TextureIsTemplateOf(textures_, CS(), ViewPreviewOptions())) {
      TextureMaterialise(textures_);
      options.texture = &textures_.TextureImage;
    }
  }
  options.settings = writerSettings ? writerSettings : &settings_;
  options.objectSize = objectSize_.ObjectSize;
  options.prompt = &Prompt();
  options.notice = &renameNotice_;
  renameNotice_.clear();
  const SaveStatus st = SaveShapeFile(CS(), path, options, error, saved, &lastSave_);
  ShowRenameNotice(renameNotice_, Prompt());
  return st;
}

SaveStatus TSession::SaveFile(const QString& path, int type, QString* error,
                              std::function<bool()> beforeWrite) {
  SaveOptions options;
  options.objQuads = type == kSaveObjQuads;
  options.beforeWrite = std::move(beforeWrite);
  const QString name = ChangeFileExt(path, SaveTypeExtension(type));
  // The document written back onto its own file replaces it: the overwrite question and
  // the numbered names of "File OverWrite" off are for other files.
  Settings ownFile;
  const bool onItself = !IsExportType(type) && IsDocumentFile(name);
  if (onItself) {
    options.confirmOverwrite = false;
    ownFile = settings_;
    ownFile.FileOverWrite = true;
  }
  QString saved = name;
  const SaveStatus st =
      saveShape(name, std::move(options), error, &saved, onItself ? &ownFile : nullptr);
  // A declined question, a cancelled option dialog or a failed write change no name.
  if (st != SaveStatus::Saved) return st;
  stType_ = type;
  settings_.SclpFile = saved.toStdString();
  if (IsExportType(type)) {
    // An export leaves the document as it was; Export Again repeats it.
    // The name as chosen: the writer derives the same set from it again.
    lastExportPath_ = name;
    lastExportType_ = type;
    lastExportSettings_ = settings_;
    uploadStatus_ = UploadStatusLine(CheckForUpload(false).report);
  } else {
    forgetDocument();
    documentPath_ = saved;
    documentType_ = type;
    MarkUnmodified();
  }
  return st;
}

SaveStatus TSession::SaveDocument(QString* error) {
  if (documentType_ < 0 || documentPath_.isEmpty()) {
    if (error) *error = QStringLiteral("The shape has no document file yet.");
    return SaveStatus::Unsupported;
  }
  return SaveFile(documentPath_, documentType_, error);
}

SaveStatus TSession::ExportAgain(QString* error) {
  if (lastExportType_ < 0) {
    if (error) *error = QStringLiteral("Nothing was exported yet.");
    return SaveStatus::Unsupported;
  }
  // The options of the export, and the overwrite rule in force now; the names were
  // confirmed when the set was first written.
  Settings writer = lastExportSettings_;
  writer.FileOverWrite = settings_.FileOverWrite;
  SaveOptions options;
  options.confirmOverwrite = false;
  const SaveStatus st = saveShape(lastExportPath_, std::move(options), error, nullptr, &writer);
  if (st == SaveStatus::Saved) uploadStatus_ = UploadStatusLine(CheckForUpload(false).report);
  return st;
}

SaveStatus TSession::ExportFile(const QString& path, bool objQuads, QString* error) {
  SaveOptions options;
  options.objQuads = objQuads;
  return saveShape(path, std::move(options), error, nullptr);
}

QString TSession::LastSaveSummary() const {
  return SavedFilesSummary(lastSave_.planned, lastSave_.written);
}

UploadCheckRun TSession::CheckForUpload(bool weigh) const {
  const QString last = LastFileName();
  return UploadCheckShape(CS(), settings_, objectSize_.ObjectSize,
                          last.isEmpty() ? QString() : ExtractFileName(last), weigh);
}

void TSession::SelectAllSet(bool v) {
  CommitPendingWarp();
  TCS& cs = CS();
  CSLayerFill(cs, cs.SP, v);
  CSSnapshot(cs);
  RefreshTexture();
  CSCountSelected(cs);
  UBufPush(*ubuf_, cs);
  page_.RgSet(cs, true);
  Image1Update();
}

bool TSession::LoadBackground(const QString& path) {
  if (!page_.ViewLoadBkImg(path)) return false;
  EPageDisp1(false);
  settings_.BkgdFile = path.toStdString();
  return true;
}

}  // namespace turnel
