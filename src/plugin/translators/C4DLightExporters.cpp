/*
 * Writes the settings of a host light to its renderer light node. CreateC4DLightExporter picks an
 * exporter by light kind, and the exporter reaches both the host light and the node through its
 * translator. The shared Export writes colour, intensity and shadows, and several kinds then add
 * settings of their own. Those kinds call the shared Export first, which the photometric one
 * depends on because it multiplies the intensity already written. Settings are written at motion
 * step 0 only, and the sizes of area lights are multiplied by the context's unit scale.
 */
#include "plugin/translators/C4DLightExporters.h"

#include "c4d_baseobject.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/render/RenderContext.h"
#include "plugin/translators/AbstractLightTranslator.h"
#include "plugin/translators/TranslatorUtil.h"
#include "plugin/util/ValueConversions.h"

namespace {

// Degrees per radian, 180 / pi: the host keeps angles in radians, so 1.0472 becomes about 60.
constexpr double kRadToDeg = 57.29577951308232;

// Quarter turn about the local X axis: the host light shines along its Z axis where the
// renderer's cylinder and photometric lights use their Y axis.
Matrix QuarterTurnAboutX(const Matrix& m) {
  Matrix r = m;
  // For an identity matrix the new Y axis is (0, 0, -1) and the new Z axis is (0, 1, 0). The minus
  // sign keeps the handedness; without it the matrix would mirror. The position stays as it was.
  r.v2 = -m.v3;
  r.v3 = m.v2;
  return r;
}

// Point, spot, disc and distant lights: colour, intensity and shadows only.
class PointLightExporter : public AbstractC4DLightExporter {
public:
  explicit PointLightExporter(AbstractLightTranslator* t) : AbstractC4DLightExporter(t, kLightKindPoint, 30.0f) {}
  const char* GetNodeEntryName() const override { return "point_light"; }
};

class DistantLightExporter : public AbstractC4DLightExporter {
public:
  explicit DistantLightExporter(AbstractLightTranslator* t) : AbstractC4DLightExporter(t, kLightKindDistant, 1.0f) {}
  const char* GetNodeEntryName() const override { return "distant_light"; }
};

class SpotLightExporter : public AbstractC4DLightExporter {
public:
  explicit SpotLightExporter(AbstractLightTranslator* t) : AbstractC4DLightExporter(t, kLightKindSpot, 4.0f) {}
  const char* GetNodeEntryName() const override { return "spot_light"; }
  void Export(Int32 step) override {
    AbstractC4DLightExporter::Export(step);
    OtNode* node = Node();
    // An early return inside the shared Export does not end this method, so node and step are
    // tested again.
    if (!node || step != 0) return;
    const float outer = static_cast<float>(ReadFloat(LIGHT_DETAILS_OUTERANGLE) * kRadToDeg);
    const float inner = static_cast<float>(ReadFloat(LIGHT_DETAILS_INNERANGLE) * kRadToDeg);
    OxNodeSetFlt(node, "cone_angle", outer);
    // The penumbra is the outer angle less the inner one: 60 and 40 give 20. With the inner cone
    // switched off it is 0, whatever inner angle is stored.
    OxNodeSetFlt(node, "penumbra_angle", ReadBool(LIGHT_DETAILS_INNERCONE) ? outer - inner : 0.0f);
    ExportFloat("aspect_ratio", LIGHT_DETAILS_ASPECTRATIO);
  }
};

class QuadLightExporter : public AbstractC4DLightExporter {
public:
  explicit QuadLightExporter(AbstractLightTranslator* t) : AbstractC4DLightExporter(t, kLightKindQuad, 1.0f) {}
  const char* GetNodeEntryName() const override { return "quad_light"; }
  void Export(Int32 step) override {
    AbstractC4DLightExporter::Export(step);
    OtNode* node = Node();
    if (!node || step != 0) return;
    // Half sizes, because the quad is centred on the origin: a size of 200 at unit scale 0.01
    // gives 1.0, so the corners lie at -1 and 1.
    const float hw = static_cast<float>(ReadFloat(LIGHT_AREADETAILS_SIZEX) * UnitScale() * 0.5);
    const float hh = static_cast<float>(ReadFloat(LIGHT_AREADETAILS_SIZEY) * UnitScale() * 0.5);
    // The corners run around the edge, not across it; swapping two neighbours would make the
    // outline cross itself.
    const OtVector corners[4] = {{hw, hh, 0.0f}, {hw, -hh, 0.0f}, {-hw, -hh, 0.0f}, {-hw, hh, 0.0f}};
    OtArray* array = OxArrayAllocate(4, 1, OX_TYPE_VECTOR);
    for (uint32_t i = 0; i < 4; ++i) OxArraySetVec(array, i, corners[i]);
    OxNodeSetArray(node, "vertices", array);
  }
  void OnUpdated() override {
    // Textured quads keep importance tables in the universe cache.
    if (RenderContext* context = _translator->GetRenderContext()) OxUniverseCacheFlush(context->GetUniverse(), 4);
  }
};

class CylinderLightExporter : public AbstractC4DLightExporter {
public:
  explicit CylinderLightExporter(AbstractLightTranslator* t) : AbstractC4DLightExporter(t, kLightKindCylinder, 1.0f) {}
  const char* GetNodeEntryName() const override { return "cylinder_light"; }
  void Export(Int32 step) override {
    AbstractC4DLightExporter::Export(step);
    OtNode* node = Node();
    if (!node || step != 0) return;
    const float h = static_cast<float>(ReadFloat(LIGHT_AREADETAILS_SIZEZ) * UnitScale());
    // Centred on the origin along Y: a height of 2 runs from -1 to 1. AdjustMatrix then turns this
    // axis to suit the shape.
    OxNodeSetVec(node, "bottom", 0.0f, -h * 0.5f, 0.0f);
    OxNodeSetVec(node, "top", 0.0f, h * 0.5f, 0.0f);
    OxNodeSetFlt(node, "radius", static_cast<float>(ReadFloat(LIGHT_AREADETAILS_RADIUS) * UnitScale()));
  }
  Matrix AdjustMatrix(const Matrix& global) override {
    // The size comes from the settings alone, so the object's scale is taken out.
    Matrix m = global;
    m.v1 = m.v1.GetNormalized();
    m.v2 = m.v2.GetNormalized();
    m.v3 = m.v3.GetNormalized();
    // The shape decides which object axis the cylinder's Y axis follows: the negative Z axis for
    // 3, the X axis for 8, and Y itself for other values.
    const Int32 shape = ReadInt32(LIGHT_AREADETAILS_SHAPE);
    if (shape == 3) return QuarterTurnAboutX(m);
    if (shape == 8) {
      Matrix r = m;
      // A quarter turn about the local Z axis; the minus sign again keeps the matrix from
      // mirroring.
      r.v1 = -m.v2;
      r.v2 = m.v1;
      return r;
    }
    return m;
  }
};

class DiscLightExporter : public AbstractC4DLightExporter {
public:
  explicit DiscLightExporter(AbstractLightTranslator* t) : AbstractC4DLightExporter(t, kLightKindDisc, 1.0f) {}
  const char* GetNodeEntryName() const override { return "disk_light"; }
  void Export(Int32 step) override {
    AbstractC4DLightExporter::Export(step);
    OtNode* node = Node();
    if (!node || step != 0) return;
    OxNodeSetFlt(node, "radius", static_cast<float>(ReadFloat(LIGHT_AREADETAILS_RADIUS) * UnitScale()));
  }
};

class PhotometricLightExporter : public AbstractC4DLightExporter {
public:
  explicit PhotometricLightExporter(AbstractLightTranslator* t)
      : AbstractC4DLightExporter(t, kLightKindPhotometric, 1.0f) {}
  const char* GetNodeEntryName() const override { return "photometric_light"; }
  void Export(Int32 step) override {
    AbstractC4DLightExporter::Export(step);
    OtNode* node = Node();
    BaseList2D* light = Light();
    if (!node || !light || step != 0) return;
    GeData file;
    light->GetParameter(DescID(LIGHT_PHOTOMETRIC_FILE), file);
    OxNodeSetStr(node, "filename", file.GetType() == DA_FILENAME ? FilenameToOtString(file.GetFilename()) : OtString(""));
    // Used when the light does not override the file's intensity, and also when the copy below
    // cannot be made. It gives a factor of 7100 / 710 = 10.
    double power = 7100.0;
    if (ReadBool(LIGHT_PHOTOMETRIC_USEINTENSITY)) {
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
          // Free takes its pointer by reference, so it needs a BaseObject variable and not a cast
          // expression.
          BaseObject* object = static_cast<BaseObject*>(copy);
          BaseObject::Free(object);
        }
      }
    }
    // Reads back the intensity that the shared Export wrote from the brightness and multiplies it.
    // A power of 1420 with intensity 0.5 gives 2 * 0.5 = 1.0, so this has to run after the shared
    // Export.
    OxNodeSetFlt(node, "intensity", static_cast<float>(power / 710.0) * OxNodeGetFlt(node, "intensity"));
  }
  Matrix AdjustMatrix(const Matrix& global) override { return QuarterTurnAboutX(global); }
};

}  // namespace

