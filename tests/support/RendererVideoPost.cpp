#include "support/RendererVideoPost.h"

#include <gtest/gtest.h>

#include "host_testing_registry.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/videopost/OstrelRenderer.h"

void RegisterRendererVideoPostForProcess()
{
  // The renderer's own registration, made here or by the plug-in module, names the renderer's
  // description resource; the stand-ins of other tests name none.
  auto ownRegistered = [] {
    BasePlugin* plugin = FindPlugin(kRendererVideoPostId, PLUGINTYPE_VIDEOPOST);
    return plugin != nullptr && plugin->GetRegistration().description == String("ostrel_renderer");
  };
  if (ownRegistered())
    return;
  // A stand-in under the renderer's id (a document fixture's inert video post, say) would
  // otherwise refuse the registration and give the documents a video post without settings.
  if (FindPlugin(kRendererVideoPostId, PLUGINTYPE_VIDEOPOST) != nullptr)
    HostTestResetRegistry();
  if (FindPlugin(kRendererVideoPostId, PLUGINTYPE_VIDEOPOST) == nullptr)
    ASSERT_TRUE(HostTestRegisterForProcess([] { return OstrelRenderer::Register(); }));
  ASSERT_TRUE(ownRegistered()) << "a stand-in video post was registered for the whole process under the renderer's id";
}

BaseContainer* AddRendererVideoPost(BaseDocument* document)
{
  RegisterRendererVideoPostForProcess();
  BaseVideoPost* videoPost = BaseVideoPost::Alloc(kRendererVideoPostId);
  if (videoPost == nullptr)
    return nullptr;
  document->GetActiveRenderData()->InsertVideoPostLast(videoPost);
  return videoPost->GetDataInstance();
}
