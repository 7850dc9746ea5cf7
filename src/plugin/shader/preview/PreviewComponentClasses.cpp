/*
 * Hands the host one factory per component class, so that it can create instances itself when it
 * needs them. The preview providers go through a table and one loop, the viewport material through
 * a registry of its own afterwards. Each registration handle moves into the node space singleton
 * as soon as it exists.
 */
#include "plugin/shader/preview/PreviewComponentClasses.h"

#include "maxon/previewimageprovider.h"
#include "plugin/shader/preview/OstrelGradientPreviewProvider.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/shader/preview/OstrelShaderPreviewProvider.h"
#include "plugin/shader/preview/OstrelViewportMaterial.h"
#include "plugin/shader/preview/OstrelViewportTextureProvider.h"
#include "plugin/shader/preview/ViewportTextureRequest.h"

maxon::Result<void> RegisterPreviewComponentClasses() {
  OstrelNodeSpace* nodeSpace = OstrelNodeSpace::GetInstance();
  const struct {
    const maxon::Id& id;
    maxon::PreviewImageProviderFactory factory;
  } providers[] = {
      {NodeSpaceRegistrationIds::SHADER_PREVIEW_PROVIDER, [] { return std::make_unique<OstrelShaderPreviewProvider>(); }},
      {NodeSpaceRegistrationIds::GRADIENT_PREVIEW_PROVIDER, [] { return std::make_unique<OstrelGradientPreviewProvider>(); }},
      {VIEWPORT_TEXTURE_PROVIDER_CLASS, [] { return std::make_unique<OstrelViewportTextureProvider>(); }},
  };
  for (const auto& provider : providers) {
    maxon::Result<maxon::RegistrationHandle> registered = maxon::PreviewImageProviderClasses::Register(provider.id, provider.factory);
    // An early return keeps the handles already passed on: if the second row fails, the first
    // row's handle stays with the node space and the viewport material is not tried.
    if (!registered) return registered.GetError();
    nodeSpace->AddRegistration(std::move(registered).GetValue());
  }
  maxon::Result<maxon::RegistrationHandle> material = maxon::MaterialExchangeClasses::Register(
      NodeSpaceRegistrationIds::VIEWPORT_MATERIAL, [] { return std::make_unique<OstrelViewportMaterial>(); });
  if (!material) return material.GetError();
  nodeSpace->AddRegistration(std::move(material).GetValue());
  return maxon::OK;
}
