// The host SDK's classic API as the plug-in sees it.
#pragma once
#include "c4d_types.h"
#include "c4d_general.h"
#include "c4d_plugin.h"
#include "c4d_thread.h"
