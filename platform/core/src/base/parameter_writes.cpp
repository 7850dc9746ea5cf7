// What tests learn of parameter writes: counts per node since the last reset (kept on each
// node), and one watch on a (node, parameter) pair that is called on the writing thread.
#include <atomic>
#include <functional>
#include <mutex>

#include "core_internal.h"
#include "ox_testing.h"

namespace {

// The one watch on a (node, parameter) pair; `watching` lets writes pass without the lock
// while no watch is set.
struct WriteWatch {
  std::mutex mutex;
  std::atomic<bool> watching{false};
  const OtNode* node = nullptr;
  OtString param;
  std::function<void()> callback;
};

WriteWatch& Watch() {
  static WriteWatch watch;
  return watch;
}

// Calls `visit` with every node alive, each under its universe's lock.
template <class Visit>
void ForEachNode(Visit visit) {
  for (OtUniverse* u : ox::AllUniverses()) {
    std::lock_guard lock(u->mutex);
    for (const auto& node : u->nodes) visit(*node);
  }
}

}  // namespace

namespace ox {

void RecordParameterWrite(const OtNode* node, OtString param) {
  if (node) const_cast<OtNode*>(node)->parameter_writes.fetch_add(1, std::memory_order_relaxed);
  WriteWatch& watch = Watch();
  if (!watch.watching.load(std::memory_order_acquire)) return;
  std::function<void()> callback;
  {
    const std::lock_guard lock(watch.mutex);
    if (watch.callback && node == watch.node && param == watch.param) callback = watch.callback;
  }
  if (callback) callback();
}

void ResetParameterWrites() {
  OxTestingResetParameterWrites();
  WriteWatch& watch = Watch();
  const std::lock_guard lock(watch.mutex);
  watch.watching.store(false, std::memory_order_release);
  watch.node = nullptr;
  watch.param = OtString();
  watch.callback = nullptr;
}

}  // namespace ox

int OxTestingParameterWrites(const OtNode* node) {
  return node ? node->parameter_writes.load(std::memory_order_relaxed) : 0;
}

std::vector<const OtNode*> OxTestingWrittenNodes() {
  std::vector<const OtNode*> nodes;
  ForEachNode([&](const OtNode& node) {
    if (node.parameter_writes.load(std::memory_order_relaxed) > 0) nodes.push_back(&node);
  });
  return nodes;
}

void OxTestingResetParameterWrites() {
  ForEachNode([](OtNode& node) { node.parameter_writes.store(0, std::memory_order_relaxed); });
}

void OxTestingWatchParameter(const OtNode* node, const char* param, std::function<void()> callback) {
  WriteWatch& watch = Watch();
  const std::lock_guard lock(watch.mutex);
  watch.node = node;
  watch.param = OtString(param ? param : "");
  watch.callback = std::move(callback);
  watch.watching.store(static_cast<bool>(watch.callback), std::memory_order_release);
}
