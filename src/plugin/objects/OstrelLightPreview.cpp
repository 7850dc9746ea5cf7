// The renderer light's stand-in in the host's viewport: a hidden host light that imitates
// it (emitter kind, colour and brightness from the renderer settings, shadows, object
// list), built as the light's cache; and the aiming at the target object, kept on every
// evaluation.
#include <cmath>

#include "c4d_basedraw.h"
#include "plugin/objects/OstrelLight.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/util/colour/ColorTemperature.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Host light parameters the host's headers do not name.
enum : Int32 {
  HOSTLIGHT_PARAM_90006 = 90006,
  HOSTLIGHT_PARAM_90014 = 90014,
  HOSTLIGHT_PARAM_90025 = 90025,
  HOSTLIGHT_AREA_PARAM_100007 = 100007,
};
enum : Int32 { kPreviewTagFlag = 1007, kPreviewTagMode = 1013 };
// These values go into LIGHT_TYPE. Quad, disk, cylinder and mesh lights share the area kind and
// differ in the shape that BuildPreviewLight sets afterwards.
enum : Int32 { kHostPointLight = 0, kHostSpotLight = 1, kHostDistantLight = 3, kHostAreaLight = 8, kHostPhotometricLight = 9 };

void Set(BaseObject* light, Int32 id, const GeData& value) { light->SetParameter(DescID(id), value); }

// The id is looked up from the light type together with the name, so the type passed in must be
// the one whose settings are wanted.
Float Param(const BaseContainer* bc, Int32 type, const char* name) { return bc->GetFloat(LightParamId(type, name)); }

// A factor from a size: 0 when the size gives no finite positive factor (a zero or
// negative size), so the preview light stays dark instead of receiving infinities.
Float SafeFactor(Float numerator, Float size) {
  // The negated comparison also rejects NaN, which would pass a plain "size <= 0.0" test.
  if (!(size > 0.0) || !std::isfinite(size)) return 0.0;
  const Float factor = numerator / std::sqrt(size);
  return std::isfinite(factor) ? factor : 0.0;
}

// Writes the settings that the host kinds have in common. It must run before the second switch in
// BuildPreviewLight, which adds the settings of each kind and replaces one value written here.
void FillPreviewLight(BaseObject* light, BaseObject* preview, Int32 hostType, Int32 type, Float factor) {
  const BaseContainer* bc = light->GetDataInstance();
  Set(preview, LIGHT_TYPE, GeData(hostType));
  Set(preview, ID_BASEOBJECT_VISIBILITY_RENDER, GeData(Int32(MODE_OFF)));
  Set(preview, HOSTLIGHT_PARAM_90014, GeData(Int32(10)));
  Set(preview, HOSTLIGHT_PARAM_90025, GeData(Float(500.0)));
  Set(preview, HOSTLIGHT_PARAM_90006, GeData(Int32(0)));
  Vector color = bc->GetVector(LightParamId(type, ParamNames::kColor));
  if (bc->GetBool(LIGHT_USE_TEMPERATURE)) {
    // The integer read is the fallback for the float read, which covers a temperature held as a
    // whole number.
    const Vector t(TemperatureToRGB(static_cast<Float32>(bc->GetFloat(LIGHT_TEMPERATURE, bc->GetInt32(LIGHT_TEMPERATURE)))));
    // With multiply on, the temperature tints the chosen colour channel by channel; otherwise it
    // replaces that colour.
    color = bc->GetBool(LIGHT_TEMPERATURE_MULTIPLY) ? t * color : t;
  }
  Set(preview, LIGHT_COLOR, GeData(color));
  // Each step of exposure doubles the amount. A point light with preview brightness 1, intensity
  // 100 and exposure 2 gives 1 * 100 * 4 * 0.025 = 10.
  const Float amount = bc->GetFloat(OSTREL_LIGHT_PREVIEW_BRIGHTNESS) * Param(bc, type, ParamNames::kIntensity) *
                       std::pow(2.0, Param(bc, type, ParamNames::kExposure)) * factor;
  // The square root compresses the range, so an amount of 10 becomes about 3.16 and four times the
  // amount only doubles the brightness. Zero and negative amounts become 0, since the root of a
  // negative number would be NaN.
  Set(preview, LIGHT_BRIGHTNESS, GeData(amount > 0.0 ? std::sqrt(amount) : 0.0));
  Set(preview, LIGHT_SHADOWTYPE, GeData(Int32(bc->GetBool(LightParamId(type, ParamNames::kCastShadows)) ? 1 : 0)));
  Set(preview, LIGHT_SHADOW_COLOR, GeData(bc->GetVector(LightParamId(type, ParamNames::kShadowColor))));
  Set(preview, LIGHT_SHADOW_DENSITY, GeData(Param(bc, type, ParamNames::kShadowDensity)));
  Set(preview, LIGHT_EXCLUSION_MODE, GeData(bc->GetInt32(LIGHT_LINK_MODE)));
  // Without a stored list the preview keeps the one it was allocated with.
  if (const GeData* list = bc->GetDataPointer(LIGHT_LINKS)) Set(preview, LIGHT_EXCLUSION_LIST, *list);
}

