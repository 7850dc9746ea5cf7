#include "support/RendererVideoPost.h"

#include "host_testing_registry.h"
#include "plugin/util/PluginIds.h"

namespace
{
class BareVideoPost : public VideoPostData
{
public:
  static NodeData* Alloc() { return NewObjClear<BareVideoPost>(); }
};
} // namespace

void RegisterBareRendererVideoPost()
{
  // Another fixture may have registered a video post under the id for its own test; the
  // bare one, once registered, stays for the whole process.
  if (FindPlugin(kRendererVideoPostId, PLUGINTYPE_VIDEOPOST) != nullptr)
    return;
  HostTestRegisterForProcess(
      [] { return RegisterVideoPostPlugin(kRendererVideoPostId, String("Renderer"), 0, BareVideoPost::Alloc, String(), 0, 0); });
}

BaseContainer* AddRendererVideoPost(BaseDocument* document)
{
  RegisterBareRendererVideoPost();
  BaseVideoPost* videoPost = BaseVideoPost::Alloc(kRendererVideoPostId);
  if (videoPost == nullptr)
    return nullptr;
  document->GetActiveRenderData()->InsertVideoPostLast(videoPost);
  return videoPost->GetDataInstance();
}
