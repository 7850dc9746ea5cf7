// Queries about a host document as a whole: its render settings and video posts, the frame
// range to render, selections, per-plug-in settings and generated document names.
#pragma once
#include "c4d_types.h"

class BaseContainer;
class BaseDocument;
class BaseObject;
class BaseSceneHook;
class BaseVideoPost;
class RenderData;

// A null document means the active document.
BaseVideoPost* FindVideoPostInRenderData(Int32 type, const RenderData* renderData);
BaseVideoPost* FindVideoPost(Int32 type, const BaseDocument* doc);
// The data container of the first video post of the type in the active render settings;
// with create set, a missing video post is made and appended first.
BaseContainer* GetVideoPostContainer(Int32 type, BaseDocument* doc, bool create);
// The frame range that the document's render settings ask for; -1, -1, -1 and mode 0 without
// settings.
void GetRenderFrameRange(BaseDocument* doc, Int32& first, Int32& last, Int32& step, Int32& mode);
bool IsObjectSelected(const BaseDocument* doc, const BaseObject* object);
// The settings container of a plug-in in the world preferences, created empty when missing.
BaseContainer* GetPluginSettingsContainer(Int32 pluginId);
BaseSceneHook* FindParticleSceneHook(const BaseDocument* doc);
// True for names the host gives documents it makes itself ("c4d@" + 8 digits + "_" + 6 digits).
bool IsGeneratedDocumentName(const BaseDocument* doc);
