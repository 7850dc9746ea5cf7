// The render video post's state of one split Team Render frame on the server: the frame's
// network-render service and picture, the buckets still to hand out and, per client, the
// buckets handed out and not yet delivered and whether the client was told the frame is done.
//
// A client id is the 64-bit hash of the client's node id (C4DUuid::GetHashCode), the key
// GetNetRenderClientNames gives. The queue and both maps are read and changed only under the
// mutex of the frame's ClientDiagnoseThread; the video post owns the record.
#pragma once
#include <deque>
#include <map>
#include <vector>

#include "c4d.h"

class BaseBitmap;
class NetRenderService;

struct TeamRenderServerJob {
  NetRenderService* service = nullptr;
  BaseBitmap* picture = nullptr;  // the frame the clients' pixels go into; null outside a split frame
  std::deque<Int32> pendingBuckets;  // front: handed out next
  std::map<UInt64, std::vector<Int32>> undeliveredBuckets;
  std::map<UInt64, bool> finishedClients;
};
