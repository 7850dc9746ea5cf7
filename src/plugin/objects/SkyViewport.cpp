/*
 * Draws a sky's texture in the viewport as a large textured sphere around the camera.
 * DrawSkyViewport first rejects skies with nothing to show, then finds the image file behind the
 * colour setting, refreshes the shared cache when that path has changed, and draws the cached
 * sphere polygon by polygon. The sphere is built once with three UVW tags, one per texture format,
 * so changing the format only selects another tag. Cache and sphere are shared between skies;
 * matrix, brightness and format are worked out per draw.
 */
#include "plugin/objects/SkyViewport.h"

#include <cmath>

#include "ox/ox.h"
#include "c4d_basedraw.h"
#include "c4d_modeling.h"
#include "plugin/objects/OstrelSky.h"
#include "plugin/datatypes/ShaderLinks.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/util/documents/ObjectSubContainer.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/documents/ObjectGeometry.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/shader/ShaderNetworkIds.h"

namespace {

constexpr Float kSphereRadius = 90000.0;
constexpr Int32 kSphereSegments = 40;
enum : Int32 { kFormatMirroredBall = 0, kFormatAngular = 1, kFormatLatLong = 2 };

// Editor visibility up the parent chain: off hides, on shows, undefined asks the parent.
bool IsEditorVisible(const BaseObject* op) {
  for (; op; op = op->GetUp()) {
    if (op->GetEditorMode() == MODE_OFF) return false;
    if (op->GetEditorMode() == MODE_ON) return true;
  }
  return true;
}

// Only a bitmap shader names a file directly; other shader types and null give an empty name,
// which later leaves the cache without a bitmap.
Filename BitmapShaderFile(BaseList2D* shader) {
  if (!shader || shader->GetType() != Xbitmap) return Filename();
  return shader->GetDataInstance()->GetFilename(BITMAPSHADER_FILENAME);
}

Filename MaterialImageFile(BaseMaterial* material) {
  if (IsClassicStandardMaterial(material)) {
    // A colour channel that is switched off counts as having no image, even if a shader is still
    // linked in it.
    if (!material->GetDataInstance()->GetBool(MATERIAL_USE_COLOR, true)) return Filename();
    return BitmapShaderFile(material->GetDataInstance()->GetLink(MATERIAL_COLOR_SHADER, material->GetDocument()));
  }
  // An image reached through the viewport port takes precedence; the shader port is searched only
  // when that finds none. The unique_ptr frees the returned node wrapper.
  std::unique_ptr<OstrelShaderNode> image(OstrelShaderNetwork::GetFirstShaderByType(
      material, kOstrelShaderNodeId, EntryIds::kImage, OSTREL_ROOT_PORT_VIEWPORT));
  if (!image)
    image.reset(OstrelShaderNetwork::GetFirstShaderByType(material, kOstrelShaderNodeId, EntryIds::kImage,
                                                          OSTREL_ROOT_PORT_SHADER));
  return image ? image->GetFilename(OstrelShaderParam(ParamIds::kImageFilename, "filename")) : Filename();
}

// The UVW of one corner from the sphere's own mapping (the tag's u and v).
void SetCorner(UVWStruct& uvw, Int32 corner, const Vector& value) {
  switch (corner) {
    case 0: uvw.a = value; break;
    case 1: uvw.b = value; break;
    case 2: uvw.c = value; break;
    default: uvw.d = value; break;
  }
}

UVWTag* FindUvwTag(BaseObject* sphere, Int32 index) {
  Int32 seen = 0;
  // Because of the short circuit, seen advances on UVW tags only, so index counts those and skips
  // tags of other types.
  for (BaseTag* tag = sphere->GetFirstTag(); tag; tag = tag->GetNext())
    if (tag->GetType() == Tuvw && seen++ == index) return static_cast<UVWTag*>(tag);
  return nullptr;
}

}  // namespace

SkyViewportCache& GetSkyViewportCache() {
  static SkyViewportCache cache;
  return cache;
}

void SkyViewportCache::Clear() {
  BaseObject::Free(sphere);
  BaseBitmap::Free(bitmap);
}

// Loads the resolved file but remembers the unresolved path, which is what DrawSkyViewport
// compares. The key is stored after a failed load too, so a missing file is logged once and not at
// each redraw.
void SkyViewportCache::LoadTexture(const std::string& resolvedPath, const std::string& keyPath) {
  if (!resolvedPath.empty()) {
    if (!bitmap) bitmap = BaseBitmap::Alloc();
    if (bitmap && bitmap->InitFromFile(Filename(String(resolvedPath.c_str())), -1) != IMAGERESULT_OK) {
      LogError("[Ostrel Sky] Failed to load viewport texture: %s", resolvedPath.c_str());
      BaseBitmap::Free(bitmap);
    }
  } else {
    BaseBitmap::Free(bitmap);
  }
  path = keyPath;
}

