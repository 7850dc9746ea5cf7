#pragma once
// A small deterministic ray caster on Embree: primary rays from every camera kind, diffuse
// shading from point, spot, distant, area and sky lights with hard shadows, volumes that
// absorb, scatter and emit light, and the background. It knows nothing of nodes;
// render_scene.cpp builds its Scene from a universe. Embree and OpenVDB stay inside
// raycast*.cpp.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "raycast_gobo.h"
#include "raycast_light_filter.h"
#include "raycast_math.h"
#include "render_shading_program.h"

namespace ox::raycast {

struct Camera {
  enum class Kind { Perspective, Orthographic, Fisheye, Cylindrical, Spherical, Uv };
  Kind kind = Kind::Perspective;
  Mat4 to_world;               // camera looks down its local -Z axis, +Y is up
  // A moving camera: its matrix at steps evenly over the shutter (empty: to_world all along).
  std::vector<Mat4> to_world_steps;
  // How the shutter opens: evenly (box), or most at its middle (triangle).
  bool triangle_shutter = false;
  float fov_degrees = 54.43f;  // perspective and fish-eye: horizontal; cylindrical: horizontal
  float vertical_fov_degrees = 90.0f;  // cylindrical
  // The part of the screen plane the image shows: x from min to max across the width, y
  // likewise scaled by the image's aspect; shifted by the lens shift.
  Vec3 screen_min{-1, -1, 0}, screen_max{1, 1, 0};
  Vec3 lens_shift;
  // A thin lens (perspective and fish-eye): rays leave a lens of radius `aperture_size`
  // and meet again at `focus_distance` along the view axis; 0 is a pinhole. The lens is
  // round without blades, else a regular polygon of `aperture_blades` sides turned by
  // `aperture_rotation` degrees, whose sides bulge out by the blade curvature (1 round);
  // the aspect ratio stretches it vertically.
  float aperture_size = 0.0f;
  float focus_distance = 1.0f;
  int aperture_blades = 0;
  float aperture_rotation = 0.0f;
  float aperture_blade_curvature = 0.0f;
  float aperture_aspect_ratio = 1.0f;
  float near_clip = 0.0f;
  float far_clip = std::numeric_limits<float>::max();
  // Uv cameras: each texel shows the point of a mesh whose uv is the texel's (0 to 1 across
  // the image, (0, 0) bottom-left) times the scale less the offset, lit as seen along its
  // normal from `surface_offset` above it. -1: no mesh, nothing is covered.
  int uv_geometry = -1;  // index into Scene::geometries
  Mat4 uv_to_world;
  float u_offset = 0, v_offset = 0, u_scale = 1, v_scale = 1, surface_offset = 0;
};

// Texture coordinates of a surface point: (0, 0) is the image's bottom-left corner.
struct Uv {
  float u = 0, v = 0;
};

// A colour conversion a texture's texels go through (from the file's colour space into the
// rendering space); shared by every thread that samples, so Apply is safe to call at once.
struct ColourConversion {
  virtual ~ColourConversion() = default;
  virtual Vec3 Apply(Vec3 rgb) const = 0;
};

// An "image" node as far as the caster samples it: the nearest texel of the file's top
// level, converted into the rendering space, no filtering.
struct Texture {
  std::string path;
  bool missing = false;  // the file cannot be read: the missing-texture colour
  Vec3 missing_color;
  float sscale = 1, tscale = 1, soffset = 0, toffset = 0;
  bool sflip = false, tflip = false, swap_st = false;
  bool sclamp = false, tclamp = false;  // clamp, else periodic
  bool single_channel = false;
  int start_channel = 0;
  Vec3 multiply{1, 1, 1}, offset;
  int component = -1;  // -1: the colour; 0 to 3 one of its channels as grey
  std::shared_ptr<const ColourConversion> to_rendering;  // null: the values as stored
};

// A "ramp_rgb" or "ramp_float" node: knots sorted by position, each with its colour (a float
// ramp's value as grey) and the interpolation code of the interval that starts at it. The
// lookup coordinate comes from the surface's uv as "type" says, or is the node's "input"
// (custom).
struct Ramp {
  enum class Type { V, U, Diagonal, Radial, Circular, Box, Custom };
  // The interpolation codes of the nodes' "interpolation" arrays; a knot without one, and an
  // unknown code, is linear.
  enum Interpolation : int { kConstant = 0, kLinear = 1, kCatmullRom = 2, kSmooth = 3 };
  Type type = Type::Custom;
  std::vector<float> positions;
  std::vector<Vec3> colors;
  std::vector<int> interpolations;
  int component = -1;  // -1: the colour; 0 to 2 one of its channels as grey
};

struct Material {
  Vec3 albedo{0.7f, 0.7f, 0.7f};  // diffuse reflectance (weight x colour)
  Vec3 emission;                  // added to the shaded colour, whatever lights the surface
  float opacity = 1.0f;
  // What passes into the surface (transmission x its colour), refracted by `ior`; the
  // albedo is already lessened by it. A network's transmission may vary over the surface:
  // `transmissive` says whether the surface lets light through at all.
  Vec3 transmission;
  float ior = 1.5f;
  bool transmissive = false;
  // A network whose values vary over the surface: index into Scene::programs, whose
  // closure registers give the reflectance, emission (added to the one above) and opacity
  // at each point; -1 for the constants above.
  int program = -1;
  shading::ClosureRegisters closure;
  // The shape's user data by the program's attribute slots (alpha -1: the shape has none).
  std::vector<shading::Value> user_data;
  // The AOVs its network writes ("aov_write_*" shaders): where the surface is seen, the AOV
  // of a slot of Scene::custom_aovs holds the value (the constant, or a register of the
  // program at that point); later writes of one slot win. A blended value ("blend_opacity")
  // is covered by the surface's opacity as its colour is, so what lies behind a partly
  // transparent surface shows through it; one that is not holds the surface's value whole.
  struct AovWrite {
    int slot = 0;
    uint16_t reg = 0;
    shading::Value value;
    bool blend = true;
  };
  std::vector<AovWrite> aov_writes;
  bool hold_out = false;          // a "matte" shader: the surface renders black with alpha 0
  // What a shadow ray keeps of the light when it passes a non-opaque shape shaded with this:
  // 1 - the shader's "opacity" (an opaque shape keeps nothing but what its transmission
  // lets through).
  Vec3 shadow_transmission;
};

// The ray kinds of a shape's "visibility" bits that the caster traces.
enum RayKind : uint8_t { kCameraRay = 0x1, kShadowRay = 0x2 };

// One drawable node in its own object space; placements put it into the world, so that a
// thousand instances of a mesh share one copy of it.
struct Geometry {
  enum class Kind { Triangles, Spheres, Curves };
  enum class Basis { Bezier, BSpline, CatmullRom, Linear };
  Kind kind = Kind::Triangles;
  // Triangles: shared vertices (one unused element after the last, which Embree may read),
  // three vertex indices and, when the node has coordinates, three corner uvs per triangle.
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  std::vector<Uv> corner_uvs;
  // Shading normals at each triangle corner, laid out as corner_uvs (empty: the facets'
  // own normals); interpolated over each triangle, so that a faceted sphere looks round.
  std::vector<Vec3> corner_normals;
  // Subdivided or displaced polygon meshes: their user data ("varying", "uniform",
  // "indexed"), `width` floats at each triangle corner, laid out as corner_uvs.
  struct UserData {
    std::string name;
    std::size_t width = 1;
    std::vector<float> corner_values;
  };
  std::vector<UserData> user_data;
  // Such a mesh's data for the slots of its material's user data: the index in user_data of
  // the data of the slot's name, interpolated over the triangle hit (-1: the shape's value).
  std::vector<int> user_slot_data;
  // Points and curves with user data of their own ("uniform" or "varying", one element a
  // point): by the slots of the material's user data, a value per primitive (a curve segment
  // takes its first control point's; an empty slot keeps the shape's value).
  std::vector<std::vector<shading::Value>> primitive_user;
  // Spheres and curves: x, y, z and radius of every point (sphere centres or control points).
  std::vector<float> points;
  // Curves: the first control point of every segment, the basis and ribbons (flat, facing
  // the ray) or tubes.
  std::vector<uint32_t> segments;
  // Deforming triangles and spheres: their vertices (with the unused element) or points at
  // steps evenly over the shutter; empty when the shape keeps its form. `vertices` and
  // `points` hold it at the shutter's middle.
  std::vector<std::vector<Vec3>> vertex_steps;
  std::vector<std::vector<float>> point_steps;
  Basis basis = Basis::Linear;
  bool flat = false;
  int material = 0;
  uint32_t id = 0;
  std::size_t PrimitiveCount() const;
};

struct Placement {
  int geometry = 0;  // index into Scene::geometries
  Mat4 to_world;     // at the shutter's middle
  uint8_t visibility = 0xFF;  // the RayKind bits of the rays that meet it
  bool opaque = true;         // false: shadow rays pass it, tinted by its material
  // A moving placement: its matrix at steps evenly over the shutter (empty: to_world).
  std::vector<Mat4> to_world_steps;
};

// An infinite plane through a world point with a world normal.
struct Plane {
  Vec3 point;
  Vec3 normal{0, 0, 1};  // unit length
  int material = 0;
  uint32_t id = 0;
  uint8_t visibility = 0xFF;
  bool opaque = true;
};

// A world-space point of an area light's surface with the surface normal there.
struct LightSample {
  Vec3 position;
  Vec3 normal;  // zero: the light shines to every side from this point
};

struct Light {
  enum class Kind { Point, Distant, Spot, Area, Sky };
  Kind kind = Kind::Point;
  Vec3 position;             // point and spot lights
  Vec3 direction{0, 0, -1};  // distant and spot lights: the direction the light travels
  Vec3 radiance{1, 1, 1};    // colour x intensity x 2^exposure (area lights: over their area)
  float cos_outer = -1.0f;   // spot lights: no light outside, full light inside cos_inner
  float cos_inner = -1.0f;
  // Area lights: a fixed stratified set of points of the surface, each standing for
  // `sample_area` of it.
  std::vector<LightSample> samples;
  float sample_area = 0.0f;
  bool two_sided = false;
  // Where something blocks the light it still passes (1 - density) of itself plus density x
  // the shadow colour; without shadows nothing blocks it.
  bool cast_shadows = true;
  float shadow_density = 1.0f;
  Vec3 shadow_color;
  std::vector<LightBlocker> blockers;  // its light filters, applied with or without shadows
  // Spot lights: the slides in front of the light, in the order of its filters, over the
  // square of its cone.
  std::vector<Gobo> gobos;
  SlideFrame slide_frame;
  int group = 0;  // index into Scene::light_groups
  // Sky lights with a picture: the radiance from each of DomeDirections() (raycast_sky.h),
  // world directions; empty: `radiance` from every side.
  std::vector<Vec3> dome;

