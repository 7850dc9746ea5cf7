/*
 * Turns a universe's nodes into the RenderJob that the render engine runs. BuildRenderJob first
 * checks size, region, device and camera, and each of these can end it with an error code and no
 * job. After that, the camera, shape, light, background and AOV shader readers all fill the one
 * scene inside the job. The output lines come last, because their AOV names are matched against
 * the light groups and custom AOVs held in that scene. They are grouped by driver, each group is
 * given its imagers and camera, and a group that its driver accepts becomes a sink. Problems met
 * while reading cameras, outputs and drivers produce warnings, and the render goes on without the
 * part concerned.
 */
#include "render_scene.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <limits>
#include <map>
#include <cmath>
#include <string_view>
#include <thread>
#include <set>
#include <unordered_map>

#include "base/core_internal.h"
#include "operators/operator_graph.h"
#include "ox/array.h"
#include "ox/message.h"
#include "ox/node.h"
#include "ox/node_entry.h"
#include "ox/params.h"
#include "ox/render.h"
#include "ox/texture.h"
#include "raycast/raycast_sky.h"
#include "ox/universe.h"
#include "render_drivers.h"
#include "render_file_driver.h"
#include "render_geometry.h"
#include "render_imagers.h"
#include "render_lights.h"
#include "render_materials.h"
#include "shading/render_node_values.h"

