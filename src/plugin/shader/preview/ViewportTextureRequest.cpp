/*
 * Answers, from two fixed tables, which request key carries the link of a viewport channel or of a
 * texture id. A texture id is first matched to its channel and then goes through the channel's
 * key, so both routes give the same key. The last function reports the provider class only while
 * the host has it registered.
 */
#include "plugin/shader/preview/ViewportTextureRequest.h"

#include "maxon/previewimageprovider.h"
#include "plugin/shader/preview/ViewportValueReaders.h"

namespace {

// Indexed by the numeric value of ViewportChannel, so the rows must stay in the order of that
// enum.
const maxon::Id kLinkRequests[kViewportChannelCount] = {
    maxon::Id("com.quandrel.ostrel.request.base_color_link"),
    maxon::Id("com.quandrel.ostrel.request.specular_color_link"),
    maxon::Id("com.quandrel.ostrel.request.specular_roughness_link"),
    maxon::Id("com.quandrel.ostrel.request.emission_color_link"),
    maxon::Id("com.quandrel.ostrel.request.transmission_link"),
    maxon::Id("com.quandrel.ostrel.request.alpha_link"),
    maxon::Id("com.quandrel.ostrel.request.normal_link"),
};

}  // namespace

// The index is not checked; the channel must be one of the kViewportChannelCount values.
const maxon::Id& ViewportLinkRequestKey(ViewportChannel channel) { return kLinkRequests[static_cast<Int32>(channel)]; }

maxon::Id LinkRequestKeyOfTextureId(const maxon::Id& textureId) {
  using namespace ViewportKeys;
  const std::pair<const maxon::Id*, ViewportChannel> table[] = {
      {&BASE_COLOR, ViewportChannel::BaseColor},
      {&SPECULAR_COLOR, ViewportChannel::SpecularColor},
      {&SPECULAR_ROUGHNESS, ViewportChannel::SpecularRoughness},
      {&EMISSION_COLOR, ViewportChannel::EmissionColor},
      {&TRANSMISSIVITY, ViewportChannel::Transmission},
      {&ALPHA, ViewportChannel::Alpha},
      {&BASE_NORMAL, ViewportChannel::Normal},
      {&SPECULAR_NORMAL, ViewportChannel::Normal},
  };
  // For example "specular.roughness" finds the SpecularRoughness row and returns the key ending in
  // "specular_roughness_link".
  for (const auto& [id, channel] : table)
    if (*id == textureId) return ViewportLinkRequestKey(channel);
  return maxon::Id();
}

maxon::Id GetViewportTextureProviderClass() {
  return maxon::PreviewImageProviderClasses::IsRegistered(VIEWPORT_TEXTURE_PROVIDER_CLASS) ? VIEWPORT_TEXTURE_PROVIDER_CLASS
                                                                                         : maxon::Id();
}