// Works in two passes over the type. The first picks the host kind and brightness factor and turns
// down what cannot be previewed; the second, after allocation and the common settings, adds what
// belongs to one kind. The result is null for an unknown type, a photometric light without a file
// or a failed allocation; otherwise the caller takes over the new object.
BaseObject* BuildPreviewLight(BaseObject* light, Int32 type) {
  const BaseContainer* bc = light->GetDataInstance();
  Int32 hostType = kHostPointLight;
  // Point and spot lights keep this factor; the other kinds replace it in the switch.
  Float factor = 0.025;
  switch (type) {
    case EntryIds::kPointLight: break;
    case EntryIds::kSpotLight: hostType = kHostSpotLight; break;
    case EntryIds::kDistantLight: hostType = kHostDistantLight; factor = 0.5; break;
    case EntryIds::kQuadLight:
      hostType = kHostAreaLight;
      // The size here is the area: 200 by 50 gives 2 / sqrt(10000) = 0.02. A larger quad gets a
      // smaller factor at the same intensity.
      factor = SafeFactor(2.0, Param(bc, type, ParamNames::kWidth) * Param(bc, type, ParamNames::kHeight));
      break;
    case EntryIds::kDiskLight:
      hostType = kHostAreaLight;
      // The size here is the radius, not the area: a radius of 100 gives 0.2 / 10 = 0.02.
      factor = SafeFactor(0.2, Param(bc, type, ParamNames::kCustomRadius));
      break;
    case EntryIds::kCylinderLight: hostType = kHostAreaLight; factor = 0.005; break;
    case EntryIds::kMeshLight: hostType = kHostAreaLight; factor = 0.01; break;
    case EntryIds::kPhotometricLight:
      hostType = kHostPhotometricLight;
      factor = 0.01;
      // Returning before the allocation means there is no preview object to free.
      if (bc->GetFilename(LightParamId(type, ParamNames::kFilename)).GetString().IsEmpty()) return nullptr;
      break;
    default:
      return nullptr;
  }
  BaseObject* preview = BaseObject::Alloc(Olight);
  if (!preview) return nullptr;
  FillPreviewLight(light, preview, hostType, type, factor);
  switch (type) {
    case EntryIds::kSpotLight: {
      const Float cone = Param(bc, type, ParamNames::kConeAngle), penumbra = Param(bc, type, ParamNames::kPenumbraAngle);
      Set(preview, LIGHT_DETAILS_INNERCONE, GeData(Int32(1)));
      // The penumbra is taken off the inside of the cone: a cone of 60 with a penumbra of 10 is
      // full up to 50 and fades out at 60.
      Set(preview, LIGHT_DETAILS_INNERANGLE, GeData(cone - penumbra));
      Set(preview, LIGHT_DETAILS_OUTERANGLE, GeData(cone));
      Set(preview, LIGHT_DETAILS_ASPECTRATIO, GeData(Param(bc, type, ParamNames::kAspectRatio)));
      break;
    }
    case EntryIds::kDistantLight:
      // Replaces the 10 that FillPreviewLight wrote for this parameter, so it has to come after
      // that call.
      Set(preview, HOSTLIGHT_PARAM_90014, GeData(Int32(0)));
      break;
    case EntryIds::kQuadLight:
      Set(preview, LIGHT_AREADETAILS_SHAPE, GeData(Int32(LIGHT_AREADETAILS_SHAPE_RECTANGLE)));
      Set(preview, HOSTLIGHT_AREA_PARAM_100007, GeData(Int32(1)));
      Set(preview, LIGHT_AREADETAILS_SIZEX, GeData(Param(bc, type, ParamNames::kWidth)));
      Set(preview, LIGHT_AREADETAILS_SIZEY, GeData(Param(bc, type, ParamNames::kHeight)));
      break;
    case EntryIds::kDiskLight: {
      const Float r = Param(bc, type, ParamNames::kCustomRadius);
      Set(preview, LIGHT_AREADETAILS_SHAPE, GeData(Int32(LIGHT_AREADETAILS_SHAPE_DISC)));
      Set(preview, HOSTLIGHT_AREA_PARAM_100007, GeData(Int32(1)));
      // The host shape takes full extents, so a radius of 50 becomes 100 in both directions.
      Set(preview, LIGHT_AREADETAILS_SIZEX, GeData(2 * r));
      Set(preview, LIGHT_AREADETAILS_SIZEY, GeData(2 * r));
      break;
    }
    case EntryIds::kCylinderLight: {
      const Float r = Param(bc, type, ParamNames::kCustomRadius);
      preview->SetRelRot(Vector(0, PI / 2, 0));
      Set(preview, LIGHT_AREADETAILS_SHAPE, GeData(Int32(LIGHT_AREADETAILS_SHAPE_CYLINDER)));
      Set(preview, LIGHT_AREADETAILS_SIZEX, GeData(2 * r));
      Set(preview, LIGHT_AREADETAILS_SIZEY, GeData(2 * r));
      Set(preview, LIGHT_AREADETAILS_SIZEZ, GeData(Param(bc, type, ParamNames::kHeight)));
      break;
    }
    case EntryIds::kMeshLight:
      if (auto* mesh = static_cast<BaseObject*>(bc->GetLink(LightParamId(type, ParamNames::kMesh), light->GetDocument(), Obase)))
        preview->SetMl(~light->GetMg() * mesh->GetMg());
      Set(preview, LIGHT_AREADETAILS_SHAPE, GeData(Int32(LIGHT_AREADETAILS_SHAPE_OBJECT)));
      break;
    case EntryIds::kPhotometricLight:
      Set(preview, LIGHT_PHOTOMETRIC_FILE, GeData(bc->GetFilename(LightParamId(type, ParamNames::kFilename))));
      break;
    default:
      break;
  }
  return preview;
}

