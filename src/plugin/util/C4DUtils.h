// Host utilities: console writers and the helpers over host documents, containers,
// strings, folders and tree items.
#pragma once

#include "plugin/util/HashName.h"
#include "plugin/util/Logging.h"
#include "plugin/util/StringUtils.h"