// Converts a sphere primitive to polygons, hands the result to the cache and adds the UVWs for the
// angular and mirrored-ball formats. If the conversion fails, cache.sphere stays null and the next
// draw tries again.
void BuildSkyViewportSphere(SkyViewportCache& cache) {
  BaseObject* primitive = BaseObject::Alloc(Osphere);
  if (!primitive) return;
  primitive->GetDataInstance()->SetFloat(PRIM_SPHERE_RAD, kSphereRadius);
  primitive->GetDataInstance()->SetInt32(PRIM_SPHERE_SUB, kSphereSegments);
  ModelingCommandData command;
  command.doc = GetActiveDocument();
  command.op = primitive;
  if (SendModelingCommand(MCOMMAND_MAKEEDITABLE, command) && command.result) {
    // The first object is the sphere; any further ones belong to us too.
    for (Int32 i = 0; i < command.result->GetCount(); ++i) {
      auto* object = static_cast<BaseObject*>(command.result->GetIndex(i));
      if (i == 0)
        cache.sphere = object;
      else
        BaseObject::Free(object);
    }
  }
  BaseObject::Free(primitive);
  // The cast of a null sphere is null as well, so this one test covers both a failed conversion
  // and a result that is no polygon object.
  auto* mesh = dynamic_cast<PolygonObject*>(cache.sphere);
  if (!mesh) return;
  const Int32 count = mesh->GetPolygonCount();
  UVWTag* own = FindUvwTag(mesh, 0);
  UVWTag* angular = UVWTag::Alloc(count);
  UVWTag* mirrored = UVWTag::Alloc(count);
  angular->SetName(String("angular"));
  mirrored->SetName(String("mirrored"));
  // The tag order is a contract with DrawSkyViewport, which finds them by index: 0 the sphere's
  // own mapping, 1 angular, 2 mirrored ball.
  mesh->InsertTag(angular, own);
  mesh->InsertTag(mirrored, angular);
  const Vector* points = mesh->GetPointR();
  const CPolygon* polygons = mesh->GetPolygonR();
  for (Int32 i = 0; i < count; ++i) {
    const CPolygon& poly = polygons[i];
    const bool triangle = poly.IsTriangle();
    UVWStruct angularUvw, mirroredUvw;
    for (Int32 corner = 0; corner < (triangle ? 3 : 4); ++corner) {
      Vector p = points[poly[corner]];
      // A triangle's pole corner: nudged towards its neighbours so the pole maps sensibly.
      if (triangle && p.z == 0.0 && p.y > 0.0) p += ((points[poly.b] + points[poly.c]) * 0.5 - p) * 0.01;
      // The axes are turned for the mapping functions: a point on the positive x axis becomes the
      // direction (0, 0, -1), one on the positive z axis (1, 0, 0). The length test below avoids a
      // division by zero.
      OtVector direction{static_cast<float>(p.z), static_cast<float>(p.y), static_cast<float>(-p.x)};
      const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
      if (length != 0.0f) direction = {direction.x / length, direction.y / length, direction.z / length};
      float u = 0, v = 0;
      OxMappingAngularMap(direction, u, v);
      // v is stored flipped, 0.2 becoming 0.8, for both mappings.
      SetCorner(angularUvw, corner, Vector(u, 1.0 - v, 0));
      OxMappingMirroredBall(direction, u, v);
      SetCorner(mirroredUvw, corner, Vector(u, 1.0 - v, 0));
    }
    angular->SetSlow(i, angularUvw);
    mirrored->SetSlow(i, mirroredUvw);
  }
}

