#include "app/collada_weight_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "session/export_weight.h"
#include "upload/upload_weight.h"

namespace turnel {

namespace {

// How long a burst of changes (typing in a spin box) may pause before its figure is
// worked out.
constexpr int kCoalesceMs = 40;

}  // namespace

TColladaWeightView::TColladaWeightView(QWidget* parent) : QWidget(parent) {
  triangles_ = new QLabel(this);
  weight_ = new QLabel(this);
  landImpact_ = new QLabel(this);
  triangles_->setToolTip(QStringLiteral(
      "Triangles of the high, medium, low and lowest levels as the export writes them."));
  weight_->setToolTip(QStringLiteral(
      "What the world charges for downloading the mesh at this Scale (the land impact is at "
      "least this)."));
  landImpact_->setToolTip(QStringLiteral(
      "The land impact the upload would estimate: the larger of the download weight and the "
      "server weight (physics not included)."));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(triangles_);
  // Room for the widest figures: the dialog is sized once, before any figure is known.
  weight_->setMinimumWidth(
      weight_->fontMetrics().horizontalAdvance(QStringLiteral("Download weight  not estimated")));
  landImpact_->setMinimumWidth(
      landImpact_->fontMetrics().horizontalAdvance(QStringLiteral("Land impact  000.000")));
  auto* weights = new QHBoxLayout;
  weights->setContentsMargins(0, 0, 0, 0);
  weights->setSpacing(16);
  weights->addWidget(weight_);
  weights->addWidget(landImpact_);
  weights->addStretch(1);
  layout->addLayout(weights);
  coalesce_ = new QTimer(this);
  coalesce_->setSingleShot(true);
  coalesce_->setInterval(kCoalesceMs);
  connect(coalesce_, &QTimer::timeout, this, &TColladaWeightView::start);
  showNone();
}

TColladaWeightView::~TColladaWeightView() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void TColladaWeightView::setShape(std::shared_ptr<const TCS> cs, const TDbl3D& objectSize) {
  cs_ = std::move(cs);
  objectSize_ = objectSize;
  coalesce_->stop();
  shownSerial_ = ++askedSerial_;
  showNone();
  // Without a shape the thread lets the last one's levels go.
  if (!cs_ && thread_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      next_ = Job{};
    }
    wake_.notify_one();
  }
}

void TColladaWeightView::request(const Settings& settings) {
  if (!cs_) return;
  settings_ = settings;
  ++askedSerial_;
  coalesce_->start();
}

void TColladaWeightView::start() {
  {
    const std::lock_guard lock(mutex_);
    next_ = Job{cs_, objectSize_, settings_, askedSerial_};
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  wake_.notify_one();
}

void TColladaWeightView::run() {
  std::shared_ptr<const TCS> weighed;
  std::unique_ptr<ExportWeigher> weigher;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || next_.has_value(); });
      if (stop_) return;
      job = std::move(*next_);
      next_.reset();
    }
    if (!job.cs) {
      weigher.reset();
      weighed.reset();
      continue;
    }
    if (job.cs != weighed || !weigher) {
      weigher = std::make_unique<ExportWeigher>(job.cs, job.objectSize);
      weighed = job.cs;
    }
    const ColladaCheckOptions options = ColladaCheckOptionsOf(job.settings, job.objectSize);
    // The triangles first: the blocks' deflating is most of the work, and a change made
    // meanwhile leaves it undone.
    const std::array<std::int64_t, 4> triangles = weigher->triangles(options);
    QMetaObject::invokeMethod(
        this,
        [this, triangles, lod = options.saveLOD, serial = job.serial] {
          showTriangles(triangles, lod, serial);
        },
        Qt::QueuedConnection);
    {
      const std::lock_guard lock(mutex_);
      if (stop_ || next_.has_value()) continue;
    }
    const ExportWeight w = weigher->weigh(options);
    QMetaObject::invokeMethod(
        this, [this, w, lod = options.saveLOD, serial = job.serial] { show(w, lod, serial); },
        Qt::QueuedConnection);
  }
}

void TColladaWeightView::showTriangles(const std::array<std::int64_t, 4>& triangles, bool saveLOD,
                                       std::uint64_t serial) {
  // A newer figure is on its way.
  if (serial != askedSerial_) return;
  if (saveLOD) {
    QStringList levels;
    for (const std::int64_t t : triangles) levels << QString::number(t);
    triangles_->setText(QStringLiteral("Triangles  ") + levels.join(QStringLiteral(" \u00b7 ")));
  } else {
    triangles_->setText(QStringLiteral("Triangles  %1 (high level only)").arg(triangles[0]));
  }
  // The weight shown is the last settings' until the blocks are weighed.
  weight_->setEnabled(false);
  landImpact_->setEnabled(false);
}

void TColladaWeightView::show(const ExportWeight& w, bool saveLOD, std::uint64_t serial) {
  // A newer figure is on its way.
  if (serial != askedSerial_) return;
  showTriangles(w.triangles, saveLOD, serial);
  weight_->setEnabled(true);
  weight_->setText(
      w.weighed
          ? QStringLiteral("Download weight  %1").arg(QString::number(w.downloadWeight, 'f', 3))
          : QStringLiteral("Download weight  not estimated"));
  landImpact_->setEnabled(true);
  // As the check estimates it: the server weight of a set with a high level is fixed.
  landImpact_->setText(w.weighed ? QStringLiteral("Land impact  %1")
                                       .arg(QString::number(
                                           std::max(w.downloadWeight, kUploadServerWeight), 'f', 3))
                                 : QStringLiteral("Land impact  not estimated"));
  shownSerial_ = serial;
  emit figureShown();
}

void TColladaWeightView::showNone() {
  weight_->setEnabled(true);
  landImpact_->setEnabled(true);
  triangles_->setText(QStringLiteral("Triangles  \u2013"));
  weight_->setText(QStringLiteral("Download weight  \u2013"));
  landImpact_->setText(QStringLiteral("Land impact  \u2013"));
}

}  // namespace turnel
