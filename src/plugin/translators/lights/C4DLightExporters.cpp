/*
 * Copies a host light's settings onto the renderer's light node, with one exporter class per light
 * kind and a factory that picks the class. The light translator asks its exporter for the node
 * entry name, passes the global matrix through AdjustMatrix and calls Export for a motion step.
 * The base Export writes colour, intensity and shadows at step 0, and subclasses call it first and
 * then add their shape. The mesh kind skips the base and instead remembers the translator of the
 * mesh it last exported, which its dirty test and its release on removal depend on. Settings are
 * read afresh through the translator, so the exporters hold no copy of them.
 */
#include "plugin/translators/lights/C4DLightExporters.h"

#include "c4d_baseobject.h"
#include "ox/types.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/lights/AbstractLightTranslator.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/translators/framework/PolygonShapeTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/OxNodeGraph.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Quarter turn about the local X axis: the host light shines along its Z axis where the
// renderer's cylinder and photometric lights use their Y axis.
Matrix QuarterTurnAboutX(const Matrix& m) {
  // The copy keeps the X axis and the position. For an identity matrix the new Y axis is (0, 0,
  // -1) and the new Z axis is (0, 1, 0), so the node's negative Y lies along the light's Z.
  // Negating just one of the swapped axes keeps the handedness; without the minus sign the result
  // would be a mirror image.
  Matrix r = m;
  r.v2 = -m.v3;
  r.v3 = m.v2;
  return r;
}

// Point, spot, disc and distant lights: colour, intensity and shadows only.
class PointLightExporter : public AbstractC4DLightExporter {
public:
  // The last argument is the factor the base Export applies to the brightness: a brightness of 1.0
  // becomes an intensity of 30 on a point light.
  explicit PointLightExporter(AbstractLightTranslator* t) : AbstractC4DLightExporter(t, kLightKindPoint, 30.0f) {}
  const char* GetNodeEntryName() const override { return EntryNames::kPointLight; }
};

class DistantLightExporter : public AbstractC4DLightExporter {
public:
  explicit DistantLightExporter(AbstractLightTranslator* t) : AbstractC4DLightExporter(t, kLightKindDistant, 1.0f) {}
  const char* GetNodeEntryName() const override { return EntryNames::kDistantLight; }
};

class SpotLightExporter : public AbstractC4DLightExporter {
public:
  explicit SpotLightExporter(AbstractLightTranslator* t) : AbstractC4DLightExporter(t, kLightKindSpot, 4.0f) {}
  const char* GetNodeEntryName() const override { return EntryNames::kSpotLight; }
  void Export(Int32 step) override {
    AbstractC4DLightExporter::Export(step);
    OtNode* node = Node();
    // The base Export does its own step test but cannot stop this method, so the test is repeated
    // here; the cone is written once, not per motion key.
    if (!node || step != 0) return;
    const float outer = static_cast<float>(RadToDeg(ReadFloat(LIGHT_DETAILS_OUTERANGLE)));
    const float inner = static_cast<float>(RadToDeg(ReadFloat(LIGHT_DETAILS_INNERANGLE)));
    OxNodeSetFlt(node, ParamNames::kConeAngle, outer);
    // The penumbra is the width of the soft rim, not the inner angle itself. With an outer angle
    // of 40 degrees and an inner one of 30 it is 10; with the inner cone switched off it is 0,
    // which gives a hard edge.
    OxNodeSetFlt(node, ParamNames::kPenumbraAngle, ReadBool(LIGHT_DETAILS_INNERCONE) ? outer - inner : 0.0f);
    ExportFloat(ParamNames::kAspectRatio, LIGHT_DETAILS_ASPECTRATIO);
  }
};

