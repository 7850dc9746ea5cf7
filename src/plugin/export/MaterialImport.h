// Host materials rebuilt from the shader nodes of an OSC scene file or a MaterialX file. The
// file is read into a renderer universe of its own; the nodes are grouped into materials by
// the marks the material OSC export writes, by the shapes' shader assignments and by the
// graphs' root nodes; each group becomes one material built by the material translators'
// builders. Main thread.
#pragma once
#include "c4d.h"

enum class MaterialFileFormat : Int32 { Unknown = 0, Osc = 1, Materialx = 2 };

inline constexpr Int32 kImportUnknownFormat = 103;

// Osc for the suffix "osc", Materialx for "mtlx", else Unknown.
MaterialFileFormat GetMaterialFileFormat(const Filename& file);

// One new material of the kind (1 shader network, 0 node material) per material found, in
// ascending name order, inserted in one undo step and selected. 0 done (also when the file
// holds no shader), 9 without an active document or when a material could not be
// allocated (the others are made), 103 for an unknown suffix.
Int32 ImportMaterials(const Filename& file, Int32 kind);

// Every shader of the file built into the given material, with no root connected. 0 done,
// 9 without material or active document, 103 for an unknown suffix.
Int32 ImportShadersIntoMaterial(const Filename& file, BaseMaterial* material);
