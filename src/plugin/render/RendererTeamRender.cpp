// The Team Render client of a split frame: the final renderer asks the server for buckets,
// renders just those, reads their pixels back from the host's render buffers and sends them,
// until the server says the frame is complete.
#include <algorithm>
#include <cstring>

#include "c4d_bitmap.h"
#include "c4d_netrender.h"
#include "c4d_render.h"
#include "plugin/render/ImageLayerList.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/render/Renderer.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

constexpr Int32 kSendTries = 4;
constexpr Int32 kRetryPauseMs = 500;
constexpr Int32 kWaitForBucketsMs = 200;

// Takes 64 bits so that the comparison comes before the narrowing: a huge coordinate lands on a
// bound instead of wrapping. low must not exceed high, which holds here because high is low plus
// the region's size.
Int32 Clamp(Int64 value, Int32 low, Int32 high) { return static_cast<Int32>(std::clamp<Int64>(value, low, high)); }

}  // namespace

// A context without a render thread counts as not breaking, so the bucket loop then ends only
// through the server's answer or a failure.
bool Renderer::IsRenderThreadBreaking() const {
  BaseThread* thread = GetContext()->GetRenderThread();
  return thread && thread->TestBreak();
}

Int32 RenderOnCoreThread(OtRenderSession* session) {
  // The core thread works on this stack record through its pointer, so the wait below must come
  // before the return. The result is read only after that wait.
  RenderThreadData data;
  data.session = session;
  data.result = OX_SUCCESS;
  OtThread* thread = OxThreadCreate(&AbstractRenderer::RenderThreadMain, &data, 2);
  if (!thread) return OX_ERROR;
  OxThreadWait(thread);
  OxThreadClose(thread);
  return data.result;
}

// The layout comes first because bucket rectangles can only be computed from it. The loop then
// alternates between asking, rendering and sending, with job carrying the state from step to step.
// Break tests stand between the steps because each of them can take long.
void Renderer::RenderTeamRenderBuckets() {
  RenderContext* context = GetContext();
  TeamRenderBucketJob job;
  job.call = context->GetRenderCall();
  job.gpu = UsesGpuRendering(context->GetVideoPostSettings());
  if (!RequestBucketLayout(job)) {
    SendClientStatus(job, kTeamRenderClientFailed);
    return;
  }
  if (IsRenderThreadBreaking()) return;

  const BaseContainer* settings = context->GetVideoPostSettings();
  if (job.gpu) {
    // One bucket at a time, because the GPU branch of RenderAssignedBuckets describes its work as
    // a single region rectangle. With several buckets that rectangle could also cover tiles the
    // server gave to other clients.
    job.renderThreads = 1;
  } else if (settings && settings->GetBool(RS_AUTOMATIC_THREADS, false)) {
    job.renderThreads = GeGetCurrentThreadCount();
  } else {
    // Missing settings and a thread count of 0 both lead to the host's own thread count.
    const Int32 threads = settings ? settings->GetInt32(ParamIds::kOptionsThreads, 0) : 0;
    job.renderThreads = threads != 0 ? threads : GeGetCurrentThreadCount();
  }
  // A negative thread setting means "all but n": ask for at least one bucket.
  job.renderThreads = std::max<Int32>(job.renderThreads, 1);

  job.buckets.clear();
  if (context->HasValidRegion()) {
    Int32 minX = 0, maxX = 0, minY = 0, maxY = 0;
    context->GetRegion(minX, maxX, minY, maxY);
    job.regionX = minX;
    job.regionY = minY;
    // The context's region bounds are inclusive, hence the + 1: minX 100 and maxX 199 make a width
    // of 100.
    job.regionWidth = maxX - minX + 1;
    job.regionHeight = maxY - minY + 1;
  } else {
    job.regionWidth = context->GetWidth();
    job.regionHeight = context->GetHeight();
  }

  ImageLayerList layers;
  BuildImageLayerList(layers, context->GetDocument(), true);
  // The beauty is left out because its pixels travel as the RGBA rows. The pixel message carries
  // no layer ids, so the order of this list alone tells which AOV block is which.
  for (const ImageLayer& layer : layers)
    if (layer.id != AovIds::kBeauty) job.aovLayerIds.push_back(layer.id);

  for (;;) {
    if (IsRenderThreadBreaking()) break;
    if (!RequestBuckets(job)) {
      SendClientStatus(job, kTeamRenderClientFailed);
      break;
    }
    // Tested before the empty list: a finished reply ends the loop whether or not it names
    // buckets.
    if (job.finished) break;
    // No buckets but not finished: the server may still get some back from another client, so this
    // one pauses and asks again.
    if (job.buckets.empty()) {
      GeSleep(kWaitForBucketsMs);
      continue;
    }
    if (IsRenderThreadBreaking()) break;
    const Int32 result = RenderAssignedBuckets(job);
    if (result == OX_INTERRUPT) {
      SendClientStatus(job, kTeamRenderClientInterrupted);
      break;
    }
    if (result != OX_SUCCESS) {
      SendClientStatus(job, kTeamRenderClientFailed);
      break;
    }
    if (IsRenderThreadBreaking()) break;
    // False means that this frame's pixels cannot be sent at all. A message lost on the way
    // answers true, and the loop goes on to ask for more buckets.
    if (!SendBucketPixels(job)) {
      SendClientStatus(job, kTeamRenderClientFailed);
      break;
    }
  }
}

