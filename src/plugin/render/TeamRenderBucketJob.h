// A Team Render client's state for one split frame: the render call, the server's bucket
// layout, the buckets it assigned, and the frame's AOV layers. It lives inside one
// Renderer::RenderTeamRenderBuckets call.
#pragma once
#include <memory>
#include <vector>

#include "c4d.h"
#include "c4d_memory.h"
#include "plugin/render/TeamRenderMessages.h"

struct VideoPostStruct;

// A block of the host's memory (message payloads and replies), freed with it.
struct HostBlockFree {
  void operator()(void* block) const { HostFree(block); }
};
using HostBlock = std::unique_ptr<void, HostBlockFree>;

struct TeamRenderBucketJob {
  VideoPostStruct* call = nullptr;
  bool gpu = false;
  // The rendered region: its origin and size in pixels.
  Int32 regionX = 0;
  Int32 regionY = 0;
  Int32 regionWidth = 0;
  Int32 regionHeight = 0;
  TeamRenderLayout layout;
  Int32 renderThreads = 1;  // buckets asked for at a time
  std::vector<TeamRenderBucket> buckets;
  std::vector<Int32> aovLayerIds;  // image layers other than the beauty, in list order
  bool finished = false;
};