namespace ox::render {
namespace {

using raycast::Mat4;
using raycast::Vec3;

// The bit of background_visibility that stands for camera rays: a mask of 0xFE has it clear and
// hides the background shader, 0x01 shows it.
constexpr uint8_t kCameraRays = 0x1;

// The driver methods of an installed driver type, or null.
const OxDriverMethods* DriverMethodsOf(const OtNode* node) {
  // The methods are taken from the entry only when has_driver_methods is set. The returned pointer
  // points into the node's entry, so it must not outlive that entry.
  const OtNodeEntry* entry = node->entry;
  return entry && entry->installed && entry->has_driver_methods ? &entry->driver : nullptr;
}

// The camera's shutter: motion keys are shown at its middle and, while it is open, blur
// over it.
MotionTime Shutter(const OtNode* camera) {
  // Render modes other than camera may go on with no camera at all; motion is then read at the
  // single time 0.
  if (!camera) return MotionTime(0.0f);
  return MotionTime(FltParam(camera, "shutter_start", 0.0f), FltParam(camera, "shutter_end", 0.0f));
}

// Fills one camera from its node. BuildRenderJob calls it for the options' camera and again for
// each other camera that an output line names, with the same shutter time for all. Motion steps
// are appended, so out must be a newly made Camera.
void ReadCamera(const OtNode* camera, const MotionTime& time, RenderWarnings& warnings, raycast::Camera& out) {
  using Kind = raycast::Camera::Kind;
  const Vec3 position = VecParam(camera, "position", {0, 0, 0});
  const Vec3 look_at = VecParam(camera, "look_at", {0, 0, -1});
  const Vec3 up = VecParam(camera, "up", {0, 1, 0});
  // Position, look_at and up are read once, without the shutter time, so a camera moves during the
  // shutter through its matrix alone. The look-at frame is combined with the matrix in the same
  // order here and for every motion step; a different order in one of them would put the steps on
  // another path than to_world.
  const Mat4 frame = raycast::LookAt(position, look_at, up);
  out.to_world = raycast::Multiply(frame, time.Matrix(camera));
  for (const Mat4& step : time.MatrixSteps(camera)) out.to_world_steps.push_back(raycast::Multiply(frame, step));
  // The shutter's shape matters only while it is open for some time, so a still camera with a
  // curve shutter gives no warning.
  if (time.Blurs() && HasParam(camera, "shutter_type")) {
    const std::string shape = OxNodeGetStr(camera, "shutter_type").str();
    out.triangle_shutter = shape == "triangle";
    if (shape == "curve")
      warnings.Once("shutter_curve", "[render] shutter curves are not read by this renderer; the shutter opens evenly");
  }
  // A first value for every kind of camera. The fisheye and cylindrical branches below replace it,
  // since their defaults (180 and 60 degrees) differ from this one.
  out.fov_degrees = time.Float(camera, "fov", 54.43f);
  if (OxNodeIs(camera, "ortho_camera")) {
    out.kind = Kind::Orthographic;
  } else if (OxNodeIs(camera, "fisheye_camera")) {
    out.kind = Kind::Fisheye;
    out.fov_degrees = time.Float(camera, "fov", 180.0f);
  } else if (OxNodeIs(camera, "cyl_camera")) {
    out.kind = Kind::Cylindrical;
    // Unlike the fov of the other cameras, both cylindrical angles are read without the shutter
    // time, so motion keys on them are not followed.
    out.fov_degrees = FltParam(camera, "horizontal_fov", 60.0f);
    out.vertical_fov_degrees = FltParam(camera, "vertical_fov", 90.0f);
  } else if (OxNodeIs(camera, "spherical_camera")) {
    out.kind = Kind::Spherical;
  } else if (OxNodeIs(camera, "vr_camera")) {
    out.kind = Kind::Spherical;
    warnings.Once("vr_camera", "[render] vr_camera nodes render as one spherical view of their centre");
  } else if (OxNodeIs(camera, "uv_camera")) {
    // These values describe how the camera samples UV space. For the options' camera,
    // BuildRenderJob hands over the mesh itself later, through ReadUvTarget.
    out.kind = raycast::Camera::Kind::Uv;
    out.u_offset = FltParam(camera, "u_offset", 0.0f);
    out.v_offset = FltParam(camera, "v_offset", 0.0f);
    out.u_scale = FltParam(camera, "u_scale", 1.0f);
    out.v_scale = FltParam(camera, "v_scale", 1.0f);
    out.surface_offset = FltParam(camera, "offset", 0.0f);
  } else if (!OxNodeIs(camera, "persp_camera")) {
    // A camera type not handled above is reported and keeps the kind a new Camera starts with; the
    // settings below are still read for it.
    warnings.NotDrawn(camera);
  }
  if (HasParam(camera, "screen_window_min") && HasParam(camera, "screen_window_max")) {
    const OtVector2 lo = OxNodeGetVec2(camera, "screen_window_min"), hi = OxNodeGetVec2(camera, "screen_window_max");
    // A window without width or height is ignored and the camera keeps the one it had. Only
    // equality is tested, so a flipped window, with x running from 1 to -1, is passed on as it is.
    if (hi.x != lo.x && hi.y != lo.y) {
      out.screen_min = {lo.x, lo.y, 0};
      out.screen_max = {hi.x, hi.y, 0};
    }
  }
  if (HasParam(camera, "lens_shift")) {
    const OtVector2 shift = OxNodeGetVec2(camera, "lens_shift");
    out.lens_shift = {shift.x, shift.y, 0};
  }
  // Lens blur is read for these two kinds only; the others keep the aperture values of a new
  // Camera. A negative aperture size counts as 0.
  if (out.kind == Kind::Perspective || out.kind == Kind::Fisheye) {
    out.aperture_size = std::max(time.Float(camera, "aperture_size", 0.0f), 0.0f);
    out.focus_distance = time.Float(camera, "focus_distance", 1.0f);
    out.aperture_blades = HasParam(camera, "aperture_blades") ? OxNodeGetInt(camera, "aperture_blades") : 0;
    out.aperture_rotation = FltParam(camera, "aperture_rotation", 0.0f);
    out.aperture_blade_curvature = FltParam(camera, "aperture_blade_curvature", 0.0f);
    out.aperture_aspect_ratio = FltParam(camera, "aperture_aspect_ratio", 1.0f);
  }
  out.near_clip = std::max(FltParam(camera, "near_clip", 0.0f), 0.0f);
  out.far_clip = FltParam(camera, "far_clip", out.far_clip);
  // A far plane that does not lie beyond the near one would leave no depth to see, so it is moved
  // as far out as a float allows: near 10 with far 5 gives the range from 10 to the largest float.
  // The negated test also catches a far clip that is NaN.
  if (!(out.far_clip > out.near_clip)) out.far_clip = std::numeric_limits<float>::max();
}

// What camera rays that miss everything show: the options' background shader where the
// camera sees it (an image linked into it, else the colour of a constant shader linked into
// it, else the network linked into it computed per pixel, else its own colour), else a sky
// dome the camera sees; alpha stays 0 either way.
void ReadBackground(OtUniverse* universe, const OtNode* options, MaterialReader& materials, raycast::Background& out,
                    std::vector<std::string>& groups) {
  const OtNode* shader = NodeParam(options, "background");
  // Options without the visibility parameter count as showing the background to the camera.
  const bool seen = !HasParam(options, "background_visibility") ||
                    (OxNodeGetByte(options, "background_visibility") & kCameraRays) != 0;
  if (shader && seen) {
    // The first of these inputs that the shader has decides the background, because every path
    // after the HasParam test returns. The color input is therefore reached only on shaders
    // without passthrough, and the sky domes only when no visible shader has either input.
    for (const char* input : {"passthrough", "color"}) {
      if (!HasParam(shader, input)) continue;
      const OtRGBA colour = OxNodeGetRGBA(shader, input);
      // Stored before the link is looked at, so an input with nothing linked to it shows its own
      // value.
      out.color = {colour.r, colour.g, colour.b};
      int output = -1, component = -1;
      const OtNode* source = OxNodeGetLinkOutput(shader, input, output, component);
      // A texture index below 0 means the linked source is no plain image. The search ends here if
      // there is a texture, or if there is no link to look into.
      out.texture = materials.TextureOf(shader, source, component);
      if (out.texture >= 0 || !source) return;
      // A shader of a constant colour linked in shows that colour; any other network (a sum of
      // textures, a pattern) is computed at every pixel the background shows.
      const bool constant = std::none_of(source->links.begin(), source->links.end(),
                                         [](const auto& link) { return link.second.source != nullptr; });
      // Constant means that no input of the source has a link of its own. A source without a color
      // parameter has no single colour to take, so it goes to the per-pixel program even when it
      // is constant.
      if (HasParam(source, "color") && constant) {
        out.color = ToVec3(OxNodeGetRGB(source, "color"));
        return;
      }
      out.program = materials.BackgroundProgram(shader, input, out.reg);
      return;
    }
  }
  // The first enabled dome that the camera sees wins. Leave this loop with break and not with
  // return, because the iterator is destroyed after it.
  OtNodeIterator* iter = OxUniverseGetNodeIterator(universe, OX_NODE_LIGHT);
  while (!OxNodeIteratorFinished(iter)) {
    const OtNode* light = OxNodeIteratorGetNext(iter);
    if (!light || !OxNodeIs(light, "skydome_light") || OxNodeIsDisabled(light)) continue;
    // The default is 0, so a dome without a camera parameter lights the scene but does not show
    // behind it.
    const float camera = FltParam(light, "camera", 0.0f);
    if (camera <= 0.0f) continue;
    const Vec3 colour = LightColour(light, materials.context());
    // Exposure counts in stops, each doubling the light: camera 1, intensity 2 and exposure 3 give
    // 1 * 2 * 8 = 16.
    const float weight = camera * FltParam(light, "intensity", 1.0f) * std::exp2(FltParam(light, "exposure", 0.0f));
    out.color = colour * weight;
    out.group = raycast::LightGroupIndex(groups, HasParam(light, "aov") ? OxNodeGetStr(light, "aov").str() : "");
    // A picture linked into its colour shows round the scene, each ray seeing the part of it
    // its direction points to.
    const OtNode* source = HasParam(light, "color") ? OxNodeGetLink(light, "color") : nullptr;
    raycast::Mat4 to_light;
    // Rays are turned into the dome's own space to find their part of the picture, which needs the
    // inverse of its matrix. When the matrix has no inverse, the dome shows the plain colour set
    // above.
    if (source && raycast::Invert(ToMat4(OxNodeGetMatrix(light, "matrix")), to_light)) {
      out.sky_program = materials.BackgroundProgram(light, "color", out.sky_reg);
      out.sky_to_light = to_light;
      out.sky_format = static_cast<int>(
          raycast::SkyFormatNamed(HasParam(light, "format") ? OxNodeGetStr(light, "format").str() : std::string()));
      // The plain colour already has the weight multiplied in. The program yields a colour per
      // ray, so the weight is handed over beside it.
      out.sky_weight = weight;
    }
    break;
  }
  OxNodeIteratorDestroy(iter);
}

// Collects the nodes into a list first, so callers can leave their loops early without an iterator
// to destroy. Null entries are dropped, and the nodes still belong to the universe.
std::vector<OtNode*> NodesOfType(OtUniverse* universe, int mask) {
  std::vector<OtNode*> nodes;
  OtNodeIterator* iter = OxUniverseGetNodeIterator(universe, mask);
  while (!OxNodeIteratorFinished(iter))
    if (OtNode* node = OxNodeIteratorGetNext(iter)) nodes.push_back(node);
  OxNodeIteratorDestroy(iter);
  return nodes;
}

// The camera set in the options wins. Without one, the first camera in the universe's iteration
// order is used, and null means there is none.
const OtNode* FindCamera(OtUniverse* universe, const OtNode* options) {
  if (HasParam(options, "camera"))
    if (auto* camera = static_cast<const OtNode*>(OxNodeGetPtr(options, "camera"))) return camera;
  const std::vector<OtNode*> cameras = NodesOfType(universe, OX_NODE_CAMERA);
  return cameras.empty() ? nullptr : cameras.front();
}

// Asked by the output line parser. The camera at the front of a line is optional, so whether a
// word names a camera node tells a leading camera from the AOV. The universe travels through the
// void pointer.
bool IsCameraName(std::string_view word, void* universe) {
  const OtNode* node = OxNodeLookUpByName(static_cast<OtUniverse*>(universe), OtString(word));
  return node && OxNodeEntryGetType(OxNodeGetNodeEntry(node)) == OX_NODE_CAMERA;
}

// One driver node and every output line that feeds it. A group becomes at most one sink, and all
// its outputs are seen through the one camera.
struct DriverGroup {
  OtNode* node = nullptr;
  std::vector<DriverOutput> outputs;
  std::string camera;  // the camera its output lines name; empty: the options' camera
};

// Groups the valid "outputs" lines by driver node, in the order the drivers first appear.
// The AOV of which `name` is a light group's ("specular" of "specular_key"), when the core
// knows that AOV; empty otherwise.
std::string GroupedAovBase(const std::string& name, const std::vector<std::string>& groups) {
  for (const std::string& group : groups) {
    // With the name specular_key (12 characters) and the group key (3), the last 3 characters
    // match and the character at 12 - 3 - 1 = 8 is the underscore, which leaves specular. The
    // length test runs first: it keeps these positions inside the name and refuses _key, whose
    // base would be empty.
    if (name.size() <= group.size() + 1 || name.compare(name.size() - group.size(), group.size(), group) != 0 ||
        name[name.size() - group.size() - 1] != '_')
      continue;
    const std::string base = name.substr(0, name.size() - group.size() - 1);
    if (AovOfName(base) != Aov::Unknown) return base;
  }
  return {};
}

// Needs the scene's light groups and custom AOVs to be complete, since names are looked up in
// both. A line that cannot be parsed, or that names an unknown driver or type, is dropped. A line
// with an unknown AOV is kept, so its driver still receives that output, in black.
std::vector<DriverGroup> ReadOutputs(OtUniverse* universe, const OtNode* options, const raycast::Scene& scene) {
  std::vector<DriverGroup> groups;
  std::set<std::string> reported;  // AOVs said to stay black
  const OtArray* lines = HasParam(options, "outputs") ? OxNodeGetArray(options, "outputs") : nullptr;
  const uint32_t count = lines ? OxArrayGetNumElements(lines) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    const OtString text = OxArrayGetStr(lines, i);
    const auto line = ParseOutputLine(text.c_str(), &IsCameraName, universe);
    if (!line) {
      ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, universe, "[render] output \"%s\" is not \"[camera] AOV TYPE filter driver\"; skipped", text.c_str());
      continue;
    }
    OtNode* driver = OxNodeLookUpByName(universe, OtString(line->driver));
    if (!driver || OxNodeEntryGetType(OxNodeGetNodeEntry(driver)) != OX_NODE_DRIVER) {
      ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, universe, "[render] output \"%s\": no driver node named \"%s\"; skipped", text.c_str(),
                   line->driver.c_str());
      continue;
    }
    const int pixel_type = PixelTypeOfName(line->type);
    if (pixel_type < 0) {
      ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, universe, "[render] output \"%s\": unknown type \"%s\"; skipped", text.c_str(), line->type.c_str());
      continue;
    }
    int light_group = -1;
    // The built-in and light-group names are tried first, so a custom AOV that shares such a name
    // is not reached. For a custom AOV, the slot is its position in scene.custom_aovs.
    Aov kind = AovOfName(line->aov, scene.light_groups, light_group);
    int custom_slot = -1;
    if (kind == Aov::Unknown) {
      const auto& written = scene.custom_aovs;
      if (const auto found = std::find(written.begin(), written.end(), line->aov); found != written.end()) {
        kind = Aov::Custom;
        custom_slot = static_cast<int>(found - written.begin());
      }
    }
    if (kind == Aov::Unknown) {
      // One line per AOV and render: the light-group AOVs of one AOV are named together.
      const std::string base = GroupedAovBase(line->aov, scene.light_groups);
      // The suffix keeps this key apart from the plain AOV name in the same set. Once specular_key
      // has been reported, specular_fill has the same key and stays quiet, as the branch below
      // requires an empty base.
      if (!base.empty() && reported.insert(base + "_<group>").second)
        ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, universe,
                         "[render] AOV \"%s\" is not computed per light group; its light-group AOVs (\"%s\", ...) stay black",
                         base.c_str(), line->aov.c_str());
      else if (base.empty() && reported.insert(line->aov).second)
        ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, universe, "[render] output \"%s\": AOV \"%s\" is not computed and stays black",
                         text.c_str(), line->aov.c_str());
    }
    auto group = std::find_if(groups.begin(), groups.end(), [&](const DriverGroup& g) { return g.node == driver; });
    // The camera is taken from the first line that names this driver; later lines join the group
    // whatever camera they name.
    if (group == groups.end()) group = groups.insert(groups.end(), DriverGroup{driver, {}, line->camera});
    // The last two fields, the imagers and their chain, stay empty here. BuildRenderJob fills them
    // in before the sink is made.
    group->outputs.push_back({OtString(line->aov), pixel_type, kind, custom_slot, light_group, {}, nullptr});
  }
  return groups;
}

