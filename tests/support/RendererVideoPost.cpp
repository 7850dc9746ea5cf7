#include "support/RendererVideoPost.h"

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
  // Tests that reset the host's registry drop it, so look it up every time.
  if (FindPlugin(kRendererVideoPostId) == nullptr)
    RegisterVideoPostPlugin(kRendererVideoPostId, String("Renderer"), 0, BareVideoPost::Alloc, String(), 0, 0);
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