// Only the active view is asked. Without a document or an active view nothing counts as hiding the
// preview.
bool ViewHidesPreview(BaseDocument* doc) {
  BaseDraw* bd = doc ? doc->GetActiveBaseDraw() : nullptr;
  if (!bd) return false;
  if (!(bd->GetDisplayFilter() & DISPLAYFILTER_LIGHT)) return true;
  GeData value;
  // A parameter that cannot be read counts as not hiding the preview.
  return bd->GetParameter(DescID(BASEDRAW_DATA_NOLIGHTPREVIEW), value) && value.GetBool();
}

// Point, cylinder and mesh lights are left out, so a target link does not turn them.
bool AimsAtTarget(Int32 type) {
  return type == EntryIds::kDiskLight || type == EntryIds::kDistantLight || type == EntryIds::kPhotometricLight || type == EntryIds::kQuadLight ||
         type == EntryIds::kSpotLight;
}

}  // namespace

// Rebuilds the light's axes so that Z points at the target, while position and axis lengths stay.
// For an unrotated light at the origin and a target at (100, 0, 0), Z becomes (1, 0, 0), X becomes
// (0, 0, -1) and Y stays (0, 1, 0). Without a target link the matrix is left alone.
void AimLightAtTarget(BaseObject* light) {
  if (!light) return;
  auto* target =
      static_cast<BaseObject*>(light->GetDataInstance()->GetLink(OSTREL_LIGHT_TARGET, light->GetDocument(), Obase));
  if (!target) return;
  const Matrix mg = light->GetMg();
  // The new axes are built with unit length, so the scale has to be kept aside and put back at the
  // end.
  const Vector scale = mg.GetScale();
  const Vector toTarget = target->GetMg().off - mg.off;
  // A target at the light's own place gives no direction: the light keeps its matrix.
  if (toTarget.GetLength() < 1e-9) return;
  const Vector z = toTarget.GetNormalized();
  // Starting from the old Y axis keeps the light's roll as near as possible to what it was.
  Vector reference = mg.v2.GetNormalized();
  // With the old Y axis along the aim, the cross product vanishes: take the old X axis (or,
  // failing that, the world axis least aligned with the aim) as the reference instead.
  if (Cross(reference, z).GetLength() < 1e-9) reference = Cross(z, mg.v1).GetNormalized();
  // At 0.9 or more in Y, the aim's X part is at most about 0.44, so the world X axis cannot be
  // parallel to it.
  if (Cross(reference, z).GetLength() < 1e-9)
    reference = std::fabs(z.y) < 0.9 ? Vector(0, 1, 0) : Vector(1, 0, 0);
  const Vector x = Cross(reference, z).GetNormalized();
  // The reference need not be at right angles to the aim, so Y is computed anew from the two
  // finished axes.
  const Vector y = Cross(z, x).GetNormalized();
  light->SetMg(Matrix(mg.off, x * scale.x, y * scale.y, z * scale.z));
}

