// The live figure of the Collada option dialog: the triangles of each level, the download
// weight and the land impact an export with the dialog's options would have. The figure is worked out
// on a thread of its own, so typing in the dialog never waits for it; a burst of changes
// is worked out once, for its last options. The triangles are shown as soon as the levels
// are built, the weight (greyed meanwhile) when the blocks are deflated; options changed
// again before that leave the deflating undone.
#pragma once

#include <QWidget>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "model/cs_type.h"
#include "settings/settings.h"

class QLabel;
class QTimer;

namespace turnel {

struct ExportWeight;

class TColladaWeightView : public QWidget {
  Q_OBJECT

 public:
  explicit TColladaWeightView(QWidget* parent = nullptr);
  ~TColladaWeightView() override;

  // The shape to weigh and its "ObjectSize" (null: none, the labels say so, and what was
  // kept for the last shape is let go). The view keeps the pointer until another comes.
  void setShape(std::shared_ptr<const TCS> cs, const TDbl3D& objectSize);
  bool hasShape() const { return cs_ != nullptr; }
  // The figure for these options, shown when worked out; a later request replaces one not
  // started yet.
  void request(const Settings& settings);
  // A figure asked for is not on the labels yet.
  bool pending() const { return shownSerial_ != askedSerial_; }

  QLabel* trianglesLabel() const { return triangles_; }
  QLabel* weightLabel() const { return weight_; }
  // The land impact the check would estimate, beside the weight.
  QLabel* landImpactLabel() const { return landImpact_; }

 signals:
  // A new figure is on the labels.
  void figureShown();

 private:
  struct Job {
    std::shared_ptr<const TCS> cs;
    TDbl3D objectSize{};
    Settings settings;
    std::uint64_t serial = 0;
  };
  void start();
  void run();
  void showTriangles(const std::array<std::int64_t, 4>& triangles, bool saveLOD,
                     std::uint64_t serial);
  void show(const ExportWeight& w, bool saveLOD, std::uint64_t serial);
  void showNone();

  QLabel* triangles_ = nullptr;
  QLabel* weight_ = nullptr;
  QLabel* landImpact_ = nullptr;
  QTimer* coalesce_ = nullptr;
  std::shared_ptr<const TCS> cs_;
  TDbl3D objectSize_{1, 1, 1};
  Settings settings_;
  std::uint64_t askedSerial_ = 0;
  std::uint64_t shownSerial_ = 0;

  // Shared with the thread.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> next_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace turnel
