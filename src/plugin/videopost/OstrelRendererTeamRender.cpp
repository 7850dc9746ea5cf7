// Split Team Render frames. On the server the video post cuts the frame into buckets, hands
// them to the clients on request, writes the pixels they send into the frame bitmap and its
// AOV layers, and reports progress (the saving at the end is in
// OstrelRendererTeamRenderSave.cpp). On a client it switches off what a split frame cannot
// render: the renderer's own file drivers and the imagers that need the whole frame.
//
// Client messages are outside input: sizes, counts, rectangles and byte counts are checked
// by the readers of TeamRenderFrame.h, and a bucket is only taken from the client it was
// handed to; everything else is dropped with a logged line. The work queue, the done set and
// the client maps change only under the diagnose thread's mutex; pixels are written outside
// it (different buckets touch different pixels).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "c4d_bitmap.h"
#include "c4d_colorspace.h"
#include "c4d_file.h"
#include "c4d_netrender.h"
#include "c4d_netrenderjob.h"
#include "c4d_videopost.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/render/ImageLayerList.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/display/C4DDisplayDriver.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/registry/DisplayDriverIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

enum : Int32 {
  kAlphaLayerUserId = 2000,
  kFirstAovLayerUserId = 2001,
  kAlphaChannelId = 5036,
  kStraightAlphaId = 5038,
};

Int32 ReadInt32(const void* data, Int64 offset) {
  Int32 value = 0;
  std::memcpy(&value, static_cast<const unsigned char*>(data) + offset, sizeof value);
  return value;
}

// A reply block from the host's allocator; null when it cannot be made.
void* AllocReply(Int64 size) { return HostAllocClear(size); }

}  // namespace

std::vector<BaseObject*> OstrelRenderer::CollectNonDisplayDrivers(BaseDocument* doc) {
  std::vector<BaseObject*> drivers;
  if (!doc) return drivers;
  for (BaseObject* op = doc->GetFirstObject(); op; op = op->GetNext()) CollectDriverObjects(op, drivers, true);
  drivers.erase(std::remove_if(drivers.begin(), drivers.end(),
                               [&](BaseObject* d) { return d->GetDataInstance()->GetInt32(DRIVER_TYPE) == kDisplayDriverEntryId; }),
                drivers.end());
  return drivers;
}

std::vector<BaseList2D*> OstrelRenderer::CollectFullFrameImagers(BaseDocument* doc) {
  std::vector<BaseList2D*> out;
  std::vector<BaseVideoPost*> imagers;
  C4DOxImagers::CollectDisplayImagers(doc, imagers, IMAGER_SCOPE_OTHER, true);
  C4DOxImagers* registry = C4DOxImagers::GetInstance(true);
  for (BaseVideoPost* imager : imagers) {
    const BaseContainer* settings = GetImagerSettings(imager);
    auto* info = settings && registry ? static_cast<C4DOxImagerInfo*>(registry->Find(settings->GetInt32(IMAGER_TYPE))) : nullptr;
    if (info && info->fullFrame) out.push_back(imager);
  }
  return out;
}

void OstrelRenderer::PrepareTeamRenderClient(RenderContext* context, VideoPostStruct* call) {
  BaseContainer* videoPostSettings = context->GetVideoPostSettings();
  if (BaseContainer* renderData = context->GetRenderData(); renderData && videoPostSettings) {
    const Filename image = videoPostSettings->GetFilename(RS_TEAM_RENDER_IMAGE);
    if (!image.IsEmpty()) renderData->SetFilename(RDATA_PATH, image);
    const Filename multipass = videoPostSettings->GetFilename(RS_TEAM_RENDER_MULTIPASS);
    if (!multipass.IsEmpty()) renderData->SetFilename(RDATA_MULTIPASS_FILENAME, multipass);
  }
  if (!NetRenderIsSingleFrame(call->netData)) return;
  for (BaseObject* driver : CollectNonDisplayDrivers(call->doc)) driver->SetRenderMode(MODE_OFF);
  for (BaseList2D* imager : CollectFullFrameImagers(call->doc)) imager->SetBit(BIT_VPDISABLED);
}

