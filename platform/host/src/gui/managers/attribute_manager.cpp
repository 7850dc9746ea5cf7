/*
 * Records the calls that give the attribute manager its objects, together with the current mode.
 * Setting one object or several appends an entry and takes over its mode, while setting the mode
 * alone leaves no entry. The hosttest functions read the record back or reset it. All of them go
 * through one shared state and hold its mutex while they touch it.
 */
#include "c4d_attributemanager.h"

#include <mutex>

#include "host_testing_attributes.h"

namespace {

struct AttributeManagerState {
  std::mutex mutex;
  std::vector<hosttest::AttributeManagerCall> calls;
  Int32 mode = 0;
};

AttributeManagerState& TheAttributeManager() {
  static AttributeManagerState state;
  return state;
}

}  // namespace

void ActiveObjectManager_SetObject(Int32 mode, BaseList2D* element, Int32 flags, const DescID&) {
  AttributeManagerState& state = TheAttributeManager();
  const std::lock_guard lock(state.mutex);
  // The single element is also stored as a one-entry list, even when it is null.
  state.calls.push_back({mode, element, flags, {element}});
  state.mode = mode;
}

void ActiveObjectManager_SetObjects(Int32 mode, const AtomArray& elements, Int32 flags, const DescID&) {
  hosttest::AttributeManagerCall call{mode, nullptr, flags, {}};
  for (Int32 i = 0; i < elements.GetCount(); ++i) call.elements.push_back(static_cast<BaseList2D*>(elements.GetIndex(i)));
  // The first element stands for the whole selection; an empty array leaves it null.
  if (!call.elements.empty()) call.element = call.elements.front();
  AttributeManagerState& state = TheAttributeManager();
  const std::lock_guard lock(state.mutex);
  state.calls.push_back(call);
  state.mode = mode;
}

Int32 ActiveObjectManager_GetMode() {
  AttributeManagerState& state = TheAttributeManager();
  const std::lock_guard lock(state.mutex);
  return state.mode;
}

void ActiveObjectManager_SetMode(Int32 mode, Bool) {
  AttributeManagerState& state = TheAttributeManager();
  const std::lock_guard lock(state.mutex);
  state.mode = mode;
}

namespace hosttest {

std::vector<AttributeManagerCall> AttributeManagerCalls() {
  AttributeManagerState& state = TheAttributeManager();
  const std::lock_guard lock(state.mutex);
  // The copy is made before the lock is released.
  return state.calls;
}

void ClearAttributeManagerCalls() {
  AttributeManagerState& state = TheAttributeManager();
  const std::lock_guard lock(state.mutex);
  state.calls.clear();
  state.mode = 0;
}

}  // namespace hosttest
