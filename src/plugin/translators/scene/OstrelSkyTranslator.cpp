/*
 * Turns a host sky into a skydome light and decides what a later change must refresh. Init makes
 * or drops the physical-sky sub-translator to suit the mode, so it has to run before Export, which
 * links that node's output on step 0 and asks for a matrix on each step. StoreDirtySnapshot and
 * Export remember the state that was sent, ComputeDirtyFlags compares the scene with it, and
 * OnUpdated flushes the skydome cache when the update flags ask for it.
 */
#include "plugin/translators/scene/OstrelSkyTranslator.h"

#include "c4d_baseobject.h"
#include "c4d_customdata.h"
#include "ox/types.h"
#include "plugin/objects/OstrelSky.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/scene/OstrelSkyPhysicalSkyTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Gives the identity for a null element or one that is not an object, so callers can compare
// results without a check of their own.
Matrix RotationOf(BaseList2D* element) {
  if (!element || !element->IsInstanceOf(Obase)) return Matrix();
  Matrix m = static_cast<BaseObject*>(element)->GetMg();
  m.off = Vector();
  return m;
}

}  // namespace

OstrelSkyTranslator::OstrelSkyTranslator(BaseList2D* element, RenderContext* context)
    : AbstractLightTranslator("OstrelSkyTranslator", element, context) {}

Int32 OstrelSkyTranslator::Mode() const {
  BaseList2D* element = GetElement();
  return element ? element->GetDataInstance()->GetInt32(SKY_KIND, 0) : 0;
}

Float OstrelSkyTranslator::ReadResolution() const {
  BaseList2D* element = GetElement();
  return element ? element->GetDataInstance()->GetFloat(ParamIds::kSkydomeLightResolution) : 0.0;
}

BaseList2D* OstrelSkyTranslator::ReadColorShader() const {
  return GetLightParameterShader(GetElement(), ParamIds::kSkydomeLightColor);
}

// Export stores this result and ComputeDirtyFlags compares a new one with it, field by field. A
// physical-sky parameter that is not read here causes no cache flush when it changes.
OstrelSkyTranslator::PhysicalSkyValues OstrelSkyTranslator::ReadPhysicalSky() const {
  PhysicalSkyValues v;
  BaseList2D* element = GetElement();
  if (!element) return v;
  const BaseContainer* bc = element->GetDataInstance();
  v.intensity = bc->GetFloat(ParamIds::kPhysicalSkyIntensity);
  v.turbidity = bc->GetFloat(ParamIds::kPhysicalSkyTurbidity);
  v.elevation = bc->GetFloat(ParamIds::kPhysicalSkyElevation);
  v.azimuth = bc->GetFloat(ParamIds::kPhysicalSkyAzimuth);
  v.sunSize = bc->GetFloat(ParamIds::kPhysicalSkySunSize);
  v.groundAlbedo = bc->GetVector(ParamIds::kPhysicalSkyGroundAlbedo);
  v.skyTint = bc->GetVector(ParamIds::kPhysicalSkySkyTint);
  v.sunTint = bc->GetVector(ParamIds::kPhysicalSkySunTint);
  v.enableSun = bc->GetBool(ParamIds::kPhysicalSkyEnableSun);
  return v;
}

bool OstrelSkyTranslator::IsEnabled() {
  BaseList2D* element = GetElement();
  return element && element->IsInstanceOf(Obase) && IsObjectRenderable(static_cast<BaseObject*>(element));
}

Int32 OstrelSkyTranslator::GetLightLinkMode() {
  BaseList2D* element = GetElement();
  return element ? element->GetDataInstance()->GetInt32(LIGHT_LINK_MODE, 0) : 0;
}

InExcludeData* OstrelSkyTranslator::GetLightLinkList() {
  BaseList2D* element = GetElement();
  if (!element) return nullptr;
  return static_cast<InExcludeData*>(
      element->GetDataInstance()->GetCustomDataType(LIGHT_LINKS, CUSTOMDATATYPE_INEXCLUDE_LIST));
}

void OstrelSkyTranslator::Init() {
  if (!IsEnabled()) {
    _physicalSky = nullptr;
    return;
  }
  // An existing sub-translator is kept over repeated calls, so a new one is made only on the first
  // Init in physical mode or after a spell in another mode or disabled.
  if (Mode() == kSkyKindPhysical) {
    if (!_physicalSky) {
      auto* sky = new OstrelSkyPhysicalSkyTranslator(GetElement(), GetRenderContext());
      sky->SetRegistered(false);
      sky->Init();
      _physicalSky = sky;
    }
  } else {
    _physicalSky = nullptr;  // a previous one is released by the relinking
  }
  // Linked on every call, for a kept sub-translator too, since relinking releases what is not
  // linked again.
  if (_physicalSky) AddLink(_physicalSky, true);
  AbstractLightTranslator::Init();
}

Matrix OstrelSkyTranslator::GetGlobalMatrix() {
  if (!GetElement()) return AbstractTranslator::GetGlobalMatrix();
  // The physical sky carries the orientation in its own axes.
  if (Mode() == kSkyKindPhysical) return Matrix();
  Matrix m = AbstractTranslator::GetGlobalMatrix();
  // Mirroring comes before the quarter turn, so the flipped X axis ends up in the result's Z axis.
  if (GetElement()->GetDataInstance()->GetBool(LIGHT_SKYDOME_MIRROR)) m.v1 = -m.v1;
  // The skydome's latitude-longitude seam sits on the renderer's X axis: a quarter turn
  // about Y lines it up with the host's.
  Matrix r;
  // An unrotated sky gives X = (0, 0, 1), Y = (0, 1, 0) and Z = (-1, 0, 0); with mirroring on, Z
  // becomes (1, 0, 0).
  r.off = m.off;
  r.v1 = m.v3;
  r.v2 = m.v2;
  r.v3 = -m.v1;
  return r;
}