// The driver sink of a group, or null when the driver cannot take any of its outputs.
std::unique_ptr<DriverSink> MakeSink(DriverGroup group) {
  const OxDriverMethods* methods = DriverMethodsOf(group.node);
  if (!methods) {
    // A driver without methods may still be a file driver that this renderer writes itself; the
    // sink then receives the group's outputs unfiltered.
    if (auto file = MakeFileDriverSink(group.node, group.outputs)) return file;
    ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, OxNodeGetUniverse(group.node), "[render] driver %s neither has driver methods nor writes a file; its outputs are skipped",
                 OxNodeGetName(group.node).c_str());
    return nullptr;
  }
  // Update must come before the driver is asked about pixel types or outputs, so that it answers
  // from its current parameters.
  ox::CallNodeUpdate(group.node);
  const OxDriverMethods& driver = *methods;
  std::vector<DriverOutput> accepted;
  for (const DriverOutput& output : group.outputs) {
    // A driver that leaves this method null is taken to accept every pixel type.
    if (driver.SupportsPixelType && !driver.SupportsPixelType(group.node, static_cast<uint8_t>(output.pixel_type))) {
      ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, OxNodeGetUniverse(group.node), "[render] driver %s does not take pixel type %d of output %s; skipped",
                   OxNodeGetName(group.node).c_str(), output.pixel_type, output.aov.c_str());
      continue;
    }
    accepted.push_back(output);
  }
  // Tested after the pixel types, so the one output that remains is the first one the driver can
  // take and not just the first line.
  if (accepted.size() > 1 && !OxDriverSupportsMultipleOutputs(group.node)) {
    ox::EmitMessagef(OX_LOG_WARNINGS, OX_SEVERITY_WARNING, OxNodeGetUniverse(group.node), "[render] driver %s takes one output; only %s is rendered into it",
                 OxNodeGetName(group.node).c_str(), accepted.front().aov.c_str());
    accepted.resize(1);
  }
  if (accepted.empty()) return nullptr;
  return MakeMethodDriverSink(group.node, driver, std::move(accepted));
}

