/*
 * Exports a light object whose kind is read from its settings on each call, so many methods branch
 * on LightType(). Init and Export build the node, writing the general parameters first and the
 * values special to the kind over them. For updates, StoreDirtySnapshot keeps the values last
 * seen, ComputeDirtyFlags compares them with the current ones and raises flush bits, and OnUpdated
 * turns those bits into cache flushes. A mesh light also remembers its mesh's translator in
 * _meshTranslator, so that PropagateUpdateFlags and OnQueuedForRemoval can have the mesh export
 * its own shading again once the light releases it.
 */
#include "plugin/translators/lights/OxLightTranslator.h"

#include <string>

#include "c4d_baseobject.h"
#include "c4d_customdata.h"
#include "ox/types.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxLights.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/PolygonShapeTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/OxNodeGraph.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/documents/LightSettingIds.h"

namespace {

// The mesh geometry's own shading and visibility, re-exported once the light lets go of it.
constexpr Int32 kMeshShadingBits = kGeometryDirtyMainShading | kGeometryDirtyVisibility;

OtVector Vec(float x, float y, float z) { return OtVector{x, y, z}; }

}  // namespace

OxLightTranslator::OxLightTranslator(BaseList2D* element, RenderContext* context)
    : AbstractLightTranslator("OxLightTranslator", element, context) {}

Int32 OxLightTranslator::LightType() const {
  BaseList2D* element = GetElement();
  return element ? element->GetDataInstance()->GetInt32(OSTREL_LIGHT_TYPE) : 0;
}

// The element is tested first because LightType() answers 0 without one, and that 0 must not be
// taken for a kind.
bool OxLightTranslator::IsMeshLight() { return GetElement() && LightType() == EntryIds::kMeshLight; }

BaseObject* OxLightTranslator::GetMeshLightObject(bool useOverride) {
  RenderContext* context = GetRenderContext();
  // An instanced light may carry its own mesh link on the override object, so the link is read
  // from there when asked for and present, else from the element.
  BaseList2D* source = useOverride && GetOverrideObject() ? GetOverrideObject() : GetElement();
  BaseList2D* linked = context ? context->ResolveLink(ParamIds::kMeshLightMesh, source) : nullptr;
  return linked && linked->IsInstanceOf(Obase) ? static_cast<BaseObject*>(linked) : nullptr;
}

Int32 OxLightTranslator::GetLightLinkMode() {
  BaseList2D* element = GetElement();
  return element ? element->GetDataInstance()->GetInt32(LIGHT_LINK_MODE, 0) : 0;
}

InExcludeData* OxLightTranslator::GetLightLinkList() {
  BaseList2D* element = GetElement();
  if (!element) return nullptr;
  return static_cast<InExcludeData*>(element->GetDataInstance()->GetCustomDataType(LIGHT_LINKS, CUSTOMDATATYPE_INEXCLUDE_LIST));
}

const char* OxLightTranslator::GetNodeEntryName() {
  if (!GetElement()) return nullptr;
  const Int32 type = LightType();
  // Portals have no entry of their own here: they are quad lights that Export marks as portal.
  if (type == EntryIds::kLightPortal) return EntryNames::kQuadLight;
  // Kept in a member because the caller receives a bare pointer into the string. The next call may
  // overwrite it, so the pointer must not be held for long.
  _entryName = StringToStdString(C4DOxLights::GetInstance(true)->GetEntryName(type));
  return _entryName.c_str();
}

// The key count is narrowed to eight bits on its way to the parameter export, so it has to stay
// between 0 and 255.
void OxLightTranslator::PrepareMotionKeys(Int32 keyCount) {
  AbstractLightTranslator::PrepareMotionKeys(keyCount);
  if (OtNode* node = GetNode(); node && GetElement())
    SharedTranslatorUtil()->ExportHostParameters(node, GetElement(), static_cast<uint8_t>(keyCount));
}

