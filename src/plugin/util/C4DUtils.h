// Host utilities: console writers and the helpers over host documents, containers,
// strings, folders and tree items.
#pragma once

#include "plugin/util/DirectoryListing.h"
#include "plugin/util/FileNames.h"
#include "plugin/util/FileSets.h"
#include "plugin/util/FramePatterns.h"
#include "plugin/util/HashName.h"
#include "plugin/util/Logging.h"
#include "plugin/util/StringUtils.h"