// Covers the rotation and, in dome mode, the colour correction. The shader, resolution and
// physical-sky snapshots are taken in Export instead, when the values are really written.
void OstrelSkyTranslator::StoreDirtySnapshot() {
  AbstractLightTranslator::StoreDirtySnapshot();
  _rotationSnapshot = RotationOf(GetElement());
  if (Mode() == kSkyKindDome) StoreColorCorrectSnapshot();
}

// The base class goes first because the tests here add to its flags. The rotation test must come
// before the physical-sky test, which reads the matrix bit.
void OstrelSkyTranslator::ComputeDirtyFlags() {
  AbstractLightTranslator::ComputeDirtyFlags();
  Int32& flags = _dirtyFlags;
  if (!(flags & kDirtyMatrix)) {
    const Matrix now = RotationOf(GetElement());
    if (now.v1 != _rotationSnapshot.v1 || now.v2 != _rotationSnapshot.v2 || now.v3 != _rotationSnapshot.v3)
      flags |= kDirtyMatrix;
  }
  if (!IsEnabled()) return;
  if (Mode() == kSkyKindDome) {
    BaseList2D* shader = ReadColorShader();
    RenderContext* context = GetRenderContext();
    AbstractTranslator* source = shader && context ? context->FindTranslator(shader) : nullptr;
    // A changed link is found by comparing pointers, a change inside the same shader through its
    // translator. A shader without a translator is noticed only when the link itself changes.
    if (shader != _colorShaderSnapshot || (source && (source->NeedsRebuild() || source->IsDirty())))
      flags |= kSkyUpdateFlush;
    if (IsColorCorrectChanged()) flags |= kSkyUpdateFlush;
  }
  // In physical mode GetGlobalMatrix returns the identity and the rotation lives in the sky node's
  // axes, so a turn changes the sky's image and needs the flush as well.
  if (Mode() == kSkyKindPhysical && ((flags & kDirtyMatrix) || ReadPhysicalSky() != _physicalSkySnapshot)) flags |= kSkyUpdateFlush;
  if (ReadResolution() != _resolutionSnapshot) flags |= kSkyUpdateFlush;
}

void OstrelSkyTranslator::OnUpdated() {
  RenderContext* context = GetRenderContext();
  if ((GetUpdateFlags() & kSkyUpdateFlush) && context) OxUniverseCacheFlush(context->GetUniverse(), OX_CACHE_SKYDOME_LIGHTS);
}

// Step 0 writes everything; later steps contribute only their matrix. In physical mode without a
// sub-translator, step 0 stops after the plain parameters, stores no resolution snapshot and skips
// the attribute string.
void OstrelSkyTranslator::Export(Int32 step) {
  OtNode* node = GetNode();
  BaseList2D* element = GetElement();
  if (!node || !element) return;
  const uint64_t started = OxProfileCounter();
  const BaseContainer* bc = element->GetDataInstance();
  bool wroteStep0 = step == 0;
  if (step == 0) {
    ExportAllParameters(node, element, 0);
    if (Mode() == kSkyKindDome) _colorShaderSnapshot = ReadColorShader();
    if (Mode() == kSkyKindPhysical) {
      if (!_physicalSky) {
        wroteStep0 = false;
      } else {
        LinkTranslatorOutput(_physicalSky, nullptr, ParamNames::kColor);
        _physicalSkySnapshot = ReadPhysicalSky();
      }
    }
    if (wroteStep0) {
      // Written only when the switch is off; a missing setting counts as on and leaves the node's
      // value alone.
      if (!bc->GetBool(SKY_CAMERA_ENABLED, true)) OxNodeSetFlt(node, ParamNames::kCamera, 0.0f);
      if (Mode() == kSkyKindDome && bc->GetBool(LIGHT_COLOR_CORRECT)) ExportColorCorrect(ParamNames::kColor);
      // A surface closure feeding the colour is the dome's shader instead.
      OxNodeSetPtr(node, ParamNames::kShader, nullptr);
      // Reads back whatever the steps above linked to the colour, so it must follow the parameter
      // export, the physical-sky link and the colour correction.
      OtNode* source = OxNodeGetLink(node, ParamNames::kColor);
      const OtNodeEntry* entry = source ? OxNodeGetNodeEntry(source) : nullptr;
      if (entry && OxNodeEntryGetOutputType(entry) == OX_TYPE_CLOSURE) {
        OxNodeSetPtr(node, ParamNames::kShader, source);
        // The closure now hangs on the shader input, so its colour link is removed and replaced by
        // constant white.
        OxNodeUnlink(node, ParamNames::kColor);
        OxNodeSetRGB(node, ParamNames::kColor, 1.0f, 1.0f, 1.0f);
      }
      ExportLightFilters();
      RenderContext* context = GetRenderContext();
      if (context && IsMotionBlurred()) {
        OxNodeSetFlt(node, ParamNames::kMotionStart, static_cast<float>(context->GetShutterStart()));
        OxNodeSetFlt(node, ParamNames::kMotionEnd, static_cast<float>(context->GetShutterEnd()));
      }
      ExportAovLightGroup(element);
      _resolutionSnapshot = ReadResolution();
    }
  }
  GetStepMatrix(step);
  // Comes after all other step 0 writes, so that a value in the user's string wins over the
  // exported one.
  if (wroteStep0) ApplyAttributeString(bc, SKY_ATTRIBUTES);
  OxProfileUpdate(started, OxProfileCounter(), "virtual void OstrelSkyTranslator::Export(int)", node);
}