void OxLightTranslator::Init() {
  AbstractLightTranslator::Init();
  if (!IsMeshLight()) return;
  RenderContext* context = GetRenderContext();
  TranslationGraph* graph = GetGraph();
  BaseObject* mesh = GetMeshLightObject(false);
  AbstractTranslator* meshTranslator = mesh && context ? context->FindTranslator(mesh) : nullptr;
  if (graph && meshTranslator) graph->AddDependencyPair(meshTranslator, this);
  // Only an interactive render can see the mesh change between two exports. Elsewhere the
  // dependency added above is enough and _meshTranslator is left alone.
  if (!context || context->GetRenderKind() != RenderContext::kIpr || meshTranslator == _meshTranslator) return;
  // The former translator may have been deleted with its mesh, so the graph is asked whether it
  // still holds the pointer before the pointer is used. If it does, that mesh is released from
  // this light and queued for another export.
  if (graph && _meshTranslator && graph->Contains(_meshTranslator)) {
    graph->RemoveDependencyPair(_meshTranslator, this);
    graph->QueueUpdate(_meshTranslator);
  }
  _meshTranslator = meshTranslator;
}

Matrix OxLightTranslator::GetGlobalMatrix() {
  const Matrix m = AbstractLightTranslator::GetGlobalMatrix();
  BaseList2D* element = GetElement();
  if (!element) return m;
  const Int32 type = LightType();
  const BaseContainer* data = element->GetDataInstance();
  // The axes are read from m and written to r: swapping them in place would read an axis that had
  // just been overwritten.
  Matrix r = m;
  if (type == EntryIds::kPhotometricLight && data->GetBool(OSTREL_LIGHT_PHOTOMETRIC_ORIENTATION, true)) {
    // Photometric profiles point down their Y axis; the light shines along its Z axis.
    r.v2 = -m.v3;
    // With an identity matrix v2 becomes (0, 0, -1) and v3 becomes (0, 1, 0), so the profile's
    // downward axis, minus Y, lands on plus Z. The pair is a rotation, with no mirroring.
    r.v3 = m.v2;
  } else if (type == EntryIds::kSkydomeLight) {
    // The latitude-longitude seam sits on the renderer's X axis: a quarter turn about Y, or
    // with the flip a mirror that swaps X and Z.
    r.v1 = m.v3;
    // With an identity matrix v1 becomes (0, 0, 1) and v3 becomes (-1, 0, 0), a rotation. With the
    // mirror setting v3 is (1, 0, 0) instead, which reverses the handedness of the frame.
    r.v3 = data->GetBool(LIGHT_SKYDOME_MIRROR) ? m.v1 : -m.v1;
  }
  return r;
}

