// Test controls of graph views: connections and nodes the masters refuse, the names of the
// registered operator classes and groups, and a node read back as stored at a file level.
#include <mutex>
#include <set>
#include <string>
#include "c4d_graphview.h"
#include "c4d_hyperfile.h"
#include "graphview_internal.h"
#include "host_testing_graphview.h"

namespace {

// Destination port ids whose connections the master refuses, and operators whose nodes the
// masters refuse to make.
std::mutex refusedMutex;
std::set<Int32> refusedDestinations;
std::set<Int32> refusedOperators;

}  // namespace

bool host_graphview::IsOperatorRefused(Int32 operatorId) {
  std::lock_guard lock(refusedMutex);
  return refusedOperators.count(operatorId) != 0;
}

bool host_graphview::IsConnectionRefused(Int32 destinationPortId) {
  std::lock_guard lock(refusedMutex);
  return refusedDestinations.count(destinationPortId) != 0;
}

namespace host_testing {

void RefuseGvConnectionsInto(Int32 destinationPortId, bool refuse) {
  std::lock_guard lock(refusedMutex);
  if (refuse) refusedDestinations.insert(destinationPortId);
  else refusedDestinations.erase(destinationPortId);
}

void RefuseGvNodesOf(Int32 operatorId, bool refuse) {
  std::lock_guard lock(refusedMutex);
  if (refuse) refusedOperators.insert(operatorId);
  else refusedOperators.erase(operatorId);
}

std::string GvOpClassName(Int32 classId) { return host_graphview::OpClassName(classId); }
std::string GvOpGroupName(Int32 groupId) { return host_graphview::OpGroupName(groupId); }

bool ReadGvNodeAtLevel(GvNode* node, Int32 level) {
  NodeData* data = node ? node->GetNodeData() : nullptr;
  if (!data) return false;
  HyperFile file;
  file.WriteContainer(node->GetOperatorContainer());
  file.Rewind();
  BaseContainer stored;
  if (!file.ReadContainer(&stored, true)) return false;
  *node->GetOpContainerInstance() = stored;
  return data->Read(node, &file, level);
}

}  // namespace host_testing
