// Renderer utilities: renderer-channel logging, the renderer session, folders and the
// value and node helpers.
#pragma once
#include "plugin/util/FileUtils.h"
#include "plugin/util/HashName.h"
#include "plugin/util/Logging.h"
#include "plugin/util/OxNodeUtils.h"
#include "plugin/util/RenderSettingsQueries.h"
#include "plugin/util/RendererFolders.h"
#include "plugin/util/RendererSession.h"
#include "plugin/util/ValueConversions.h"
