/*
 * Decides whether a subdivision surface is exported as generated geometry or left to its children,
 * and whether it needs document passes. The object tag's switch governs both: IsEnabled joins it
 * with the base's own test, and ShouldExportChild returns the opposite, so surface and children
 * are not exported together.
 */
#include "plugin/translators/geometry/SubdivisionSurfaceTranslator.h"

#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/TagDescriptionIds.h"

namespace {
// Editor and render subdivision levels of the surface.
constexpr Int32 kEditorSubdivisionId = 1000;
constexpr Int32 kRenderSubdivisionId = 1001;
}  // namespace

SubdivisionSurfaceTranslator::SubdivisionSurfaceTranslator(BaseList2D* element, RenderContext* context)
    : ObjectGeneratorTranslator(element, context) {
  AddClassName("SubdivisionSurfaceTranslator");
}

Int32 SubdivisionSurfaceTranslator::GetTagNodeEntryId() { return kSubdivisionTagDescriptionId; }

bool SubdivisionSurfaceTranslator::IsTagSwitchOn() {
  BaseObject* object = GetGeometryObject();
  BaseTag* tag = object ? object->GetTag(kOstrelObjectTagId) : nullptr;
  // A missing tag counts as off, and so does a tag that lacks the value.
  return tag && tag->GetDataInstance()->GetBool(ParamIds::kOstrelSubdivisionTagEnabled, false);
}

bool SubdivisionSurfaceTranslator::IsEnabled() {
  if (!GetGeometryObject()) return true;
  if (!IsTagSwitchOn()) return false;
  return ObjectGeneratorTranslator::IsEnabled();
}

bool SubdivisionSurfaceTranslator::ShouldExportChild(BaseList2D* child) {
  (void)child;
  return !IsEnabled();
}

bool SubdivisionSurfaceTranslator::NeedsDocumentPasses() {
  BaseObject* object = GetGeometryObject();
  if (!object || !IsTagSwitchOn()) return false;
  const BaseContainer* settings = object->GetDataInstance();
  // Editor level 2 with render level 3 asks for passes, 2 with 2 does not.
  return settings->GetInt32(kEditorSubdivisionId) != settings->GetInt32(kRenderSubdivisionId);
}
