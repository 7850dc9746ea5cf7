// The host's own element types, registered through the plug-in registry with their
// parameter defaults (the primitives: primitives.cpp).
#include "bitmap_shader_internal.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_particles.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "c4d_memory.h"
#include "particle_emission_internal.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "c4d_renderdata.h"
#include "elements/registry_internal.h"
#include "host_types_internal.h"

namespace {

// Fills in what each registration needs. Element class, base types, defaults and the rest keep the
// values of a new PluginRegistration until the caller sets them.
PluginRegistration Type(Int32 id, PLUGINTYPE kind, const char* name, Int32 info = 0) {
  PluginRegistration reg;
  reg.id = id;
  reg.type = kind;
  reg.name = String(name);
  reg.info = info;
  return reg;
}

// Takes the registration by value, so callers move theirs in and must not use it afterwards.
void Add(PluginRegistration reg) { host_registry::RegisterHostType(std::move(reg)); }

// Point objects: polygons and splines.
void RegisterPointObjectTypes() {
  {
    auto r = Type(Opolygon, PLUGINTYPE_OBJECT, "Polygon", OBJECT_POINTOBJECT | OBJECT_POLYGONOBJECT);
    r.elementClass = HostElementClass::PolygonObject;
    // Polygon objects, splines and lines each name Opoint as their base type, and so do the
    // particle groups below.
    r.baseTypes = {Opoint};
    Add(std::move(r));
  }
  {
    auto r = Type(Ospline, PLUGINTYPE_OBJECT, "Spline", OBJECT_POINTOBJECT | OBJECT_ISSPLINE);
    r.elementClass = HostElementClass::SplineObject;
    r.baseTypes = {Opoint};
    // The routine is only stored here, and it receives the element whose container it fills. A new
    // spline is linear and open.
    r.initDefaults = [](BaseList2D* e) {
      e->GetDataInstance()->SetInt32(SPLINEOBJECT_TYPE, SPLINEOBJECT_TYPE_LINEAR);
      e->GetDataInstance()->SetBool(SPLINEOBJECT_CLOSED, false);
    };
    Add(std::move(r));
  }
  {
    // Uses the same element class as Ospline but sets no defaults, so its container has no spline
    // type or closed entry from here.
    auto r = Type(Oline, PLUGINTYPE_OBJECT, "Line", OBJECT_POINTOBJECT | OBJECT_ISSPLINE);
    r.elementClass = HostElementClass::SplineObject;
    r.baseTypes = {Opoint};
    Add(std::move(r));
  }
}

// Lights, cameras, the scene's environment, nulls and particles.
void RegisterSceneObjectTypes() {
  {
    auto r = Type(Olight, PLUGINTYPE_OBJECT, "Light");
    // A new light is a white omni light at full brightness. The cone, area and photometric values
    // are filled in as well, so a light switched to another type finds usable numbers.
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetVector(LIGHT_COLOR, Vector(1.0));
      bc->SetFloat(LIGHT_BRIGHTNESS, 1.0);
      bc->SetInt32(LIGHT_TYPE, LIGHT_TYPE_OMNI);
      bc->SetInt32(LIGHT_SHADOWTYPE, 0);
      bc->SetFloat(LIGHT_DETAILS_INNERANGLE, 0.0);
      // Angles are stored in radians: 30 degrees become about 0.524.
      bc->SetFloat(LIGHT_DETAILS_OUTERANGLE, DegToRad(30.0));
      bc->SetBool(LIGHT_DETAILS_INNERCONE, false);
      bc->SetFloat(LIGHT_DETAILS_ASPECTRATIO, 1.0);
      bc->SetFloat(LIGHT_AREADETAILS_RADIUS, 100.0);
      bc->SetFloat(LIGHT_AREADETAILS_SIZEX, 200.0);
      bc->SetFloat(LIGHT_AREADETAILS_SIZEY, 200.0);
      bc->SetFloat(LIGHT_AREADETAILS_SIZEZ, 200.0);
      bc->SetInt32(LIGHT_AREADETAILS_SHAPE, LIGHT_AREADETAILS_SHAPE_RECTANGLE);
      bc->SetVector(LIGHT_SHADOW_COLOR, Vector(0.0));
      bc->SetFloat(LIGHT_SHADOW_DENSITY, 1.0);
      bc->SetBool(LIGHT_PHOTOMETRIC_DATA, false);
      bc->SetInt32(LIGHT_PHOTOMETRIC_UNITS, 0);
      bc->SetFloat(LIGHT_PHOTOMETRIC_INTENSITY, 1.0);
      bc->SetBool(LIGHT_PHOTOMETRIC_USEINTENSITY, false);
      bc->SetInt32(LIGHT_EXCLUSION_MODE, 0);
    };
    Add(std::move(r));
  }
  {
    auto r = Type(Oselection, PLUGINTYPE_OBJECT, "Selection");
    r.initDefaults = [](BaseList2D* e) {
      // Stores an empty list of the proper data type, so that code reading the entry finds an
      // in-exclude list rather than no data.
      e->GetDataInstance()->SetData(SELECTIONOBJECT_LIST, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, InExcludeData()));
    };
    Add(std::move(r));
  }
  {
    // A tag among the objects; the kind passed to Type decides what it is registered as, not the
    // routine it stands in.
    auto r = Type(Tpolling, PLUGINTYPE_TAG, "Polling");
    Add(std::move(r));
  }
  {
    auto r = Type(Ocamera, PLUGINTYPE_OBJECT, "Camera");
    r.elementClass = HostElementClass::Camera;
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetInt32(CAMERA_PROJECTION, Pperspective);
      // Focal length and aperture are equal, which gives a horizontal field of view of 2 * atan(18
      // / 36), about 53 degrees. Changing one of them alone changes the view of every new camera.
      bc->SetFloat(CAMERA_FOCUS, 36.0);
      bc->SetFloat(CAMERAOBJECT_APERTURE, 36.0);
      bc->SetFloat(CAMERAOBJECT_TARGETDISTANCE, 2000.0);
      bc->SetFloat(CAMERAOBJECT_FILM_OFFSET_X, 0.0);
      bc->SetFloat(CAMERAOBJECT_FILM_OFFSET_Y, 0.0);
      bc->SetFloat(CAMERA_ZOOM, 1.0);
      // Stereo starts out as mono, so a new camera is an ordinary single one until the mode is
      // changed.
      bc->SetInt32(CAMERAOBJECT_STEREO_MODE, CAMERA_STEREO_MONO);
    };
    Add(std::move(r));
  }
  // These types need no special class and no defaults, so the bare registration is enough.
  Add(Type(Ofloor, PLUGINTYPE_OBJECT, "Floor"));
  Add(Type(Osky, PLUGINTYPE_OBJECT, "Sky"));
  Add(Type(Obackground, PLUGINTYPE_OBJECT, "Background"));
  Add(Type(Onull, PLUGINTYPE_OBJECT, "Null"));
  // Thinking Particles geometry: shows the particle group linked under 1001.
  Add(Type(Otpgeometry, PLUGINTYPE_OBJECT, "Particle Geometry"));
  {
    auto r = Type(Oparticle, PLUGINTYPE_OBJECT, "Emitter");
    r.elementClass = HostElementClass::ParticleObject;
    r.initDefaults = [](BaseList2D* e) {
      // The generator switch is written for whatever element comes in, while the emitter's own
      // defaults need a real ParticleObject and are skipped if the cast fails.
      e->GetDataInstance()->SetBool(ID_BASEOBJECT_GENERATOR_FLAG, true);
      if (auto* emitter = dynamic_cast<ParticleObject*>(e)) host_scene::SetEmitterDefaults(*emitter);
    };
    Add(std::move(r));
  }
  // Both group types share one element class and differ in id and name only.
  for (const auto& [id, name] : {std::pair{Oparticlegroup, "Particle Group"}, std::pair{Oparticlemultigroup, "Particle Multi-Group"}}) {
    auto r = Type(id, PLUGINTYPE_OBJECT, name);
    r.elementClass = HostElementClass::ParticleGroupObject;
    r.baseTypes = {Opoint};
    Add(std::move(r));
  }
}

