// Test-only controls of the host stand-in. Plug-in code never includes this header.
#pragma once
#pragma GCC visibility push(default)
#include "host_testing_app.h"
#include "host_testing_pictureviewer.h"
#include "host_testing_registry.h"
#include "host_testing_paths.h"
#include "host_testing_gui.h"
#include "host_testing_materials.h"
#include "host_testing_graphview.h"
#include "host_testing_nodes.h"
#include "host_testing_scripts.h"
#include "host_testing_netrender.h"
#include "host_testing_prefs.h"
#include "host_testing_views.h"
#include "host_testing_volumes.h"
#pragma GCC visibility pop
