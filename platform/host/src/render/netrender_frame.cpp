#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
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

// The render thread of a client: it breaks once the client's own machine stops its render
// or the host stops the whole job.
struct ClientThread : BaseThread {
  explicit ClientThread(const std::atomic<bool>& job) : jobStopped(job) {}
  Bool TestBreak() override { return stopped.load() || jobStopped.load(); }
  std::atomic<bool> stopped{false};
  const std::atomic<bool>& jobStopped;
};

struct ClientRender {
  explicit ClientRender(const std::atomic<bool>& jobStopped) : thread(jobStopped) {}
  C4DUuid id;
  BaseDocument* doc = nullptr;
  NetRenderData data;
  ClientThread thread;
  RENDERRESULT result = RENDERRESULT_OK;
  ~ClientRender() { BaseDocument::Free(doc); }
};

bool JobEnded(const NetRenderJob* job) {
  for (const auto& [state, set] : hosttest::GetNetRenderJobRecord(job).states)
    if (set && (state == NETRENDER_JOBSTATE_FAILED || state == NETRENDER_JOBSTATE_CANCELLED)) return true;
  return false;
}

}  // namespace

namespace hostapp {

RENDERRESULT RenderTeamRenderFrame(BaseDocument* doc, Int32 clients, std::string* error, const TeamRenderLostClient& lost,
                                   const TeamRenderStoppedClient& stopped) {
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
  std::atomic<bool> jobStopped{false};
  for (Int32 i = 0; i < std::max<Int32>(1, clients); ++i) {
    auto render = std::make_unique<ClientRender>(jobStopped);
    render->id.CreateId();
    setups.push_back({true, NETRENDER_CLIENTSTATE_ONLINE | NETRENDER_CLIENTSTATE_AVAILABLE, render->id});
    renders.push_back(std::move(render));
  }
  NetRenderService* service = hosttest::MakeNetRenderService(setups);
  NetRenderJob* job = hosttest::MakeNetRenderJob(service);
  C4DUuid server;
  server.CreateId();
  // The machine that drops off: once it has sent its messages it is off line and cut off,
  // until its link comes back after a short outage.
  const bool losing = lost.client >= 1 && lost.client <= static_cast<Int32>(renders.size());
  const C4DUuid lostId = losing ? renders[static_cast<size_t>(lost.client - 1)]->id : C4DUuid();
  std::atomic<bool> lostOffLine{false};
  auto dropOff = [service, lostId, &lost, &lostOffLine] {
    service->SetClientState(service->FindClient(lostId), 0);
    CutNetRenderSender(lostId, lost.failedSends);
    lostOffLine = true;
    ApplicationOutput("host: a Team Render client dropped off the network");
  };
  // The client whose own machine stops its render.
  const bool stopping = stopped.client >= 1 && stopped.client <= static_cast<Int32>(renders.size());
  ClientRender* stoppedRender = stopping ? renders[static_cast<size_t>(stopped.client - 1)].get() : nullptr;
  std::mutex sentMutex;
  std::map<UInt64, Int32> sent;  // messages the server took, by the hash of their sender
  // The client that drops off or is stopped reaches the server first: the others' messages wait
  // until it has sent the messages after which that happens (or its render is over), so the event
  // always falls while the frame still has buckets to hand out, however the threads are scheduled.
  // The wait is bounded, so a client that never gets that far holds up no one for long.
  const C4DUuid singledOutId = losing ? lostId : stoppedRender ? stoppedRender->id : C4DUuid();
  std::mutex singledOutMutex;
  std::condition_variable singledOutCondition;
  bool singledOutDone = !((losing && lost.afterMessages > 0) || (!losing && stoppedRender && stopped.afterMessages > 0));
  auto releaseOthers = [&] {
    {
      const std::lock_guard lock(singledOutMutex);
      singledOutDone = true;
    }
    singledOutCondition.notify_all();
  };
  // The clients join the job one after another: each starts once the one before it has reached
  // the server (or its render is over). A client's render prepares its scene in short quiet
  // renderer sessions before its own session begins; on machines of their own that never
  // touches another client, but the clients here share this process's renderer, and a
  // client's session begun while another's quiet one runs would join it and write nothing to
  // the console. Once a client has reached the server its session runs, and the next ones join it.
  std::mutex joinMutex;
  std::condition_variable joinCondition;
  std::map<UInt64, bool> joined;  // by the hash of the client's id: it reached the server or is done
  auto markJoined = [&](const C4DUuid& client) {
    {
      const std::lock_guard lock(joinMutex);
      joined[client.GetHashCode()] = true;
    }
    joinCondition.notify_all();
  };
  if (losing && lost.afterMessages <= 0) dropOff();
  hosttest::SetNetRenderNode(server, [&, engine, engineData, job](const NetRenderMessage& request, NetRenderMessage& reply) {
    markJoined(request.sender);
    if (!(request.sender == singledOutId)) {
      std::unique_lock lock(singledOutMutex);
      singledOutCondition.wait_for(lock, std::chrono::seconds(30), [&] { return singledOutDone; });
    }
    if (losing && request.sender == lostId && lostOffLine.exchange(false)) {
      service->SetClientState(service->FindClient(lostId), NETRENDER_CLIENTSTATE_ONLINE | NETRENDER_CLIENTSTATE_AVAILABLE);
      ApplicationOutput("host: a Team Render client is back on the network");
    }
    engineData->HandleTeamRenderMessage(engine, request.sender, request, &reply);
    if (!jobStopped && JobEnded(job) && !jobStopped.exchange(true))
      ApplicationOutput("host: the Team Render job ended: the host stops its clients");
    const std::lock_guard lock(sentMutex);
    const Int32 count = ++sent[request.sender.GetHashCode()];
    if (losing && request.sender == lostId && count == lost.afterMessages) dropOff();
    if (stoppedRender && request.sender == stoppedRender->id && count == stopped.afterMessages) {
      stoppedRender->thread.stopped = true;
      ApplicationOutput("host: a Team Render client's render was stopped on its machine");
    }
    if (request.sender == singledOutId && (count == (losing ? lost.afterMessages : stopped.afterMessages))) releaseOthers();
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
    // The client singled out for a loss or a stop joins first.
    std::vector<ClientRender*> order;
    for (auto& render : renders)
      if (render->id == singledOutId) order.insert(order.begin(), render.get());
      else order.push_back(render.get());
    std::vector<std::thread> threads;
    for (ClientRender* r : order) {
      if (!threads.empty()) {
        const UInt64 previous = order[threads.size() - 1]->id.GetHashCode();
        std::unique_lock lock(joinMutex);
        joinCondition.wait(lock, [&] { return joined[previous]; });
      }
      threads.emplace_back([r, &settings, width, height, service, &singledOutId, &releaseOthers, &markJoined] {
        std::unique_ptr<MultipassBitmap, void (*)(MultipassBitmap*)> image(
            MultipassBitmap::Alloc(width, height, COLORMODE_ARGBf), [](MultipassBitmap* b) { MultipassBitmap::Free(b); });
        BaseContainer clientSettings = settings;
        clientSettings.SetTime(RDATA_FRAMEFROM, r->data.frameTime);
        clientSettings.SetTime(RDATA_FRAMETO, r->data.frameTime);
        // A client sends its buckets to the server, which saves the frame: it writes no file.
        clientSettings.SetBool(RDATA_SAVEIMAGE, false);
        r->result = host_render::RenderDocumentWithNetData(r->doc, clientSettings, nullptr, nullptr, image.get(),
                                                           RENDERFLAGS_NODOCUMENTCLONE | RENDERFLAGS_EXTERNAL, &r->thread,
                                                           &r->data);
        // Its render over, the machine is no longer available to the job (a client stopped
        // with buckets in hand leaves them to the others); a lost one stays off line.
        if (NetRenderClient* client = service->FindClient(r->id); client && client->GetState() != 0)
          service->SetClientState(client, NETRENDER_CLIENTSTATE_ONLINE);
        if (r->id == singledOutId) releaseOthers();
        markJoined(r->id);
      });
    }
    for (std::thread& t : threads) t.join();
    engineData->SaveReceivedImages(engine);
    for (auto& render : renders)
      if (render->result != RENDERRESULT_OK && result == RENDERRESULT_OK && !(losing && render->id == lostId) &&
          render.get() != stoppedRender && !jobStopped)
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