namespace {

// What a split frame cannot do: the renderer's own drivers and whole-frame imagers. Each is
// named in the console; in the host's interactive version the user is asked whether to go on
// without them. False when the user declines.
bool SkipsAccepted(BaseDocument* doc) {
  const std::vector<BaseObject*> drivers = OstrelRenderer::CollectNonDisplayDrivers(doc);
  const std::vector<BaseList2D*> imagers = OstrelRenderer::CollectFullFrameImagers(doc);
  for (BaseObject* driver : drivers)
    ApplicationOutput(String("[tamrik] WARNING Skip '" + driver->GetName().GetUtf8() +
                             "' because Ostrel drivers are not supported in single frame Team Render"));
  for (BaseList2D* imager : imagers)
    ApplicationOutput(String("[tamrik] WARNING Skip '" + imager->GetName().GetUtf8() +
                             "' because full frame imagers are not supported in single frame Team Render"));
  if ((drivers.empty() && imagers.empty()) || GeGetVersionType() != 10) return true;
  std::string text;
  auto list = [&text](const char* heading, const std::vector<std::string>& names) {
    if (names.empty()) return;
    text += heading;
    for (size_t i = 0; i < names.size() && i < 3; ++i) text += "  - " + names[i] + "\n";
    if (names.size() > 3) text += "  ...\n";
    text += "\n";
  };
  std::vector<std::string> driverNames, imagerNames;
  for (BaseObject* d : drivers) driverNames.push_back(d->GetName().GetUtf8());
  for (BaseList2D* i : imagers) imagerNames.push_back(i->GetName().GetUtf8());
  list("Ostrel drivers are not supported in single frame Team Render and they will be skipped:\n", driverNames);
  list("Full frame imagers are not supported in single frame Team Render and they will be skipped:\n", imagerNames);
  text += "Do you want to continue?";
  return QuestionDialog(String(text));
}

// The document's colour mode: basic, or OCIO with the document's converter.
void SetFrameColorMode(TeamRenderFrameState& state, BaseDocument* doc) {
  const Int32 colorMode = GetDocumentColorMode(doc);
  state.basicColor = colorMode == 0;
  state.ocio = colorMode == 1;
  state.ocioConverter = nullptr;
  if (state.ocio) {
    const maxon::Result<const OcioConverter*> converter = QueryDocumentOcioConverter(doc, -1);
    if (converter)
      state.ocioConverter = converter.GetValue();
    else
      LogErrorResult(converter.GetError(), "Failed to initialize OCIO converter");
  }
}

Int32 FrameNumber(const NetRenderData& data) {
  const BaseTime time = data.frameTime;
  return time.GetDenominator() >= 1
             ? static_cast<Int32>(std::floor(time.GetNumerator() * data.frameRate) / std::floor(time.GetDenominator()))
             : 0;
}

// The frame starts black and transparent.
void ClearFrame(MultipassBitmap* frame, const NetRenderData& data) {
  const Int32 width = std::min(data.frameWidth, frame->GetBw());
  const Int32 height = std::min(data.frameHeight, frame->GetBh());
  std::vector<Float32> zeros(static_cast<size_t>(std::max<Int32>(width, 0)) * 4, 0.0f);
  for (Int32 y = 0; y < height; ++y) frame->SetPixelCnt(0, y, width, zeros.data(), COLORMODE_ARGBf);
}

// The part of the frame that is rendered: the render region, or the whole frame.
struct RenderArea {
  Int32 x = 0, y = 0, width = 0, height = 0;
};
RenderArea FrameRenderArea(const BaseContainer& rd, const MultipassBitmap& frame) {
  RenderArea area{0, 0, frame.GetBw(), frame.GetBh()};
  if (rd.GetBool(RDATA_RENDERREGION)) {
    area.x = rd.GetInt32(RDATA_RENDERREGION_LEFT);
    area.y = rd.GetInt32(RDATA_RENDERREGION_TOP);
    area.width -= area.x + rd.GetInt32(RDATA_RENDERREGION_RIGHT);
    area.height -= area.y + rd.GetInt32(RDATA_RENDERREGION_BOTTOM);
  }
  return area;
}

// The frame's layers: its alpha, then one per AOV layer in the order the clients send.
void AddFrameLayers(MultipassBitmap* frame, BaseDocument* doc, TeamRenderFrameState& state) {
  frame->SetSave(true);
  if (MultipassBitmap* alpha = frame->AddLayer(nullptr, COLORMODE_RGBf)) {
    alpha->SetUserID(kAlphaLayerUserId);
    alpha->SetName(String(AovNames::kAlpha));
    alpha->SetSave(true);
  }
  ImageLayerList layers;
  if (doc->GetFirstObject()) {
    BuildImageLayerList(layers, doc, true);
  } else {
    // The server's copy of the document may be empty: the layers come from its file.
    const Filename file = doc->GetDocumentPath() + doc->GetDocumentName();
    if (GeFExist(file))
      if (BaseDocument* loaded = LoadDocument(file, SCENEFILTER_OBJECTS, nullptr)) {
        BuildImageLayerList(layers, loaded, true);
        BaseDocument::Free(loaded);
      }
  }
  state.layerOrder.clear();
  state.layerUserIds.clear();
  Int32 position = 0;
  for (const ImageLayer& layer : layers) {
    if (layer.id == AovIds::kBeauty) continue;
    if (MultipassBitmap* added = frame->AddLayer(nullptr, COLORMODE_RGBf)) {
      added->SetUserID(kFirstAovLayerUserId + position);
      added->SetName(String(layer.name));
      added->SetSave(true);
      state.layerUserIds[layer.id] = kFirstAovLayerUserId + position;
    }
    state.layerOrder.push_back(layer.id);
    ++position;
  }
}

}  // namespace

