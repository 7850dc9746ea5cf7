// Queries about a host document as a whole: its render settings and video posts, the frame
// range to render, selections, per-plug-in settings and generated document names.
#pragma once
#include <memory>
#include <vector>
#include "c4d_types.h"

class BaseContainer;
class BaseList2D;
class BaseDocument;
class BaseObject;
class BaseSceneHook;
class BaseTime;
class BaseTake;
class BaseVideoPost;
struct C4DLibrary;
class NetRenderService;
class RenderData;
class String;

// The record that describes one frame of a render job.
struct RenderFrameInfo {
  BaseDocument* doc = nullptr;
  RenderData* renderData = nullptr;
  BaseContainer* settings = nullptr;
  BaseTake* take = nullptr;
  Int32 frame = 0;
  // Two shared host values the render job hands on (each held here with one reference).
  std::shared_ptr<void> sharedA;
  std::shared_ptr<void> sharedB;
  Int32 value = 0;
  bool flagA = false;
  Int32 index = -1;
  bool flagB = false;
  void* pointer = nullptr;
  bool flagC = false;
  Int64 counter = 0;
};

// Core messages that say a document changed (604) or was recalculated ('drcl').
constexpr Int32 kDocumentChangedMessage = 604;
constexpr Int32 kDocumentRecalculatedMessage = 0x6472636C;

// The camera of the document's render view or active view: its scene camera, else its editor
// camera; for a camera rig (a generator) the camera object in its cache when there is one.
BaseObject* GetRenderViewCamera(const BaseDocument* doc);
BaseObject* GetActiveViewCamera(const BaseDocument* doc);
// The first take directly below the main take with that name.
BaseTake* FindTakeByName(const BaseDocument* doc, const String& name);
void SelectTakeByName(BaseDocument* doc, const String& name);
// Fills the record for a frame (a negative frame means the document's current frame).
RenderFrameInfo& InitRenderFrameInfo(RenderFrameInfo& info, BaseDocument* doc, BaseContainer* settings, Int32 frame,
                                     const std::shared_ptr<void>& sharedA, const std::shared_ptr<void>& sharedB,
                                     Int32 value);
// Whether a core message means the scene may have changed.
bool IsSceneChangeMessage(Int32 message, void* argument, const BaseDocument* doc);

// A null document means the active document.
BaseVideoPost* FindVideoPostInRenderData(Int32 type, const RenderData* renderData);
BaseVideoPost* FindVideoPost(Int32 type, const BaseDocument* doc);
// The data container of the first video post of the type in the active render settings;
// with create set, a missing video post is made first and appended last.
BaseContainer* GetVideoPostContainer(Int32 type, BaseDocument* doc, bool create);
// The frame of a host time at a frame rate, as the host counts frames: floor(numerator × fps)
// divided by floor(denominator), truncated; 0 without a denominator or past the 32-bit range.
Int32 FrameOfTime(const BaseTime& time, Float64 fps);
// The frame range that the document's render settings ask for; -1, -1, -1 and mode 0 without
// settings.
void GetRenderFrameRange(BaseDocument* doc, Int32& first, Int32& last, Int32& step, Int32& mode);
bool IsObjectSelected(const BaseDocument* doc, const BaseObject* object);
// The settings container of a plug-in in the world preferences, created empty when missing.
BaseContainer* GetPluginSettingsContainer(Int32 pluginId);
BaseSceneHook* FindParticleSceneHook(const BaseDocument* doc);
// The cache of the host's Thinking Particles library (1001428) that the particle code looks
// the library up through; null until it was found. Main thread.
C4DLibrary*& ThinkingParticlesLibraryCache();
// The first simulation world (type 1057221) in the "Simulation World" branch of the
// document's simulation scene hook; null when there is none.
BaseList2D* FindSimulationWorld(const BaseDocument* doc);
// The first script (type id 4) of the host's script list with exactly that name.
BaseList2D* FindScriptByName(const String& name);
// True for names the host gives documents it makes itself ("c4d@" + 8 digits + "_" + 6 digits).
bool IsGeneratedDocumentName(const BaseDocument* doc);
// Appends the hash key of the identifier of every client of the service that is enabled and
// online and available (state bits 1 and 8), in the service's order; nothing for a null one.
void GetNetRenderClientNames(const NetRenderService* service, std::vector<UInt64>& keys);