BaseList2D* AbstractC4DLightExporter::Light() const { return _translator ? _translator->GetLightObject() : nullptr; }

OtNode* AbstractC4DLightExporter::Node() const { return _translator ? _translator->GetNode() : nullptr; }

Float AbstractC4DLightExporter::UnitScale() const {
  RenderContext* context = _translator ? _translator->GetRenderContext() : nullptr;
  return context ? context->GetUnitScale() : 1.0;
}

Float AbstractC4DLightExporter::ReadFloat(Int32 id) const {
  GeData value;
  BaseList2D* light = Light();
  // A missing light or a parameter that cannot be read gives 0, so callers need no check of their
  // own.
  return light && light->GetParameter(DescID(id), value) ? value.GetFloat() : 0.0;
}

Int32 AbstractC4DLightExporter::ReadInt32(Int32 id) const {
  GeData value;
  BaseList2D* light = Light();
  return light && light->GetParameter(DescID(id), value) ? value.GetInt32() : 0;
}

bool AbstractC4DLightExporter::ReadBool(Int32 id) const { return ReadInt32(id) != 0; }

Vector AbstractC4DLightExporter::ReadVector(Int32 id) const {
  GeData value;
  BaseList2D* light = Light();
  // The type is checked before the vector is taken; anything else gives the zero vector, which is
  // black for a colour.
  return light && light->GetParameter(DescID(id), value) && value.GetType() == DA_VECTOR ? value.GetVector() : Vector();
}