Bool OstrelRenderer::InitTeamRenderFrame(BaseVideoPost* node, BaseDocument* doc, NetRenderJob* job, Int32 /*clientCount*/,
                                         const NetRenderData* data, MultipassBitmap* frame) {
  if (!frame) return false;
  if (!NetRenderIsSingleFrame(data) || !doc) return true;

  if (!SkipsAccepted(doc)) {
    NetRenderSetJobState(job, NETRENDER_JOBSTATE_CANCELLED, true);
    return true;
  }

  // A frame in progress is ended before the next one takes the state.
  clientDiagnose_.RequestStop();
  clientDiagnose_.End(true);

  TeamRenderFrameState& state = teamRender_;
  state.frame = frame;
  state.clientFailed = false;
  RenderData* renderData = doc->GetActiveRenderData();
  const BaseContainer rd = renderData ? renderData->GetData() : BaseContainer();
  if (rd.GetBool(kAlphaChannelId)) frame->AddChannel(true, rd.GetBool(kStraightAlphaId));

  SetFrameColorMode(state, doc);

  state.job = job;
  state.server.service = NetRenderGetJobService(job);
  state.server.picture = frame;
  state.frameNumber = FrameNumber(*data);
  ClearFrame(frame, *data);

  // The clients send the pixels of their render buffers. The renderer's colour manager puts
  // them through its display view when it names one, as the display driver of every final
  // render does: the frame then holds the picture as shown (sRGB), else linear RGB. Decided
  // by the document's colour mode, an OCIO document's frame was put through the view twice.
  const BaseContainer* engineSettings = node ? node->GetDataInstance() : nullptr;
  state.viewApplied =
      !IsHostColorManagerKind(engineSettings ? engineSettings->GetInt32(kColorManagerKindId, EntryIds::kColorManagerDefault)
                                             : EntryIds::kColorManagerDefault) &&
      !GetActiveDisplayView(colorManager_).empty();
  frame->SetColorProfile(state.viewApplied ? ColorProfile::GetDefaultSRGB() : ColorProfile::GetDefaultLinearRGB());

  const BaseContainer* settings = node ? node->GetDataInstance() : nullptr;
  state.gpu = settings && UsesGpuRendering(settings);

  const RenderArea area = FrameRenderArea(rd, *frame);
  std::vector<UInt64> clients;
  GetNetRenderClientNames(state.server.service, clients);
  const Int32 bucketSize = settings ? settings->GetInt32(ParamIds::kOptionsBucketSize) : 0;
  {
    std::lock_guard lock(clientDiagnose_.GetMutex());
    state.done.clear();
    if (!ComputeTeamRenderGrid(state.gpu, static_cast<Int32>(clients.size()), bucketSize, area.x, area.y, area.width,
                               area.height, state.grid)) {
      LogError("Team Render: the render area of %d x %d pixels holds no bucket", area.width, area.height);
      state.grid = TeamRenderGrid{};
      state.server.pendingBuckets.clear();
      state.frame = nullptr;
      state.server.picture = nullptr;
      NetRenderSetJobState(job, NETRENDER_JOBSTATE_FAILED, true);
      return true;
    }
    state.server.pendingBuckets =
        TeamRenderWorkQueue(state.grid, settings ? settings->GetInt32(ParamIds::kOptionsBucketScanning) : 0, &std::rand);
  }

  frame->SetData(BASEBITMAP_DATA_STATE, GeData(Int32(1)));
  frame->SetData(BASEBITMAP_DATA_PROGRESS, GeData(Float(0.0)));
  frame->SetData(BASEBITMAP_DATA_TIMER, GeData(GeGetTimer()));

  AddFrameLayers(frame, doc, state);

  {
    std::lock_guard lock(clientDiagnose_.GetMutex());
    state.server.undeliveredBuckets.clear();
    state.server.finishedClients.clear();
    for (UInt64 client : clients) {
      state.server.undeliveredBuckets[client] = {};
      state.server.finishedClients[client] = false;
    }
  }
  clientDiagnose_.StartWatch(&state.server);
  state.startTime = static_cast<Float64>(GeGetTimer());
  return true;
}

