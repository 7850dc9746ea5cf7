// Default behaviour of the plug-in classes' virtuals.
#include "c4d_baseobject.h"
#include "c4d_nodedata.h"

// Gives the plug-in base classes neutral defaults, so a derived class overrides just the callbacks
// it needs. Lifecycle and storage calls report success: ElementFactory::Create deletes an element
// whose Init returns false, so a default of false would make plain classes impossible to create.
// Optional features such as extra execution passes, handles and input report that they do nothing.
// PriorityList::Add, at the end, is no default but collects the passes an AddToExecution override
// asks for.
Bool NodeData::Init(GeListNode*, Bool) { return true; }
void NodeData::Free(GeListNode*) {}
Bool NodeData::Read(GeListNode*, HyperFile*, Int32) { return true; }
Bool NodeData::Write(const GeListNode*, HyperFile*) const { return true; }
// True with nothing copied: a class with members of its own must override this to carry them into
// a clone.
Bool NodeData::CopyTo(NodeData*, const GeListNode*, GeListNode*, Int32, AliasTrans*) const { return true; }
Bool NodeData::Message(GeListNode*, Int32, void*) { return true; }
Bool NodeData::GetDDescription(const GeListNode*, Description*, DESCFLAGS_DESC&) const { return true; }
// Returns true but leaves the value and the flags as they came, so the result alone does not mean
// a value was supplied.
Bool NodeData::GetDParameter(const GeListNode*, const DescID&, GeData&, DESCFLAGS_GET&) const { return true; }
Bool NodeData::SetDParameter(GeListNode*, const DescID&, const GeData&, DESCFLAGS_SET&) { return true; }
Bool NodeData::GetDEnabling(const GeListNode*, const DescID&, const GeData&, DESCFLAGS_ENABLE, const BaseContainer*) const { return true; }
// Claims no further type; a class that also answers to another id must override this.
Bool NodeData::IsInstanceOf(const GeListNode*, Int32) const { return false; }
// False with the array untouched means there are no branches to report.
Bool NodeData::GetBranchInfo(const GeListNode*, maxon::BaseArray<BranchInfo>&, GETBRANCHINFO) const { return false; }

// Null stands for no generated objects.
BaseObject* ObjectData::GetVirtualObjects(BaseObject*, const HierarchyHelp*) { return nullptr; }
// Success without touching a point, so an object that does not deform leaves the geometry as it
// was.
Bool ObjectData::ModifyObject(BaseObject*, BaseDocument*, BaseObject*, const Matrix&, const Matrix&, Float, Int32, BaseThread*) { return true; }
EXECUTIONRESULT ObjectData::Execute(BaseObject*, BaseDocument*, BaseThread*, Int32, EXECUTIONFLAGS) { return EXECUTIONRESULT_OK; }
// False means that no passes were added to the list.
Bool ObjectData::AddToExecution(BaseObject*, PriorityList*) { return false; }
DRAWRESULT ObjectData::Draw(BaseObject*, DRAWPASS, BaseDraw*, BaseDrawHelp*) { return DRAWRESULT_SKIP; }
void ObjectData::GetDimension(const BaseObject*, Vector* mp, Vector* rad) const {
  // Either output may be null when a caller wants just one. An object that does not override this
  // reports a box of zero size at its origin.
  if (mp) *mp = Vector();
  if (rad) *rad = Vector();
}
// With a count of 0 there is no valid handle index, which is why GetHandle and SetHandle may be
// empty.
Int32 ObjectData::GetHandleCount(const BaseObject*) const { return 0; }
void ObjectData::GetHandle(BaseObject*, Int32, HandleInfo&) {}
void ObjectData::SetHandle(BaseObject*, Int32, Vector, const HandleInfo&) {}

