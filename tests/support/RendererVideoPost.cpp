#include "support/RendererVideoPost.h"

#include "host_testing_registry.h"

namespace
{
constexpr Int32 kRendererVideoPostId = 1029988;

class BareVideoPost : public VideoPostData
{
public:
  static NodeData* Alloc() { return NewObjClear<BareVideoPost>(); }
};
} // namespace

void RegisterBareRendererVideoPost()
{
  static const bool registered = HostTestRegisterForProcess(
      [] { return RegisterVideoPostPlugin(kRendererVideoPostId, String("Renderer"), 0, BareVideoPost::Alloc, String(), 0, 0); });
  (void)registered;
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