// A client's message: the grid's layout, a request for buckets, bucket marks to draw, finished
// buckets' pixels, or the client's status.
Bool OstrelRenderer::HandleTeamRenderMessage(BaseVideoPost* node, const C4DUuid& sender, const NetRenderMessage& message,
                                             NetRenderMessage* reply) {
  const UInt64 client = sender.GetHashCode();
  const bool known = [&] {
    std::lock_guard lock(clientDiagnose_.GetMutex());
    return teamRender_.server.finishedClients.count(client) != 0;
  }();
  switch (message.id) {
    case kTeamRenderLayoutMessage: return ReplyTeamRenderLayout(reply);
    case kTeamRenderBucketRequestMessage: return ReplyTeamRenderBuckets(client, known, message, reply);
    case kTeamRenderBucketMarksMessage: return DrawTeamRenderBucketMarks(node, sender, known, message);
    case kTeamRenderBucketPixelsMessage: return TakeTeamRenderBuckets(client, known, message);
    case kTeamRenderClientStatusMessage: return TakeTeamRenderClientStatus(client, known, message);
    default: return true;
  }
}

// The grid's bucket size, columns and rows.
Bool OstrelRenderer::ReplyTeamRenderLayout(NetRenderMessage* reply) {
  TeamRenderFrameState& state = teamRender_;
  if (!reply) return false;
  void* block = AllocReply(16);
  if (!block) return false;
  const Int32 layout[4] = {state.grid.bucketWidth, state.grid.bucketHeight, state.grid.columns, state.grid.rows};
  std::memcpy(block, layout, sizeof layout);
  reply->size = 16;
  reply->data = block;
  return true;
}