// Primitives and the other generators, effectors and hair.
void RegisterGeneratorObjectTypes() {
  // These four families have routines of their own, declared in host_types_internal.h; they run
  // here so that RegisterHostTypes can treat them as one step.
  host_registry::RegisterPrimitiveTypes();
  host_registry::RegisterGeneratorTypes();
  host_registry::RegisterEffectorTypes();
  host_registry::RegisterHairTypes();
}


// Tags.
void RegisterTagTypes() {
  // Tags. Variable tags store: points a Vector each, polygons a CPolygon, vertex maps a
  // Float32, normals four Vector32 per polygon.
  const auto variable = [](Int32 id, const char* name, Int32 size) {
    // The element size is in bytes and is what one entry of the tag occupies. It has to match the
    // type that code casts the tag's data to, or entries would be read at the wrong offsets.
    auto r = Type(id, PLUGINTYPE_TAG, name);
    r.elementClass = HostElementClass::VariableTag;
    r.elementSize = size;
    Add(std::move(r));
  };
  variable(Tpoint, "Point", static_cast<Int32>(sizeof(Vector)));
  // One UInt32 for each entry, unlike the point tag above, which holds a Vector.
  variable(Tparticle, "Particle", static_cast<Int32>(sizeof(UInt32)));
  variable(Tpolygon, "Polygon", static_cast<Int32>(sizeof(CPolygon)));
  variable(Tvertexmap, "Vertex Map", static_cast<Int32>(sizeof(Float32)));
  // One entry covers a whole polygon, a normal for each of its four corners, so the entry count
  // follows the polygons and not the points.
  variable(Tnormal, "Normal", static_cast<Int32>(4 * sizeof(Vector32)));
  variable(Tsegment, "Segment", static_cast<Int32>(sizeof(Segment)));
  {
    // Has a class of its own and is not registered through the helper above, so no element size is
    // given. The same goes for the subdivision weight, stick texture and UVW tags.
    auto r = Type(Tvertexcolor, PLUGINTYPE_TAG, "Vertex Color");
    r.elementClass = HostElementClass::VertexColorTag;
    Add(std::move(r));
  }
  {
    auto r = Type(Tsdsweight, PLUGINTYPE_TAG, "Subdivision Weight");
    r.elementClass = HostElementClass::SubdivisionWeightTag;
    Add(std::move(r));
  }
  {
    auto r = Type(Tsticktexture, PLUGINTYPE_TAG, "Stick Texture");
    r.elementClass = HostElementClass::StickTextureTag;
    // A new tag takes effect at once, since its active switch starts on.
    r.initDefaults = [](BaseList2D* e) { e->GetDataInstance()->SetBool(STICKTEXTURETAG_ACTIVE, true); };
    Add(std::move(r));
  }
  {
    auto r = Type(Tuvw, PLUGINTYPE_TAG, "UVW");
    r.elementClass = HostElementClass::UVWTag;
    Add(std::move(r));
  }
  {
    auto r = Type(Tphong, PLUGINTYPE_TAG, "Phong");
    r.initDefaults = [](BaseList2D* e) {
      // The limit is on from the start with an angle of 80 degrees, stored as about 1.396 radians.
      // The angle has a meaning only together with the switch, so both are set.
      e->GetDataInstance()->SetBool(PHONGTAG_PHONG_ANGLELIMIT, true);
      e->GetDataInstance()->SetFloat(PHONGTAG_PHONG_ANGLE, DegToRad(80.0));
    };
    Add(std::move(r));
  }
  Add(Type(Tdisplay, PLUGINTYPE_TAG, "Display"));
  Add(Type(Tcompositing, PLUGINTYPE_TAG, "Compositing"));
  Add(Type(Tuserdata, PLUGINTYPE_TAG, "User Data"));
  // The three selection tags share one class, so the type id is what tells a point selection from
  // a polygon or edge selection.
  for (const auto& [id, name] : {std::pair{Tpolygonselection, "Polygon Selection"}, std::pair{Tpointselection, "Point Selection"}, std::pair{Tedgeselection, "Edge Selection"}}) {
    auto r = Type(id, PLUGINTYPE_TAG, name);
    r.elementClass = HostElementClass::SelectionTag;
    Add(std::move(r));
  }
  {
    auto r = Type(Ttexture, PLUGINTYPE_TAG, "Texture");
    r.elementClass = HostElementClass::TextureTag;
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      // Together these values lay the texture once over the UVW range: no offset, a length of 1
      // and one tile in each direction. With tiling on, it repeats outside that range.
      bc->SetInt32(TEXTURETAG_PROJECTION, TEXTURETAG_PROJECTION_UVW);
      bc->SetBool(TEXTURETAG_TILE, true);
      bc->SetFloat(TEXTURETAG_OFFSETX, 0.0);
      bc->SetFloat(TEXTURETAG_OFFSETY, 0.0);
      bc->SetFloat(TEXTURETAG_LENGTHX, 1.0);
      bc->SetFloat(TEXTURETAG_LENGTHY, 1.0);
      bc->SetInt32(TEXTURETAG_SIDE, 0);
      bc->SetFloat(TEXTURETAG_TILESX, 1.0);
      bc->SetFloat(TEXTURETAG_TILESY, 1.0);
      bc->SetString(TEXTURETAG_RESTRICTION, String());
    };
    Add(std::move(r));
  }
}

