// The material export command (export/OstrelMaterialExportCommand.h) as other areas call it:
// its ids and the entries of the options container it reads from the document's settings.
#pragma once
#include "c4d.h"

inline constexpr Int32 kMaterialExportCommandId = 1051481;
inline constexpr Int32 kMaterialExportDialogCommandId = 1051466;
inline constexpr Int32 kMaterialExportRunSubId = 1;

// Entries of the material export options container.
enum MaterialExportOption : Int32 {
  kMaterialExportFile = 0,        // Filename, or String holding a path
  kMaterialExportFormat = 1,      // Int32: 1 OSC, 2 MaterialX; other values export nothing
  kMaterialExportMaterials = 2,   // String of ','-separated names, or links in 100, 101, ...
  kMaterialExportMtlxMode = 3,    // Int32: 1 look, 2 materials
  kMaterialExportLook = 101,      // String
  kMaterialExportObjects = 102,   // String of ','-separated names, or links in 100, 101, ...
  kMaterialExportRelative = 103,  // Bool, true
  kMaterialExportProperties = 104,
  kMaterialExportResult = 1000,   // Int32, written by the command
};
enum : Int32 { kMaterialExportOsc = 1, kMaterialExportMaterialx = 2 };
enum : Int32 { kMaterialxLookMode = 1, kMaterialxMaterialsMode = 2 };
