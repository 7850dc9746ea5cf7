// Renderer utilities: renderer-channel logging, the renderer session, folders and the
// value and node helpers.
#pragma once
#include "plugin/util/FileUtils.h"
#include "plugin/util/HashName.h"
#include "plugin/util/Logging.h"
#include "plugin/util/OxNodeGraph.h"
#include "plugin/util/OxNodeNames.h"
#include "plugin/util/OxSceneFiles.h"
#include "plugin/util/OxTestScene.h"
#include "plugin/util/OxThreadJobs.h"
#include "plugin/util/OxValueTypes.h"
#include "plugin/util/RenderAndWait.h"
#include "plugin/util/RenderSettingsQueries.h"
#include "plugin/util/RendererFolders.h"
#include "plugin/util/RendererSession.h"
#include "plugin/util/SampleSettingsText.h"
#include "plugin/util/ValueConversions.h"