class QuadLightExporter : public AbstractC4DLightExporter {
public:
  explicit QuadLightExporter(AbstractLightTranslator* t) : AbstractC4DLightExporter(t, kLightKindQuad, 1.0f) {}
  const char* GetNodeEntryName() const override { return EntryNames::kQuadLight; }
  void Export(Int32 step) override {
    AbstractC4DLightExporter::Export(step);
    OtNode* node = Node();
    if (!node || step != 0) return;
    // Half sizes, because the quad is centred on the light's origin. A width of 200 and a height
    // of 100 at unit scale 1 give hw = 100 and hh = 50.
    const float hw = static_cast<float>(ReadFloat(LIGHT_AREADETAILS_SIZEX) * UnitScale() * 0.5);
    const float hh = static_cast<float>(ReadFloat(LIGHT_AREADETAILS_SIZEY) * UnitScale() * 0.5);
    // The corners run around the outline: (100, 50), (100, -50), (-100, -50), (-100, 50) for the
    // sizes above. Swapping two neighbours would make the outline cross itself.
    const OtVector corners[4] = {{hw, hh, 0.0f}, {hw, -hh, 0.0f}, {-hw, -hh, 0.0f}, {-hw, hh, 0.0f}};
    OtArray* array = OxArrayAllocate(4, 1, OX_TYPE_VECTOR);
    for (uint32_t i = 0; i < 4; ++i) OxArraySetVec(array, i, corners[i]);
    OxNodeSetArray(node, ParamNames::kVertices, array);
  }
  void OnUpdated() override {
    // Textured quads keep importance tables in the universe cache.
    if (RenderContext* context = _translator->GetRenderContext()) OxUniverseCacheFlush(context->GetUniverse(), OX_CACHE_QUAD_LIGHTS);
  }
};

class CylinderLightExporter : public AbstractC4DLightExporter {
public:
  explicit CylinderLightExporter(AbstractLightTranslator* t) : AbstractC4DLightExporter(t, kLightKindCylinder, 1.0f) {}
  const char* GetNodeEntryName() const override { return EntryNames::kCylinderLight; }
  void Export(Int32 step) override {
    AbstractC4DLightExporter::Export(step);
    OtNode* node = Node();
    if (!node || step != 0) return;
    // The length runs along the node's local Y axis, centred on the origin: 200 at unit scale 1
    // puts the ends at -100 and 100. AdjustMatrix then turns that axis to where the host light has
    // it, so the two must change together.
    const float h = static_cast<float>(ReadFloat(LIGHT_AREADETAILS_SIZEZ) * UnitScale());
    OxNodeSetVec(node, ParamNames::kBottom, 0.0f, -h * 0.5f, 0.0f);
    OxNodeSetVec(node, ParamNames::kTop, 0.0f, h * 0.5f, 0.0f);
    OxNodeSetFlt(node, ParamNames::kRadius, static_cast<float>(ReadFloat(LIGHT_AREADETAILS_RADIUS) * UnitScale()));
  }
  Matrix AdjustMatrix(const Matrix& global) override {
    // The size comes from the settings alone, so the object's scale is taken out.
    Matrix m = global;
    m.v1 = m.v1.GetNormalized();
    m.v2 = m.v2.GetNormalized();
    m.v3 = m.v3.GetNormalized();
    const Int32 shape = ReadInt32(LIGHT_AREADETAILS_SHAPE);
    if (shape == LIGHT_AREADETAILS_SHAPE_CYLINDER) return QuarterTurnAboutX(m);
    // The perpendicular form is a quarter turn about the local Z axis: the node's Y axis, along
    // which the cylinder lies, takes the light's X axis. For an identity matrix X becomes (0, -1,
    // 0) and Y becomes (1, 0, 0).
    if (shape == LIGHT_AREADETAILS_SHAPE_CYLINDER_PERPENDICULAR) {
      Matrix r = m;
      r.v1 = -m.v2;
      r.v2 = m.v1;
      return r;
    }
    // Reached when the area shape has already been changed but EnsureNode has not yet swapped this
    // exporter for one of the new kind.
    return m;
  }
};

