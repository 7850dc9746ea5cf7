// What the host's viewport does to show a node material: it asks the node space's material
// exchange class for the material's standard parameters and, for the parameters a texture
// feeds, the textures through the request the exchange configures. Services of the host
// program; plug-ins never include this header.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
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

// A node material as the viewport keeps it while it is shown: the node space's material
// exchange, made and initialised with the graph once (Open), and asked again for the
// parameters and textures each time the view draws the material (Show), as after an edit.
class ViewportMaterial {
 public:
  ViewportMaterial();
  ~ViewportMaterial();
  ViewportMaterial(const ViewportMaterial&) = delete;
  ViewportMaterial& operator=(const ViewportMaterial&) = delete;

  // Makes the space's exchange class (NODESPACE_MATERIALEXCHANGECLASS) and initialises it with
  // the material's graph; false with the reason when the material has no graph of the space,
  // the space names no exchange class or a step fails.
  bool Open(BaseMaterial& material, const maxon::Id& space, std::string& error);
  // The parameters, and the textures of those whose flag is clear (textureSize square), as
  // ShowMaterialInViewport gives them; false with the reason.
  bool Show(Int64 textureSize, ViewportMaterialView& view, std::string& error);

 private:
  std::unique_ptr<maxon::MaterialExchangeInterface> exchange_;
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
