/*
 * Renders one group's particles, using the group object's own tag and materials before the
 * emitter's. SetOverrideObject takes the emitter from the parent translator and sets the group
 * filter; ClearOverrideObject drops the emitter again, upon which IsEnabled answers false. The tag
 * and material look-ups run the base's version first and go on to the emitter or the parent only
 * when that found nothing.
 */
#include "plugin/translators/particles/XPGroupTranslator.h"

#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "plugin/translators/materials/MaterialAssignment.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/ids/PluginIds.h"

XPGroupTranslator::XPGroupTranslator(BaseList2D* element, RenderContext* context)
    : XPTranslator("XPGroupTranslator", element, context) {
  // The emitter comes from the parent; the element is the group object.
  SetEmitter(nullptr);
}

bool XPGroupTranslator::IsEnabled() {
  BaseObject* emitter = GetEmitter();
  if (!emitter || !GetElement() || IsElementReplaced()) return false;
  BaseObject* group = GetGeometryObject();
  // Hiding either the group object or the emitter is enough to stop the group.
  if (!group || !IsObjectRenderable(group) || !IsObjectRenderable(emitter)) return false;
  return GetPointsMode() != kPointsDisabled;
}

bool XPGroupTranslator::RefreshElement() { return AbstractTranslator::RefreshElement(); }

void XPGroupTranslator::SetOverrideObject(BaseObject* object) {
  AbstractParticleTranslator::SetOverrideObject(object);
  FindXPMaterials();
  // The filter for ungrouped particles is left alone, as taking an id from the object would turn
  // it into a filter for one group.
  if (GetGroupFilter() != kUngroupedParticles) SetGroupFilter(GroupIdOf(object ? object : GetGeometryObject()));
  BaseObject* emitter = nullptr;
  // The parent's override is preferred to its element, so that parent and group work from the same
  // emitter object.
  if (_parent) emitter = _parent->GetOverrideObject() ? _parent->GetOverrideObject() : static_cast<BaseObject*>(_parent->GetElement());
  SetEmitter(emitter);
}

void XPGroupTranslator::ClearOverrideObject() {
  AbstractParticleTranslator::ClearOverrideObject();
  SetEmitter(static_cast<BaseObject*>(GetElement()));
  FindXPMaterials();
  // Without an override the group has no emitter of its own: it renders nothing.
  SetEmitter(nullptr);
  SetXPMaterials(nullptr, nullptr);
}

BaseTag* XPGroupTranslator::GetHostObject(bool useOverride) {
  if (BaseTag* tag = AbstractParticleTranslator::GetHostObject(useOverride)) return tag;
  BaseObject* emitter = GetEmitter();
  if (!emitter) return nullptr;
  if (BaseTag* tag = emitter->GetTag(kOstrelObjectTagId)) return tag;
  // An emitter made by a generator lives in that generator's cache, so the generator's tag is the
  // last one tried.
  BaseObject* generator = emitter->GetCacheParent();
  return generator ? generator->GetTag(kOstrelObjectTagId) : nullptr;
}

void XPGroupTranslator::Init() { AbstractParticleTranslator::Init(); }

void XPGroupTranslator::FindXPMaterials() {
  XPTranslator::FindXPMaterials();
  if (GetXPMaterial() || GetGaseousMaterial()) return;
  AssignXPMaterials(GetEmitter());
}

void XPGroupTranslator::CollectTextureTags(std::vector<BaseTag*>& tags) {
  // The caller's list may already hold tags, so growth, not emptiness, shows whether the group
  // object added one.
  const size_t before = tags.size();
  XPTranslator::CollectTextureTags(tags);
  if (tags.size() == before && _parent) _parent->CollectTextureTags(tags);
}

void XPGroupTranslator::BuildMaterialAssignment(MaterialAssignment& record, bool firstBuild, bool report) {
  XPTranslator::BuildMaterialAssignment(record, firstBuild, report);
  if (!record.HasAnyShader() && _parent) _parent->BuildMaterialAssignment(record, firstBuild, report);
}

void XPGroupTranslator::CollectAssignedMaterials(std::vector<BaseList2D*>& unrestricted,
                                                 std::vector<BaseList2D*>& restricted,
                                                 std::vector<BaseList2D*>* displacement, BaseObject* lastObject) {
  XPTranslator::CollectAssignedMaterials(unrestricted, restricted, displacement, lastObject);
  // Displacement is not part of the test: a group with displacement alone still asks the parent.
  if (unrestricted.empty() && restricted.empty() && _parent)
    _parent->CollectAssignedMaterials(unrestricted, restricted, displacement, lastObject);
}
