// Materials, shaders, video posts, render data and scene hooks.
#include "c4d_basedocument.h"
#include "c4d_basedraw.h"
#include "c4d_baseobject.h"
#include "c4d_basematerial.h"
#include "c4d_baseshader.h"
#include "c4d_hosttypes.h"
#include "c4d_nodedata.h"
#include "c4d_renderdata.h"
#include "c4d_scenehook.h"
#include "c4d_videopost.h"
#include "elements/element_internal.h"

namespace {
// The factory picks the class from the type id at run time, so the cast checks that it fits T. An
// element of another class is deleted here instead of leaking, and the caller gets null, as it
// does when the factory returns null.
template <typename T>
T* AllocAs(Int32 type) {
  BaseList2D* element = ElementFactory::Create(type, false);
  if (auto* t = dynamic_cast<T*>(element)) return t;
  delete element;
  return nullptr;
}
// BaseList2D::Free takes its pointer by reference, and a T* cannot bind to that, so a local base
// pointer is passed. That call can only change the local one, which is why the caller's pointer is
// cleared separately.
template <typename T>
void FreeAs(T*& element) {
  BaseList2D* e = element;
  BaseList2D::Free(e);
  element = nullptr;
}
}  // namespace

// ---- materials

BaseMaterial* BaseMaterial::Alloc(Int32 type) { return AllocAs<BaseMaterial>(type); }
void BaseMaterial::Free(BaseMaterial*& material) { FreeAs(material); }

// Counts the calls; both arguments are ignored and no preview is drawn here.
void BaseMaterial::Update(Bool, Bool) { ++_updates; }

// A material without a MaterialData object counts as prepared at once. Only a successful result
// raises _prepared, so a failed call needs no matching FreeRender.
INITRENDERRESULT BaseMaterial::InitRender(const InitRenderStruct& irs) {
  auto* md = dynamic_cast<MaterialData*>(GetNodeData());
  const INITRENDERRESULT result = md ? md->InitRender(this, &irs) : INITRENDERRESULT_OK;
  if (result == INITRENDERRESULT_OK) ++_prepared;
  return result;
}

// Undoes one successful InitRender. After two successes and one failure _prepared is 2, so a third
// FreeRender returns at once and the plug-in object never gets more FreeRender calls than
// successful preparations.
void BaseMaterial::FreeRender() {
  if (_prepared == 0) return;
  if (auto* md = dynamic_cast<MaterialData*>(GetNodeData())) md->FreeRender(this);
  --_prepared;
}

void BaseMaterial::SetNodeBased(Bool nodeBased) {
  // Setting the same value again must not mark the material dirty, or users of the dirty count
  // would see a change where there is none.
  if (_nodeBased == nodeBased) return;
  _nodeBased = nodeBased;
  SetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_DESCRIPTION);
}

Bool BaseMaterial::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!BaseList2D::CopyInto(dest, flags, trans)) return false;
  static_cast<BaseMaterial*>(dest)->_nodeBased = _nodeBased;
  // Node spaces are copied along unless the caller asks for the element's own values only.
  if (!(flags & host_elements::kCopyOwnValuesOnly)) ElementFactory::CopyNodeSpaces(*this, *static_cast<BaseMaterial*>(dest));
  return true;
}

void BaseMaterial::OnDirty(Int32 flags) {
  // The document's material count is raised before the base class handles the change; a material
  // outside a document has no count to raise.
  if (BaseDocument* doc = GetDocument()) doc->BumpHDirty(HDIRTYFLAGS_MTRL);
  BaseList2D::OnDirty(flags);
}

Material* Material::Alloc() { return AllocAs<Material>(Mmaterial); }

// Channel switches are stored at MATERIAL_USE_COLOR + channel.
Bool Material::GetChannelState(Int32 channel) const { return _data.GetBool(MATERIAL_USE_COLOR + channel, channel == CHANNEL_COLOR); }
// Goes through SetParameter, unlike the getter, which reads the container directly.
void Material::SetChannelState(Int32 channel, Bool enabled) { SetParameter(DescID(MATERIAL_USE_COLOR + channel), GeData(enabled)); }

// The pointer leads into the _layers vector, so a later AddReflectionLayer can make it dangle;
// fetch it again after adding. An index outside the list gives null.
ReflectionLayer* Material::GetReflectionLayerIndex(Int32 index) {
  return index >= 0 && index < GetReflectionLayerCount() ? &_layers[static_cast<size_t>(index)] : nullptr;
}

ReflectionLayer* Material::AddReflectionLayer() {
  ReflectionLayer layer;
  // The count is taken before the new layer is appended: the first layer gets
  // REFLECTION_LAYER_DATA_FIRST, the third gets that value plus two strides.
  layer.dataId = REFLECTION_LAYER_DATA_FIRST + REFLECTION_LAYER_DATA_STRIDE * GetReflectionLayerCount();
  _layers.push_back(layer);
  SetDirty(DIRTYFLAGS_DATA);
  return &_layers.back();
}

Bool Material::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!BaseMaterial::CopyInto(dest, flags, trans)) return false;
  // A destination that is a BaseMaterial but no Material simply gets no layers, and the copy still
  // counts as successful.
  if (auto* material = dynamic_cast<Material*>(dest)) material->_layers = _layers;
  return true;
}

// ---- shaders

BaseShader* BaseShader::Alloc(Int32 type) { return AllocAs<BaseShader>(type); }
void BaseShader::Free(BaseShader*& shader) { FreeAs(shader); }

