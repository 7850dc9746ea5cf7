/*
 * Reads render settings, devices and scene objects for callers that only need an answer. The
 * settings tests treat a null container as "no", so the document variants can pass on the lookup
 * result unchecked. The GPU list is built once and then shared read-only. Light collection walks
 * the object tree depth first, and the rectangle functions work on half-open pixel ranges.
 */
#include "plugin/util/documents/RenderSettingsQueries.h"

#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_hosttypes.h"
#include "ox/array.h"
#include "ox/devices.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/VisibilitySwitchIds.h"

// The first call runs the lambda, and C++ lets concurrent first callers wait for it. The list is
// never refreshed afterwards.
const GpuDeviceList& GpuDeviceList::Get() {
  static const GpuDeviceList list = [] {
    GpuDeviceList built;
    built.Enumerate();
    return built;
  }();
  return list;
}

void GpuDeviceList::Enumerate() {
  const unsigned count = OxDeviceGetCount(OX_DEVICE_TYPE_GPU);
  // This function owns the id array and destroys it after the loop; each device keeps plain copies
  // only.
  OtArray* ids = OxDeviceGetIds(OX_DEVICE_TYPE_GPU);
  // Never read past the id array, whatever count the core reports beside it.
  const unsigned available = ids ? std::min(count, OxArrayGetNumElements(ids)) : 0;
  for (unsigned i = 0; i < available; ++i) {
    Device device;
    device.id = OxArrayGetUInt(ids, i);
    const OtString name = OxDeviceGetName(OX_DEVICE_TYPE_GPU, device.id);
    if (OxOtStringLength(name) != 0) device.name = name.str();
    device.memoryMB = static_cast<Int32>(OxDeviceGetMemoryMB(OX_DEVICE_TYPE_GPU, device.id, 0));
    _devices.push_back(std::move(device));
  }
  if (ids) OxArrayDestroy(ids);
}

// The pointer refers to an element of _devices, so another Enumerate on the same list may
// invalidate it.
const GpuDeviceList::Device* GpuDeviceList::Find(UInt32 id) const {
  for (const Device& device : _devices) {
    if (device.id == id) return &device;
  }
  return nullptr;
}

// Queries at every call, unlike the memoryMB stored by Enumerate.
Int32 GetGpuFreeMemoryMB(const GpuDeviceList::Device& device) {
  return static_cast<Int32>(OxDeviceGetMemoryMB(OX_DEVICE_TYPE_GPU, device.id, 1));
}

bool IsGpuRenderDevice(const BaseContainer* settings) {
  return settings && settings->GetInt32(kRenderDeviceId, 0) == 1;
}

bool IsGpuRenderDeviceOfDocument(BaseDocument* doc) {
  return IsGpuRenderDevice(GetVideoPostContainer(kRendererVideoPostId, doc, false));
}

// Wider than IsGpuRenderDevice: with device 0 and progressive rendering on, this is true and the
// other false.
bool UsesGpuRendering(const BaseContainer* settings) {
  return settings && (settings->GetInt32(kRenderDeviceId, 0) == 1 || settings->GetBool(kEnableProgressiveRenderId, false));
}

bool UsesGpuRenderingOfDocument(BaseDocument* doc) {
  return UsesGpuRendering(GetVideoPostContainer(kRendererVideoPostId, doc, false));
}

bool IsLightObject(const BaseObject* object) {
  if (!object) return false;
  const Int32 type = object->GetType();
  return type == Olight || type == kOstrelLightObjectId || type == kOstrelSkyObjectId ||
         object->GetTag(kMeshLightTagId) != nullptr;
}

// Falls back to the active document for null. Lights are appended, so earlier contents of the
// vector stay.
void CollectLightObjects(BaseDocument* doc, std::vector<BaseObject*>& lights) {
  if (!doc) doc = GetActiveDocument();
  if (!doc) return;
  for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext()) CollectLightObjectsUnder(lights, top);
}

// Adds a parent before its children. Siblings of the object passed in are left to the caller's
// loop.
void CollectLightObjectsUnder(std::vector<BaseObject*>& lights, BaseObject* object) {
  if (!object) return;
  if (IsLightObject(object)) lights.push_back(object);
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) CollectLightObjectsUnder(lights, child);
}

BaseContainer* GetDocumentPluginSettings(BaseDocument* doc, bool create) {
  if (!doc) return nullptr;
  BaseContainer* settings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  if (!settings) return nullptr;
  BaseContainer* plugin = settings->GetContainerInstance(kRendererVideoPostId);
  if (plugin || !create) return plugin;
  settings->SetContainer(kRendererVideoPostId, BaseContainer(-1));
  // Fetched again so that the caller gets the container stored in the document settings, not the
  // temporary.
  return settings->GetContainerInstance(kRendererVideoPostId);
}

void ConvertLegacyVisibilityParams(BaseContainer& data) {
  using namespace VisibilitySwitchIds;
  const bool reflections = data.GetBool(kReflections, false);
  const bool refractions = data.GetBool(kRefractions, false);
  const bool diffuse = data.GetBool(kDiffuse, false);
  const bool glossy = data.GetBool(kGlossy, false);
  // The single diffuse switch drives both new diffuse switches. Missing legacy entries were read
  // as false and therefore switch their successors off.
  data.SetBool(kDiffuseReflect, diffuse);
  data.SetBool(kDiffuseTransmit, diffuse);
  // Either legacy switch is enough: glossy off and reflections on gives true.
  data.SetBool(kSpecularReflect, glossy || reflections);
  data.SetBool(kSpecularTransmit, refractions);
}

void PixelRect::SetEmpty() { *this = PixelRect(); }

// x1 and y1 are exclusive: {5, 5, 5, 9} has no columns and is empty.
bool PixelRect::IsEmpty() const { return x0 == 2147483647 || x0 >= x1 || y0 >= y1; }

// The new value is complete before it is assigned, so result may be a or b. {0, 0, 4, 4} and {2,
// 2, 8, 6} give {0, 0, 8, 6}.
void PixelRect::Union(PixelRect& result, const PixelRect& a, const PixelRect& b) {
  result = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Disjoint inputs give crossed edges, which IsEmpty recognises: {0, 0, 4, 4} and {6, 0, 8, 4} give
// {6, 0, 4, 4}.
void PixelRect::Intersect(PixelRect& result, const PixelRect& a, const PixelRect& b) {
  result = {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Int32 OptionsSettingId(const char* parameter) { return NameId(EntryNames::kOptions, parameter); }
