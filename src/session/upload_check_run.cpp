#include "session/upload_check_run.h"

#include <QFileInfo>

#include "upload/collada_check.h"
#include "upload/gltf_check.h"
#include "model/object_size.h"
#include "settings/settings.h"

namespace turnel {

UploadCheckRun UploadCheckShape(const TCS& cs, const Settings& settings, const TDbl3D& objectSize,
                                const QString& name) {
  ColladaCheckOptions o;
  o.lod = LODOptions{settings.HardAngle, settings.OptimizeMesh};
  o.scale = settings.Scale;
  o.saveLOD = settings.SaveLOD;
  o.savePhysics = settings.SaveCubePhisics;
  o.objectSize = objectSize;
  UploadSet set;
  ColladaCheckBuildSet(cs, o, set);
  UploadCheckRun run;
  run.ok = true;
  run.title = QStringLiteral(
                  "Upload check of %1 as exported with Scale %2, Hard Angle %3, Optimize Mesh %4")
                  .arg(name.isEmpty() ? QStringLiteral("the shape") : name)
                  .arg(o.scale)
                  .arg(o.lod.hardAngle)
                  .arg(o.lod.optimizeMesh);
  run.report = UploadCheck(set);
  return run;
}

UploadCheckRun UploadCheckColladaSet(const QString& path) {
  UploadCheckRun run;
  UploadSet set;
  const bool gltf =
      QFileInfo(path).suffix().compare(QLatin1String("glb"), Qt::CaseInsensitive) == 0;
  const FileResult read =
      gltf ? GltfCheckReadSet(path, set, &run.title) : ColladaCheckReadSet(path, set, &run.title);
  run.ok = read.ok();
  run.error = read.reason();
  if (run.ok) run.report = UploadCheck(set);
  return run;
}

}  // namespace turnel
