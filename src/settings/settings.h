// The program's settings: one value per key of Setup.ini, held in one global record.
// Readers and writers of the file live in settings_store.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace turnel {

struct Settings {
  // [Setup] keys that control behaviour.
  int ViewLevel = 1;                 // "View Level": 1 Near, 2 Middle, 4 Far
  int PointerSize = 3;               // "Pointer Size"
  int Grid = 0;                      // "Grid": 0, 1, 4 or 8
  bool MaximizedWindow = false;      // "Maximized Window"
  bool FileOverWrite = true;         // "File OverWrite": ask before overwriting
  double RotateDegreeF = 30;         // "RotateDegreeF"
  double TwistDegreeF = 60;          // "TwistDegreeF"
  int TgaSize = 64;                  // "TgaSize": 64 or 128
  bool SculptTransparent = false;    // "SculptTransparent"
  bool FixedToAxis = true;           // "Fixed To axis"
  double GaussRadius = 1.5;          // "GaussRadius"
  int RearrangeType = 1;             // "RearrangeType": 0 None, 1 Linear, 2 Parent, 3 Subdivision
  int GridRad = 36;                  // "GridRad"
  bool DividedHorizontal = true;     // "Divided Horizontal"
  bool ThreePanesDisplay = false;    // "3 Panes Display"
  bool CubeOfPreview = true;         // "Cube of preview"
  int EditLevel = 1;                 // "Edit Level": 1, 2 or 4
  bool AutoMaximize = true;          // "Auto Maximize"
  bool OutputTextForVASKO = true;    // "Output text for VASKO"
  bool SimplifiedDisplay = false;    // "Simplified display"
  bool MaximizeWithSymmetry = true;  // "MaximizeWithSymmetry"
  bool Crystallized = false;         // "Crystallized"
  int MeshSizeType = 0;              // "Mesh Size Type": 0..2
  bool SmartScrollBar = false;       // "Smart ScrollBar"
  // "New Sculpt Type": the type the New dialog chose last (0..3); -1: the current shape's.
  int NewSculptType = -1;

  // [OldFile]
  std::string SclpFile;  // "SclpFile"
  std::string TxtrFile;  // "TxtrFile"
  std::string BkgdFile;  // "BkgdFile"
  int FilterIndex = 3;   // "FilterIndex"

  // [Collada]
  double HardAngle = 75;        // "Hard Angle"
  double Scale = 1;             // "Scale"
  int OptimizeMesh = 0;         // "Optimize Mesh"
  bool SaveOBJ2 = false;        // "Save OBJ2"
  bool SaveLOD = true;          // "Save LOD"
  bool SaveCubePhisics = true;  // "Save Cube Phisics"
  bool UploaderNames = false;   // "Uploader Names": Collada sets named NAME.dae, NAME_LOD2.dae, ...
  bool FitLevels = false;       // "Fit Levels": lower levels fitted to the shape (mesh/lod_fit.h)
  double FitError = 0;          // "Fit Error": pixels a fitted level may differ; 0: as the grid

  // Keys kept only so that the file stays compatible.
  int ZoomBitmap = 2;                    // "ZoomBitmap"
  double PreViewZoom = 1.02;             // "PreViewZoom"
  bool OutlineAdjustment = false;        // "Outline Adjustment"
  int PelmasMode = 0;                    // "PelmasMode"
  bool PelmasSurface = true;             // "PELMAS Surface"
  bool PelmasLine = false;               // "PELMAS Line"
  bool PelmasBackground = false;         // "PELMAS Background"
  bool AutoSplitBkImage = true;          // "Auto Split BkImage"
  bool UseDirect2D = true;               // "useDirect2D"
  int PenWdith = 3;                      // [TxDraw] "PenWdith"
  int EraseWidth = 10;                   // [TxDraw] "EraseWidth"
  std::uint32_t PenColor = 0xFF000000u;  // [TxDraw] "PenColor"
  std::array<std::uint32_t, 4> PenColors{0xFF000000u, 0xFFFF0000u, 0xFF0000FFu, 0xFFFFFFFFu};
  int FocalLength = 1;    // [Sp3D] "FocalLength"
  int AroundTargetX = 3;  // [Sp3D] "AroundTargetX"
  int AroundTargetY = 4;  // [Sp3D] "AroundTargetY"

  // Derived after reading and after the Setup dialog: 2*pi / GridRad.
  double ShiftRotateStep = 6.283185307179586 / 36;

  bool operator==(const Settings&) const = default;
};

}  // namespace turnel