class DiscLightExporter : public AbstractC4DLightExporter {
public:
  explicit DiscLightExporter(AbstractLightTranslator* t) : AbstractC4DLightExporter(t, kLightKindDisc, 1.0f) {}
  const char* GetNodeEntryName() const override { return EntryNames::kDiskLight; }
  void Export(Int32 step) override {
    AbstractC4DLightExporter::Export(step);
    OtNode* node = Node();
    if (!node || step != 0) return;
    // The radius is a length, so it is brought to render units like the other sizes.
    OxNodeSetFlt(node, ParamNames::kRadius, static_cast<float>(ReadFloat(LIGHT_AREADETAILS_RADIUS) * UnitScale()));
  }
};

class PhotometricLightExporter : public AbstractC4DLightExporter {
public:
  explicit PhotometricLightExporter(AbstractLightTranslator* t)
      : AbstractC4DLightExporter(t, kLightKindPhotometric, 1.0f) {}
  const char* GetNodeEntryName() const override { return EntryNames::kPhotometricLight; }
  void Export(Int32 step) override {
    AbstractC4DLightExporter::Export(step);
    OtNode* node = Node();
    BaseList2D* light = Light();
    if (!node || !light || step != 0) return;
    GeData file;
    light->GetParameter(DescID(LIGHT_PHOTOMETRIC_FILE), file);
    OxNodeSetStr(node, ParamNames::kFilename,
                 file.GetType() == DA_FILENAME ? FilenameToOtString(file.GetFilename()) : OtString(""));
    // This default stands when the light does not use its own intensity, or when the copy below
    // cannot be made. Divided by 710 it gives a factor of 10.
    double power = 7100.0;
    if (ReadBool(LIGHT_PHOTOMETRIC_USEINTENSITY)) {
      // Both branches end with the intensity expressed in unit 1, so that the division by 710
      // below means the same for each unit setting.
      if (ReadInt32(LIGHT_PHOTOMETRIC_UNITS) == 1) {
        power = ReadFloat(LIGHT_PHOTOMETRIC_INTENSITY);
      } else {
        // The host converts the intensity when its unit is set; a copy keeps the user's
        // light as it is.
        BaseList2D* copy = static_cast<BaseList2D*>(light->GetClone(COPYFLAGS_NONE, nullptr));
        if (copy) {
          copy->SetParameter(DescID(LIGHT_PHOTOMETRIC_UNITS), GeData(Int32(1)), static_cast<DESCFLAGS_SET>(4));
          GeData value;
          copy->GetParameter(DescID(LIGHT_PHOTOMETRIC_INTENSITY), value);
          power = value.GetFloat();
          // The clone belongs to this method and has to be freed here. Free takes the pointer by
          // reference, hence the named variable of the exact type.
          BaseObject* object = static_cast<BaseObject*>(copy);
          BaseObject::Free(object);
        }
      }
    }
    // Multiplies the intensity that the base Export has just written, so that call must come
    // first; without it the factor would pile up on the value of the previous export. A brightness
    // of 1.0 and a power of 1420 give 2.0.
    OxNodeSetFlt(node, ParamNames::kIntensity, static_cast<float>(power / 710.0) * OxNodeGetFlt(node, ParamNames::kIntensity));
  }
  Matrix AdjustMatrix(const Matrix& global) override { return QuarterTurnAboutX(global); }
};

// A dome around the scene; a surface closure on its colour is its shader instead.
class SkyDomeLightExporter : public AbstractC4DLightExporter {
public:
  explicit SkyDomeLightExporter(AbstractLightTranslator* t) : AbstractC4DLightExporter(t, kLightKindSkyDome, 1.0f) {}
  const char* GetNodeEntryName() const override { return EntryNames::kSkydomeLight; }
  void Export(Int32 step) override {
    AbstractC4DLightExporter::Export(step);
    OtNode* node = Node();
    if (!node) return;
    OxNodeSetPtr(node, ParamNames::kShader, nullptr);
    // Looks at what the colour export has linked, so it has to follow the base call. A plain
    // colour has no link and leaves source null.
    OtNode* source = OxNodeGetLink(node, ParamNames::kColor);
    const OtNodeEntry* entry = source ? OxNodeGetNodeEntry(source) : nullptr;
    if (entry && OxNodeEntryGetOutputType(entry) == OX_TYPE_CLOSURE) {
      OxNodeSetPtr(node, ParamNames::kShader, source);
      // The closure moves from the colour to the shader slot, and a neutral white takes its place
      // so that the colour no longer carries the closure.
      OxNodeUnlink(node, ParamNames::kColor);
      OxNodeSetRGB(node, ParamNames::kColor, 1.0f, 1.0f, 1.0f);
    }
  }
  void OnUpdated() override {
    // The dome's importance table lives in the universe cache.
    if (RenderContext* context = _translator->GetRenderContext()) OxUniverseCacheFlush(context->GetUniverse(), OX_CACHE_SKYDOME_LIGHTS);
  }
};

