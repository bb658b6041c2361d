/*
 * Builds each writer's option record from a settings record. ColladaOptionsFrom reuses
 * LODOptionsFrom and GltfOptionsFrom reuses ColladaOptionsFrom, so the level keys are read in one
 * place.
 */
#include "session/save_options.h"

#include "upload/upload_level_price.h"

namespace turnel {

FileNaming FileNamingFrom(const Settings& s, RenameNotice* notice) {
  return FileNaming{s.FileOverWrite, notice};
}

LODOptions LODOptionsFrom(const Settings& s) {
  LODOptions o{s.HardAngle, s.OptimizeMesh};
  o.fitLevels = s.FitLevels;
  o.fitError = s.FitError;
  o.blockBytes = &UploadLevelBlockBytes;
  // The price scale is the node scale derived from "Scale", not the raw setting.
  o.priceScale = ColladaNodeScale(s.Scale);
  return o;
}

ColladaOptions ColladaOptionsFrom(const Settings& s) {
  ColladaOptions o;
  o.lod = LODOptionsFrom(s);
  o.scale = s.Scale;
  o.saveLOD = s.SaveLOD;
  o.saveOBJ2 = s.SaveOBJ2;
  o.savePhysics = s.SaveCubePhisics;
  o.uploaderNames = s.UploaderNames;
  return o;
}

// The same keys: a glTF export writes the Collada export's set but for the second OBJ.
GltfOptions GltfOptionsFrom(const Settings& s) {
  const ColladaOptions c = ColladaOptionsFrom(s);
  // The glTF record keeps lod, scale, saveLOD and savePhysics; saveOBJ2 and uploaderNames are not
  // carried over.
  return GltfOptions{c.lod, c.scale, c.saveLOD, c.savePhysics};
}

ObjSaveOptions ObjSaveOptionsFrom(const Settings& s, bool triangles) {
  return ObjSaveOptions{triangles, s.MaximizeWithSymmetry};
}

SculptMapSaveOptions SculptMapSaveOptionsFrom(const Settings& s) {
  SculptMapSaveOptions o;
  o.tgaSize = s.TgaSize;
  o.dividedHorizontal = s.DividedHorizontal;
  o.autoMaximize = s.AutoMaximize;
  o.maximizeWithSymmetry = s.MaximizeWithSymmetry;
  o.outputTextForVASKO = s.OutputTextForVASKO;
  return o;
}

}  // namespace turnel
