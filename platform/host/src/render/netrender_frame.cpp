#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_bitmap.h"
#include "c4d_netrenderjob.h"
#include "c4d_renderdata.h"
#include "c4d_scenehook.h"
#include "c4d_videopost.h"
#include "host_testing_netrender.h"
#include "host_testing_netrenderjob.h"
#include "hostapp/teamrender.h"
#include "netrender_internal.h"
#include "render_internal.h"

namespace {

void Notify(BaseDocument* doc, Bool start) {
  host_render::SendRenderNotification(doc, nullptr, start, RENDERNOTIFICATION_FLAG_NETWORK);
}

struct ClientRender {
  C4DUuid id;
  BaseDocument* doc = nullptr;
  NetRenderData data;
  RENDERRESULT result = RENDERRESULT_OK;
  ~ClientRender() { BaseDocument::Free(doc); }
};

// The render thread of a client: nothing asks it to stop.
struct ClientThread : BaseThread {
  Bool TestBreak() override { return false; }
};

}  // namespace

namespace hostapp {

RENDERRESULT RenderTeamRenderFrame(BaseDocument* doc, Int32 clients, std::string* error, const TeamRenderLostClient& lost) {
  auto fail = [error](RENDERRESULT result, const char* why) {
    if (error) *error = why;
    return result;
  };
  RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr;
  if (!renderData) return fail(RENDERRESULT_NOENGINE, "the document has no render settings");
  const BaseContainer settings = *renderData->GetDataInstance();
  BaseVideoPost* engine = renderData->FindVideoPost(settings.GetInt32(RDATA_RENDERENGINE));
  auto* engineData = engine ? engine->GetNodeData<VideoPostData>() : nullptr;
  if (!engineData) return fail(RENDERRESULT_NOENGINE, "no render engine");
  const Int32 width = static_cast<Int32>(settings.GetFloat(RDATA_XRES, 800.0));
  const Int32 height = static_cast<Int32>(settings.GetFloat(RDATA_YRES, 600.0));
  if (width <= 0 || height <= 0) return fail(RENDERRESULT_IMAGEBUFFERERROR, "the frame has no pixels");

  // The job: its clients on line, the server answering their messages through the engine.
  std::vector<std::unique_ptr<ClientRender>> renders;
  std::vector<hosttest::NetClientSetup> setups;
  for (Int32 i = 0; i < std::max<Int32>(1, clients); ++i) {
    auto render = std::make_unique<ClientRender>();
    render->id.CreateId();
    setups.push_back({true, NETRENDER_CLIENTSTATE_ONLINE | NETRENDER_CLIENTSTATE_AVAILABLE, render->id});
    renders.push_back(std::move(render));
  }
  NetRenderService* service = hosttest::MakeNetRenderService(setups);
  NetRenderJob* job = hosttest::MakeNetRenderJob(service);
  C4DUuid server;
  server.CreateId();
  // The machine that drops off: once it has sent its messages it is off line and cut off.
  const bool losing = lost.client >= 1 && lost.client <= static_cast<Int32>(renders.size());
  const C4DUuid lostId = losing ? renders[static_cast<size_t>(lost.client - 1)]->id : C4DUuid();
  auto dropOff = [service, lostId] {
    service->SetClientState(service->FindClient(lostId), 0);
    CutNetRenderSender(lostId);
    ApplicationOutput("host: a Team Render client dropped off the network");
  };
  std::mutex sentMutex;
  Int32 sent = 0;
  if (losing && lost.afterMessages <= 0) dropOff();
  hosttest::SetNetRenderNode(server, [&, engine, engineData](const NetRenderMessage& request, NetRenderMessage& reply) {
    engineData->HandleTeamRenderMessage(engine, request.sender, request, &reply);
    if (!losing || !(request.sender == lostId)) return;
    const std::lock_guard lock(sentMutex);
    if (++sent == lost.afterMessages) dropOff();
  });

  NetRenderData frameData;
  frameData.service = service;
  frameData.singleFrame = true;
  frameData.serverNodeId = server;
  frameData.frameTime = doc->GetTime();
  frameData.frameRate = doc->GetFps();
  frameData.frameWidth = width;
  frameData.frameHeight = height;
  frameData.job = job;

  std::unique_ptr<MultipassBitmap, void (*)(MultipassBitmap*)> frame(MultipassBitmap::Alloc(width, height, COLORMODE_RGBf),
                                                                    [](MultipassBitmap* b) { MultipassBitmap::Free(b); });
  Notify(doc, true);
  RENDERRESULT result = RENDERRESULT_OK;
  if (!engineData->InitTeamRenderFrame(engine, doc, job, static_cast<Int32>(renders.size()), &frameData, frame.get())) {
    result = fail(RENDERRESULT_FAILED, "the render engine refused the frame");
  } else {
    // Each client renders its own copy of the document (made here, one after another).
    for (auto& render : renders) {
      render->doc = static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_NONE, nullptr));
      render->data = frameData;
      render->data.clientNodeId = render->id;
      render->data.job = nullptr;
    }
    std::vector<std::thread> threads;
    for (auto& render : renders) {
      ClientRender* r = render.get();
      threads.emplace_back([r, &settings, width, height] {
        std::unique_ptr<MultipassBitmap, void (*)(MultipassBitmap*)> image(
            MultipassBitmap::Alloc(width, height, COLORMODE_ARGBf), [](MultipassBitmap* b) { MultipassBitmap::Free(b); });
        BaseContainer clientSettings = settings;
        clientSettings.SetTime(RDATA_FRAMEFROM, r->data.frameTime);
        clientSettings.SetTime(RDATA_FRAMETO, r->data.frameTime);
        // A client sends its buckets to the server, which saves the frame: it writes no file.
        clientSettings.SetBool(RDATA_SAVEIMAGE, false);
        ClientThread thread;
        r->result = host_render::RenderDocumentWithNetData(r->doc, clientSettings, nullptr, nullptr, image.get(),
                                                           RENDERFLAGS_NODOCUMENTCLONE | RENDERFLAGS_EXTERNAL, &thread,
                                                           &r->data);
      });
    }
    for (std::thread& t : threads) t.join();
    engineData->SaveReceivedImages(engine);
    for (auto& render : renders)
      if (render->result != RENDERRESULT_OK && result == RENDERRESULT_OK && !(losing && render->id == lostId))
        result = fail(render->result, "a client's render failed");
    for (const auto& [state, set] : hosttest::GetNetRenderJobRecord(job).states)
      if (set && (state == NETRENDER_JOBSTATE_FAILED || state == NETRENDER_JOBSTATE_CANCELLED) && result == RENDERRESULT_OK)
        result = fail(RENDERRESULT_FAILED, state == NETRENDER_JOBSTATE_FAILED ? "the job failed" : "the job was cancelled");
  }
  Notify(doc, false);
  hosttest::SetNetRenderNode(server, {});
  RestoreNetRenderSenders();
  return result;
}

}  // namespace hostapp
