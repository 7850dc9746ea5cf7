// Renderer utilities: renderer-channel logging, the renderer session, folders and the
// value and node helpers.
#pragma once
#include "plugin/util/files/FileUtils.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/OxNodeGraph.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/core/OxSceneFiles.h"
#include "plugin/util/core/OxTestScene.h"
#include "plugin/util/core/OxThreadJobs.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/core/RenderAndWait.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/text/SampleSettingsText.h"
#include "plugin/util/core/ValueConversions.h"
