// The procedural object (1032509): a scene file the renderer loads at render time, or
// another procedural node entry of the renderer, with visibility, shading, light-group and
// operator settings, per-shape overrides and a viewport preview of the file's content.
//
// The preview comes from the process-wide ProceduralCache under the object's cache key (the
// resolved file with optional "|obj=" and "|frame=" parts; entries without a file key by the
// object's own stable id, forgotten when the object goes). The object holds one content as
// a user; `_mutex` guards that pointer. Drawing threads take the content's geometry snapshot
// under `_mutex` and walk it without a lock, so a release or a cache Clear on the main
// thread never frees geometry that is being drawn. `_mutex` also guards what the host's
// cache building (GetVirtualObjects, on a thread of its own) shares with the main thread's
// messages and drawing: the current path, the last time and frame, the display mode and the
// display-list flags. It is never held while the content is released.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "c4d.h"
#include "plugin/objects/AbstractOstrelNode.h"
#include "plugin/procedural/ProceduralContent.h"
#include "plugin/util/documents/NodeEntrySelectorIds.h"
#include "plugin/util/ids/RendererIds.h"

class BaseDraw;
class BaseDrawHelp;
struct ViewportDisplayList;
class BaseObject;
class PathResolver;
struct TreeItem;

// Settings of the procedural object (its entry is PROCEDURAL_TYPE of NodeEntrySelectorIds.h).
enum : Int32 {
  PROCEDURAL_FILENAME = 200,
  PROCEDURAL_DISPLAY_MODE = 202,
  PROCEDURAL_SEQUENCE_OFFSET = 203,
  PROCEDURAL_VISIBILITY_SHADOW = 206,
  PROCEDURAL_VISIBILITY_CAMERA = 208,
  PROCEDURAL_VISIBILITY_DIFFUSE_REFLECTION = 210,
  PROCEDURAL_VISIBILITY_DIFFUSE_TRANSMISSION = 212,
  PROCEDURAL_VISIBILITY_SPECULAR_REFLECTION = 214,
  PROCEDURAL_VISIBILITY_SPECULAR_TRANSMISSION = 216,
  PROCEDURAL_SIDEDNESS = 218,
  PROCEDURAL_SELF_SHADOWS = 220,
  PROCEDURAL_RECEIVE_SHADOWS = 221,
  PROCEDURAL_OPAQUE = 222,
  PROCEDURAL_DRAW_BOX = 223,
  PROCEDURAL_GENERATE_GEOMETRY = 229,
  PROCEDURAL_MATTE = 230,
  PROCEDURAL_ATTRIBUTES = 232,
  PROCEDURAL_SHAPES_BUTTON = 244,
  PROCEDURAL_OPTIMIZE = 245,
  PROCEDURAL_OPTIMIZE_TOLERANCE = 246,
  PROCEDURAL_SEQUENCE_START = 236,
  PROCEDURAL_SEQUENCE_END = 237,
  PROCEDURAL_SEQUENCE_STEP = 238,
  PROCEDURAL_SEQUENCE_AFTER = 239,
  PROCEDURAL_SCENE_UNITS = 240,
  PROCEDURAL_VISIBILITY_VOLUME = 241,
  PROCEDURAL_OPERATOR = 242,
  PROCEDURAL_OPERATOR_MODE = 243,
  PROCEDURAL_USE_SEQUENCE = 247,
  PROCEDURAL_LIGHT_GROUP_MODE = 248,
  PROCEDURAL_COLOR_MODE = 249,
  PROCEDURAL_COLOR = 250,
  PROCEDURAL_SEQUENCE_BEFORE = 251,
  PROCEDURAL_TEAM_RENDER_FILES = 300,    // 300 to 309
  PROCEDURAL_TEAM_RENDER_FOLDERS = 310,  // 310 to 314
  PROCEDURAL_TEAM_RENDER_HELP = 350,
  PROCEDURAL_OVERRIDE_COUNT = 500,
  PROCEDURAL_MTLX_BUTTON = 600,
  PROCEDURAL_MTLX_FILE = 601,
  PROCEDURAL_MTLX_LOOK = 602,
  PROCEDURAL_MTLX_PROPERTIES = 603,
  PROCEDURAL_FILE_GROUP = 104,
  PROCEDURAL_OVERRIDE_GROUP = 106,
  PROCEDURAL_ENTRY_GROUP = 9999,
  // Override k (from 0) occupies ids 10001 + 100k to 10099 + 100k.
  PROCEDURAL_OVERRIDE_FIRST = 10001,
  PROCEDURAL_OVERRIDE_STRIDE = 100,
};

// Type values of PROCEDURAL_TYPE: 1 the file procedural, else the hash of an entry name.
inline constexpr Int32 kProceduralTypeFile = 1;

// Ids 10000 to 20000 belong to the override rows (row k: 10000 + 100·k + field).
inline constexpr Int32 kOverrideFirstRowId = 10000;
inline constexpr Int32 kOverrideLastRowId = 20000;
inline constexpr Int32 kOverrideSelectionField = 1;
inline constexpr Int32 kOverrideEnableField = 22;
inline constexpr Int32 kOverrideSelectionGroupField = 23;
inline constexpr Int32 kOverridePickField = 24;