  // The share of its light a spot light sends towards a point `to_light` (from the point to
  // the light) points away from: none outside the outer cone, all inside the inner one, an
  // S-curve between. Other lights send all of it.
  float SpotCone(Vec3 to_light) const {
    if (kind != Kind::Spot) return 1.0f;
    const float along = Dot(-to_light, direction);
    if (along <= cos_outer) return 0.0f;
    return along < cos_inner ? SmoothStep((along - cos_outer) / (cos_inner - cos_outer)) : 1.0f;
  }
};

// A light's surface as the camera sees it (lights with a "camera" weight): triangles that
// show `radiance` and cast no shadow.
struct Emitter {
  std::vector<Vec3> triangles;  // three world-space corners per triangle
  Vec3 radiance;
  int group = 0;  // its light's group
};

// A float grid of a volume: its density, or another channel its shader reads.
class VoxelGrid;

// How a volume shades, from its volume shader's parameters ("standard_volume"'s defaults).
struct VolumeShading {
  // The density grid times `density` is the light lost per unit of length; of that
  // `scatter` x the scatter colour (times the colour channel's, where the shader names one)
  // is light of the lights sent on, by a Henyey-Greenstein phase of `anisotropy`.
  float density = 1.0f;
  float scatter = 1.0f;
  Vec3 scatter_color{0.5f, 0.5f, 0.5f};
  float anisotropy = 0.0f;
  // What it emits per unit of length: none; the emission channel's value; that times the
  // density; or a blackbody of the temperature channel's value x `temperature` x
  // `blackbody_kelvin` (see VolumeEmission).
  enum class Emission { None, Channel, Density, Blackbody };
  Emission emission_mode = Emission::Blackbody;
  float emission = 1.0f;
  Vec3 emission_color{1, 1, 1};
  float temperature = 1.0f;
  float blackbody_kelvin = 5000.0f;
  float blackbody_intensity = 1.0f;
};

struct Volume {
  std::shared_ptr<const VoxelGrid> grid;  // the density
  // The channels its shader reads besides (null: none); a colour channel's components, all
  // three or none.
  std::shared_ptr<const VoxelGrid> emission, temperature;
  std::array<std::shared_ptr<const VoxelGrid>, 3> scatter_color;
  bool has_scatter_color = false;
  Mat4 to_world;
  VolumeShading shading;
};

struct Background {
  Vec3 color;
  int texture = -1;  // sampled at the pixel's place on the screen, (0, 0) bottom-left
  // A network linked in that is neither an image nor a constant: its program (an index into
  // Scene::programs) runs at every pixel that shows the background, uv the pixel's place on
  // the screen as for the texture, and `reg` holds its colour.
  int program = -1;
  uint16_t reg = 0;
  int group = 0;     // the group it counts to: the sky light's, else "default"
  // A sky the camera sees whose colour is a network (a picture): its program runs for every
  // ray that misses, at the texture coordinates of the ray's direction in the sky's own space
  // (`sky_to_light`, its picture laid out as `sky_format` says, an int of SkyFormat), `sky_reg`
  // holding its colour, times `sky_weight`.
  int sky_program = -1;
  uint16_t sky_reg = 0;
  Mat4 sky_to_light;
  int sky_format = 0;
  float sky_weight = 1.0f;
};

// Light groups: lights name theirs by their "aov" parameter; "default" is always group 0.
// Groups past the last one share it.
constexpr std::size_t kMaxLightGroups = 16;
// The most AOVs that shaders write in one render.
constexpr std::size_t kMaxCustomAovs = 8;
int LightGroupIndex(std::vector<std::string>& groups, const std::string& name);

// What a camera sample sees, split by where its light came from (the AOVs). Sums of
// samples divided by their count give a pixel's values; the groups' diffuse and emission
// (with the background in its group) add up to the beauty.
struct Contributions {
  Vec3 diffuse;     // direct diffuse reflection of the lights
  Vec3 emission;    // what surfaces emit and light surfaces the camera sees
  Vec3 background;  // where camera rays miss everything
  Vec3 albedo;      // diffuse reflectance of the surface seen
  Vec3 opacity;
  std::array<Vec3, kMaxLightGroups> group_diffuse{};
  std::array<Vec3, kMaxLightGroups> group_emission{};