// The next buckets for a client, and whether every bucket arrived.
Bool OstrelRenderer::ReplyTeamRenderBuckets(UInt64 client, bool known, const NetRenderMessage& message,
                                             NetRenderMessage* reply) {
  TeamRenderFrameState& state = teamRender_;
  if (!reply) return false;
  std::vector<Int32> given;
  bool allArrived = false;
  if (!known) {
    RendererLogWarning("Team Render: bucket request from a machine that is no client of the job");
  } else if (message.size < 4 || !message.data) {
    RendererLogWarning("Team Render: bucket request of %d bytes", message.size);
  } else {
    const Int32 wanted = std::max<Int32>(0, ReadInt32(message.data, 0));
    std::lock_guard lock(clientDiagnose_.GetMutex());
    // A client asks after it sent its pixels: buckets it still holds never arrived (the
    // message was lost) and go out again first, or the frame would never be complete.
    clientDiagnose_.CollectClientWork(client);
    while (static_cast<Int32>(given.size()) < wanted && !state.server.pendingBuckets.empty()) {
      given.push_back(state.server.pendingBuckets.front());
      state.server.pendingBuckets.pop_front();
    }
    if (given.empty())
      state.server.undeliveredBuckets.erase(client);
    else
      state.server.undeliveredBuckets[client] = given;
    allArrived = state.grid.Count() > 0 && static_cast<Int32>(state.done.size()) == state.grid.Count();
    if (allArrived) {
      state.server.finishedClients[client] = true;
      if (clientDiagnose_.HasAllClients()) NetRenderSetJobProgress(state.job, 1, 1.0);
    }
  }
  const Int64 size = 24 + 4 * static_cast<Int64>(given.size());
  auto* block = static_cast<unsigned char*>(AllocReply(size));
  if (!block) {
    // The buckets go back to the front of the queue for the next request.
    std::lock_guard lock(clientDiagnose_.GetMutex());
    for (auto it = given.rbegin(); it != given.rend(); ++it) state.server.pendingBuckets.push_front(*it);
    state.server.undeliveredBuckets.erase(client);
    return false;
  }
  block[4] = allArrived ? 1 : 0;
  const Int32 count = static_cast<Int32>(given.size());
  std::memcpy(block + 8, &count, 4);
  if (count) std::memcpy(block + 24, given.data(), given.size() * 4);
  reply->size = static_cast<Int32>(size);
  reply->data = block;
  return true;
}

// The marks of the buckets a client is rendering, in its colour.
Bool OstrelRenderer::DrawTeamRenderBucketMarks(BaseVideoPost* node, const C4DUuid& sender, bool known,
                                                const NetRenderMessage& message) {
  TeamRenderFrameState& state = teamRender_;
  const BaseContainer* settings = node ? node->GetDataInstance() : nullptr;
  if (!known || !state.frame || (settings && settings->GetInt32(RS_BUCKET_MARKS) == 2)) return true;
  std::vector<TeamRenderBucketRecord> records;
  std::string error;
  if (!ReadTeamRenderBucketMarks(message.data, message.size, state.frame->GetBw(), state.frame->GetBh(), records, error)) {
    RendererLogWarning("Team Render: %s", error.c_str());
    return true;
  }
  Vector color(250.0 / 255.0);
  NetRenderGetClientColor(state.server.service, sender, color);
  const double rgb[3] = {color.x, color.y, color.z};
  for (const TeamRenderBucketRecord& r : records)
    DrawBucketMarks(state.frame, r.x1 - r.x0, r.y1 - r.y0, r.x0, r.y0, rgb);
  return true;
}

// Finished buckets: the pixels of those handed to the sender go into the frame; the progress.
Bool OstrelRenderer::TakeTeamRenderBuckets(UInt64 client, bool known, const NetRenderMessage& message) {
  TeamRenderFrameState& state = teamRender_;
  if (!known || !state.frame) {
    RendererLogWarning("Team Render: buckets from a machine that is no client of the job");
    return true;
  }
  std::vector<TeamRenderBucketRecord> records;
  std::vector<std::string> rejected;
  std::string error;
  if (!ReadTeamRenderFinishedBuckets(message.data, message.size, state.grid, state.layerOrder.size(), records, rejected,
                                     error)) {
    RendererLogWarning("Team Render: %s", error.c_str());
    return true;
  }
  for (const std::string& why : rejected) RendererLogWarning("Team Render: dropped %s", why.c_str());
  for (const TeamRenderBucketRecord& r : records) {
    bool handedToSender = false;
    {
      std::lock_guard lock(clientDiagnose_.GetMutex());
      const auto work = state.server.undeliveredBuckets.find(client);
      handedToSender = work != state.server.undeliveredBuckets.end() &&
                       std::find(work->second.begin(), work->second.end(), r.index) != work->second.end() &&
                       !state.done.count(r.index);
    }
    if (!handedToSender) {
      RendererLogWarning("Team Render: dropped bucket %d, which was not handed to its sender", r.index);
      continue;
    }
    WriteReceivedBucket(static_cast<const unsigned char*>(message.data) + r.pixelOffset, r);
    std::lock_guard lock(clientDiagnose_.GetMutex());
    state.done.insert(r.index);
  }
  Int32 done = 0;
  {
    // The delivered buckets leave the client's work; one that was refused stays there and
    // goes out again with the client's next request.
    std::lock_guard lock(clientDiagnose_.GetMutex());
    done = static_cast<Int32>(state.done.size());
    if (auto work = state.server.undeliveredBuckets.find(client); work != state.server.undeliveredBuckets.end())
      std::erase_if(work->second, [&](Int32 index) { return state.done.count(index) != 0; });
  }
  const Float progress = state.grid.Count() > 0 ? static_cast<Float>(done) / state.grid.Count() : 1.0;
  NetRenderSetJobProgress(state.job, 0, progress);
  {
    // Clients' messages arrive on several threads; the frame's data entries are one container.
    std::lock_guard lock(state.frameDataMutex);
    state.frame->SetData(BASEBITMAP_DATA_STATUSTEXT,
                         GeData(String("Team Rendering... (" + std::to_string(std::lround(progress * 100.0)) + " %)")));
    state.frame->SetData(BASEBITMAP_DATA_PROGRESS, GeData(progress));
  }
  if (done == state.grid.Count()) clientDiagnose_.RequestStop();
  return true;
}