namespace {
// Tells whether the entry of this node has a parameter description of that name. A missing entry,
// utility or parameter set counts as no.
bool HasDescriptor(AbstractLightTranslator* translator, OtNode* node, const char* name) {
  const OtNodeEntry* entry = OxNodeGetNodeEntry(node);
  TranslatorUtil* util = translator->GetTranslatorUtil();
  C4DOxParamSet* params = entry && util ? util->GetEntryParameters(OxNodeEntryGetName(entry).c_str()) : nullptr;
  return params && params->GetParamByEntry(entry, OtString(name));
}
}  // namespace

// Prefers the translator's own parameter export when the node entry describes the parameter, and
// otherwise writes the plain colour value. ExportFloat makes the same choice for numbers.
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

void AbstractC4DLightExporter::Export(Int32 step) {
  OtNode* node = Node();
  if (!Light() || !node || step != 0) return;
  ExportColor("color", LIGHT_COLOR);
  // The scale differs by kind, 30 for point lights, 4 for spots and 1 for the others, so a
  // brightness of 0.5 becomes 15, 2 or 0.5.
  OxNodeSetFlt(node, "intensity", static_cast<float>(ReadFloat(LIGHT_BRIGHTNESS)) * _intensityScale);
  // Without shadows the method ends here, and the shadow colour and density on the node are not
  // written.
  if (ReadInt32(LIGHT_SHADOWTYPE) == 0) {
    OxNodeSetBool(node, "cast_shadows", false);
    return;
  }
  ExportColor("shadow_color", LIGHT_SHADOW_COLOR);
  ExportFloat("shadow_density", LIGHT_SHADOW_DENSITY);
  OxNodeSetBool(node, "cast_shadows", true);
}

// The caller owns the exporter and must expect null for a kind without one. The translator has to
// stay alive while the exporter is used, since reads and writes go through it.
std::unique_ptr<AbstractC4DLightExporter> CreateC4DLightExporter(Int32 kind, AbstractLightTranslator* translator) {
  switch (kind) {
    case kLightKindPoint: return std::make_unique<PointLightExporter>(translator);
    case kLightKindSpot: return std::make_unique<SpotLightExporter>(translator);
    case kLightKindDistant: return std::make_unique<DistantLightExporter>(translator);
    case kLightKindQuad: return std::make_unique<QuadLightExporter>(translator);
    case kLightKindCylinder: return std::make_unique<CylinderLightExporter>(translator);
    case kLightKindDisc: return std::make_unique<DiscLightExporter>(translator);
    case kLightKindPhotometric: return std::make_unique<PhotometricLightExporter>(translator);
    default: return nullptr;  // mesh and sky-dome exporters are not built yet
  }
}