// The area light's object glows: its polymesh gets an emission shader, and the light takes
// the object's place and frame. No colour, intensity or shadow of its own.
class MeshLightExporter : public AbstractC4DLightExporter {
public:
  explicit MeshLightExporter(AbstractLightTranslator* t) : AbstractC4DLightExporter(t, kLightKindMesh, 30.0f) {}
  const char* GetNodeEntryName() const override { return EntryNames::kMeshLight; }
  AbstractTranslator* GetMeshTranslator() const override { return _meshTranslator; }

  // Ties the light to its present mesh in the graph. _meshTranslator still holds the mesh of the
  // last export, so comparing the two shows whether the link has moved on; in an interactive
  // render the old pair is then dropped. On the first call it is null and nothing is removed.
  void Init() override {
    BaseObject* mesh = _translator->GetMeshLightObject(false);
    AbstractTranslator* meshTranslator = mesh ? _translator->AcquireLinkedTranslator(mesh, false) : nullptr;
    TranslationGraph* graph = _translator->GetGraph();
    if (!graph) return;
    if (meshTranslator) graph->AddDependencyPair(meshTranslator, _translator);
    RenderContext* context = _translator->GetRenderContext();
    if (context && context->GetRenderKind() == RenderContext::kIpr && _meshTranslator &&
        _meshTranslator != meshTranslator)
      graph->RemoveDependencyPair(_meshTranslator, _translator);
  }

  void Export(Int32 step) override {
    OtNode* node = Node();
    if (!Light() || !node) return;
    RenderContext* context = _translator->GetRenderContext();
    BaseObject* mesh = _translator->GetMeshLightObject(false);
    // Refreshed before the step test, so it follows the linked mesh at each step; it becomes null
    // when the link is empty or the mesh has no translator.
    _meshTranslator = mesh && context ? context->FindTranslator(mesh) : nullptr;
    AbstractTranslator* source = _translator->GetMeshSourceTranslator();
    // A source translator set on the light wins over the linked mesh, even if it has no node yet.
    OtNode* meshNode = source ? source->GetNode() : _meshTranslator ? _meshTranslator->GetNode() : nullptr;
    if (step != 0) return;
    // A node that does not resolve to a polymesh is treated as no mesh at all: the pointer on the
    // light is cleared and the emission step below receives null.
    if (meshNode && !ResolvesToPolymesh(meshNode)) {
      RendererLogWarning("%s: only polymesh is valid in a mesh light!", OxNodeGetName(meshNode).c_str());
      meshNode = nullptr;
    }
    OxNodeSetPtr(node, ParamNames::kMesh, meshNode);
    // The emission settings live in the light's object tag.
    BaseList2D* light = Light();
    BaseTag* tag = light->IsInstanceOf(Obase) ? static_cast<BaseObject*>(light)->GetTag(kOstrelObjectTagId) : nullptr;
    const BaseContainer* data = tag ? tag->GetDataInstance() : nullptr;
    // Without an object tag emission counts as off and the strengths as 0, so the mesh is left
    // dark and hidden from the camera.
    _translator->CreateEmissionShader(meshNode, data && data->GetBool(LIGHT_MESH_EMIT),
                                      data && data->GetBool(LIGHT_MESH_OVERRIDE),
                                      data ? static_cast<Float32>(data->GetFloat(LIGHT_MESH_INTENSITY)) : 0.0f,
                                      data ? static_cast<Float32>(data->GetFloat(LIGHT_MESH_EXPOSURE)) : 0.0f);
  }