EXECUTIONRESULT TagData::Execute(BaseTag*, BaseDocument*, BaseObject*, BaseThread*, Int32, EXECUTIONFLAGS) { return EXECUTIONRESULT_OK; }
Bool TagData::AddToExecution(BaseTag*, PriorityList*) { return false; }
// Success here, whereas ObjectData::Draw reports a skip; both draw nothing.
Bool TagData::Draw(BaseTag*, BaseObject*, BaseDraw*, BaseDrawHelp*) { return true; }

Int32 MaterialData::GetRenderInfo(BaseMaterial*) { return 0; }
INITRENDERRESULT MaterialData::InitRender(BaseMaterial*, const void*) { return INITRENDERRESULT_OK; }
void MaterialData::FreeRender(BaseMaterial*) {}
void MaterialData::CalcSurface(BaseMaterial*, VolumeData*) {}
void MaterialData::CalcVolumetric(BaseMaterial*, VolumeData*) {}
// False says that no preview image was made, and the bitmap is left as it came.
Bool MaterialData::InitGLImage(BaseMaterial*, BaseDocument*, BaseThread*, BaseBitmap*, Int32, Bool) { return false; }

INITRENDERRESULT ShaderData::InitRender(BaseShader*, const void*) { return INITRENDERRESULT_OK; }
void ShaderData::FreeRender(BaseShader*) {}
// A shader without its own Output gives the default vector, which is black.
Vector ShaderData::Output(BaseShader*, ChannelData*) { return Vector(); }

Bool VideoPostData::AllocateBuffers(BaseVideoPost*, void*, BaseDocument*) { return true; }
Int32 VideoPostData::GetRenderInfo(BaseVideoPost*) { return 0; }
RENDERRESULT VideoPostData::Execute(BaseVideoPost*, VideoPostStruct*) { return RENDERRESULT_OK; }
// Accepts whichever render engine is asked about; an effect tied to certain engines must override
// this.
Bool VideoPostData::RenderEngineCheck(const BaseVideoPost*, Int32) const { return true; }
void VideoPostData::ClearBoundaryInfo(BaseVideoPost*, VideoPostBoundaryInfo*) {}
Bool VideoPostData::InitTeamRenderFrame(BaseVideoPost*, BaseDocument*, NetRenderJob*, Int32, const NetRenderData*, MultipassBitmap*) {
  return true;
}
Bool VideoPostData::HandleTeamRenderMessage(BaseVideoPost*, const C4DUuid&, const NetRenderMessage&, NetRenderMessage*) {
  return true;
}
void VideoPostData::SaveReceivedImages(BaseVideoPost*) {}

EXECUTIONRESULT SceneHookData::Execute(BaseSceneHook*, BaseDocument*, BaseThread*, Int32, EXECUTIONFLAGS) { return EXECUTIONRESULT_OK; }
Bool SceneHookData::AddToExecution(BaseSceneHook*, PriorityList*) { return false; }
// False leaves the event unhandled, so a hook without input code does not swallow clicks. The
// keyboard and cursor defaults do the same.
Bool SceneHookData::MouseInput(BaseSceneHook*, BaseDocument*, BaseDraw*, void*, const BaseContainer&) { return false; }
Bool SceneHookData::KeyboardInput(BaseSceneHook*, BaseDocument*, BaseDraw*, void*, const BaseContainer&) { return false; }
Bool SceneHookData::GetCursorInfo(BaseSceneHook*, BaseDocument*, BaseDraw*, Float, Float, BaseContainer&) { return false; }
Bool SceneHookData::HandleViewEvent(BaseSceneHook*, BaseDocument*, BaseDraw*, BaseDrawHelp*, BaseThread*, Int32) { return true; }

// Appends in call order without sorting or merging: adding a node at two priorities makes two
// entries. A null node is refused, so no entry lacks one.
Bool PriorityList::Add(GeListNode* node, Int32 priority, EXECUTIONFLAGS flags) {
  if (!node) return false;
  _entries.push_back(Entry{node, priority, flags});
  return true;
}
