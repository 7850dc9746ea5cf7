// Plug-in classes behind elements. The host builds one through the registered allocator when
// it allocates an element of the plug-in's type, attaches it and calls its virtuals.
#pragma once
#pragma GCC visibility push(default)
#include <vector>

#include "c4d_baselist.h"
#include "c4d_math.h"

class BaseDocument;
class BaseDraw;
class BaseDrawHelp;
class BaseBitmap;
class BaseMaterial;
class BaseObject;
class BaseSceneHook;
// What the host asks of a video post's border (ClearBoundaryInfo): which image it asks for,
// then the border in pixels on each side.
struct VideoPostBoundaryInfo {
  Int32 request = 0;
  Int32 left = 0;
  Int32 top = 0;
  Int32 right = 0;
  Int32 bottom = 0;
};
class BaseShader;
class BaseTag;
class BaseThread;
class BaseVideoPost;
class C4DUuid;
class MultipassBitmap;
class NetRenderJob;
struct NetRenderData;
struct NetRenderMessage;
class Description;
class HierarchyHelp;
struct ChannelData;
struct VideoPostStruct;
class VolumeData;

enum EXECUTIONRESULT : Int32 { EXECUTIONRESULT_OK = 0, EXECUTIONRESULT_USERBREAK = 1, EXECUTIONRESULT_OUTOFMEMORY = 2 };
enum EXECUTIONFLAGS : Int32 {
  EXECUTIONFLAGS_NONE = 0,
  EXECUTIONFLAGS_ANIMATION = 2,
  EXECUTIONFLAGS_EXPRESSION = 4,
  EXECUTIONFLAGS_CACHEBUILDING = 8,
  EXECUTIONFLAGS_CAMERAONLY = 16,
  EXECUTIONFLAGS_INDRAG = 32,
  EXECUTIONFLAGS_INMOVE = 64,
  EXECUTIONFLAGS_RENDER = 128,
};
enum DRAWPASS : Int32 { DRAWPASS_OBJECT = 0, DRAWPASS_BOX = 1, DRAWPASS_HANDLES = 2, DRAWPASS_HIGHLIGHTS = 3 };
enum DRAWRESULT : Int32 { DRAWRESULT_ERROR = 0, DRAWRESULT_OK = 1, DRAWRESULT_SKIP = 2 };
enum INITRENDERRESULT : Int32 { INITRENDERRESULT_OK = 0, INITRENDERRESULT_OUTOFMEMORY = -100, INITRENDERRESULT_ASSETMISSING = -101, INITRENDERRESULT_UNKNOWNERROR = -102 };
enum RENDERRESULT : Int32 {
  RENDERRESULT_OK = 0,
  RENDERRESULT_OUTOFMEMORY = 1,
  RENDERRESULT_IMAGEBUFFERERROR = 3,
  RENDERRESULT_FAILED = 5,
  RENDERRESULT_USERBREAK = 6,
  RENDERRESULT_NOENGINE = 8,
};
// Priorities of scene evaluation.
enum : Int32 { EXECUTIONPRIORITY_INITIAL = 1000, EXECUTIONPRIORITY_ANIMATION = 2000, EXECUTIONPRIORITY_EXPRESSION = 3000, EXECUTIONPRIORITY_DYNAMICS = 4000, EXECUTIONPRIORITY_GENERATOR = 5000 };

// The evaluation order of one document pass: the elements that asked to be executed, each
// at the priority it asked for. Execute is called at that priority, in ascending order of
// priority (in the order of asking for equal ones).
class PriorityList {
public:
  struct Entry {
    GeListNode* node = nullptr;
    Int32 priority = 0;
    EXECUTIONFLAGS flags = EXECUTIONFLAGS_NONE;
  };
  // Adds node at priority; flags are the extra passes it asks for. False for a null node.
  Bool Add(GeListNode* node, Int32 priority, EXECUTIONFLAGS flags);
  const std::vector<Entry>& GetEntries() const { return _entries; }

private:
  std::vector<Entry> _entries;
};

// A handle of an object in the viewport.
struct HandleInfo {
  Vector position;
  Vector direction;
  Int32 type = 0;  // constraint type
};

class NodeData {
public:
  NodeData() = default;
  virtual ~NodeData() = default;
  NodeData(const NodeData&) = delete;
  NodeData& operator=(const NodeData&) = delete;

  // The element this plug-in object is attached to.
  BaseList2D* Get() const { return _node; }

  // Called after allocation (isCloneInit when the element is being cloned; CopyTo follows).
  virtual Bool Init(GeListNode* node, Bool isCloneInit);
  // Called before the element is freed.
  virtual void Free(GeListNode* node);
  // The element's container is read before Read runs.
  virtual Bool Read(GeListNode* node, HyperFile* hf, Int32 level);
  virtual Bool Write(const GeListNode* node, HyperFile* hf) const;
  virtual Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags, AliasTrans* trans) const;
  virtual Bool Message(GeListNode* node, Int32 type, void* data);
  virtual Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const;
  // Sets DESCFLAGS_GET_PARAM_GET in flags when it answered.
  virtual Bool GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const;
  // Sets DESCFLAGS_SET_PARAM_SET in flags when it stored the value itself.
  virtual Bool SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags);
  virtual Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags, const BaseContainer* itemdesc) const;
  // Extra base types the element counts as (beyond its type and class).
  virtual Bool IsInstanceOf(const GeListNode* node, Int32 type) const;
  // Appends the branches the plug-in keeps for its element (a network it owns, say), so
  // that the host walks them as part of the element; true when it reported any. Default:
  // none (false).
  virtual Bool GetBranchInfo(const GeListNode* node, maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags) const;