// Returns 2 when visibility, settings or the view's background option leave nothing to draw. It
// returns 1 after drawing, and also for other colour modes or when the sphere or bitmap is
// missing.
Int32 DrawSkyViewport(BaseObject* sky, BaseDocument* doc, BaseDraw* bd, BaseDrawHelp*) {
  if (!sky || !bd || !IsEditorVisible(sky)) return 2;
  GeData enabled;
  // A sky whose generator flag cannot be read counts as enabled.
  if (sky->GetParameter(DescID(ID_BASEOBJECT_GENERATOR_FLAG), enabled) && !enabled.GetBool()) return 2;
  const BaseContainer* bc = sky->GetDataInstance();
  if (bc->GetInt32(SKY_KIND) == kSkyKindPhysical) return 2;
  const Float camera = bc->GetFloat(ParamIds::kSkydomeLightCamera);
  if (camera <= 0.0) return 2;
  // Exposure works in powers of two: exposure 2, intensity 0.5 and camera 0.5 give 4 · 0.5 · 0.5 =
  // 1.
  const Float brightness =
      std::pow(2.0, bc->GetFloat(ParamIds::kSkydomeLightExposure)) * bc->GetFloat(ParamIds::kSkydomeLightIntensity) * camera;
  if (brightness <= 0.0) return 2;
  const BaseContainer* record = GetObjectSubContainer(const_cast<BaseContainer*>(bc), SkyColorId(), false);
  // A sky without a colour record is treated as a constant colour and so draws no texture.
  const Int32 mode = record ? record->GetInt32(SHADERLINK_MODE) : SHADERLINK_MODE_CONSTANT;
  if (mode == SHADERLINK_MODE_CONSTANT) return 2;
  if (mode != SHADERLINK_MODE_TEXTURE && mode != SHADERLINK_MODE_MATERIAL) return 1;
  GeData showBackground;
  if (!bd->GetParameter(DescID(BASEDRAW_DATA_SHOWBACKGROUND), showBackground) || !showBackground.GetBool()) return 2;

  Filename file;
  if (mode == SHADERLINK_MODE_TEXTURE) {
    file = BitmapShaderFile(record->GetLink(SHADERLINK_SHADER, doc));
  } else if (BaseList2D* material = record->GetLink(SHADERLINK_MATERIAL, doc, Mbase)) {
    file = MaterialImageFile(static_cast<BaseMaterial*>(material));
  }
  SkyViewportCache& cache = GetSkyViewportCache();
  const std::string path = StringToStdString(file.GetString());
  // Comparing the path as entered keeps resolving and loading out of ordinary redraws. An empty
  // path that replaces a set one reaches LoadTexture as well and frees the old bitmap.
  if (path != cache.path) {
    const std::string resolved = path.empty() ? std::string()
                                              : ActivePathResolver::Get(doc)->Resolve(path, PathResolveOptions::TexturePreview());
    cache.LoadTexture(resolved, path);
  }
  if (!cache.sphere) BuildSkyViewportSphere(cache);
  auto* mesh = dynamic_cast<PolygonObject*>(cache.sphere);
  if (!mesh || !cache.bitmap) return 1;

  const Int32 format = bc->GetInt32(ParamIds::kSkydomeLightFormat);
  const bool mirror = bc->GetBool(LIGHT_SKYDOME_MIRROR);
  const Vector scale = GetObjectScale(sky);
  // The axes are normalized first so that the scale from GetObjectScale is applied exactly once.
  Matrix m = sky->GetMg().GetNormalized();
  m.v1 *= scale.x;
  m.v2 *= scale.y;
  m.v3 *= scale.z;
  if (!mirror) m.v1 = -m.v1;
  BaseObject* viewCamera = bd->GetSceneCamera(doc);
  if (!viewCamera) viewCamera = bd->GetEditorCamera();
  // Centring the sphere on the camera makes the sky look infinitely far away: moving the camera
  // causes no shift, and the sky object's own position has no effect.
  if (viewCamera) m.off = viewCamera->GetMg().off;
  mesh->SetRotationOrder(ROTATIONORDER(6));
  mesh->SetRelRot(Vector());
  mesh->SetRelScale(Vector(1, 1, 1));
  bd->SetMatrix_Matrix(sky, m);

  // The indices follow the insertion order in BuildSkyViewportSphere. An unknown format leaves
  // uvws null, and the polygons are drawn with default coordinates.
  UVWTag* uvws = nullptr;
  if (format == kFormatMirroredBall) uvws = FindUvwTag(mesh, 2);
  if (format == kFormatAngular) uvws = FindUvwTag(mesh, 1);
  if (format == kFormatLatLong) uvws = FindUvwTag(mesh, 0);
  const Int32 flags =
      cache.bitmap->GetColorProfile(0) != ColorProfile::GetDefaultSRGB() ? DRAW_TEXTUREFLAGS_COLORPROFILE : DRAW_TEXTUREFLAGS_NONE;
  // Brightness travels as a uniform grey vertex colour, so the cached bitmap stays unchanged when
  // exposure or intensity is edited.
  const Vector colors[4] = {Vector(brightness), Vector(brightness), Vector(brightness), Vector(brightness)};
  const Vector normals[4] = {Vector(0, 0, 1), Vector(0, 0, 1), Vector(0, 0, 1), Vector(0, 0, 1)};
  const Vector* points = mesh->GetPointR();
  const CPolygon* polygons = mesh->GetPolygonR();
  for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i) {
    const CPolygon& poly = polygons[i];
    const Vector corners[4] = {points[poly.a], points[poly.b], points[poly.c], points[poly.d]};
    UVWStruct uvw;
    if (uvws) uvw = uvws->GetSlow(i);
    const Vector texture[4] = {uvw.a, uvw.b, uvw.c, uvw.d};
    // The arrays hold four corners for triangles too; the count of 3 makes the call ignore the
    // last.
    bd->DrawTexture(cache.bitmap, corners, colors, normals, texture, poly.IsTriangle() ? 3 : 4, DRAW_ALPHA_NONE, flags);
  }
  return 1;
}