void OxLightTranslator::Export(Int32 step) {
  // Cleared before the early return, so that a light of a kind without a colour shader keeps no
  // pointer from an earlier export.
  _colorShader = nullptr;
  OtNode* node = GetNode();
  BaseList2D* object = GetLightObject();
  if (!node || !object) return;
  const uint64_t started = OxProfileCounter();
  const Int32 type = LightType();
  const float unitScale = GetRenderContext() ? static_cast<float>(GetRenderContext()->GetUnitScale()) : 1.0f;

  if (type == EntryIds::kLightPortal) {
    // A portal only shapes the sky's sampling: no light of its own.
    if (step == 0) {
      ExportQuad(node, ParamIds::kLightPortalWidth, ParamIds::kLightPortalHeight);
      OxNodeSetBool(node, "portal", true);
    }
    // This branch does not run the base class's Export, so the matrix has to be written here, once
    // per step.
    GetStepMatrix(step);
    if (step == 0) ExportElementValueParameter();
  } else {
    // Comes before the kind's own values, which would otherwise be overwritten by the general
    // parameters of this step.
    ExportAllParameters(node, object, step);
    if (step == 0) {
      const Matrix global = GetGlobalMatrix();
      // The kinds below are described in a local frame around the origin; the object's place in
      // the scene is left to the node's matrix.
      if (type == EntryIds::kPointLight) {
        OxNodeSetVec(node, ParamNames::kPosition, 0.0f, 0.0f, 0.0f);
      } else if (type == EntryIds::kSpotLight) {
        OxNodeSetVec(node, ParamNames::kPosition, 0.0f, 0.0f, 0.0f);
        OxNodeSetVec(node, "look_at", 0.0f, 0.0f, -1.0f);
        OxNodeSetVec(node, "up", 0.0f, 1.0f, 0.0f);
      } else if (type == EntryIds::kDistantLight) {
        OxNodeSetVec(node, "direction", 0.0f, 0.0f, -1.0f);
      } else if (type == EntryIds::kDiskLight) {
        // The radius follows the object's scale in its own plane.
        const float r = static_cast<float>(object->GetDataInstance()->GetFloat(ParamIds::kDiskLightCustomRadius) * unitScale);
        // The disk lies in the XY plane, so the lengths of these two axes are averaged by the 0.5
        // below. A radius of 50 at unit scale 1, scaled by 2 in X and 1 in Y, gives 50 * 3 * 0.5 =
        // 75: an uneven scale still yields a circle.
        const float axes = static_cast<float>(global.v1.GetLength() + global.v2.GetLength());
        OxNodeSetVec(node, ParamNames::kPosition, 0.0f, 0.0f, 0.0f);
        OxNodeSetVec(node, "direction", 0.0f, 0.0f, -1.0f);
        OxNodeSetFlt(node, ParamNames::kRadius, r * axes * 0.5f);
      } else if (type == EntryIds::kCylinderLight) {
        const BaseContainer* data = object->GetDataInstance();
        const float h = static_cast<float>(data->GetFloat(ParamIds::kCylinderLightHeight) * unitScale);
        const float r = static_cast<float>(data->GetFloat(ParamIds::kCylinderLightCustomRadius) * unitScale);
        // The cylinder runs along Y, so its radius takes the mean scale of X and Z. The Y scale is
        // left out of both the radius and the two end points.
        const float axes = static_cast<float>(global.v1.GetLength() + global.v3.GetLength());
        // The height is split evenly around the origin: 200 gives ends at -100 and 100.
        OxNodeSetVec(node, ParamNames::kBottom, 0.0f, -h * 0.5f, 0.0f);
        OxNodeSetVec(node, ParamNames::kTop, 0.0f, h * 0.5f, 0.0f);
        OxNodeSetFlt(node, ParamNames::kRadius, r * axes * 0.5f);
      } else if (type == EntryIds::kQuadLight) {
        ExportQuad(node, ParamIds::kQuadLightWidth, ParamIds::kQuadLightHeight);
        if (object->GetDataInstance()->GetBool(LIGHT_COLOR_CORRECT)) ExportColorCorrect(ParamNames::kColor);
        // Remembered for IsColorShaderChanged, which compares it with the shader linked at the
        // next check.
        _colorShader = GetLightParameterShader(object, ParamIds::kQuadLightColor);
      } else if (type == EntryIds::kSkydomeLight) {
        ExportSkyDome(node);
      } else if (type == EntryIds::kMeshLight) {
        ExportMeshLight(node);
      }
    }
    AbstractLightTranslator::Export(step);
    if (step == 0) {
      ExportElementValueParameter();
      // Applied after the translated parameters, so that these do not overwrite what the attribute
      // text sets.
      ApplyAttributeString(object->GetDataInstance(), LIGHT_ATTRIBUTES);
      ExportAovLightGroup(object);
    }
  }
  if (OxProfileCounter() != started)
    OxProfileUpdate(started, OxProfileCounter(), "virtual void OxLightTranslator::Export(int)", node);
}