// Requests answered by the object (MSG_OSTREL_REQUEST): a shape picked for an override row
// {String 2001 selection, Int32 2002 row offset 100·k}; display data
// (OSTREL_REQUEST_DISPLAY_DATA) {void 2001 ViewportDisplayList, Bool 2002 fill}.
inline constexpr Int32 kPickShapeRequest = 1085;

// Display modes (PROCEDURAL_DISPLAY_MODE).
enum ProceduralDisplayMode : Int32 {
  kProceduralDisplayNone = 0,
  kProceduralDisplayBoxes = 1,
  kProceduralDisplayPoints = 2,
  kProceduralDisplayWire = 3,
  kProceduralDisplayShadedWire = 4,
  kProceduralDisplaySmoothWire = 5,
  kProceduralDisplaySmooth = 6,
};

class OstrelProcedural : public AbstractOstrelNode {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelProcedural>(); }
  OstrelProcedural();

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  void Free(GeListNode* node) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags,
              AliasTrans* trn) const override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const override;
  Bool SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  void GetDimension(const BaseObject* op, Vector* mp, Vector* rad) const override;
  DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* bd, BaseDrawHelp* bh) override;
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) override;

  Int32 GetNodeTypeParameterId() const override { return PROCEDURAL_TYPE; }
  AbstractOxNodeEntries* GetNodeEntries() const override;
  void InitDefaults(BaseObject* op) const override;

  // The key under which the object's preview and box are cached; empty without a file.
  std::string BuildCacheKey(BaseDocument* doc, BaseObject* op) const;
  // Whether the file of the current frame differs from the one last resolved.
  bool PathChanged(BaseObject* op) const;
  // The preview geometry for the options (the content taken, or kept, as a user); null
  // without a key.
  ProceduralGeometrySnapshot GetGeometry(BaseDocument* doc, BaseObject* op, const ProceduralPreviewOptions& options);
  // Lets the content go (deleted by the cache once nobody shows it).
  void ReleaseContent();
  // The key's box; false without a key.
  bool GetBounds(BaseDocument* doc, BaseObject* op, ProceduralBounds& out);
  // Options of the preview from the display settings (tolerance in file units).
  static ProceduralPreviewOptions GetPreviewOptions(const BaseObject* op, const BaseDocument* doc);
  // File units per document unit: PROCEDURAL_SCENE_UNITS against the document's unit.
  static Float GetUnitScaleRatio(const BaseObject* op, const BaseDocument* doc);
  // The host objects of the preview under a null named like the object.
  BaseObject* BuildHostObjects(BaseDocument* doc, BaseObject* op);
  uint64_t GetObjectId() const { return _objectId; }
  // Request 1096: the list's header (fill false) or its buffers (fill true).
  void FillDisplayData(BaseObject* op, ViewportDisplayList* list, bool fill);
  // The override rows under group 106.
  void AddOverrideDescription(const BaseObject* op, Description* description) const;
  // The object's shape tree, built on first use (main thread); null when the file cannot be
  // opened. FreeShapeTree drops it with every release of the preview.
  TreeItem* GetShapeTree(BaseObject* op);
  void FreeShapeTree();
  // The shape browser; the picker for the override row at offset 100·k.
  void ShowShapes(BaseObject* op);
  void PickShape(BaseObject* op, Int32 rowOffset);
  // The object's materials as a MaterialX look, through the material export command.
  void ExportLooks(BaseObject* op);

private:
  void OnCommand(BaseObject* op, Int32 id);
  void DrawBoundsBox(BaseDocument* doc, BaseObject* op, BaseDraw* bd);
  void OnParameterChanged(BaseObject* op, Int32 id);
  bool AnswerRequest(BaseObject* op, BaseContainer* request);
  void CollectAssets(BaseObject* op, FileListRequest* request);

  const uint64_t _objectId;
  TreeItem* _shapeTree = nullptr;  // owned
  mutable std::mutex _mutex;               // guards _content and the members below it
  ProceduralContent* _content = nullptr;   // owned by the cache; this object is one of its users
  ProceduralBounds _bounds;                // copy of the key's box; stale when _boundsGeneration is old
  uint64_t _boundsGeneration = 0;
  std::string _boundsKey;
  double _lastTime = -1.0;
  Int32 _lastFrame = 0;
  std::string _currentPath;
  bool _enabled = true;
  Int32 _displayMode = 0;
  bool _displayRefresh = false;
  bool _lastGenerate = false;
};

// An object name as a file name inside the document folder: path separators, ':' and ".."
// become "_" (taken as it is, a name such as "../x" would write outside the folder).
std::string SafeLookFileName(const std::string& name);

// Whether the preview is shown: the object takes part in the scene and no generator above it
// takes it as input.
bool IsShownForDisplay(BaseObject* op);

// File frame of the Alembic and USD entries at the document's time, through their frame
// sequences.
Int32 GetAlembicFrame(const BaseObject* object, const BaseDocument* doc);
Int32 GetUsdFrame(const BaseObject* object, const BaseDocument* doc);

// The object's file (200) resolved for a frame (-1: the resolver's), through its frame
// sequence (236, 237, 238, 203, 251, 239) when 247 is on; search relative paths when asked.
// Empty when no file is set.
std::string ResolveProceduralPath(BaseObject* object, const PathResolver& resolver, Int32 frame, bool search);
