/*
 * Runs the upload check in one of two ways. For a shape in memory, it builds the upload set that a
 * Collada export would write, using options taken from settings and object size, and nothing is
 * written. For a set already on disk, it reads the set through the format that FindShapeFormat
 * picks for the path. Both paths return an UploadCheckRun whose ok, error, title and report the
 * caller shows. UploadCheckReadsSet answers in advance whether a path can be read that way.
 */
#include "session/upload_check_run.h"

#include <QFileInfo>

#include "model/object_size.h"
#include "session/export_weight.h"
#include "session/shape_files.h"
#include "settings/settings.h"
#include "upload/collada_check.h"

namespace turnel {

UploadCheckRun UploadCheckShape(const TCS& cs, const Settings& settings, const TDbl3D& objectSize,
                                const QString& name, bool weigh) {
  const ColladaCheckOptions o = ColladaCheckOptionsOf(settings, objectSize);
  UploadSet set;
  ColladaCheckBuildSet(cs, o, set);
  UploadCheckRun run;
  // Building the set from the shape has no step that reports failure, so this run is marked
  // readable at once.
  run.ok = true;
  run.title = QStringLiteral(
                  "Upload check of %1 as exported with Scale %2, Hard Angle %3, Optimize Mesh %4")
                  .arg(name.isEmpty() ? QStringLiteral("the shape") : name)
                  .arg(o.scale)
                  .arg(o.lod.hardAngle)
                  .arg(o.lod.optimizeMesh);
  run.report = UploadCheck(set, weigh);
  if (weigh) {
    // The shape is only read, and only here.
    ExportWeigher weigher(std::shared_ptr<const TCS>(&cs, [](const TCS*) {}), objectSize);
    UploadAlternativesFill(weigher, o, run.report);
  }
  return run;
}

UploadCheckRun UploadCheckColladaSet(const QString& path) {
  UploadCheckRun run;
  UploadSet set;
  const ShapeFileFormat* format = FindShapeFormat(path);
  if (!format || !format->readUploadSet) {
    run.error = QStringLiteral("\"%1\" is not a Collada or glTF set").arg(path);
    return run;
  }
  const FileResult read = format->readUploadSet(path, set, &run.title);
  run.ok = read.ok();
  run.error = read.reason();
  // The report is filled only after a successful read; on failure it stays default and error
  // carries the format's reason.
  if (run.ok) run.report = UploadCheck(set);
  return run;
}

bool UploadCheckReadsSet(const QString& path) {
  const ShapeFileFormat* format = FindShapeFormat(path);
  return format && format->readUploadSet;
}

}  // namespace turnel