  // Adds the first `groups` light groups (those a scene has: the others stay 0).
  void Add(const Contributions& other, float weight, std::size_t groups = kMaxLightGroups);
  // Adds the light parts of `other` (not its albedo or opacity) through a coloured filter.
  void AddTinted(const Contributions& other, Vec3 tint, std::size_t groups = kMaxLightGroups);
  // Scales the light parts of the first `groups` light groups (not the albedo or opacity).
  void Scale(float weight, std::size_t groups = kMaxLightGroups);
  // Sets every part to 0, of the light groups only the first `groups`: the slots of the
  // groups past them are 0 already wherever a record only ever holds one scene's samples.
  // Most of a record is the sixteen groups' slots, and a render clears one per pixel.
  void Clear(std::size_t groups);
};

// A shader of the options' "aov_shaders": its program (an index into Scene::programs) runs at
// every point a camera ray sees, surfaces (shading context 0) and the background where the ray
// misses every shape (2), after the surface's own network, and its AOV writes win.
struct AovShader {
  int program = -1;
  std::vector<Material::AovWrite> writes;
};

struct Scene {
  Camera camera;
  std::vector<Material> materials{Material{}};  // index 0: the default material
  std::vector<Texture> textures;
  std::vector<shading::Program> programs;
  std::vector<Geometry> geometries;
  std::vector<Placement> placements;
  std::vector<Plane> planes;
  std::vector<Light> lights;
  std::vector<std::string> light_groups{"default"};
  // The AOVs that shaders write, by slot (kMaxCustomAovs at most).
  std::vector<std::string> custom_aovs;
  std::vector<AovShader> aov_shaders;
  std::vector<Emitter> emitters;
  std::vector<Volume> volumes;
  Background background;
};

// Where a camera sample lies on the lens (u, v: 0 to 1 across its square) and in the
// shutter (0 as it opens, 1 as it closes).
struct LensSample {
  float u = 0.5f, v = 0.5f, time = 0.5f;
};

struct Hit {
  float t = 0;
  Vec3 position;
  Vec3 normal;  // unit length, facing the incoming ray
  bool front = true;  // the ray meets the surface from outside (against its own normal)
  Uv uv;
  bool has_uv = false;     // the shape has texture coordinates
  Vec3 object_position;    // the point in its shape's own space
  int material = 0;
  uint32_t id = 0;  // "id" of the shape hit
  const Geometry* geometry = nullptr;  // the geometry hit and its primitive (null: a plane)
  std::size_t primitive = 0;
  float bu = 0, bv = 0;  // a triangle's point: the weights of its second and third corners
  // How far a shadow ray starts from the point towards its light: a ribbon faces every ray, so
  // one leaving it would meet it again within its width.
  float clearance = 0;
  float time = 0.5f;  // in the shutter, as LensSample::time
  // The ray that found the point and its image position (set by the caller that shades).
  Vec3 ray_origin, ray_direction;
  float px = 0, py = 0;
};

// The colour of a texture at a surface point (texture.cpp reads the texel).
Vec3 SampleTexture(const Texture& texture, Uv uv);
// Why a texture file cannot be sampled (empty: it can): unreadable, damaged, or too large for
// the texture cache. Reads the file's pixels as its first sample would.
std::string TextureUnreadable(const std::string& path);
// The channel names of a readable texture none of whose channels is a colour's (R, G, B or A,
// also as a layer's last part, or Y alone), joined by ", "; empty when one is or the file is
// unreadable.
std::string TextureChannelsWithoutColour(const std::string& path);
// The lookup coordinate of a ramp at a surface point (`input` for custom ramps), and the
// ramp's colour there: the first knot's below it, the last knot's above it, black without
// knots.
float RampCoordinate(const Ramp& ramp, Uv uv, float input);
Vec3 EvaluateRampAt(const Ramp& ramp, float x);

// One camera sample. Background samples have alpha 0, the background's colour and
// infinite depth.
struct Sample {
  bool hit = false;
  Vec3 color;
  float alpha = 0;
  float depth = 0;
  Vec3 position;
  Vec3 normal;
  int material = -1;  // index into Scene::materials; -1 where nothing was hit
  uint32_t id = 0;    // "id" of the shape hit; 0 on the background
  Vec3 object_position;
  Contributions parts;
  // The values of the shaders' AOVs, by Scene::custom_aovs slot, composited through partly
  // transparent surfaces as the colour is (0 where nothing writes them); `whole_aovs` has the
  // bit of each slot the first surface wrote unblended.
  std::array<shading::Value, kMaxCustomAovs> aovs{};
  uint32_t whole_aovs = 0;