// Sizes are halved because the quad is centred on the origin: width 200 and height 100 at unit
// scale 0.01 give hw = 1 and hh = 0.5. Neighbouring entries of the array must share an edge, so
// the corners go round the outline; swapping two of them would cross the quad. The element must
// not be null.
void OxLightTranslator::ExportQuad(OtNode* node, Int32 widthId, Int32 heightId) {
  const BaseContainer* data = GetElement()->GetDataInstance();
  const double unitScale = GetRenderContext() ? GetRenderContext()->GetUnitScale() : 1.0;
  const float hw = static_cast<float>(0.5 * data->GetFloat(widthId) * unitScale);
  const float hh = static_cast<float>(0.5 * data->GetFloat(heightId) * unitScale);
  OtArray* vertices = OxArrayAllocate(4, 1, OX_TYPE_VECTOR);
  OxArraySetVec(vertices, 0, Vec(-hw, -hh, 0.0f));
  OxArraySetVec(vertices, 1, Vec(-hw, hh, 0.0f));
  OxArraySetVec(vertices, 2, Vec(hw, hh, 0.0f));
  OxArraySetVec(vertices, 3, Vec(hw, -hh, 0.0f));
  OxNodeSetArray(node, ParamNames::kVertices, vertices);
}

void OxLightTranslator::ExportSkyDome(OtNode* node) {
  BaseList2D* object = GetElement();
  if (object->GetDataInstance()->GetBool(LIGHT_COLOR_CORRECT)) ExportColorCorrect(ParamNames::kColor);
  // An earlier export may have set a shader; without this reset it would stay after the closure
  // was unlinked from the colour.
  OxNodeSetPtr(node, ParamNames::kShader, nullptr);
  // A surface closure feeding the colour is the dome's shader instead.
  OtNode* source = OxNodeGetLink(node, ParamNames::kColor);
  // Read after the colour correction, so a node that it places on the colour is the one examined
  // here.
  const OtNodeEntry* entry = source ? OxNodeGetNodeEntry(source) : nullptr;
  if (entry && OxNodeEntryGetOutputType(entry) == OX_TYPE_CLOSURE) {
    OxNodeSetPtr(node, ParamNames::kShader, source);
    // The source was fetched beforehand, so the link can be cut without losing it. The colour then
    // needs a plain value again, and white is given.
    OxNodeUnlink(node, ParamNames::kColor);
    OxNodeSetRGB(node, ParamNames::kColor, 1.0f, 1.0f, 1.0f);
  }
  _colorShader = GetLightParameterShader(object, ParamIds::kSkydomeLightColor);
  _skyResolution = object->GetDataInstance()->GetFloat(ParamIds::kSkydomeLightResolution);
}

void OxLightTranslator::ExportMeshLight(OtNode* node) {
  BaseList2D* object = GetElement();
  AbstractTranslator* source = GetMeshSourceTranslator();
  // Without a source node the pointer written by ExportAllParameters stands. Reading it back from
  // the node lets the type check below cover both cases.
  if (source && source->GetNode()) OxNodeSetPtr(node, ParamNames::kMesh, source->GetNode());
  auto* mesh = static_cast<OtNode*>(OxNodeGetPtr(node, ParamNames::kMesh));
  const BaseContainer* data = object->GetDataInstance();
  if (mesh && ResolvesToPolymesh(mesh)) {
    // An instanced light leaves the mesh's shading alone, and for the same reason
    // PropagateUpdateFlags and OnQueuedForRemoval do not ask for its restoration.
    if (!IsInstanced())
      CreateEmissionShader(mesh, data->GetBool(LIGHT_MESH_EMIT), data->GetBool(LIGHT_MESH_OVERRIDE),
                           static_cast<Float32>(data->GetFloat(LIGHT_MESH_INTENSITY)),
                           static_cast<Float32>(data->GetFloat(LIGHT_MESH_EXPOSURE)));
  } else if (mesh) {
    RendererLogWarning("%s: only polymesh is allowed as mesh of a mesh light", OxNodeGetName(mesh).c_str());
    // The unsuitable node is taken off again, so the light is left without a mesh instead of
    // pointing to one of the wrong type.
    OxNodeSetPtr(node, ParamNames::kMesh, nullptr);
  }
  if (data->GetBool(LIGHT_COLOR_CORRECT)) ExportColorCorrect(ParamNames::kColor);
}

