// The stereoscopic eyes the tests made fail (host_testing_objects.h), which cameras read.
#pragma once
#include "c4d_types.h"

namespace host_scene {
bool IsStereoEyeFailed(const void* camera, Int32 index);
}