// Materials and shaders.
void RegisterMaterialTypes() {
  {
    auto r = Type(Mmaterial, PLUGINTYPE_MATERIAL, "Material");
    // Material::Alloc casts the created element to Material and returns null for another class, so
    // this choice of class must stay in step with it.
    r.elementClass = HostElementClass::StandardMaterial;
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      // Agrees with Material::GetChannelState, which takes the colour channel as on when the entry
      // is missing. The other channels get no entry and therefore read as off.
      bc->SetBool(MATERIAL_USE_COLOR, true);
      // A single number fills all three components, which makes a light grey.
      bc->SetVector(MATERIAL_COLOR_COLOR, Vector(0.8));
      bc->SetFloat(MATERIAL_COLOR_BRIGHTNESS, 1.0);
      e->SetName(String("Mat"));
    };
    r.description = String("Mmaterial");
    Add(std::move(r));
  }
  {
    auto r = Type(Xbitmap, PLUGINTYPE_SHADER, "Bitmap");
    // This shader comes with its own allocator, which supplies the plug-in object behind it,
    // instead of an element class.
    r.allocator = host_scene::BitmapShaderAllocator();
    r.initDefaults = [](BaseList2D* e) { e->GetDataInstance()->SetFilename(BITMAPSHADER_FILENAME, Filename()); };
    Add(std::move(r));
  }
  {
    auto r = Type(Xnoise, PLUGINTYPE_SHADER, "Noise");
    // The values start neutral: clipping spans the full range from 0 to 1, brightness and contrast
    // are 0, and the speeds and movement are 0, so the noise stands still.
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      bc->SetFloat(SLA_NOISE_GLOBAL_SCALE, 1.0);
      bc->SetFloat(SLA_NOISE_OCTAVES, 5.0);
      // The first colour is white and the second black, so a new noise covers the full range of
      // greys.
      bc->SetVector(SLA_NOISE_COLOR1, Vector(1.0));
      bc->SetVector(SLA_NOISE_COLOR2, Vector(0.0));
      // A fixed seed makes new noise shaders start out alike instead of each with its own pattern.
      bc->SetInt32(SLA_NOISE_SEED, 665);
      bc->SetInt32(SLA_NOISE_NOISE, SLA_NOISE_NOISE_FIRST);
      bc->SetInt32(SLA_NOISE_SPACE, SLA_NOISE_SPACE_FIRST);
      bc->SetVector(SLA_NOISE_RELATIVE_SCALE, Vector(1.0));
      bc->SetFloat(SLA_NOISE_ANIMATION_SPEED, 0.0);
      bc->SetFloat(SLA_NOISE_LOOP_PERIOD, 0.0);
      bc->SetVector(SLA_NOISE_MOVEMENT, Vector(0.0));
      bc->SetFloat(SLA_NOISE_SPEED, 0.0);
      bc->SetBool(SLA_NOISE_ABSOLUTE, false);
      bc->SetFloat(SLA_NOISE_CYCLES, 0.0);
      bc->SetFloat(SLA_NOISE_LOW_CLIP, 0.0);
      bc->SetFloat(SLA_NOISE_HIGH_CLIP, 1.0);
      bc->SetFloat(SLA_NOISE_BRIGHTNESS, 0.0);
      bc->SetFloat(SLA_NOISE_CONTRAST, 0.0);
      bc->SetBool(SLA_NOISE_COMPATIBILITY, false);
    };
    r.description = String("Xnoise");
    Add(std::move(r));
  }
  {
    auto r = Type(Xvertexmap, PLUGINTYPE_SHADER, "Vertex Map");
    r.description = String("Xvertexmap");
    Add(std::move(r));
  }
  {
    // Stands in for the shader of the same name; WRAPPER_WRAPPEDTYPE names that shader's type.
    auto r = Type(Xwrapper, PLUGINTYPE_SHADER, "Wrapper");
    // The entry exists from the start and holds 0 until the type of the wrapped shader is written
    // to it.
    r.initDefaults = [](BaseList2D* e) { e->GetDataInstance()->SetInt32(WRAPPER_WRAPPEDTYPE, 0); };
    Add(std::move(r));
  }
}

