// The viewport's view of a node material (hostapp/viewport_material.h): the node space's
// material exchange for the parameters, its texture request for the textured ones.
#include "hostapp/viewport_material.h"

#include "c4d_basematerial.h"
#include "maxon/nodespaces.h"
#include "preview_jobs_internal.h"

namespace {

// The viewport renders a texture in one go: a provider that iterates stops after these.
constexpr int kTextureIterations = 8;

// Reads a node material's parameters for display in the viewport and has textures rendered for
// those that need one. Open creates and initialises the exchange class named by the node space;
// Show then asks that exchange for the parameters and runs a texture provider for the ones with a
// clear flag. Show works only after a successful Open, and ShowMaterialInViewport does both for a
// single view. A failing step answers false and leaves a message in the error string.
bool Failed(std::string& error, const std::string& step, const maxon::Error& reason) {
  error = step + ": " + reason.GetMessage().GetUtf8();
  return false;
}

}  // namespace

namespace hostapp {

ViewportMaterial::ViewportMaterial() = default;
ViewportMaterial::~ViewportMaterial() = default;

bool ViewportMaterial::Open(BaseMaterial& material, const maxon::Id& space, std::string& error) {
  // Dropped first, so that after a failed Open, Show reports an error instead of showing the
  // earlier material.
  exchange_.reset();
  maxon::Result<maxon::GraphModelRef> graph = material.GetGraph(space);
  if (!graph) return Failed(error, "the material has no graph of the node space", graph.GetError());
  const std::shared_ptr<const maxon::NodeSpaceObject> spaceObject = maxon::MaterialNodeSpaces::Find(space);
  // An unregistered node space and one without the class entry both end in the same error below.
  // The shared pointer keeps the class id valid while it is used.
  const maxon::Data* classData = spaceObject ? spaceObject->data.Find(maxon::NODESPACE_MATERIALEXCHANGECLASS) : nullptr;
  const maxon::Id* classId = classData ? classData->GetTypedPtr<maxon::Id>() : nullptr;
  if (!classId) {
    error = "the node space names no material exchange class";
    return false;
  }
  maxon::Result<std::unique_ptr<maxon::MaterialExchangeInterface>> exchange =
      maxon::MaterialExchangeClasses::Create(*classId);
  if (!exchange) return Failed(error, "the material exchange", exchange.GetError());
  // The exchange moves into the member only once this has succeeded, so Show never meets an
  // uninitialised one.
  if (maxon::Result<void> initialized = exchange.GetValue()->Initialize(graph.GetValue(), {}, {}); !initialized)
    return Failed(error, "the material exchange's Initialize", initialized.GetError());
  exchange_ = std::move(exchange).GetValue();
  return true;
}

bool ViewportMaterial::Show(Int64 textureSize, ViewportMaterialView& view, std::string& error) {
  view = ViewportMaterialView();
  if (!exchange_) {
    error = "the material is not shown";
    return false;
  }
  maxon::Result<maxon::DataDictionary> parameters = exchange_->GetMaterialParameters();
  if (!parameters) return Failed(error, "GetMaterialParameters", parameters.GetError());
  view.parameters = parameters.GetValue();

  // A clear flag: the value is a texture's, which the viewport asks for.
  std::vector<maxon::Id> textureIds;
  for (const maxon::Id& key : view.parameters.GetKeys()) {
    // Entries that do not unpack are left out of the texture request but stay in the view's
    // parameters.
    maxon::Result<maxon::PackedMaterialParameter> packed = maxon::UnpackMaterialParameter(*view.parameters.Find(key));
    if (packed && !packed.GetValue().flag) textureIds.push_back(key);
  }
  // With no textured parameters the view is already complete, and no provider is started.
  if (textureIds.empty()) return true;
  maxon::DataDictionary request;
  request.Set(maxon::PREVIEWIMAGEREQUEST_TEXTUREIDS, maxon::Data(textureIds));
  request.Set(maxon::PREVIEWIMAGEREQUEST_TEXTURESIZE, maxon::IntVector2ToData({textureSize, textureSize}));
  // This must run before the provider does: RunProvider takes the provider's class from the
  // request and fails if none is named there.
  if (maxon::Result<void> configured = exchange_->ConfigureTextureProviderRequest(&request); !configured)
    return Failed(error, "ConfigureTextureProviderRequest", configured.GetError());
  const host_testing::PreviewImageRun run = host_previews::RunProvider(request, kTextureIterations);
  if (run.error.IsError()) return Failed(error, "the texture provider", run.error);
  if (run.outputs.empty()) return true;
  // Only the last output counts. Its own error is checked separately from the run's, because a run
  // that ends on a failed output leaves its own error unset.
  const maxon::PreviewImageProviderOutput& output = run.outputs.back();
  if (output.error.IsError()) return Failed(error, "the texture provider's output", output.error);
  for (const maxon::Id& id : textureIds) {
    const auto image = output.images.find(id);
    // A texture the provider made no image for is skipped, so the view may hold fewer textures
    // than were requested; the rest keep the order of the ids.
    if (image != output.images.end()) view.textures.push_back({id.GetCString(), image->second});
  }
  return true;
}

bool ShowMaterialInViewport(BaseMaterial& material, const maxon::Id& space, Int64 textureSize, ViewportMaterialView& view,
                            std::string& error) {
  // Cleared here as well, since a failing Open returns before Show could reset the caller's view.
  view = ViewportMaterialView();
  ViewportMaterial shown;
  return shown.Open(material, space, error) && shown.Show(textureSize, view, error);
}

}  // namespace hostapp
