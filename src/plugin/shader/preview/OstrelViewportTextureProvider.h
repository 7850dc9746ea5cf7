// The textures of a node material's viewport channels (class
// "com.quandrel.ostrel.viewporttextureprovider"): one swatch provider per requested channel
// that has a link, pointed at the node feeding it, asked for a viewport texture in one
// iteration; the images are gathered per texture id. "specular.normal" shares the image of
// "base.normal" when both are asked for. An instance renders once per Initialize: TakeOutput
// (and a cancelled job) destroys the channel providers. Calls must not overlap.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "maxon/previewimageprovider.h"
#include "plugin/shader/preview/OstrelShaderPreviewProvider.h"

class OstrelViewportTextureProvider : public maxon::PreviewImageProviderInterface {
public:
  ~OstrelViewportTextureProvider() override { ClearChannelProviders(); }

  maxon::Result<void> Initialize(maxon::DataDictionary& request, const maxon::Data& argument) override;
  maxon::Result<void> ComputeIteration(const JobRef& job) override;
  maxon::Result<maxon::PreviewImageProviderOutput> TakeOutput() override;

  void ClearChannelProviders() { _channelProviders.clear(); }
  size_t GetChannelProviderCount() const { return _channelProviders.size(); }

private:
  bool IsSharedNormal(const maxon::Id& id) const;

  std::map<maxon::Id, std::unique_ptr<OstrelShaderPreviewProvider>> _channelProviders;
  std::vector<maxon::Id> _textureIds;
  bool _sharedNormal = false;
};