HostBlock Renderer::SendToServer(TeamRenderBucketJob& job, std::vector<UChar> payload, Int32 messageId,
                                 bool expectReply, Int64* replySize, bool* delivered) {
  if (replySize) *replySize = 0;
  if (delivered) *delivered = false;
  NetRenderData* net = job.call ? job.call->netData : nullptr;
  NetRenderService* service = net ? net->service : nullptr;
  // The request points into payload, which this method owns by value, so the bytes stay valid
  // through every try.
  NetRenderMessage request{messageId, NetRenderGetOwnNodeId(net), static_cast<Int32>(payload.size()),
                           payload.empty() ? nullptr : payload.data()};
  NetRenderMessage reply{messageId, request.sender, 0, nullptr};
  Int32 result = NetRenderSendMessage(service, NetRenderGetServerNodeId(net), request, reply);
  // The send above is the first try, so this loop adds at most three more: 1 + 3 = kSendTries.
  for (Int32 attempt = 1; attempt < kSendTries && result != NETRENDER_SEND_DELIVERED; ++attempt) {
    result = NetRenderSendMessage(service, NetRenderGetServerNodeId(net), request, reply);
    if (result != NETRENDER_SEND_DELIVERED) GeSleep(kRetryPauseMs);
  }
  // Takes ownership of the reply block before any return, so the error paths below free it too.
  HostBlock answer(reply.data);
  if (result != NETRENDER_SEND_DELIVERED) {
    RendererLogError("Failed to send data %d to Team Render Server: %d", messageId, result);
    return nullptr;
  }
  // Set before the reply is checked: a message that arrived but got an unusable answer still
  // counts as delivered.
  if (delivered) *delivered = true;
  if (expectReply && (!answer || reply.size <= 0)) {
    RendererLogError("Invalid response from Team Render Server");
    return nullptr;
  }
  if (replySize) *replySize = answer ? reply.size : 0;
  return answer;
}

bool Renderer::RequestBucketLayout(TeamRenderBucketJob& job) {
  Int64 size = 0;
  const HostBlock reply = SendToServer(job, std::vector<UChar>(kTeamRenderLayoutSize, 0), kTeamRenderLayoutMessage, true, &size);
  if (!reply) return false;
  // The reader refuses a column count below 1, which is what keeps the division by layout.columns
  // in RenderAssignedBuckets from dividing by zero.
  if (!ReadTeamRenderLayout(reply.get(), size, job.layout)) {
    RendererLogError("Invalid response from Team Render Server");
    return false;
  }
  return true;
}

bool Renderer::RequestBuckets(TeamRenderBucketJob& job) {
  // Cleared before the request, so a failed one leaves no buckets of the previous round behind.
  job.buckets.clear();
  Int64 size = 0;
  const HostBlock reply =
      SendToServer(job, TeamRenderRequestPayload(job.renderThreads), kTeamRenderBucketRequestMessage, true, &size);
  if (!reply) return false;
  std::vector<Int32> ids;
  bool finished = false;
  // The number asked for is also the upper limit for the reply: asked for 8, an answer with 9 ids
  // is refused.
  if (!ReadTeamRenderAssignment(reply.get(), size, job.renderThreads, finished, ids)) {
    RendererLogError("Invalid response from Team Render Server");
    return false;
  }
  // Only the id comes from the server; the rectangle stays zero until RenderAssignedBuckets works
  // it out.
  for (const Int32 id : ids) job.buckets.push_back({id, 0, 0, 0, 0, 0});
  job.finished = finished;
  return true;
}