// A client was interrupted (its buckets go out again) or failed (so does the job).
Bool OstrelRenderer::TakeTeamRenderClientStatus(UInt64 client, bool known, const NetRenderMessage& message) {
  TeamRenderFrameState& state = teamRender_;
  if (!known || message.size < 4 || !message.data) return true;
  const Int32 status = ReadInt32(message.data, 0);
  if (status == kTeamRenderClientInterrupted) {
    std::lock_guard lock(clientDiagnose_.GetMutex());
    clientDiagnose_.CollectClientWork(client);
  } else if (status == kTeamRenderClientFailed) {
    RendererLogError("Team Render failed");
    state.clientFailed = true;
    clientDiagnose_.RequestStop();
    NetRenderSetJobState(state.job, NETRENDER_JOBSTATE_FAILED, true);
  }
  return true;
}

void OstrelRenderer::WriteReceivedBucket(const unsigned char* pixels, const TeamRenderBucketRecord& bucket) {
  MultipassBitmap* frame = teamRender_.frame;
  if (!frame) return;
  const Int32 width = bucket.x1 - bucket.x0;
  const Int32 height = bucket.y1 - bucket.y0;
  if (width <= 0 || height <= 0) return;
  MultipassBitmap* alphaLayer = frame->FindUserID(kAlphaLayerUserId);
  const bool hasAlpha = frame->GetChannelCount() == 4;
  // Clients send four floats per beauty pixel whatever the frame holds.
  std::vector<Float32> row(static_cast<size_t>(width) * 4);
  std::vector<Float32> grey(static_cast<size_t>(width) * 3);
  size_t offset = 0;
  for (Int32 y = bucket.y0; y < bucket.y1; ++y) {
    std::memcpy(row.data(), pixels + offset, row.size() * sizeof(Float32));
    offset += row.size() * sizeof(Float32);
    frame->SetPixelCnt(bucket.x0, y, width, row.data(), COLORMODE_ARGBf);
    if (alphaLayer && hasAlpha) {
      for (Int32 x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) grey[static_cast<size_t>(x) * 3 + c] = row[static_cast<size_t>(x) * 4 + 3];
      alphaLayer->SetLine(bucket.x0, y, width, grey.data());
    }
  }
  std::vector<Float32> rgb(static_cast<size_t>(width) * 3);
  for (Int32 layerId : teamRender_.layerOrder) {
    const auto userId = teamRender_.layerUserIds.find(layerId);
    MultipassBitmap* layer = userId == teamRender_.layerUserIds.end() ? nullptr : frame->FindUserID(userId->second);
    for (Int32 y = bucket.y0; y < bucket.y1; ++y) {
      // A missing layer's block is passed over, so the following blocks stay aligned.
      if (layer) {
        std::memcpy(rgb.data(), pixels + offset, rgb.size() * sizeof(Float32));
        layer->SetLine(bucket.x0, y, width, rgb.data());
      }
      offset += rgb.size() * sizeof(Float32);
    }
  }
}