BaseObject* OstrelLight::GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) {
  BaseContainer* bc = op->GetDataInstance();
  const Int32 type = bc->GetInt32(OSTREL_LIGHT_TYPE);
  // Comes before the preview checks, so the light keeps facing its target even when no preview is
  // shown.
  if (AimsAtTarget(type)) AimLightAtTarget(op);
  if (!IsLightViewportPreviewEnabled()) return nullptr;
  if (!bc->GetBool(OSTREL_LIGHT_PREVIEW)) return nullptr;
  if (ViewHidesPreview(op->GetDocument())) return nullptr;
  bool rebuild = op->CheckCache(hh) || op->IsDirty(DIRTYFLAGS_DATA);
  if (!rebuild) {
    if (type != EntryIds::kMeshLight) return op->GetCache(hh);
    auto* mesh = static_cast<BaseObject*>(bc->GetLink(LightParamId(type, ParamNames::kMesh), op->GetDocument(), Obase));
    if (mesh && static_cast<Int32>(mesh->GetDirty(DIRTYFLAGS_DATA)) != _meshStamp) {
      // Storing the new count before rebuilding keeps the same mesh change from causing another
      // rebuild on the next evaluation.
      _meshStamp = static_cast<Int32>(mesh->GetDirty(DIRTYFLAGS_DATA));
      rebuild = true;
    } else if (op->IsDirty(DIRTYFLAGS_MATRIX)) {
      rebuild = true;
    } else {
      return op->GetCache(hh);
    }
  }
  BaseObject* preview = BuildPreviewLight(op, type);
  if (!preview) return nullptr;
  // If the tag cannot be made, the preview is still returned, just without these display settings.
  if (BaseTag* tag = preview->MakeTag(Tdisplay)) {
    tag->GetDataInstance()->SetBool(kPreviewTagFlag, true);
    tag->GetDataInstance()->SetInt32(kPreviewTagMode, 3);
  }
  return preview;
}