  // A fresh sample, of the light groups' slots only the first `groups` set (as
  // Contributions::Clear).
  void Clear(std::size_t groups);
};

class EmbreeScene;
struct PlacedHit;

class Raycaster {
 public:
  // Builds the acceleration structures of `scene`, which must outlive the caster. Trace and
  // Intersect may then run on any number of threads at once.
  Raycaster(const Scene& scene, int xres, int yres);
  // Through another camera of the same scene (an output line naming its own camera).
  Raycaster(const Scene& scene, const Camera& camera, int xres, int yres);
  ~Raycaster();
  Raycaster(const Raycaster&) = delete;
  Raycaster& operator=(const Raycaster&) = delete;

  // Traces the camera ray through image position (px, py): x to the right and y down,
  // in pixels, with (0, 0) at the top-left corner of the display window; `lens` places it
  // on the lens and in the shutter. `sample` is a fresh sample, or a record that holds only
  // samples of this caster's scene (its light groups' slots past LightGroupCount() are 0):
  // it is cleared and written in place, for a pixel record is large.
  void Trace(float px, float py, const LensSample& lens, Sample& sample) const;
  // True when samples at different lens places or times differ (a lens with an aperture,
  // or something that moves while the shutter is open): only then do the samples of a
  // pixel spread over the lens and the shutter.
  bool SamplesLens() const { return samples_lens_; }

