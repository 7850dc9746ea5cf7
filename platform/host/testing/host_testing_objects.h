// Test controls of host objects.
#pragma once
#include "c4d_types.h"

namespace hosttest {
// How many messages asked Alembic objects to prepare a copy for rendering.
Int32 AlembicPrepareMessageCount();
void ResetAlembicPrepareMessages();
}  // namespace hosttest