// ---- interactive render ----

void OxLightTranslator::StoreDirtySnapshot() {
  AbstractLightTranslator::StoreDirtySnapshot();
  // All values are reset before the kind is looked at. Otherwise a light switched from sky dome to
  // another kind would carry the dome's values into the next comparison.
  _skyResolution = 0.0;
  _meshTranslator = nullptr;
  _colorShader = nullptr;
  _temperatureMultiply = false;
  _temperature = 0.0;
  _colorValue = Vector();
  BaseList2D* object = GetElement();
  if (!object) return;
  const Int32 type = LightType();
  if (type == EntryIds::kMeshLight) {
    BaseObject* mesh = GetMeshLightObject(false);
    _meshTranslator = mesh && GetRenderContext() ? GetRenderContext()->FindTranslator(mesh) : nullptr;
    // Mesh lights are compared through their mesh's translator only, so no colour values are
    // stored for them.
    return;
  }
  const BaseContainer* data = object->GetDataInstance();
  Int32 colorId = 0;
  if (type == EntryIds::kQuadLight) {
    colorId = ParamIds::kQuadLightColor;
  } else if (type == EntryIds::kSkydomeLight) {
    colorId = ParamIds::kSkydomeLightColor;
    _skyResolution = data->GetFloat(ParamIds::kSkydomeLightResolution);
  } else {
    return;
  }
  _colorShader = GetLightParameterShader(object, colorId);
  // Stored only while the temperature is in use. With it off, _temperatureMultiply stays false,
  // which IsTemperatureColorChanged reads as a temperature that did not multiply the colour.
  if (data->GetBool(LIGHT_USE_TEMPERATURE)) {
    _temperatureMultiply = data->GetBool(LIGHT_TEMPERATURE_MULTIPLY);
    _temperature = data->GetFloat(LIGHT_TEMPERATURE);
    _colorValue = data->GetVector(colorId);
  }
  StoreColorCorrectSnapshot();
}

// Reports changes that matter while the temperature multiplies the colour. Switched off, it counts
// as changed only if it multiplied before; if it multiplies neither then nor now, the answer is
// false. When both states multiply, the values decide: a stored 6500 against a current 5000 gives
// true. The element must exist, which ComputeDirtyFlags checks.
bool OxLightTranslator::IsTemperatureColorChanged(Int32 colorId) {
  const BaseContainer* data = GetElement()->GetDataInstance();
  if (!data->GetBool(LIGHT_USE_TEMPERATURE)) return _temperatureMultiply;
  const bool multiply = data->GetBool(LIGHT_TEMPERATURE_MULTIPLY);
  if (multiply != _temperatureMultiply) return true;
  if (!multiply) return false;
  return data->GetFloat(LIGHT_TEMPERATURE) != _temperature || data->GetVector(colorId) != _colorValue;
}

// A different shader counts as a change at once. For the same shader its translator is asked, and
// a shader without a translator counts as unchanged.
bool OxLightTranslator::IsColorShaderChanged(Int32 colorId) {
  BaseList2D* shader = GetLightParameterShader(GetElement(), colorId);
  if (shader != _colorShader) return true;
  AbstractTranslator* translator = shader && GetRenderContext() ? GetRenderContext()->FindTranslator(shader) : nullptr;
  return translator && (translator->NeedsRebuild() || translator->IsDirty());
}