Int32 Renderer::RenderAssignedBuckets(TeamRenderBucketJob& job) {
  const Int32 x0 = job.regionX, y0 = job.regionY;
  const Int32 xEnd = x0 + job.regionWidth, yEnd = y0 + job.regionHeight;
  const TeamRenderLayout& layout = job.layout;
  for (TeamRenderBucket& bucket : job.buckets) {
    // 64 bits: a peer's id may lie far outside the grid; such a bucket comes out empty.
    const Int64 column = bucket.id % layout.columns, row = bucket.id / layout.columns;
    // With 64 x 64 buckets, 30 columns and a 1920 x 1080 region at 0,0, id 65 is column 5, row 2:
    // x 320 to 384, y 128 to 192. In row 16, y starts at 1024 and its end is cut from 1088 to
    // 1080.
    bucket.xMin = Clamp(x0 + Int64(layout.bucketWidth) * column, x0, xEnd);
    bucket.xMax = Clamp(Int64(bucket.xMin) + layout.bucketWidth, x0, xEnd);
    bucket.yMin = Clamp(y0 + Int64(layout.bucketHeight) * row, y0, yEnd);
    bucket.yMax = Clamp(Int64(bucket.yMin) + layout.bucketHeight, y0, yEnd);
    bucket.byteCount = 0;
  }
  // Sent before rendering starts, with byteCount still 0. The outcome is not looked at: a lost
  // mark does not stop the render.
  SendToServer(job, TeamRenderMarksPayload(job.buckets), kTeamRenderBucketMarksMessage, false);

  RenderContext* context = GetContext();
  OtNode* options = OxUniverseGetOptions(context->GetUniverse());
  if (job.gpu) {
    // The box starts inside out, so the first bucket's bounds replace all four values.
    Int32 minX = xEnd, maxX = x0, minY = yEnd, maxY = y0;
    for (const TeamRenderBucket& bucket : job.buckets) {
      minX = std::min(minX, bucket.xMin);
      maxX = std::max(maxX, bucket.xMax);
      minY = std::min(minY, bucket.yMin);
      maxY = std::max(maxY, bucket.yMax);
    }
    OxNodeSetInt(options, ParamNames::kRegionMinX, minX);
    // Bucket ends are exclusive but the options' region is inclusive: an end of 384 becomes 383.
    OxNodeSetInt(options, ParamNames::kRegionMaxX, maxX - 1);
    OxNodeSetInt(options, ParamNames::kRegionMinY, minY);
    OxNodeSetInt(options, ParamNames::kRegionMaxY, maxY - 1);
  } else {
    // The options' bucket size stands: the server cut its grid with the same options.
    OxNodeSetStr(options, ParamNames::kBucketScanning, "list");
    OtArray* origins = OxArrayAllocate(static_cast<uint32_t>(job.buckets.size()), 1, OX_TYPE_VECTOR2);
    for (size_t i = 0; i < job.buckets.size(); ++i)
      OxArraySetVec2(origins, static_cast<uint32_t>(i),
                     OtVector2{static_cast<float>(job.buckets[i].xMin), static_cast<float>(job.buckets[i].yMin)});
    OxNodeSetArray(options, ParamNames::kBuckets, origins);
  }

  DisplayDriverData* display = context->GetOwnDisplayData();
  // The display data must point at this render call and thread before the core thread starts,
  // since the display driver delivers its pixels through them.
  display->renderCall = job.call;
  display->renderThread = context->GetRenderThread();
  display->bucketMarks = false;
  SetRenderContextHint(context);
  return RenderOnCoreThread(context->GetRenderSession());
}

