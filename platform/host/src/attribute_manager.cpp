/*
 * Records requests to show an element in the attribute manager, without displaying anything.
 * ActiveObjectManager_SetObject appends to one shared list, and the hosttest functions read or
 * empty it under the same mutex.
 */
#include "c4d_attributemanager.h"

#include <mutex>

#include "host_testing_attributes.h"

namespace {

struct AttributeManagerState {
  std::mutex mutex;
  std::vector<hosttest::AttributeManagerCall> calls;
};

AttributeManagerState& TheAttributeManager() {
  static AttributeManagerState state;
  return state;
}

}  // namespace

void ActiveObjectManager_SetObject(Int32 mode, BaseList2D* element, Int32 flags, const DescID&) {
  AttributeManagerState& state = TheAttributeManager();
  const std::lock_guard lock(state.mutex);
  state.calls.push_back({mode, element, flags});
}

namespace hosttest {

// Returns a copy, so a test can walk it while further calls are recorded.
std::vector<AttributeManagerCall> AttributeManagerCalls() {
  AttributeManagerState& state = TheAttributeManager();
  const std::lock_guard lock(state.mutex);
  return state.calls;
}

void ClearAttributeManagerCalls() {
  AttributeManagerState& state = TheAttributeManager();
  const std::lock_guard lock(state.mutex);
  state.calls.clear();
}

}  // namespace hosttest
