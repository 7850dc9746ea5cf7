// What tests learn of parameter writes: counts per node since the last reset, and one watch
// on a (node, parameter) pair that is called on the writing thread.
#include <functional>
#include <mutex>
#include <unordered_map>

#include "core_internal.h"
#include "ox_testing.h"

namespace {

struct WriteRecords {
  std::mutex mutex;
  std::unordered_map<const OtNode*, int> counts;
  const OtNode* watchedNode = nullptr;
  OtString watchedParam;
  std::function<void()> watch;
};

WriteRecords& Records() {
  static WriteRecords records;
  return records;
}

}  // namespace

namespace ox {

void RecordParameterWrite(const OtNode* node, OtString param) {
  WriteRecords& records = Records();
  std::function<void()> watch;
  {
    const std::lock_guard lock(records.mutex);
    ++records.counts[node];
    if (records.watch && node == records.watchedNode && param == records.watchedParam) watch = records.watch;
  }
  if (watch) watch();
}

void ResetParameterWrites() {
  WriteRecords& records = Records();
  const std::lock_guard lock(records.mutex);
  records.counts.clear();
  records.watchedNode = nullptr;
  records.watchedParam = OtString();
  records.watch = nullptr;
}

}  // namespace ox

int OxTestingParameterWrites(const OtNode* node) {
  WriteRecords& records = Records();
  const std::lock_guard lock(records.mutex);
  const auto found = records.counts.find(node);
  return found == records.counts.end() ? 0 : found->second;
}

std::vector<const OtNode*> OxTestingWrittenNodes() {
  WriteRecords& records = Records();
  const std::lock_guard lock(records.mutex);
  std::vector<const OtNode*> nodes;
  for (const auto& [node, count] : records.counts) nodes.push_back(node);
  return nodes;
}

void OxTestingResetParameterWrites() {
  WriteRecords& records = Records();
  const std::lock_guard lock(records.mutex);
  records.counts.clear();
}

void OxTestingWatchParameter(const OtNode* node, const char* param, std::function<void()> callback) {
  WriteRecords& records = Records();
  const std::lock_guard lock(records.mutex);
  records.watchedNode = node;
  records.watchedParam = OtString(param ? param : "");
  records.watch = std::move(callback);
}
