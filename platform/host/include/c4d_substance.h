// Substance shaders and assets. A Substance shader links to its Substance asset; assets live
// in the asset list of a document, which the host's Substance library (1034607) reads and
// fills.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baselist.h"

class BaseBitmap;
class BaseDocument;
class BaseShader;

enum : Int32 {
  LIBRARY_SUBSTANCE = 1034607,
  // Element types.
  Xsubstance = 1032171,            // the Substance shader
  ID_SUBSTANCE_ASSET = 1032106,    // a Substance asset
  // Substance shader (1032171).
  SUBSTANCESHADER_ASSET = 1000,    // link to the asset
  SUBSTANCESHADER_CHANNEL = 1001,  // Int32 output channel of the asset
  // Message to a Substance shader, data SubstanceShaderBitmap: asks for its current output.
  MSG_SUBSTANCE_GETBITMAP = 1035319,
};

// The answer to MSG_SUBSTANCE_GETBITMAP: the bitmap of the shader's current output (its
// asset's channel), owned by the shader and valid until the shader is asked again or freed;
// null when the shader has none.
struct SubstanceShaderBitmap {
  BaseBitmap* bitmap = nullptr;
  Int32 flags = 0;
};

// The Substance library's shader for an asset: a new Substance shader linked to the asset,
// in no document (the caller frees it); null for anything but a Substance asset.
BaseShader* CreateSubstanceShader(BaseList2D* asset);

// A new Substance asset, not yet in a document (the caller owns it).
BaseList2D* AllocSubstanceAsset();
// Appends the document's Substance assets (only the selected ones with onlySelected), in list
// order, to assets.
void GetSubstances(BaseDocument* doc, AtomArray* assets, Bool onlySelected);
// The document's first Substance asset (walk on with GetNext), or null.
BaseList2D* GetFirstSubstance(const BaseDocument* doc);
// Inserts a Substance asset that is in no list as the document's last; false (nothing
// inserted) for a null argument, another kind of element or one that is already in a list.
Bool InsertLastSubstance(BaseDocument* doc, BaseList2D* asset);
#pragma GCC visibility pop
