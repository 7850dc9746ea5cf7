// Per-parameter records that the renderer's objects keep in their settings: sub-containers
// inside the settings' sub-container kObjectRecordsId, one per parameter id.
#pragma once
#include "c4d_types.h"

class BaseContainer;

enum : Int32 { kObjectRecordsId = 9988000 };

// The record under the id; created (with entry 101 set to 1) when asked and missing, else
// null when missing.
BaseContainer* GetObjectSubContainer(BaseContainer* settings, Int32 id, bool create);
