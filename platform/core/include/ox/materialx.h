#pragma once
// MaterialX documents (".mtlx", version 1.38): looks of a universe's scene and materials of
// shader graphs, as MaterialX programs read them.
//
// Layout: a `materialx` root with a `version`; one element per shader node. Nodes MaterialX
// defines are its standard nodes: `standard_surface`; `image` (a `file` input of type filename
// with its `colorspace`, address modes, `default`, and a `place2d` for scale and offset); a
// two-layer "layer_rgba" blend as `mix` (`bg`, `fg`, `mix`). Other renderer nodes are elements
// "ostrel_<entry>", declared by a `nodedef` of the document. Links are `nodename` inputs (and
// `output` for a named one), through an `extract` for one component and a `convert` where the
// input takes another type; an image or a mix is written with the type its inputs take.
// Renderer parameters no standard input carries are attributes "ostrel_<param>" in scene-file
// value syntax (a value under a link too). A `surfacematerial` per material (its own name in
// `uiname` when that is no identifier) names its surface and volume nodes and a
// `displacement` shader of its displacement; a look is a `look` with a `materialassign`
// (`material`, `geom`) per shape and a `propertyassign` per property the look's properties
// text names.
#pragma GCC visibility push(default)
#include "ox/types.h"

// Writes the shapes' material assignments of the universe as the look `look` into a new file
// (an existing one is replaced). `properties`: shape parameters, separated by ',' or spaces,
// whose values the look assigns too. `relative`: geometry paths without the leading '/'.
// 0 on success; 1 when the arguments are missing, 2 when the file cannot be written.
int OxMaterialxWrite(const OtUniverse* universe, const char* filename, const char* look, const char* properties,
                     bool relative);

// Appends one material made of the graphs below its surface, volume and displacement nodes
// (each may be null) to the file, which is created when it does not exist. 0 on success; 1
// for a missing path or name, 2 when the file cannot be written, 3 when an existing file is
// not a MaterialX document.
int OxMaterialxWriteMaterial(const char* filename, const char* name, const OtNode* surface, const OtNode* volume,
                             const OtNode* displacement);

// Called once per material read, in file order, with its root nodes (null where it has none).
using OxMaterialxMaterialCallback = void (*)(const char* name, OtNode* surface, OtNode* volume, OtNode* displacement,
                                             void* data);
// Reads the shader nodes of a file into the universe (named as their elements; standard nodes
// as the renderer's, adapting nodes and placements folded into links and parameters) and
// reports every material. Elements of unknown node types, values that do not parse and links
// to unknown nodes are skipped with a warning. 0 on success; 1 when the file cannot be read or
// is not XML, 3 when it is not a MaterialX document.
int OxMaterialxReadMaterials(OtUniverse* universe, const char* filename, OxMaterialxMaterialCallback callback,
                             void* data);
#pragma GCC visibility pop