// Follows the same counting as BaseMaterial::InitRender, and Sample relies on it: the count must
// be above zero before a shader gives a colour.
INITRENDERRESULT BaseShader::InitRender(const InitRenderStruct& irs) {
  auto* sd = dynamic_cast<ShaderData*>(GetNodeData());
  const INITRENDERRESULT result = sd ? sd->InitRender(this, &irs) : INITRENDERRESULT_OK;
  if (result == INITRENDERRESULT_OK) ++_prepared;
  return result;
}

void BaseShader::FreeRender() {
  if (_prepared == 0) return;
  if (auto* sd = dynamic_cast<ShaderData*>(GetNodeData())) sd->FreeRender(this);
  --_prepared;
}

// Gives a default Vector when there is no ShaderData object, no channel data or no successful
// InitRender still in force, so Output never runs on an unprepared shader.
Vector BaseShader::Sample(ChannelData* cd) {
  auto* sd = dynamic_cast<ShaderData*>(GetNodeData());
  return sd && cd && _prepared > 0 ? sd->Output(this, cd) : Vector();
}

void BaseShader::OnDirty(Int32 flags) {
  if (BaseDocument* doc = GetDocument()) doc->BumpHDirty(HDIRTYFLAGS_SHADER);
  BaseList2D::OnDirty(flags);
}

// ---- video posts

BaseVideoPost* BaseVideoPost::Alloc(Int32 type) { return AllocAs<BaseVideoPost>(type); }
void BaseVideoPost::Free(BaseVideoPost*& videoPost) { FreeAs(videoPost); }

// Zero tells the caller that there are no separate stereo cameras to render. A camera that reports
// 1 also gives 0, while 2 or more is passed on unchanged.
Int32 BaseVideoPost::StereoGetCameraCountRenderer(BaseDocument* doc, RenderData* renderData) const {
  // The null tests stand before the container read, which needs a valid renderData.
  if (GetType() != VPstereo || !doc || !renderData || !renderData->GetDataInstance()->GetBool(RDATA_STEREO)) return 0;
  BaseDraw* view = doc->GetRenderBaseDraw();
  BaseObject* camera = view ? view->GetSceneCamera(doc) : nullptr;
  if (!camera || !camera->IsInstanceOf(Ocamera)) return 0;
  const Int32 count = static_cast<CameraObject*>(camera)->GetStereoCameraCount(doc, view, renderData);
  return count > 1 ? count : 0;
}

void BaseVideoPost::OnDirty(Int32 flags) {
  if (BaseDocument* doc = GetDocument()) doc->BumpHDirty(HDIRTYFLAGS_RENDERSETTINGS);
  BaseList2D::OnDirty(flags);
}

// ---- render data

RenderData::RenderData(Int32 type)
    : BaseList2D(type, Rbase),
      _videoPosts(std::make_unique<GeListHead>(this, nullptr, HDIRTYFLAGS_RENDERSETTINGS)),
      _multipasses(std::make_unique<GeListHead>(this, nullptr, HDIRTYFLAGS_RENDERSETTINGS)) {}

RenderData::~RenderData() {
  // The plug-in object goes first, while both lists still exist; the lists are then destroyed
  // before the base class destructor runs.
  ReleaseNodeData();
  _videoPosts.reset();
  _multipasses.reset();
}

RenderData* RenderData::Alloc() { return AllocAs<RenderData>(Rbase); }
void RenderData::Free(RenderData*& renderData) { FreeAs(renderData); }

BaseVideoPost* RenderData::GetFirstVideoPost() const { return static_cast<BaseVideoPost*>(_videoPosts->GetFirst()); }

void RenderData::InsertVideoPost(BaseVideoPost* videoPost, BaseVideoPost* pred) {
  if (videoPost) _videoPosts->InsertAfter(videoPost, pred);
}

void RenderData::InsertVideoPostLast(BaseVideoPost* videoPost) {
  if (videoPost) _videoPosts->InsertLast(videoPost);
}

// With several video posts of one type, the first in list order is returned.
BaseVideoPost* RenderData::FindVideoPost(Int32 type) const {
  for (BaseVideoPost* vp = GetFirstVideoPost(); vp; vp = vp->GetNext())
    if (vp->GetType() == type) return vp;
  return nullptr;
}

MultipassObject* RenderData::GetFirstMultipass() const { return static_cast<MultipassObject*>(_multipasses->GetFirst()); }

void RenderData::InsertMultipass(MultipassObject* multipass, MultipassObject* pred) {
  if (multipass) _multipasses->InsertAfter(multipass, pred);
}

// Reports both lists after the base class's branches, so that code walking the branches also
// reaches the video posts and multi-passes.
void RenderData::CollectBranches(std::vector<GeListHead*>& out) const {
  BaseList2D::CollectBranches(out);
  out.push_back(_videoPosts.get());
  out.push_back(_multipasses.get());
}

Bool RenderData::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!BaseList2D::CopyInto(dest, flags, trans)) return false;
  auto* d = static_cast<RenderData*>(dest);
  // Without branches only the base class data is copied, and the destination's lists stay as they
  // are. Otherwise the video posts go first, and if they fail the multi-passes are not tried.
  if (flags & COPYFLAGS_NO_BRANCHES) return true;
  return host_elements::CopyListInto(_videoPosts.get(), d->_videoPosts.get(), flags, trans) &&
         host_elements::CopyListInto(_multipasses.get(), d->_multipasses.get(), flags, trans);
}

void RenderData::OnDirty(Int32 flags) {
  if (BaseDocument* doc = GetDocument()) doc->BumpHDirty(HDIRTYFLAGS_RENDERSETTINGS);
  BaseList2D::OnDirty(flags);
}