int ThreadCount(int requested) {
  // hardware_concurrency may return 0 when the count is not known; that is treated as one
  // processor.
  const int hardware = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  if (requested > 0) return requested;
  // With 8 hardware threads, -2 gives 6 and -10 still gives 1. A positive request is used as it
  // is, even above the hardware's count.
  return std::max(1, hardware + requested);  // 0: all; -n: all but n
}

// A region counts when all four bounds were set (the defaults are INT_MIN).
bool ReadRegion(const OtNode* options, Window& region) {
  if (!HasParam(options, "region_min_x")) return false;
  // The bounds are written even when the answer is false, so callers must go by the result before
  // they use the region.
  region = {OxNodeGetInt(options, "region_min_x"), OxNodeGetInt(options, "region_min_y"),
            OxNodeGetInt(options, "region_max_x"), OxNodeGetInt(options, "region_max_y")};
  return region.min_x != INT_MIN && region.min_y != INT_MIN && region.max_x != INT_MIN && region.max_y != INT_MIN;
}

// "bucket_scanning" is an enumeration; its value's name says the order.
Scanning ReadScanning(const OtNode* options) {
  const OtParamEntry* param = OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(options), "bucket_scanning");
  if (!param) return Scanning::Top;
  // The value is looked up by its name, so the order of the enumeration's entries may change
  // without harm. A parameter of another type, or an index outside the entries, falls back to
  // scanning from the top.
  const int index = OxNodeGetInt(options, "bucket_scanning");
  if (OxParamGetType(param) != OX_TYPE_ENUM || index < 0 || index >= OxParamGetNumEnumValues(param))
    return Scanning::Top;
  return ScanningOfName(OxParamGetEnumValue(param, index).c_str());
}

}  // namespace