  // `time` in the shutter, as LensSample::time. `hit` is fresh: what the surface met has
  // not (texture coordinates, the image position) stays as it is.
  bool Intersect(Vec3 origin, Vec3 direction, float t_max, Hit& hit, float time = 0.5f) const;

  // The light groups of the scene: the groups of Contributions past these stay 0.
  std::size_t LightGroupCount() const { return light_groups_; }

 private:
  bool CameraRay(float px, float py, const LensSample& lens, Vec3& origin, Vec3& direction) const;
  // Sets the point's screen position and pixel from image position (px, py).
  void PlaceOnScreen(float px, float py, shading::Point& point) const;
  // What of `light` reaches origin from origin + direction x t_max, per channel: 1 where
  // nothing blocks it, else as the light's shadow settings say (raycast_shadow.cpp).
  Vec3 LightPassing(const Light& light, Vec3 origin, Vec3 direction, float t_max, float time) const;
  // The same without the light's blockers: what its shadow ray keeps.
  Vec3 ShadowPassing(const Light& light, Vec3 origin, Vec3 direction, float t_max, float time) const;
  // The fraction that shadow rays keep through the shapes they see (0 past an opaque one).
  Vec3 ShadowTransmission(Vec3 origin, Vec3 direction, float t_max, float time) const;
  bool HitsEmitter(Vec3 origin, Vec3 direction, float t_max, Vec3& radiance, float& t, int& group) const;
  // What the volumes between origin and origin + direction x t_max give a camera ray: the
  // share of what lies behind them that passes, and the light they emit and scatter
  // towards the ray's origin (raycast_volume_light.cpp).
  struct VolumeLight {
    float transmittance = 1.0f;
    Vec3 emission;
    std::array<Vec3, kMaxLightGroups> scattered{};  // by light group
  };
  void VolumesAlong(Vec3 origin, Vec3 direction, float t_max, float time, VolumeLight& light) const;
  // The light of the lights at a point inside a volume that its phase sends along
  // -direction (towards the ray's origin), by light group, added to `by_group` x weight.
  void InScatter(Vec3 point, Vec3 direction, float anisotropy, float time, Vec3 weight,
                 std::array<Vec3, kMaxLightGroups>& by_group) const;
  // Adds the volumes' light in front of what `sample` shows to its colour and parts.
  void AddVolumeLight(const VolumeLight& light, Sample& sample) const;
  // What a surface gives at a point: its network's values, or the material's constants.
  struct Surface {
    Vec3 albedo, emission, transmission;
    float opacity = 1.0f;
    float ior = 1.5f;
  };
  // The colour of a surface point, its parts written into `parts` (a fresh sample's) and
  // what the surface gives there into `surface`; the values of the AOVs its shaders write
  // into `aovs` (unless null).
  Vec3 Shade(const Hit& hit, Contributions& parts, Surface& surface, Sample* aovs = nullptr) const;
  // The light that passes a transmissive surface: one ray refracted by its index of
  // refraction (reflected inside where it cannot leave), weighted by the transmission
  // and what the Fresnel reflection leaves; added to `sample`.
  void TraceTransmission(const Hit& hit, const Surface& surface, float t_max, float weight, int layer, Sample& sample) const;
  // The Embree hit of a ray as a shading point.
  void DescribeHit(Vec3 origin, Vec3 direction, const PlacedHit& surface, Hit& hit) const;
  // Traces a ray from `origin`; surfaces that are partly transparent show what lies
  // behind them (up to a few layers). The first surface's geometry goes into `sample`.
  void TraceRay(Vec3 origin, Vec3 direction, float t_max, float px, float py, float time, int layer, Sample& sample) const;
  // The material's reflectance, emission and opacity at the hit, its network evaluated; the
  // AOVs it writes there into `aovs` (unless null).
  void EvaluateMaterial(const Material& material, const Hit& hit, Surface& surface, Sample* aovs = nullptr) const;
  // Runs the options' AOV shaders at `point` (a surface's or the background's) into `sample`.
  void RunAovShaders(const shading::Point& point, Sample& sample) const;
  Vec3 BackgroundColor(float px, float py, const Vec3& origin, const Vec3& direction) const;
  // A uv camera's texel into `sample` (fresh, with infinite depth).
  void TraceUv(float px, float py, Sample& sample) const;
  void BuildUvGrid();

  const Scene& scene_;
  const Camera& camera_;
  float xres_, yres_;
  float tan_half_fov_;
  Vec3 camera_origin_;
  std::unique_ptr<EmbreeScene> embree_;
  std::size_t light_groups_ = 1;
  // Shadow rays can stop at the first shape they meet unless some shape lets light through.
  bool any_transmissive_ = false;
  bool samples_lens_ = false;
  bool moves_ = false;  // something moves while the shutter is open
  // Uv cameras: the mesh's triangles by the cells of a grid over its uv bounds.
  int uv_cells_ = 0;
  float uv_min_u_ = 0, uv_min_v_ = 0, uv_cell_u_ = 1, uv_cell_v_ = 1;
  std::vector<std::vector<uint32_t>> uv_grid_;
};

}  // namespace ox::raycast
