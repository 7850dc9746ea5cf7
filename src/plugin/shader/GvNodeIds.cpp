#include "plugin/shader/GvNodeIds.h"

#include <set>
#include <string>

#include "c4d_graphview.h"
#include "c4d_uuid.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/host/HostConversions.h"

namespace {

// Draws stop long before this unless the host keeps handing out taken hashes.
constexpr int kMaxDraws = 1000;

Int32 ParsedUniqueId(const GvNode* node) {
  const char* bytes = nullptr;
  Int size = 0;
  if (!node->FindUniqueID(kNodeUniqueIdApplication, bytes, size) || !bytes || size <= 0) return 0;
  Int32 parsed = 0;
  return ParseCStringInt(std::string(bytes, static_cast<size_t>(size)).c_str(), parsed) ? parsed : 0;
}

Int32 DrawNodeId(const std::set<Int32>& taken) {
  for (int draw = 0; draw < kMaxDraws; ++draw) {
    C4DUuid uuid;
    uuid.CreateId();
    const auto id = static_cast<Int32>(static_cast<UInt32>(uuid.GetHashCode()));
    if (id != 0 && id != 1 && !taken.count(id)) return id;
  }
  Int32 next = 2;
  while (taken.count(next)) ++next;
  return next;
}

}  // namespace

Int32 GetGvNodeId(const GvNode* node) {
  if (!node) return 0;
  const Int32 stored = const_cast<GvNode*>(node)->GetOpContainerInstance()->GetInt32(kGvNodeUniqueId);
  return stored == 1 ? ParsedUniqueId(node) : stored;
}

void AssignGvNodeIds(const std::vector<GvNode*>& nodes) {
  std::set<Int32> taken;
  std::vector<GvNode*> missing;
  for (GvNode* node : nodes) {
    if (!node || node->GetOperatorID() == kReferenceGvOperatorId) continue;
    const Int32 id = GetGvNodeId(node);
    // A copied node carries its original's id: sharing it, one of the two would have no entry
    // of its own in the chooser keyed by these ids and could not be chosen.
    if (id == 0 || id == 1 || taken.count(id)) {
      missing.push_back(node);
      continue;
    }
    node->GetOpContainerInstance()->SetInt32(kGvNodeUniqueId, id);
    taken.insert(id);
  }
  for (GvNode* node : missing) {
    const Int32 id = DrawNodeId(taken);
    node->GetOpContainerInstance()->SetInt32(kGvNodeUniqueId, id);
    taken.insert(id);
  }
}