private:
  BaseList2D* _node = nullptr;
  friend class ElementFactory;
};

class ObjectData : public NodeData {
public:
  // A generator's output: a new object tree that becomes the cache.
  virtual BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh);
  // A deformer's work on a (copied) point object.
  virtual Bool ModifyObject(BaseObject* mod, BaseDocument* doc, BaseObject* op, const Matrix& opMg, const Matrix& modMg, Float lod, Int32 flags, BaseThread* thread);
  virtual EXECUTIONRESULT Execute(BaseObject* op, BaseDocument* doc, BaseThread* bt, Int32 priority, EXECUTIONFLAGS flags);
  virtual Bool AddToExecution(BaseObject* op, PriorityList* list);
  virtual DRAWRESULT Draw(BaseObject* op, DRAWPASS drawpass, BaseDraw* bd, BaseDrawHelp* bh);
  virtual void GetDimension(const BaseObject* op, Vector* mp, Vector* rad) const;
  virtual Int32 GetHandleCount(const BaseObject* op) const;
  virtual void GetHandle(BaseObject* op, Int32 i, HandleInfo& info);
  virtual void SetHandle(BaseObject* op, Int32 i, Vector p, const HandleInfo& info);
};

class TagData : public NodeData {
public:
  virtual EXECUTIONRESULT Execute(BaseTag* tag, BaseDocument* doc, BaseObject* op, BaseThread* bt, Int32 priority, EXECUTIONFLAGS flags);
  virtual Bool AddToExecution(BaseTag* tag, PriorityList* list);
  virtual Bool Draw(BaseTag* tag, BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh);
};

class MaterialData : public NodeData {
public:
  // Shader-information flags the host's own renderer reads before it renders the material.
  virtual Int32 GetRenderInfo(BaseMaterial* mat);
  virtual INITRENDERRESULT InitRender(BaseMaterial* mat, const void* irs);
  virtual void FreeRender(BaseMaterial* mat);
  // The host's own renderer shading a surface or volume sample with the material.
  virtual void CalcSurface(BaseMaterial* mat, VolumeData* vd);
  virtual void CalcVolumetric(BaseMaterial* mat, VolumeData* vd);
  // The viewport asks the material to fill its texture: bmp is already sized; colorSpace
  // and linearWorkflow describe the document. False leaves the host's default texture.
  virtual Bool InitGLImage(BaseMaterial* mat, BaseDocument* doc, BaseThread* th, BaseBitmap* bmp, Int32 colorSpace,
                           Bool linearWorkflow);
};

class ShaderData : public NodeData {
public:
  virtual INITRENDERRESULT InitRender(BaseShader* sh, const void* irs);
  virtual void FreeRender(BaseShader* sh);
  virtual Vector Output(BaseShader* sh, ChannelData* cd);
};

class VideoPostData : public NodeData {
public:
  virtual Bool AllocateBuffers(BaseVideoPost* node, void* render, BaseDocument* doc);
  virtual Int32 GetRenderInfo(BaseVideoPost* node);
  virtual RENDERRESULT Execute(BaseVideoPost* node, VideoPostStruct* vps);
  virtual Bool RenderEngineCheck(const BaseVideoPost* node, Int32 id) const;
  // Asked before a render for the border a render engine adds around the picture: the
  // video post fills the bounds of the record (the host's request fields stay as they are).
  virtual void ClearBoundaryInfo(BaseVideoPost* node, VideoPostBoundaryInfo* info);
  // A split Team Render frame on the server. The host calls InitTeamRenderFrame on the render
  // engine's video post before the clients start (frame: the picture the frame is assembled
  // in; false refuses the frame), HandleTeamRenderMessage for every message a client sends to
  // the server (on the sending client's thread; a reply is set with a block from
  // HostAllocClear; false when a reply was needed and none could be given), and
  // SaveReceivedImages when every client has finished.
  virtual Bool InitTeamRenderFrame(BaseVideoPost* node, BaseDocument* doc, NetRenderJob* job, Int32 clientCount,
                                   const NetRenderData* data, MultipassBitmap* frame);
  virtual Bool HandleTeamRenderMessage(BaseVideoPost* node, const C4DUuid& sender, const NetRenderMessage& message,
                                       NetRenderMessage* reply);
  virtual void SaveReceivedImages(BaseVideoPost* node);
};

class SceneHookData : public NodeData {
public:
  virtual EXECUTIONRESULT Execute(BaseSceneHook* node, BaseDocument* doc, BaseThread* bt, Int32 priority, EXECUTIONFLAGS flags);
  virtual Bool AddToExecution(BaseSceneHook* node, PriorityList* list);
  virtual Bool MouseInput(BaseSceneHook* node, BaseDocument* doc, BaseDraw* bd, void* win, const BaseContainer& msg);
  virtual Bool KeyboardInput(BaseSceneHook* node, BaseDocument* doc, BaseDraw* bd, void* win, const BaseContainer& msg);
  virtual Bool GetCursorInfo(BaseSceneHook* node, BaseDocument* doc, BaseDraw* bd, Float x, Float y, BaseContainer& bc);
  // The per-view drawing call: once per drawing pass of every view (flags: the pass, 0x01
  // the scene, 0x10 the background).
  virtual Bool HandleViewEvent(BaseSceneHook* node, BaseDocument* doc, BaseDraw* bd, BaseDrawHelp* bh, BaseThread* bt, Int32 flags);
};

// The allocator registered with a plug-in type: builds the plug-in object (NewObjClear).
using DataAllocator = NodeData*();
#pragma GCC visibility pop