void OxLightTranslator::ComputeDirtyFlags() {
  AbstractLightTranslator::ComputeDirtyFlags();
  if (!GetElement()) return;
  const Int32 type = LightType();
  if (type == EntryIds::kMeshLight) {
    TranslationGraph* graph = GetGraph();
    // Tested before the translator is dereferenced below, since the mesh may have been deleted and
    // its translator with it. Without a graph to ask, a set pointer is taken as valid.
    const bool alive = _meshTranslator && (!graph || graph->Contains(_meshTranslator));
    if (!IsLinkCheckGuarded() && alive && (_meshTranslator->NeedsRebuild() || _meshTranslator->IsDirty()))
      _dirtyFlags |= kDirtyData;
  } else if (type == EntryIds::kSkydomeLight) {
    // These values shape what the renderer caches for sky domes, so a change raises the flush bit
    // that OnUpdated looks for.
    if (IsColorShaderChanged(ParamIds::kSkydomeLightColor) ||
        GetElement()->GetDataInstance()->GetFloat(ParamIds::kSkydomeLightResolution) != _skyResolution ||
        IsTemperatureColorChanged(ParamIds::kSkydomeLightColor) || IsColorCorrectChanged())
      _dirtyFlags |= kSkyDomeFlush;
  } else if (type == EntryIds::kQuadLight) {
    if (IsColorShaderChanged(ParamIds::kQuadLightColor) || IsTemperatureColorChanged(ParamIds::kQuadLightColor) || IsColorCorrectChanged())
      _dirtyFlags |= kQuadLightFlush;
  }
}

// Each bit flushes the cache of its own light kind; an update that carries neither leaves both
// caches in place.
void OxLightTranslator::OnUpdated() {
  RenderContext* context = GetRenderContext();
  if (!context) return;
  if (GetUpdateFlags() & kSkyDomeFlush) OxUniverseCacheFlush(context->GetUniverse(), OX_CACHE_SKYDOME_LIGHTS);
  if (GetUpdateFlags() & kQuadLightFlush) OxUniverseCacheFlush(context->GetUniverse(), OX_CACHE_QUAD_LIGHTS);
}

void OxLightTranslator::RequeueMesh() {
  const Int32 flags = _meshTranslator->GetDirtyFlags();
  // The not-computed state is a marker and not a set of bits, so it is replaced by the shading
  // bits instead of being combined with them. _meshTranslator must be set and still alive; both
  // callers check this first.
  _meshTranslator->SetDirtyFlags(flags == kDirtyNotComputed ? kMeshShadingBits : (flags | kMeshShadingBits));
  _meshTranslator->PropagateUpdateFlags();
  if (TranslationGraph* graph = GetGraph()) graph->QueueUpdate(_meshTranslator);
}

void OxLightTranslator::PropagateUpdateFlags() {
  TranslationGraph* graph = GetGraph();
  // The mesh's translator may be gone already when the mesh was deleted first.
  if (_meshTranslator && !IsInstanced() && (!graph || graph->Contains(_meshTranslator))) {
    BaseObject* mesh = GetMeshLightObject(false);
    AbstractTranslator* current = mesh && GetRenderContext() ? GetRenderContext()->FindTranslator(mesh) : nullptr;
    // _meshTranslator is still the mesh of the last snapshot and current the one linked now, null
    // if the link was cleared. A translator due for a rebuild is exempt, as it will export in full
    // anyway.
    const bool meshChanged = _meshTranslator != current && !_meshTranslator->NeedsRebuild();
    // Three cases release the old mesh or alter its glow: the light is no longer a mesh light, it
    // was switched on or off, or it links to another mesh.
    if (!IsMeshLight() || IsEnabled() != _snapshotEnabled || meshChanged) RequeueMesh();
  }
  AbstractLightTranslator::PropagateUpdateFlags();
}

void OxLightTranslator::OnQueuedForRemoval() {
  TranslationGraph* graph = GetGraph();
  // The mesh outlives the light here, so it has to export its own shaders and visibility again.
  // The request is dropped for a mesh that is gone or about to be rebuilt.
  if (_meshTranslator && !IsInstanced() && (!graph || graph->Contains(_meshTranslator)) &&
      !_meshTranslator->NeedsRebuild())
    RequeueMesh();
  AbstractLightTranslator::OnQueuedForRemoval();
}