  void ComputeDirtyFlags() override {
    // The order matters: the pointer is tested for null, then looked up in the graph, and only
    // after that dereferenced on the next line.
    if (_translator->IsLinkCheckGuarded() || !_meshTranslator || !IsAlive()) return;
    if (!_meshTranslator->NeedsRebuild() && !_meshTranslator->IsDirty()) return;
    // kDirtyNotComputed is a marker, not a set of bits, so it is replaced rather than combined.
    // Otherwise earlier bits survive: a moved light (0x2) whose mesh changed ends up with 0x3.
    const Int32 flags = _translator->GetDirtyFlags();
    _translator->SetDirtyFlags(flags == kDirtyNotComputed ? kDirtyData : (flags | kDirtyData));
  }

  void OnQueuedForRemoval() override {
    // An instanced light leaves the mesh alone, and a mesh already waiting for a rebuild needs no
    // extra request.
    if (!_meshTranslator || _translator->IsInstanced() || !IsAlive() || _meshTranslator->NeedsRebuild()) return;
    // The geometry takes back its own shaders and visibility.
    Requeue(kGeometryDirtyMainShading | kGeometryDirtyVisibility);
  }

  Matrix AdjustMatrix(const Matrix& global) override {
    // The light's own matrix is ignored while a mesh is linked, since the emitting surface sits
    // where the mesh object is; it is used only when the link is empty.
    BaseObject* mesh = _translator->GetMeshLightObject(false);
    return mesh ? mesh->GetMg() : global;
  }

  // Sets the bits in the mesh translator's dirty word and queues it for update.
  void Requeue(Int32 bits) {
    // The caller must have checked that the translator is set and alive. The bits go in before the
    // propagation and the queueing, so that both see them.
    const Int32 flags = _meshTranslator->GetDirtyFlags();
    _meshTranslator->SetDirtyFlags(flags == kDirtyNotComputed ? bits : (flags | bits));
    _meshTranslator->PropagateUpdateFlags();
    if (TranslationGraph* graph = _translator->GetGraph()) graph->QueueUpdate(_meshTranslator);
  }
  // The mesh's translator may be gone when the mesh was deleted first.
  bool IsAlive() const {
    // Without a graph there is nothing to ask, and the translator counts as alive.
    TranslationGraph* graph = _translator->GetGraph();
    return !graph || graph->Contains(_meshTranslator);
  }

private:
  // Written only by Export, so between exports it names the mesh last exported, not necessarily
  // the linked one. The light translator compares the two through GetMeshTranslator to give a
  // released mesh its own export back.
  AbstractTranslator* _meshTranslator = nullptr;  // not owned
};

}  // namespace

BaseList2D* AbstractC4DLightExporter::Light() const { return _translator ? _translator->GetLightObject() : nullptr; }

OtNode* AbstractC4DLightExporter::Node() const { return _translator ? _translator->GetNode() : nullptr; }

Float AbstractC4DLightExporter::UnitScale() const {
  RenderContext* context = _translator ? _translator->GetRenderContext() : nullptr;
  // Without a context, lengths pass through unchanged.
  return context ? context->GetUnitScale() : 1.0;
}

Float AbstractC4DLightExporter::ReadFloat(Int32 id) const {
  GeData value;
  BaseList2D* light = Light();
  // A missing light or a failed read gives 0, which callers cannot tell from a setting that really
  // is 0.
  return light && light->GetParameter(DescID(id), value) ? value.GetFloat() : 0.0;
}

Int32 AbstractC4DLightExporter::ReadInt32(Int32 id) const {
  GeData value;
  BaseList2D* light = Light();
  return light && light->GetParameter(DescID(id), value) ? value.GetInt32() : 0;
}

// Goes through the integer read, so any non-zero value is true and a failed read is false.
bool AbstractC4DLightExporter::ReadBool(Int32 id) const { return ReadInt32(id) != 0; }

