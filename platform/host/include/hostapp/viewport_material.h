// What the host's viewport does to show a node material: it asks the node space's material
// exchange class for the material's standard parameters and, for the parameters a texture
// feeds, the textures through the request the exchange configures. Services of the host
// program; plug-ins never include this header.
#pragma once
#pragma GCC visibility push(default)
#include <string>
#include <vector>

#include "maxon/previewimageprovider.h"

class BaseMaterial;

namespace hostapp {

struct ViewportMaterialTexture {
  std::string id;  // the parameter the texture feeds ("base.color", "alpha", ...)
  maxon::PreviewImageProviderOutputImage image;
};

struct ViewportMaterialView {
  maxon::DataDictionary parameters;  // the packed material parameters by key
  std::vector<ViewportMaterialTexture> textures;  // in the parameters' order
};

// As the viewport shows the material's graph of the node space: the space's material exchange
// class (NODESPACE_MATERIALEXCHANGECLASS) is made, initialised with the graph and asked for
// the parameters; the parameters whose flag is clear (a texture feeds them) are the texture
// ids of a request of textureSize × textureSize that the exchange configures
// (ConfigureTextureProviderRequest), whose provider class renders them in preview jobs. False
// with the reason when the material has no graph of the space, the space names no exchange
// class, or a step fails.
bool ShowMaterialInViewport(BaseMaterial& material, const maxon::Id& space, Int64 textureSize, ViewportMaterialView& view,
                            std::string& error);

}  // namespace hostapp
#pragma GCC visibility pop
