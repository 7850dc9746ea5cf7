// Drags started from user areas: recorded for tests, and let go where the answers player's
// step lets go of the button (the headless host has no other drop target).
#include <mutex>
#include <utility>

#include "c4d_baselist.h"
#include "c4d_gui.h"
#include "c4d_userarea_drag.h"
#include "host_testing_drags.h"
#include "user_input_internal.h"

namespace {

struct DragLog {
  std::mutex mutex;
  std::vector<hosttest::StartedMouseDrag> drags;
};

DragLog& Log() {
  static DragLog log;
  return log;
}

host_gui::MouseDragTarget& Target() {
  static host_gui::MouseDragTarget target;
  return target;
}

}  // namespace

Bool HandleMouseDrag(GeUserArea& area, const BaseContainer&, Int32 type, void* data, Int32 flags) {
  if (!data) return false;
  hosttest::StartedMouseDrag drag;
  drag.area = &area;
  drag.type = type;
  drag.flags = flags;
  if (type == DRAGTYPE_ATOMARRAY) {
    const auto* atoms = static_cast<const AtomArray*>(data);
    for (Int32 i = 0; i < atoms->GetCount(); ++i) drag.atoms.push_back(atoms->GetIndex(i));
  }
  {
    DragLog& log = Log();
    const std::lock_guard lock(log.mutex);
    log.drags.push_back(std::move(drag));
  }
  // The drag lasts until the button is let go, where the place takes what it can.
  if (Target()) Target()(type, data);
  return true;
}

void host_gui::SetMouseDragTarget(MouseDragTarget target) { Target() = std::move(target); }

namespace hosttest {

std::vector<StartedMouseDrag> StartedMouseDrags() {
  DragLog& log = Log();
  const std::lock_guard lock(log.mutex);
  return log.drags;
}

void ClearStartedMouseDrags() {
  DragLog& log = Log();
  const std::lock_guard lock(log.mutex);
  log.drags.clear();
}

}  // namespace hosttest