Vector AbstractC4DLightExporter::ReadVector(Int32 id) const {
  GeData value;
  BaseList2D* light = Light();
  // The type is checked as well, so a value that is not a vector yields the zero vector, which is
  // black for a colour.
  return light && light->GetParameter(DescID(id), value) && value.GetType() == DA_VECTOR ? value.GetVector() : Vector();
}

namespace {
// True only when the node's entry has a parameter set and that set knows the name; a gap anywhere
// on the way gives false, and the callers fall back to the plain value. The node must not be null.
bool HasDescriptor(AbstractLightTranslator* translator, OtNode* node, const char* name) {
  const OtNodeEntry* entry = OxNodeGetNodeEntry(node);
  TranslatorUtil* util = translator->GetTranslatorUtil();
  C4DOxParamSet* params = entry && util ? util->GetEntryParameters(OxNodeEntryGetName(entry).c_str()) : nullptr;
  return params && params->GetParamByEntry(entry, OtString(name));
}
}  // namespace

void AbstractC4DLightExporter::ExportColor(const char* name, Int32 id) {
  OtNode* node = Node();
  if (!node) return;
  if (HasDescriptor(_translator, node, name)) {
    _translator->ExportParameterByName(name, id, true);
    return;
  }
  const Vector c = ReadVector(id);
  OxNodeSetRGB(node, name, static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z));
}

void AbstractC4DLightExporter::ExportFloat(const char* name, Int32 id) {
  OtNode* node = Node();
  if (!node) return;
  if (HasDescriptor(_translator, node, name)) {
    _translator->ExportParameterByName(name, id, true);
    return;
  }
  OxNodeSetFlt(node, name, static_cast<float>(ReadFloat(id)));
}

// The translator exports the object tag's parameters before calling this, so what is written here
// replaces the tag's values of the same parameters.
void AbstractC4DLightExporter::Export(Int32 step) {
  OtNode* node = Node();
  if (!Light() || !node || step != 0) return;
  ExportColor(ParamNames::kColor, LIGHT_COLOR);
  // Set directly rather than through ExportFloat, because the brightness has to be multiplied by
  // the kind's factor: 0.5 on a spot light, whose factor is 4, gives 2.0.
  OxNodeSetFlt(node, ParamNames::kIntensity, static_cast<float>(ReadFloat(LIGHT_BRIGHTNESS)) * _intensityScale);
  // Type 0 means no shadow. The early return leaves shadow colour and density as they were, and a
  // failed read of the type ends up here too.
  if (ReadInt32(LIGHT_SHADOWTYPE) == 0) {
    OxNodeSetBool(node, ParamNames::kCastShadows, false);
    return;
  }
  ExportColor(ParamNames::kShadowColor, LIGHT_SHADOW_COLOR);
  ExportFloat(ParamNames::kShadowDensity, LIGHT_SHADOW_DENSITY);
  // Written explicitly because the node may still hold false from an earlier export with shadows
  // off.
  OxNodeSetBool(node, ParamNames::kCastShadows, true);
}

// The light translator calls this from its own constructor, so exporter constructors may only
// store the pointer and must not call through it. The result keeps that raw pointer and must not
// outlive the translator.
std::unique_ptr<AbstractC4DLightExporter> CreateC4DLightExporter(Int32 kind, AbstractLightTranslator* translator) {
  switch (kind) {
    case kLightKindPoint: return std::make_unique<PointLightExporter>(translator);
    case kLightKindSpot: return std::make_unique<SpotLightExporter>(translator);
    case kLightKindDistant: return std::make_unique<DistantLightExporter>(translator);
    case kLightKindQuad: return std::make_unique<QuadLightExporter>(translator);
    case kLightKindCylinder: return std::make_unique<CylinderLightExporter>(translator);
    case kLightKindDisc: return std::make_unique<DiscLightExporter>(translator);
    case kLightKindPhotometric: return std::make_unique<PhotometricLightExporter>(translator);
    case kLightKindMesh: return std::make_unique<MeshLightExporter>(translator);
    case kLightKindSkyDome: return std::make_unique<SkyDomeLightExporter>(translator);
    default: return nullptr;  // not a host light kind
  }
}