// The levels rise and end with aa. A progressive render from -3 to 3 gives -3, -2, -1, 1, 3, and
// one from -3 to -1 gives -3, -2, -1. A minimum of 2 with aa 4 leaves the single pass 4.
std::vector<int> PassLevels(int aa, bool progressive, int min_aa) {
  // Level 0 is not a pass: a request for 0 becomes 1, and the coarse levels below stop at -1.
  if (aa == 0) aa = 1;
  std::vector<int> levels;
  if (progressive)
    for (int level = min_aa; level < 0 && level < aa; ++level) levels.push_back(level);
  // Added only when aa is above 1, because the last line would otherwise give level 1 a second
  // time.
  if (progressive && aa > 1 && min_aa <= 1) levels.push_back(1);
  levels.push_back(aa);
  return levels;
}

// On failure the result carries a code and a message and its job stays null; on success the code
// keeps its initial value. Launch calls this with the session's lock released.
JobResult BuildRenderJob(OtUniverse* universe, const JobSettings& settings) {
  // The frame's render time counts from here: reading the scene is part of it.
  const auto started = std::chrono::steady_clock::now();
  JobResult result;
  const OtNode* options = OxUniverseGetOptions(universe);
  if (!options) {
    result.code = OX_ERROR_VALIDATION;
    result.error = "the universe has no options node";
    return result;
  }
  // The procedurals' files stand in their place, then the operator graph edits the scene
  // for as long as it is read (it is as the caller built it again once the job is built).
  ExpandProceduralsForRender(universe);
  // Has a name so that it lives until the function returns, on the error paths too. An unnamed
  // temporary would be gone before the scene is read.
  const operators::AppliedOperators applied_operators(universe);
  auto job = std::make_unique<RenderJob>();
  const int xres = OxNodeGetInt(options, "xres"), yres = OxNodeGetInt(options, "yres");
  if (xres <= 0 || yres <= 0) {
    result.code = OX_ERROR_VALIDATION;
    result.error = "image size " + std::to_string(xres) + "x" + std::to_string(yres) + " is empty";
    return result;
  }
  // Window bounds are inclusive: 1920 by 1080 gives 0, 0, 1919, 1079.
  job->display = {0, 0, xres - 1, yres - 1};
  job->data = job->display;
  Window region;
  if (ReadRegion(options, region)) {
    if (region.Empty()) {
      result.code = OX_ERROR_RENDER_REGION;
      result.error = "the render region is empty";
      return result;
    }
    // Taken as set, without clipping to the display window, so the rendered area may reach past
    // the picture.
    job->data = region;
  }

  // The stand-in renders on the CPU only; a GPU render fails as it would on a machine
  // without a GPU.
  if (HasParam(options, "render_device") && OxNodeGetInt(options, "render_device") == 1) {
    result.code = OX_ERROR;
    result.error = "the GPU render device is not available";
    return result;
  }

  const OtNode* camera = FindCamera(universe, options);
  // Only the camera mode insists on a camera. In the other modes the pointer may stay null, which
  // is why each use of it below is guarded.
  if (!camera && settings.render_mode == OX_RENDER_MODE_CAMERA) {
    result.code = OX_ERROR_NO_CAMERA;
    result.error = "no camera to render through";
    return result;
  }
  RenderWarnings warnings(universe);
  const MotionTime time = Shutter(camera);
  MaterialReader materials(job->scene, universe);
  // Set before any shape is read, so that the override is in place when the geometry reader asks
  // for materials.
  if (HasParam(options, "shader_override")) materials.SetOverride(static_cast<const OtNode*>(OxNodeGetPtr(options, "shader_override")));
  GeometryReader geometry(job->scene, materials, time, warnings);
  LightReader lights(job->scene, time, warnings, geometry, materials.context());
  if (camera) ReadCamera(camera, time, warnings, job->scene.camera);
  // Warns but does not fail: the render still runs and delivers its outputs.
  if (Mat4 inverse; camera && !raycast::Invert(job->scene.camera.to_world, inverse))
    warnings.Once("singular camera", "[render] camera " + OxNodeGetName(camera).str() +
                                         ": its matrix is singular (scaled to nothing); it sees nothing of the scene");
  for (const OtNode* shape : NodesOfType(universe, OX_NODE_SHAPE)) geometry.ReadShape(shape);
  for (const OtNode* light : NodesOfType(universe, OX_NODE_LIGHT)) lights.ReadLight(light);
  ReadBackground(universe, options, materials, job->scene.background, job->scene.light_groups);
  materials.ReadAovShaders(options);
  if (camera && OxNodeIs(camera, "uv_camera")) geometry.ReadUvTarget(NodeParam(camera, "mesh"), job->scene.camera);

  job->bucket_size = HasParam(options, "bucket_size") ? OxNodeGetInt(options, "bucket_size") : 64;
  // A size of zero or less could not divide the image into buckets, so it falls back to the
  // default.
  if (job->bucket_size < 1) job->bucket_size = 64;
  job->scanning = ReadScanning(options);
  if (job->scanning == Scanning::List) {
    const OtArray* list = HasParam(options, "buckets") ? OxNodeGetArray(options, "buckets") : nullptr;
    for (uint32_t i = 0, n = list ? OxArrayGetNumElements(list) : 0; i < n; ++i) {
      const OtVector2 origin = OxArrayGetVec2(list, i);
      job->bucket_list.push_back({origin.x, origin.y});
    }
  }
  job->threads = ThreadCount(HasParam(options, "threads") ? OxNodeGetInt(options, "threads") : 0);

  result.target_aa = HasParam(options, "AA_samples") ? OxNodeGetInt(options, "AA_samples") : 3;
  job->pass_aa = PassLevels(result.target_aa, settings.progressive, settings.progressive_min_aa);
  // The order must match the positions in gi_samples. Launch copies them one by one, and Answer
  // reads index 0 as diffuse through index 4 as volume.
  static const char* const kGiSamples[5] = {"GI_diffuse_samples", "GI_specular_samples", "GI_transmission_samples",
                                            "GI_sss_samples", "GI_volume_samples"};
  for (int i = 0; i < 5; ++i)
    result.gi_samples[i] = HasParam(options, kGiSamples[i]) ? OxNodeGetInt(options, kGiSamples[i]) : 0;

  std::vector<std::shared_ptr<ImagerChain>> chains;
  // Maps a camera's name to its index in job->cameras, so drivers that name the same camera share
  // one entry.
  std::map<std::string, int> namedCameras;  // output lines' cameras other than the options' one
  for (DriverGroup& group : ReadOutputs(universe, options, job->scene)) {
    const OtNode* seenThrough = group.camera.empty() ? nullptr : OxNodeLookUpByName(universe, OtString(group.camera));
    // -1 stands for the options' camera. It is kept when the group names no camera, names the
    // options' camera itself, or gives a name that finds no node.
    int cameraIndex = -1;
    if (seenThrough && seenThrough != camera) {
      // The size is taken before the new camera is appended, so it is the index that camera will
      // get: the first extra camera gets 0, and a second driver naming it finds 0 again.
      const auto [known, added] = namedCameras.emplace(group.camera, static_cast<int>(job->cameras.size()));
      if (added) ReadCamera(seenThrough, time, warnings, job->cameras.emplace_back());
      cameraIndex = known->second;
    }
    // The driver's imagers, chosen for each of its outputs.
    auto chain = std::make_shared<ImagerChain>(group.node, job->scene, job->display, materials.context());
    for (DriverOutput& output : group.outputs) {
      // Must happen before MakeSink, which moves the group away and hands its outputs to the sink.
      // Each output also shares ownership of the chain, which keeps it alive along with the
      // imagers.
      output.imagers = chain->For(output.aov.str());
      output.chain = chain;
    }
    chains.push_back(chain);
    if (auto sink = MakeSink(std::move(group))) {
      job->drivers.push_back(std::move(sink));
      // Pushed together with the sink and only when there is one, so both vectors keep the same
      // length and index i refers to the same driver in each.
      job->driver_cameras.push_back(cameraIndex);
    }
  }
  // The lambda owns the chains, which lets it run long after this function has returned. It gives
  // every chain the seconds since the build started and returns the windows they changed, joined
  // into one list.
  job->finish_pass = [chains = std::move(chains), started] {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::vector<Window> changed;
    for (const auto& chain : chains)
      for (const Window& window : chain->FinishPass(seconds)) changed.push_back(window);
    return changed;
  };

  // Moves the pointer and not the job, so the scene stays at the address that was given to the
  // imager chains.
  result.job = std::move(job);
  return result;
}

}  // namespace ox::render
