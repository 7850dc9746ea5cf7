// Test controls of drags that start in user areas.
#pragma once
#pragma GCC visibility push(default)
#include <vector>

#include "c4d_types.h"

class C4DAtom;
class GeUserArea;

namespace hosttest {

struct StartedMouseDrag {
  const GeUserArea* area = nullptr;
  Int32 type = 0;
  Int32 flags = 0;
  std::vector<C4DAtom*> atoms;  // the dragged elements of an element array
};

// Every drag started since the last clear, in order.
std::vector<StartedMouseDrag> StartedMouseDrags();
void ClearStartedMouseDrags();

}  // namespace hosttest
#pragma GCC visibility pop
