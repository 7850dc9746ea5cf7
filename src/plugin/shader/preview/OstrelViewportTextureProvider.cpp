/*
 * Renders the textures of the viewport channels by running one OstrelShaderPreviewProvider per
 * linked channel and gathering their images into one output. Initialize creates the channel
 * providers from the link paths in the request, ComputeIteration runs them one after another, and
 * TakeOutput collects the images by texture id and then drops the providers. When the base normal
 * is requested as well, the specular normal is not rendered but reuses its image. The calls must
 * come in that order, as the provider map is all that connects them.
 */
#include "plugin/shader/preview/OstrelViewportTextureProvider.h"

#include <algorithm>

#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/preview/ViewportTextureRequest.h"
#include "plugin/shader/preview/ViewportValueReaders.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/registry/C4DOxShaders.h"

namespace {
}  // namespace

bool OstrelViewportTextureProvider::IsSharedNormal(const maxon::Id& id) const {
  return _sharedNormal && id == ViewportKeys::SPECULAR_NORMAL;
}

maxon::Result<void> OstrelViewportTextureProvider::Initialize(maxon::DataDictionary& request,
                                                              const maxon::Data& argument) {
  const maxon::Data* ids = request.Find(maxon::PREVIEWIMAGEREQUEST_TEXTUREIDS);
  const auto* list = ids ? ids->GetTypedPtr<std::vector<maxon::Id>>() : nullptr;
  _textureIds = list ? *list : std::vector<maxon::Id>();
  if (_textureIds.empty()) return maxon::OK;
  // Sharing needs the base normal in the same request; a specular normal asked for alone goes
  // through the loop like the other ids.
  _sharedNormal = std::find(_textureIds.begin(), _textureIds.end(), ViewportKeys::BASE_NORMAL) != _textureIds.end();
  const maxon::Data* subjectData = request.Find(maxon::PREVIEWIMAGEREQUEST_SUBJECT);
  const maxon::Result<maxon::GraphNode> subject =
      subjectData ? maxon::GraphNodeFromData(*subjectData) : maxon::Result<maxon::GraphNode>(maxon::GraphNode());
  // No usable subject is not an error: no providers are made, and the output later holds no
  // images.
  if (!subject || !subject.GetValue().IsValid()) return maxon::OK;
  const maxon::GraphModelRef graph = subject.GetValue().GetGraph();
  // The request is written in place: each channel provider reads it as set for its channel.
  for (const maxon::Id& id : _textureIds) {
    if (IsSharedNormal(id)) continue;
    const maxon::Id key = LinkRequestKeyOfTextureId(id);
    const maxon::Data* linkData = key.IsEmpty() ? nullptr : request.Find(key);
    const auto* link = linkData ? linkData->GetTypedPtr<maxon::NodePath>() : nullptr;
    // An id without a request key, or a channel with an empty path, gets no provider; the later
    // steps skip it by not finding it in the map.
    if (!link || link->GetCount() == 0) continue;
    const maxon::GraphNode node = graph.GetNode(*link);
    auto provider = std::make_unique<OstrelShaderPreviewProvider>();
    // The reference is taken before the move, since the unique_ptr is null afterwards and the map
    // owns the provider.
    OstrelShaderPreviewProvider& channel = *provider;
    _channelProviders[id] = std::move(provider);
    // Overwrites the subject that came with the request, which is why the graph was fetched from
    // it before the loop.
    request.Set(maxon::PREVIEWIMAGEREQUEST_SUBJECT, maxon::GraphNodeToData(node));
    request.Set(maxon::PREVIEWIMAGEREQUEST_PROGRESSIONTHRESHOLD, maxon::Data(Int64(0)));
    request.Set(NodeSpaceIds::PREVIEW_REQUEST_VIEWPORT, maxon::Data(true));
    if (maxon::Result<void> initialized = channel.Initialize(request, argument); !initialized) {
      LogErrorResult(initialized.GetError(), "OstrelViewportTextureProvider initialization failed");
      return initialized;
    }
    // Set after Initialize so that it replaces whatever classification that call left.
    channel.SetShaderClassification(SHADER_CLASS_TEXTURE);
  }
  return maxon::OK;
}

maxon::Result<void> OstrelViewportTextureProvider::ComputeIteration(const JobRef& job) {
  if (job && job.IsCancelled()) return maxon::OK;
  for (const maxon::Id& id : _textureIds) {
    if (IsSharedNormal(id)) continue;
    const auto provider = _channelProviders.find(id);
    if (provider == _channelProviders.end()) continue;
    if (maxon::Result<void> computed = provider->second->ComputeIteration(job); !computed) return computed;
  }
  // A job cancelled during the loop lets the providers go, so half-finished channels are not
  // handed out; one cancelled before the loop leaves them in place.
  if (job && job.IsCancelled() && !_channelProviders.empty()) ClearChannelProviders();
  return maxon::OK;
}

maxon::Result<maxon::PreviewImageProviderOutput> OstrelViewportTextureProvider::TakeOutput() {
  maxon::PreviewImageProviderOutput output;
  output.done = 0;
  output.count = 1;
  output.flag = true;
  bool specularNormal = false;
  for (const maxon::Id& id : _textureIds) {
    // Put off until the loop is done, because the base normal may come later in the id list.
    if (IsSharedNormal(id)) {
      specularNormal = true;
      continue;
    }
    const auto provider = _channelProviders.find(id);
    if (provider == _channelProviders.end()) continue;
    maxon::Result<maxon::PreviewImageProviderOutput> taken = provider->second->TakeOutput();
    if (!taken) return taken.GetError();
    // A channel provider files its single image under the default Id; if there is none, an empty
    // image is stored for the channel.
    const auto image = taken.GetValue().images.find(maxon::Id());
    maxon::PreviewImageProviderOutputImage stored =
        image != taken.GetValue().images.end() ? image->second : maxon::PreviewImageProviderOutputImage();
    stored.complete = true;
    output.images[id] = stored;
  }
  // Without a normal image (no normal link) "specular.normal" is left out; the other
  // channels' images still go to the host.
  if (specularNormal)
    if (const auto normal = output.images.find(ViewportKeys::BASE_NORMAL); normal != output.images.end())
      output.images[ViewportKeys::SPECULAR_NORMAL] = normal->second;
  // The providers last for one output only: another TakeOutput without a new Initialize finds no
  // images.
  if (!_channelProviders.empty()) ClearChannelProviders();
  return output;
}