bool Renderer::SendBucketPixels(TeamRenderBucketJob& job) {
  Render* render = job.call ? job.call->render : nullptr;
  MultipassBitmap* rgba = render ? render->GetBuffer(VPBUFFER_RGBA, -1) : nullptr;
  if (!rgba) return false;
  DisplayDriverData* display = GetContext()->GetOwnDisplayData();
  MultipassBitmap* alpha = render->GetBuffer(VPBUFFER_POSTEFFECT, display->alphaLayerId);

  // First pass: sizes only, so that an oversized message is refused before its memory is
  // allocated.
  Int64 total = 0;
  Int32 widest = 0;
  for (TeamRenderBucket& bucket : job.buckets) {
    const Int64 bytes = TeamRenderBucketByteCount(bucket, job.aovLayerIds.size());
    // Capping avoids overflow in the 32-bit field. A capped value never goes out, because such a
    // bucket alone pushes the total over the limit below.
    bucket.byteCount = static_cast<Int32>(std::min<Int64>(bytes, INT32_MAX));
    total += bytes;
    widest = std::max(widest, bucket.xMax - bucket.xMin);
  }
  const Int64 headerSize = kTeamRenderPixelsHeaderSize + Int64(sizeof(TeamRenderBucket)) * Int64(job.buckets.size());
  if (total + headerSize > INT32_MAX) {
    RendererLogError("Team Render buckets too large to send: %lld bytes", static_cast<long long>(total));
    return false;
  }

  // Built after the first pass, because the records copied here must already hold their byteCount.
  std::vector<UChar> payload = TeamRenderPixelsHeader(job.buckets, total);
  payload.resize(static_cast<size_t>(headerSize + total), 0);
  // Taken after the resize, which may move the vector's storage.
  float* out = reinterpret_cast<float*>(payload.data() + headerSize);  // header and records are multiples of 4
  // Rows are read in the buffers' own channel counts and copied into the wire's 4 or 3 floats.
  std::vector<float> line;
  // A one-channel buffer read as 4 floats gives (v, 0, 0, 1). On failure the target is left
  // untouched.
  auto readRow = [&](MultipassBitmap* buffer, Int32 x, Int32 y, Int32 width, Int32 channels, float* target) {
    const Int32 have = buffer ? buffer->GetInfo(MultipassBitmap::INFO_CHANNELS) : 0;
    line.assign(static_cast<size_t>(width) * std::max(have, 1), 0.0f);
    if (!buffer || have < 1 || !buffer->GetLine(x, y, width, line.data())) return false;
    for (Int32 i = 0; i < width; ++i)
      for (Int32 c = 0; c < channels; ++c)
        target[i * channels + c] = c < have ? line[static_cast<size_t>(i) * have + c] : (c == 3 ? 1.0f : 0.0f);
    return true;
  };
  std::vector<float> alphaLine(static_cast<size_t>(widest) * 3);
  for (const TeamRenderBucket& bucket : job.buckets) {
    const Int32 width = bucket.xMax - bucket.xMin;
    const Int32 height = bucket.yMax - bucket.yMin;
    // Writes nothing, matching the 0 bytes counted for an empty rectangle, so out stays in step
    // with the records.
    if (width <= 0 || height <= 0) continue;
    for (Int32 y = bucket.yMin; y < bucket.yMax; ++y, out += size_t(width) * 4) {
      // A failed read leaves the zeros from the resize in place.
      readRow(rgba, bucket.xMin, y, width, 4, out);
      // The alpha layer's first channel replaces the RGBA buffer's own alpha; without that layer,
      // or if its row cannot be read, the latter stays.
      if (alpha && readRow(alpha, bucket.xMin, y, width, 3, alphaLine.data()))
        for (Int32 i = 0; i < width; ++i) out[i * 4 + 3] = alphaLine[static_cast<size_t>(i) * 3];
    }
    for (const Int32 layerId : job.aovLayerIds) {
      const Int32 hostLayer = display->aovLayers[layerId];  // an unknown layer is entered with 0
      MultipassBitmap* buffer = render->GetBuffer(VPBUFFER_POSTEFFECT, hostLayer);
      // out moves on even when a row cannot be read. Skipping it would shift all following pixels,
      // since the receiver finds them by position alone.
      for (Int32 y = bucket.yMin; y < bucket.yMax; ++y, out += size_t(width) * 3)
        if (!readRow(buffer, bucket.xMin, y, width, 3, out)) std::fill(out, out + size_t(width) * 3, 0.0f);
    }
  }

  // A lost pixel message would leave its buckets neither delivered nor pending on the server:
  // hand them back so that the server queues them again.
  bool delivered = false;
  SendToServer(job, std::move(payload), kTeamRenderBucketPixelsMessage, false, nullptr, &delivered);
  if (!delivered) SendClientStatus(job, kTeamRenderClientInterrupted);
  return true;
}

// Delivery is not checked here: SendToServer does the retries and logs a final failure.
bool Renderer::SendClientStatus(TeamRenderBucketJob& job, Int32 status) {
  SendToServer(job, TeamRenderStatusPayload(status), kTeamRenderClientStatusMessage, false);
  return true;
}