// Render settings and their multi-passes.
void RegisterRenderSettingTypes() {
  {
    auto r = Type(Rbase, PLUGINTYPE_HOSTELEMENT, "Render Settings");
    // RenderData::Alloc asks the factory for Rbase and casts the result to RenderData; with
    // another class here it would return null.
    r.elementClass = HostElementClass::RenderData;
    r.initDefaults = [](BaseList2D* e) {
      BaseContainer* bc = e->GetDataInstance();
      // The resolution is stored as floats, so it has to be read with GetFloat and not as an
      // integer.
      bc->SetFloat(RDATA_XRES, 800.0);
      bc->SetFloat(RDATA_YRES, 600.0);
      bc->SetInt32(RDATA_FRAMESEQUENCE, 0);
      // Both ends of the range are time zero, so a new setting covers one frame until a range is
      // entered.
      bc->SetTime(RDATA_FRAMEFROM, BaseTime());
      bc->SetTime(RDATA_FRAMETO, BaseTime());
      bc->SetInt32(RDATA_FRAMESTEP, 1);
      bc->SetInt32(RDATA_RENDERENGINE, 0);
      bc->SetFloat(RDATA_PIXELASPECT, 1.0);
      // As long as this is off, BaseVideoPost::StereoGetCameraCountRenderer returns 0, even if a
      // stereo camera is in use.
      bc->SetBool(RDATA_STEREO, false);
      bc->SetBool(RDATA_RENDERACTIVEOBJECTS, false);
      bc->SetData(RDATA_OUTPUT_PROFILE, GeData(CUSTOMDATATYPE_COLORPROFILE, ColorProfileData()));
    };
    r.description = String("Rbase");
    Add(std::move(r));
  }
  {
    // StereoGetCameraCountRenderer answers for this type alone; it reads the RDATA_STEREO switch
    // from the render data, so the video post needs no defaults of its own.
    auto r = Type(VPstereo, PLUGINTYPE_VIDEOPOST, "Stereoscopic");
    Add(std::move(r));
  }
  {
    auto r = Type(Zmultipass, PLUGINTYPE_HOSTELEMENT, "Multi-Pass");
    // The multi-pass list of RenderData casts its entries to MultipassObject without a check, so
    // this class must fit that cast.
    r.elementClass = HostElementClass::MultipassObject;
    Add(std::move(r));
  }
}

}  // namespace

namespace host_registry {

// Runs each family once. The custom data types go first, because the defaults of the selection
// object and the render settings put an in-exclude list and a colour profile into containers. A
// new family needs its call here, or its types stay unknown to the registry.
void RegisterHostTypes() {
  RegisterHostCustomDataTypes();
  RegisterHostSceneHookTypes();
  RegisterHostScriptTypes();
  RegisterVolumeTypes();
  RegisterPointObjectTypes();
  RegisterSceneObjectTypes();
  RegisterGeneratorObjectTypes();
  RegisterTagTypes();
  RegisterMaterialTypes();
  RegisterRenderSettingTypes();
  RegisterSubstanceTypes();
}

}  // namespace host_registry
