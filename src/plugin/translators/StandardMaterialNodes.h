// Builders of the small shader networks that stand for parts of a standard material: a
// host-shader node holding a copy of a host shader, the opacity chain of the alpha channel
// (its texture, inverted by a "complement" when asked), and the shader-network material
// that carries an inverted or image alpha at render time.
#pragma once
#include <string>

#include "c4d.h"
#include "plugin/translators/StandardMaterialSettings.h"

class BaseMaterial;
class GvNode;
class GvNodeMaster;

// A host-shader node at (x, y) named name, holding a copy of the shader (a bitmap read as
// linear data when linearBitmap is set); null for a null shader, a shader type without a
// host-shader row, or when the node cannot be made.
GvNode* CreateHostShaderGvNode(GvNodeMaster* master, BaseList2D* shader, Int32 x, Int32 y, const String& name,
                               bool linearBitmap);

// The alpha texture's node (its image alpha selected when fromImage), behind a
// "complement" 150 units to the left when inverted; null without alpha texture or when the
// texture's node cannot be made. materialName names the material in failure messages.
GvNode* CreateOpacityGvNode(GvNodeMaster* master, const AlphaSettings& alpha, Int32 x, Int32 y, const String& name,
                            const std::string& materialName);

// A new shader-network material named name whose "shader" root is fed by the opacity
// chain of the alpha; null unless the alpha texture is inverted or uses the image alpha,
// or when no material can be allocated. Not inserted anywhere: the caller owns it.
BaseMaterial* CreateAlphaNetworkMaterial(const AlphaSettings& alpha, const String& name, const std::string& materialName);
