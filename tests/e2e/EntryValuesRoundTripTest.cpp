// Every value a user can give a renderer node through a document stands: for each entry a user
// places (legacy shader-network nodes, node-material nodes, renderer lights, the sky object's
// dome and physical sky, the volume object's kinds, the procedural object's renderer kinds,
// drivers with their imagers, operator nodes, AOVs, the mesh tags and the renderer tag on meshes, splines,
// cameras, host lights, particles, hair, render instances and the background) and each of its
// parameters, a value other than the default, written by hand in a document (the node's type
// key first for some nodes, last for others; a legacy node's vertex colour both as the data
// type's value and as a plain colour),
// survives `-load`/`-save` and reaches the exported scene (`-ostrelSceneExport`, .osc)
// converted as the parameter's units say. The entries and parameters come from the renderer's own entry
// tables, so an entry or parameter added there is checked without a word here.
#include <gtest/gtest.h>

#include <OpenImageIO/strutil.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "c4d_hyperfile.h"
#include "host_testing_registry.h"
#include "ox/ox.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/shadernodes/OstrelComplexIORShader.h"
#include "plugin/shadernodes/OstrelFamilyShaders.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/RenderScript.h"

namespace entry_values_round_trip_test {  // this file's helpers and tests, apart from its neighbours'

namespace fs = std::filesystem;
using json = nlohmann::json;
using ordered = nlohmann::ordered_json;

namespace {

using testsupport::Joined;

constexpr double kUnitScale = 0.01;  // a new document measures in centimetres, the renderer in metres
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr Int32 kShaderNetworkMaterial = 1033991;
constexpr Int32 kRootShaderPort = 537905099;
constexpr Int32 kNodeTypeKey = 200;
constexpr Int32 kLightObject = 1030424;
constexpr Int32 kLightTypeKey = 101;

// The legacy nodes with an operator of their own; every other shader is the generic node
// with its type under 200.
const std::map<std::string, Int32>& OwnOperators() {
  static const std::map<std::string, Int32> operators = {
      {"light_blocker", kOstrelLightBlockerNodeId}, {"osl", kOstrelOslNodeId},
      {"blackbody", kOstrelBlackbodyNodeId},         {"complex_ior", kOstrelComplexIorNodeId},
      {"ramp_float", kOstrelRampFloatNodeId},        {"ramp_rgb", kOstrelRampRgbNodeId},
      {"random", kOstrelRandomNodeId},               {"shadow_matte", kOstrelShadowMatteNodeId},
      {"space_transform", kOstrelSpaceTransformNodeId}, {"trigo", kOstrelTrigoNodeId},
      {"volume_collector", kOstrelVolumeCollectorNodeId},
  };
  return operators;
}

// Parameters a document cannot set, with the reason.
struct Exclusion {
  const char* entry;  // "*": every entry
  const char* param;
  const char* reason;
};
const Exclusion kExclusions[] = {
    {"*", "name", "the node's name is the element's own (the document's \"name\")"},
    // Placed by the light object: its matrix, and the shapes drawn from its own sizes.
    {"*", "matrix", "the object's placement"},
    {"point_light", "position", "the object's placement"},
    {"spot_light", "position", "the object's placement"},
    {"spot_light", "look_at", "the object's placement"},
    {"spot_light", "up", "the object's placement"},
    {"distant_light", "direction", "the object's placement"},
    {"disk_light", "position", "the object's placement"},
    {"disk_light", "direction", "the object's placement"},
    {"disk_light", "radius", "custom_radius times the object's scale in its plane"},
    {"cylinder_light", "bottom", "half the height below the object"},
    {"cylinder_light", "top", "half the height above the object"},
    {"cylinder_light", "radius", "custom_radius times the object's scale"},
    {"light_portal", "width", "written as the portal's vertices"},
    {"light_portal", "height", "written as the portal's vertices"},
    // The light group (the object's 9011) is the light's AOV.
    {"*", "aov", "the light group, 9011"},
    // The sky's angles and axes are vectors of the node's own.
    {"sky", "X_angle", "the node's angle vector"},
    {"sky", "Y_angle", "the node's angle vector"},
    {"sky", "Z_angle", "the node's angle vector"},
    {"sky", "X", "the node's axis vector"},
    {"sky", "Y", "the node's axis vector"},
    {"sky", "Z", "the node's axis vector"},
    // The physical sky object turns its sky with its own axes.
    {"physical_sky", "X", "the sky object's axes"},
    {"physical_sky", "Y", "the sky object's axes"},
    {"physical_sky", "Z", "the sky object's axes"},
    {"osl", "shadername", "named by the shader the node's code compiles to"},
    // A camera's placement, field of view and focus are the camera object's own (its matrix,
    // its focal length over its film width, its focus distance or focus object), as is its
    // screen window (its film offsets); the tag's values of those are the entry's defaults.
    {"*_camera", "position", "the camera object's placement"},
    {"*_camera", "look_at", "the camera object's placement"},
    {"*_camera", "up", "the camera object's placement"},
    {"persp_camera", "fov", "the camera object's focal length and film width"},
    {"*_camera", "focus_distance", "the camera object's focus distance or focus object"},
    {"*_camera", "screen_window_min", "the camera object's film offsets"},
    {"*_camera", "screen_window_max", "the camera object's film offsets"},
    // A spline's curve basis is the host spline's own type.
    {"curves", "basis", "the host spline's type"},
    // An instance's matrix is its whole placement; its tag does not show the switch.
    {"ginstance", "inherit_xform", "the instance's matrix is its whole placement"},
    // The procedural object's shape: its id is made from the object's path, its visibility from
    // the object's ray switches (206-216, 241), and a file's frame and shutter follow the
    // document's frame and the camera's shutter.
    {"*", "id", "the shape's id, made from the object's path"},
    {"instancer", "visibility", "the object's ray switches"},
    {"alembic", "visibility", "the object's ray switches"},
    {"usd", "visibility", "the object's ray switches"},
    {"alembic", "frame", "the document's frame"},
    {"usd", "frame", "the document's frame"},
    {"alembic", "shutter_start", "the camera's shutter"},
    {"alembic", "shutter_end", "the camera's shutter"},
    // A file volume's grids are the object's texts of grid names (the velocity grids written
    // with motion blur only); a parameter-setting operator's statements its assignment entries.
    {"volume", "grids", "the object's grid names, a text"},
    {"volume_implicit", "grids", "the object's grid names, a text"},
    {"volume", "velocity_grids", "the object's velocity grid names, a text written with motion blur"},
    {"volume_implicit", "velocity_grids", "the object's velocity grid names, a text written with motion blur"},
    {"set_parameter", "assignment", "made from the node's assignment entries (10000 + 100 i)"},
    // The overlay's font is chosen from the renderer's font list by family and style menus;
    // the light mixer's layers are its light groups' rows (10000 on).
    {"imager_overlay", "font", "the font family and style menus"},
    {"imager_light_mixer", "layer_name", "the mixer's light-group layers"},
    // A driver's file is a save path (a value of the plug-in's own type), written for each of its
    // AOVs from the path and the AOV's name.
    {"driver_*", "filename", "the driver's save path, written for each AOV"},
    // The displacement node keeps its values under ids of its own and becomes the renderer's
    // vector_map or a chain of nodes computing the normal displacement.
    {"displacement", "*", "exported as other renderer nodes"},
    // The host noise's noise kinds and spaces are the host's own ids.
    {"c4d_noise", "noise", "the host noise's own ids"},
    {"c4d_noise", "space", "the host noise's own ids"},
    // Menus that apply a preset to the node and show none again.
    {"standard_surface", "metal_presets", "a menu that applies a preset"},
    {"standard_surface", "sss_presets", "a menu that applies a preset"},
    {"openpbr_surface", "metal_presets", "a menu that applies a preset"},
    {"openpbr_surface", "subsurface_presets", "a menu that applies a preset"},
};

// Entries that are no node of their kind of network. A legacy network holds a host shader in a
// node of its own (the host's shader, not these entries); the texture tag's entries are made
// from the tag; a vertex map or Substance node is exported only with the object or asset it
// reads linked.
const std::set<std::string> kNoLegacyNodes = {"c4d_noise", "c4d_texture_tag", "c4d_texture_tag_rgba", "c4d_vertex_map",
                                              "c4d_substance_shader"};
const std::set<std::string> kNoNodeMaterialNodes = {"c4d_texture_tag", "c4d_texture_tag_rgba", "c4d_vertex_map",
                                                    "c4d_substance_shader"};

// Types whose parameters a document gives no value of its own: each stands for something else
// that the element holds.
const std::map<uint8_t, const char*> kTypeExclusions = {
    {OX_TYPE_CLOSURE, "a closure input takes a connection"},
    {OX_TYPE_NODE, "a node input takes a connection; a light's shader, mesh and filters are parameters of its object"},
    {OX_TYPE_ARRAY, "but a list of texts: a shader's arrays are its gradient's knots, a light's its placement over time and "
                    "its filter list, a shape's its geometry, a volume's its grids (the object's texts, below) and its file's data"},
};

// Values that stand only without some others of their node, each given on a node of its
// own: a preset writes other values of the node (and those, set by hand, take the node off
// its preset); a conductor's reflectivity and edge tint follow from its n and k in the mode
// that edits those.
const std::set<std::string> kAlone = {
    "standard_surface.material_type", "openpbr_surface.material_type", "complex_ior.material",
    "complex_ior.reflectivity",       "complex_ior.edgetint",
};

// Vectors the node keeps uniform while their lock (a value of the node's own) is on: the
// document switches the lock off, as a user does before typing three different components.
const std::map<std::string, Int32> kLocks = {
    {"standard.sss_radius", 410634883},       {"standard_surface.subsurface_radius", 830926123},
    {"noise.scale", 922439192},               {"cell_noise.scale", 1261035337},
    {"triplanar.scale", 1936725447},          {"uv_transform.scale_frame", 959914880},
};

// Menus whose value a new element shows is not the entry's default: a value other than the
// one shown. A particle's point mode is a sphere, the entry's default plus one.
const std::map<std::string, int> kShownDefaults = {{"points.mode", 2}};

// Lengths the plug-in converts to the renderer's unit although their entries name no unit:
// the radii of scattering, the host noise's movement and a camera's aperture.
const std::set<std::string> kLengths = {"standard.sss_radius", "standard_surface.subsurface_radius", "c4d_noise.movement",
                                        "persp_camera.aperture_size", "fisheye_camera.aperture_size"};

// An entry row: a name, "*", a name's start followed by "*" or "*" followed by its end.
bool EntryMatches(const std::string& row, const std::string& entry) {
  if (row == "*" || row == entry) return true;
  if (row.ends_with("*")) return entry.starts_with(row.substr(0, row.size() - 1));
  if (row.starts_with("*")) return entry.ends_with(row.substr(1));
  return false;
}

bool Excluded(const std::string& entry, const std::string& param) {
  for (const Exclusion& row : kExclusions)
    if (EntryMatches(row.entry, entry) && (row.param == std::string("*") || row.param == param)) return true;
  return false;
}

enum class Units { None, Meter, Degree };

// A value of one of the plug-in's data types as a document holds it, {"data": {"type", "bytes"}}:
// written by the type's own class, registered for the moment as the plug-in registers it at
// start (the registry is left as a new host has it).
json DataValue(Int32 type, const CustomDataType& value) {
  const OstrelDataTypeRow* row = FindOstrelDataTypeRow(type);
  std::vector<unsigned char> bytes;
  if (row && RegisterOstrelDataType(*row)) {
    HyperFile file;
    if (file.WriteGeData(GeData(type, value))) bytes = file.GetBytes();
  }
  HostTestResetRegistry();
  if (bytes.empty()) return nullptr;
  return {{"data", {{"type", type}, {"bytes", OIIO::Strutil::base64_encode(std::string(bytes.begin(), bytes.end()))}}}};
}

// A list of texts as the array GUI holds it (switched on); the scene gets them as a text array.
json TextList(const std::vector<std::string>& texts) {
  OstrelArrayData list;
  list.elementDataType = DA_STRING;
  for (const std::string& text : texts) list.values.emplace_back(String(text.c_str()));
  return DataValue(kOstrelArrayDataType, list);
}

// One parameter given a value: where it stands in the document and what the scene must hold.
struct Case {
  std::string kind;   // "legacy", "light"
  std::string entry;
  std::string param;
  uint8_t type = 0;
  Units units = Units::None;
  std::string element;  // the document element (material or object) that holds it
  std::string node;     // the exported node's name
  Int32 hostId = 0;
  Int32 tagType = 0;    // the tag of the element that holds it, 0: the element itself
  json value;           // in the document's form
  std::vector<double> numbers;  // what the scene holds: numbers of the value, converted
  std::string text;
};

std::string Meta(const OtNodeEntry* entry, OtString param, const char* key) {
  OtString text;
  return OxMetaDataGetStr(entry, param, OtString(key), &text) && text.c_str() ? std::string(text.c_str()) : std::string();
}

bool MetaFalse(const OtNodeEntry* entry, OtString param, const char* key) {
  bool flag = true;
  return OxMetaDataGetBool(entry, param, OtString(key), &flag) && !flag;
}

std::optional<double> MetaNumber(const OtNodeEntry* entry, OtString param, const char* key) {
  float f = 0;
  int i = 0;
  if (OxMetaDataGetFlt(entry, param, OtString(key), &f)) return f;
  if (OxMetaDataGetInt(entry, param, OtString(key), &i)) return i;
  return std::nullopt;
}

Units UnitsOf(const OtNodeEntry* entry, OtString param) {
  const std::string units = Meta(entry, param, "units");
  if (units == "meter") return Units::Meter;
  if (units == "degree") return Units::Degree;
  int kind = 0;
  if (OxMetaDataGetInt(entry, param, OtString("c4d.gui_type"), &kind)) return kind == 10 ? Units::Meter : kind == 18 ? Units::Degree : Units::None;
  const std::string widget = Meta(entry, param, "c4d_widget");
  if (widget == "meter") return Units::Meter;
  if (widget == "degree") return Units::Degree;
  return Units::None;
}

// A number near the default but not it, inside the limits the metadata gives.
double OtherNumber(const OtNodeEntry* entry, OtString param, double fallback, double step) {
  double value = fallback + step;
  const std::optional<double> high = MetaNumber(entry, param, "max");
  const std::optional<double> low = MetaNumber(entry, param, "min");
  if (high && value > *high) value = fallback - step;
  if (low && value < *low) value = low && high ? (*low + *high) / 2 : *low;
  if (value == fallback) value = fallback + step / 2;
  return value;
}

// The value given and the scene's value, for one parameter; false when the type has no
// document form here.
bool MakeValue(const OtNodeEntry* entry, const OtParamEntry* param, Case& c) {
  const OtString name = OxParamGetName(param);
  const OtParamValue* fallback = OxParamGetDefault(param);
  const double scale = c.units == Units::Meter ? kUnitScale : c.units == Units::Degree ? kRadiansToDegrees : 1.0;
  switch (c.type) {
    case OX_TYPE_BOOLEAN:
      c.value = !(fallback && fallback->BOOL);
      c.numbers = {c.value.get<bool>() ? 1.0 : 0.0};
      return true;
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
    case OX_TYPE_UINT: {
      const double base = fallback ? (c.type == OX_TYPE_INT ? fallback->INT : c.type == OX_TYPE_UINT ? fallback->UINT : fallback->BYTE) : 0;
      int v = static_cast<int>(std::lround(OtherNumber(entry, name, base, 1)));
      if (c.type == OX_TYPE_BYTE && v > 255) v = static_cast<int>(base) - 1;
      c.value = v;
      c.numbers = {static_cast<double>(v)};
      return true;
    }
    case OX_TYPE_ENUM: {
      const int count = OxParamGetNumEnumValues(param);
      if (count < 2) return false;
      const auto shown = kShownDefaults.find(c.entry + "." + c.param);
      const int index = shown != kShownDefaults.end() ? shown->second : ((fallback ? fallback->INT : 0) + 1) % count;
      c.value = index;
      c.numbers = {static_cast<double>(index)};
      return true;
    }
    case OX_TYPE_FLOAT: {
      const double shown = OtherNumber(entry, name, fallback ? fallback->FLT : 0.0, 0.25);
      // The host keeps angles in radians and distances in its own unit.
      const double host = c.units == Units::Degree ? shown / kRadiansToDegrees : c.units == Units::Meter ? shown / kUnitScale : shown;
      c.value = host;
      c.numbers = {host * scale};
      return true;
    }
    case OX_TYPE_RGB:
    case OX_TYPE_RGBA: {
      const double length = kLengths.count(c.entry + "." + c.param) ? kUnitScale : 1.0;
      c.value = json::array({0.25, 0.5, 0.75});
      c.numbers = {0.25 * length, 0.5 * length, 0.75 * length};
      if (Meta(entry, name, "c4d_widget") == "vcolor") {
        // A vertex colour holds its kind beside the colour: a node's port as the data type's
        // members, a classic parameter as the plug-in's own data type writes it.
        if (c.kind == "node") {
          c.value = {{"type", 1}, {"value", c.value}};
        } else {
          OstrelVColorData vcolor;
          vcolor.color = Vector(0.25, 0.5, 0.75);
          c.value = DataValue(kVertexColorDataTypeId, vcolor);
        }
      }
      return !c.value.is_null();
    }
    case OX_TYPE_VECTOR:
      c.value = json::array({1.5, -2.5, 3.5});
      c.numbers = {1.5 * scale, -2.5 * scale, c.units == Units::Meter ? -3.5 * scale : 3.5 * scale};
      return true;
    case OX_TYPE_VECTOR2:
      c.value = json::array({1.5, -2.5, 0.0});
      c.numbers = {1.5 * scale, -2.5 * scale};
      return true;
    case OX_TYPE_MATRIX:
      // As the host holds it: the axes as rows, the offset as the last, neither scaled nor mirrored.
      c.value = {{"matrix", {{"offset", {10, 20, 30}}, {"v1", {2, 0, 0}}, {"v2", {0, 3, 0}}, {"v3", {0, 0, 4}}}}};
      c.numbers = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1};
      return true;
    case OX_TYPE_STRING:
      c.text = "given_" + std::string(name.c_str());
      c.value = c.text;
      return true;
    case OX_TYPE_ARRAY:
      // A list of texts (trace sets, say) the user types into the array GUI.
      if (OxParamGetArrayType(param) != OX_TYPE_STRING) return false;
      c.text = "given_a given_b";
      c.value = TextList({"given_a", "given_b"});
      return !c.value.is_null();
    default: return false;
  }
}

// The parameters of one entry a document gives values to.
std::vector<Case> CasesOf(const OtNodeEntry* entry, const std::string& kind, std::set<std::string>& skipped) {
  std::vector<Case> cases;
  const std::string entryName = OxNodeEntryGetName(entry).c_str();
  OtParamIterator* it = OxNodeEntryGetParamIterator(entry);
  while (!OxParamIteratorFinished(it)) {
    const OtParamEntry* param = OxParamIteratorGetNext(it);
    const OtString name = OxParamGetName(param);
    const std::string paramName = name.c_str();
    if (Excluded(entryName, paramName)) continue;
    // What the user is not shown is not the user's to set.
    if (MetaFalse(entry, name, "c4d_visible") || MetaFalse(entry, name, "c4d.gui_visible") ||
        Meta(entry, name, "widget") == "null")
      continue;
    Case c;
    c.kind = kind;
    c.entry = entryName;
    c.param = paramName;
    c.type = OxParamGetType(param);
    c.units = kLengths.count(entryName + "." + paramName) && (c.type == OX_TYPE_VECTOR || c.type == OX_TYPE_FLOAT)
                  ? Units::Meter
                  : UnitsOf(entry, name);
    c.hostId = ParamIdHash(entryName + "." + paramName);
    if (!MakeValue(entry, param, c)) {
      if (!kTypeExclusions.count(c.type)) skipped.insert(entryName + "." + paramName + " " + OxParamGetTypeName(c.type));
      continue;
    }
    cases.push_back(c);
  }
  OxParamIteratorDestroy(it);
  return cases;
}

// The port of a parameter: its name, "_output" for one named "output" (beside the node's output).
std::string PortOf(const std::string& param) { return param == "output" ? "_output" : param; }

// Whether a text parameter names a file (its port then holds a URL).
bool IsFile(const OtNodeEntry* entry, OtString param) {
  const std::string widget = Meta(entry, param, "widget"), kind = Meta(entry, param, "c4d_widget");
  return widget == "filename" || kind == "filename" || kind == "directory" || kind == "save" || kind == "texture";
}

// The parameters a node-material node of the entry shows as ports: those its description
// resource lists (but the group of what only the classic node shows), or, without one, all.
std::optional<std::set<Int32>> NodeMaterialPorts(const std::string& entry) {
  // An entry of a host shader names the parameters its node has, "id:name,...".
  if (const std::string names = Meta(OxNodeEntryLookUp(OtString(entry.c_str())), OtString(), "c4d_custom_param_names");
      !names.empty()) {
    std::set<Int32> ports;
    std::stringstream list(names);
    for (std::string item; std::getline(list, item, ',');)
      if (const std::size_t colon = item.find(':'); colon != std::string::npos)
        ports.insert(ParamIdHash(entry + "." + item.substr(colon + 1)));
    return ports;
  }
  std::ifstream in(std::string(TAMRIK_PLUGIN_DIR) + "/res/description/oxnode_" + entry + ".res");
  if (!in) return std::nullopt;
  constexpr Int32 kClassicGroup = 2102;
  std::set<Int32> ports;
  const std::regex item(R"(^\s*([A-Z]+)\s+(-?[0-9]+))");
  int depth = 0, classicDepth = -1;
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_search(line, match, item)) {
      const Int32 id = static_cast<Int32>(std::stoll(match[2]));
      if (match[1] == "GROUP" && id == kClassicGroup) classicDepth = depth;
      else if (match[1] != "GROUP" && classicDepth < 0) ports.insert(id);
    }
    for (char ch : line) {
      if (ch == '{') ++depth;
      if (ch == '}' && --depth == classicDepth) classicDepth = -1;
    }
  }
  return ports;
}

std::vector<const OtNodeEntry*> Entries(int mask) {
  std::vector<const OtNodeEntry*> entries;
  OtNodeEntryIterator* it = OxUniverseGetNodeEntryIterator(mask);
  while (!OxNodeEntryIteratorFinished(it)) entries.push_back(OxNodeEntryIteratorGetNext(it));
  OxNodeEntryIteratorDestroy(it);
  return entries;
}

// A node's parameters with its type key first (as a user picks the node, then edits it) or
// last (as the ids sort as texts).
ordered Parameters(Int32 typeKey, Int32 type, const std::vector<Case>& cases, bool typeFirst) {
  ordered values = ordered::object();
  if (typeFirst) values[std::to_string(typeKey)] = type;
  for (const Case& c : cases) {
    if (const auto lock = kLocks.find(c.entry + "." + c.param); lock != kLocks.end()) values[std::to_string(lock->second)] = false;
    values[std::to_string(c.hostId)] = ordered::parse(c.value.dump());
  }
  if (!typeFirst) values[std::to_string(typeKey)] = type;
  return values;
}

ordered Triangle(const std::string& name, const std::string& material) {
  return {{"type", "polygon"},
          {"name", name},
          {"points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
          {"polygons", {{0, 1, 2}}},
          {"tags", {{{"type", "texture"}, {"material", material}}}}};
}

// An Ostrel object plug-in whose settings are a renderer entry's parameters.
struct ObjectRow {
  Int32 type;
  const char* entry;
  const char* prefix;      // the objects' names
  const char* nodeSuffix;  // the exported node's name after the object's path
  ordered own;             // the object's own values that choose the entry
};

std::set<std::string> ParamNames(const OtNodeEntry* entry) {
  std::set<std::string> names;
  OtParamIterator* it = OxNodeEntryGetParamIterator(entry);
  while (!OxParamIteratorFinished(it)) names.insert(OxParamGetName(OxParamIteratorGetNext(it)).c_str());
  OxParamIteratorDestroy(it);
  return names;
}

// The volume object's settings of its shape's parameters: ids of its own, the kinds that show
// them (by the test's names of its kinds), the value given and what the shape gets. Lengths
// are in the document's centimetres and reach the renderer in metres.
struct VolumeShapeSetting {
  Int32 id;
  const char* kinds;
  const char* param;
  uint8_t type;
  json value;
  std::vector<double> numbers;
  std::string text;
};
const VolumeShapeSetting kVolumeShapeSettings[] = {
    {3000, "Box Sphere", "step_size", OX_TYPE_FLOAT, 25.0, {0.25}, ""},
    {3013, "Vdb Box Sphere", "volume_padding", OX_TYPE_FLOAT, 20.0, {0.2}, ""},
    {3008, "Vdb Implicit Box Sphere", "receive_shadows", OX_TYPE_BOOLEAN, false, {0}, ""},
    {3009, "Vdb Implicit Box Sphere", "self_shadows", OX_TYPE_BOOLEAN, false, {0}, ""},
    {3010, "Vdb Implicit Box Sphere", "opaque", OX_TYPE_BOOLEAN, false, {0}, ""},
    {3011, "Vdb Implicit Box Sphere", "matte", OX_TYPE_BOOLEAN, true, {1}, ""},
    // The grids listed by name (the objects list them: "volume.grid_mode" 1).
    {914599004, "Vdb Implicit", "grids", OX_TYPE_ARRAY, "density heat", {}, "density heat"},
};
// Its switches of the shape's visibility, each with the ray it lets see the shape.
struct VisibilitySwitch {
  Int32 id;
  int ray;
};
const VisibilitySwitch kVolumeVisibility[] = {{3002, 1}, {3003, 2}, {3004, 32}, {3005, 4}, {3006, 64}, {3007, 8}};

class EntryValuesRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(folder);
    fs::create_directories(folder);
    OxBegin();
    // The entries as the plug-in shows them: its own metadata says which colours are vertex colours.
    ASSERT_TRUE(OxMetaDataLoadFile((std::string(TAMRIK_PLUGINS_DIR) + "/tamrik/tamrik.mtd").c_str()));
  }
  void TearDown() override {
    OxEnd();
    fs::remove_all(folder);
  }

  // Legacy shader-network nodes: one material per shader entry (and one per preset value),
  // its node feeding the root, on a triangle of its own (a material no object uses is not
  // exported).
  void AddLegacyNodes(ordered& document, std::vector<Case>& all) {
    int n = 0;
    for (const OtNodeEntry* entry : Entries(OX_NODE_SHADER)) {
      const std::string entryName = OxNodeEntryGetName(entry).c_str();
      if (kNoLegacyNodes.count(entryName)) continue;
      std::vector<std::vector<Case>> nodes(1);
      std::vector<std::string> suffixes(1);
      for (Case& c : CasesOf(entry, "legacy", skippedTypes)) {
        if (kAlone.count(c.entry + "." + c.param)) nodes.push_back({c}), suffixes.push_back("_" + c.param);
        else nodes[0].push_back(c);
      }
      // A vertex colour written by hand is a plain colour, as any other colour of a document:
      // on a node of its own, each such port given one.
      std::vector<Case> plainColours;
      for (const Case& c : nodes[0])
        if ((c.type == OX_TYPE_RGB || c.type == OX_TYPE_RGBA) && c.value.is_object() && c.value.contains("data")) {
          Case plain = c;
          plain.value = json::array({0.25, 0.5, 0.75});
          plainColours.push_back(plain);
        }
      if (!plainColours.empty()) nodes.push_back(plainColours), suffixes.push_back("_plain_colours");
      for (std::size_t group = 0; group < nodes.size(); ++group) {
        std::vector<Case>& cases = nodes[group];
        if (cases.empty()) continue;
        const std::string material = "L_" + entryName + suffixes[group];
        for (Case& c : cases) {
          c.element = material;
          c.node = "/" + material + "|n";
        }
        const auto own = OwnOperators().find(entryName);
        const bool generic = own == OwnOperators().end();
        ordered node = {{"type", generic ? kOstrelShaderNodeId : own->second}, {"name", "n"}};
        node["parameters"] = Parameters(generic ? kNodeTypeKey : 0, ParamIdHash(entryName), cases, ++n % 2 == 0);
        if (!generic) node["parameters"].erase("0");
        ordered graph = {{"nodes", {node}}, {"connections", {{{"from", "n"}, {"to", nullptr}, {"input", kRootShaderPort}}}}};
        document["materials"].push_back({{"type", kShaderNetworkMaterial}, {"name", material}, {"graph", graph}});
        document["objects"].push_back(Triangle("O_" + material, material));
        all.insert(all.end(), cases.begin(), cases.end());
      }
    }
  }

  // Node-material nodes: one material per shader entry, its node feeding the material's end
  // node, on a triangle of its own. Port values take the port's own type: an enumeration its
  // index, a vector of two components two numbers, a colour with alpha four.
  void AddNodeMaterialNodes(ordered& document, std::vector<Case>& all) {
    for (const OtNodeEntry* entry : Entries(OX_NODE_SHADER)) {
      const std::string entryName = OxNodeEntryGetName(entry).c_str();
      if (kNoNodeMaterialNodes.count(entryName)) continue;
      const std::optional<std::set<Int32>> shown = NodeMaterialPorts(entryName);
      std::vector<std::vector<Case>> nodes(1);
      for (Case& c : CasesOf(entry, "node", skippedTypes)) {
        if (shown && !shown->count(c.hostId)) continue;
        if (c.type == OX_TYPE_VECTOR2) c.value = json::array({c.value[0], c.value[1]});
        if (c.type == OX_TYPE_STRING && IsFile(entry, OtString(c.param.c_str()))) {
          // A file port holds a URL; the renderer gets its path.
          c.text = "/textures/" + c.text;
          c.value = "file://" + c.text;
        }
        if (c.type == OX_TYPE_RGBA && c.value.is_array()) {
          c.value.push_back(0.5);
          c.numbers.push_back(0.5);
        }
        // A node's matrix port is the host's placement: its offset in the renderer's unit, z mirrored.
        if (c.type == OX_TYPE_MATRIX)
          c.numbers = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10 * kUnitScale, 20 * kUnitScale, -30 * kUnitScale, 1};
        if (kAlone.count(c.entry + "." + c.param)) nodes.push_back({c});
        else nodes[0].push_back(c);
      }
      for (std::vector<Case>& cases : nodes) {
        if (cases.empty()) continue;
        const std::string material = "N_" + entryName + (&cases == &nodes[0] ? "" : "_" + cases[0].param);
        ordered ports = ordered::object();
        for (Case& c : cases) {
          c.element = material;
          c.node = "/" + material + "|n";
          ports[PortOf(c.param)] = ordered::parse(c.value.dump());
        }
        ordered graph = {{"space", "com.quandrel.ostrel.nodespace"},
                         {"nodes",
                          {{{"id", "material"}, {"asset", "com.quandrel.ostrel.material"}},
                           {{"id", "n"}, {"asset", "com.quandrel.ostrel.shader." + entryName}, {"name", "n"}, {"ports", ports}}}},
                         {"connections", {{{"from", {"n", "output"}}, {"to", {"material", "shader"}}}}}};
        document["materials"].push_back({{"type", "material"}, {"name", material}, {"nodeGraphs", {graph}}});
        document["objects"].push_back(Triangle("O_" + material, material));
        all.insert(all.end(), cases.begin(), cases.end());
      }
    }
  }

  // Renderer lights: one light object per light entry, its type under 101.
  void AddLights(ordered& document, std::vector<Case>& all) {
    int n = 0;
    for (const OtNodeEntry* entry : Entries(OX_NODE_LIGHT)) {
      const std::string entryName = OxNodeEntryGetName(entry).c_str();
      std::vector<Case> cases = CasesOf(entry, "light", skippedTypes);
      const std::string object = "Light_" + entryName;
      for (Case& c : cases) {
        c.element = object;
        c.node = "/" + object;
      }
      document["objects"].push_back({{"type", kLightObject},
                                     {"name", object},
                                     {"parameters", Parameters(kLightTypeKey, ParamIdHash(entryName), cases, ++n % 2 == 0)}});
      all.insert(all.end(), cases.begin(), cases.end());
    }
  }

  // An Ostrel object whose settings are an entry's parameters: two objects of the type, each
  // given half the parameters, one with the object's own keys first and one with them last.
  void AddObjects(ordered& document, std::vector<Case>& all, const ObjectRow& row) {
    const OtNodeEntry* entry = OxNodeEntryLookUp(OtString(row.entry));
    ASSERT_NE(entry, nullptr) << row.entry;
    AddObjects(document, all, row, CasesOf(entry, "object", skippedTypes));
  }
  void AddObjects(ordered& document, std::vector<Case>& all, const ObjectRow& row, const std::vector<Case>& cases) {
    for (int n = 0; n < 2; ++n) {
      const std::string object = std::string(row.prefix) + "_" + std::to_string(n);
      std::vector<Case> mine;
      for (std::size_t i = 0; i < cases.size(); ++i) {
        if (i % 2 != static_cast<std::size_t>(n)) continue;
        Case c = cases[i];
        c.element = object;
        c.node = "/" + object + row.nodeSuffix;
        mine.push_back(c);
      }
      ordered parameters = ordered::object();
      if (n == 0) parameters.update(row.own);
      parameters.update(Parameters(0, 0, mine, false));
      parameters.erase("0");
      if (n == 1) parameters.update(row.own);
      document["objects"].push_back({{"type", row.type}, {"name", object}, {"parameters", parameters}});
      all.insert(all.end(), mine.begin(), mine.end());
    }
  }

  // The volume object: a file volume, an implicit volume, a box and a sphere, two objects of
  // each. Of a volume entry the object shows the parameters the box has not: the box's are the
  // shape's, which the object writes from settings of its own (kVolumeShapeSettings). An
  // implicit volume is of the kind "volume" and shows that entry's parameters: those its own
  // entry shares it takes from them, its others it shows under its own name.
  void AddVolumes(ordered& document, std::vector<Case>& all) {
    const std::set<std::string> shape = ParamNames(OxNodeEntryLookUp(OtString("box")));
    const std::set<std::string> file = ParamNames(OxNodeEntryLookUp(OtString("volume")));
    constexpr Int32 kKind = 2000, kSource = 2020, kGridMode = 891378805;
    struct VolumeRow {
      const char* kind;
      const char* entry;  // the exported node's entry; null: none of the object's showing
      Int32 source;
      const char* prefix;
    };
    const VolumeRow rows[] = {{"volume", "volume", 0, "Vdb"},
                              {"volume", "volume_implicit", 1, "Implicit"},
                              {"box", nullptr, 0, "Box"},
                              {"sphere", nullptr, 0, "Sphere"}};
    int n = 0;
    for (const VolumeRow& row : rows) {
      std::vector<Case> cases;
      if (row.entry)
        for (Case& c : CasesOf(OxNodeEntryLookUp(OtString(row.entry)), "object", skippedTypes)) {
          if (shape.count(c.param)) continue;
          if (file.count(c.param)) c.hostId = ParamIdHash("volume." + c.param);
          // The file's name is the object's File, given as a file.
          if (c.param == "filename") {
            c.text = "/volumes/given.vdb";
            c.value = {{"file", c.text}};
          }
          cases.push_back(c);
        }
      for (const VolumeShapeSetting& setting : kVolumeShapeSettings) {
        if (std::string(setting.kinds).find(row.prefix) == std::string::npos) continue;
        Case c;
        c.kind = "object";
        c.entry = row.prefix;
        c.param = setting.param;
        c.type = setting.type;
        c.hostId = setting.id;
        c.value = setting.value;
        c.numbers = setting.numbers;
        c.text = setting.text;
        cases.push_back(c);
      }
      // The object's trace sets (3012), a list of texts.
      Case sets;
      sets.kind = "object";
      sets.entry = row.prefix;
      sets.param = "trace_sets";
      sets.type = OX_TYPE_ARRAY;
      sets.hostId = 3012;
      sets.text = "given_a given_b";
      sets.value = TextList({"given_a", "given_b"});
      cases.push_back(sets);
      // One visibility switch off on each kind: the shape's visibility without that ray.
      const VisibilitySwitch& off = kVolumeVisibility[n++ % std::size(kVolumeVisibility)];
      Case c;
      c.kind = "object";
      c.entry = row.prefix;
      c.param = "visibility";
      c.type = OX_TYPE_BYTE;
      c.hostId = off.id;
      c.value = false;
      c.numbers = {static_cast<double>(255 - off.ray)};
      cases.insert(cases.begin(), c);
      const ObjectRow object = {kOstrelVolumeObjectId, row.kind, row.prefix, "",
                                {{std::to_string(kKind), ParamIdHash(row.kind)},
                                 {std::to_string(kSource), row.source},
                                 {std::to_string(kGridMode), 1}}};
      AddObjects(document, all, object, cases);
    }
  }

  // Operator nodes: one node per operator entry in the graph of the operator object the render
  // settings name, each an input of the graph's root, a merge. The node's type is under 200,
  // as a shader node's.
  void AddOperatorNodes(ordered& document, std::vector<Case>& all) {
    constexpr Int32 kOperatorNode = 1040805, kRootOperatorPort = 537911716, kFirstMergeInput = 10000;
    constexpr Int32 kRenderSettingsOperator = 931647947;
    const std::string object = "Operators";
    ordered nodes = {{{"type", kOperatorNode}, {"name", "root"}, {"parameters", {{"200", ParamIdHash("merge")}}}}};
    ordered connections = {{{"from", "root"}, {"to", nullptr}, {"input", kRootOperatorPort}}};
    int n = 0;
    for (const OtNodeEntry* entry : Entries(OX_NODE_OPERATOR)) {
      const std::string entryName = OxNodeEntryGetName(entry).c_str();
      std::vector<Case> cases = CasesOf(entry, "operator", skippedTypes);
      if (cases.empty()) continue;
      const std::string name = "n_" + entryName;
      for (Case& c : cases) {
        // Every operator node's switch is the graph node's own; its selection an expression of
        // its own (the node's selection kind 204 is an expression, 0, by default).
        if (c.param == "enable") c.hostId = 200000002;
        if (c.param == "selection") {
          c.hostId = 205;
          c.text = "/given_selection";
          c.value = c.text;
        }
        c.element = object;
        c.node = "/" + object + "|" + name;
      }
      ordered node = {{"type", kOperatorNode}, {"name", name}};
      node["parameters"] = Parameters(kNodeTypeKey, ParamIdHash(entryName), cases, n % 2 == 0);
      if (node["parameters"].contains("205")) node["parameters"]["204"] = 0;
      nodes.push_back(node);
      connections.push_back({{"from", name}, {"to", "root"}, {"input", kFirstMergeInput + n++}});
      all.insert(all.end(), cases.begin(), cases.end());
    }
    document["objects"].push_back({{"type", kOstrelOperatorObjectId}, {"name", object}, {"graph", {{"nodes", nodes}, {"connections", connections}}}});
    document["renderData"] = {{{"name", "Ostrel"},
                               {"active", true},
                               {"parameters", {{"5300", kRendererVideoPostId}}},
                               {"videoPosts", {{{"type", kRendererVideoPostId}, {"name", "Ostrel"},
                                                {"parameters", {{std::to_string(kRenderSettingsOperator), {{"link", object}}}}}}}}}};
  }

  // Runs the host; the console's lines.
  std::vector<std::string> Host(const std::vector<std::string>& args) {
    std::vector<std::string> full = {"-plugins", TAMRIK_PLUGINS_DIR};
    full.insert(full.end(), args.begin(), args.end());
    const auto run = testsupport::RunHost(full, folder.string());
    EXPECT_EQ(run.status, 0) << Joined(run.lines);
    return run.lines;
  }

  void Export(const fs::path& document, const fs::path& scene) {
    Host({"-ostrelSceneExport", "scene=" + document.string() + ";filename=" + scene.string() + ";asciiOsc"});
  }

  std::vector<std::string> Findings(const ordered& document, const std::vector<Case>& cases);

  const fs::path folder = testsupport::TempPath("entry_values");
  std::set<std::string> skippedTypes;
};

// What the scene holds of the parameter, against what the case expects; empty when it agrees.
std::string SceneFinding(OtUniverse* universe, const Case& c) {
  const OtNode* node = OxNodeLookUpByName(universe, OtString(c.node.c_str()));
  if (!node) return "no node " + c.node;
  const OtString name(c.param.c_str());
  std::vector<double> got;
  std::string text;
  switch (c.type) {
    case OX_TYPE_BOOLEAN: got = {OxNodeGetBool(node, name) ? 1.0 : 0.0}; break;
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
    case OX_TYPE_UINT:
    case OX_TYPE_ENUM: got = {static_cast<double>(OxNodeGetInt(node, name))}; break;
    case OX_TYPE_FLOAT: got = {OxNodeGetFlt(node, name)}; break;
    case OX_TYPE_RGB: {
      const OtRGB v = OxNodeGetRGB(node, name);
      got = {v.r, v.g, v.b};
      break;
    }
    case OX_TYPE_RGBA: {
      const OtRGBA v = OxNodeGetRGBA(node, name);
      got = {v.r, v.g, v.b};
      if (c.numbers.size() == 4) got.push_back(v.a);
      break;
    }
    case OX_TYPE_VECTOR: {
      const OtVector v = OxNodeGetVec(node, name);
      got = {v.x, v.y, v.z};
      break;
    }
    case OX_TYPE_VECTOR2: {
      const OtVector2 v = OxNodeGetVec2(node, name);
      got = {v.x, v.y};
      break;
    }
    case OX_TYPE_MATRIX: {
      const OtMatrix m = OxNodeGetMatrix(node, name);
      for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) got.push_back(m[row][col]);
      break;
    }
    case OX_TYPE_STRING: text = OxNodeGetStr(node, name).c_str() ? OxNodeGetStr(node, name).c_str() : ""; break;
    case OX_TYPE_ARRAY:  // of texts, compared joined by blanks
      if (const OtArray* array = OxNodeGetArray(node, name); array && OxArrayGetType(array) == OX_TYPE_STRING)
        for (uint32_t i = 0; i < OxArrayGetNumElements(array); ++i)
          text += (i ? " " : "") + std::string(OxArrayGetStr(array, i).c_str() ? OxArrayGetStr(array, i).c_str() : "");
      break;
    default: break;
  }
  if (c.type == OX_TYPE_STRING || c.type == OX_TYPE_ARRAY) return text == c.text ? "" : "exported \"" + text + "\"";
  bool same = got.size() == c.numbers.size();
  for (std::size_t i = 0; same && i < got.size(); ++i)
    same = std::abs(got[i] - c.numbers[i]) <= 1e-4 * std::max(1.0, std::abs(c.numbers[i]));
  if (same) return "";
  return "exported " + json(got).dump() + ", not " + json(c.numbers).dump();
}

// The value the saved document holds for the case; null when it holds none.
json SavedValue(const json& saved, const Case& c) {
  // Objects are found below other objects too (an AOV under its driver).
  const std::function<const json*(const json&, const std::string&)> named = [&](const json& list,
                                                                                const std::string& name) -> const json* {
    for (const json& element : list) {
      if (element.contains("name") && element["name"] == name) return &element;
      if (element.contains("children"))
        if (const json* found = named(element["children"], name)) return found;
    }
    return nullptr;
  };
  if (c.kind == "imager") {
    for (const json& post : saved.at("renderData")[0]["videoPosts"])
      if (post.value("name", std::string()) == c.element && post.contains("shaders")) {
        if (c.param == "enable") return post.contains("enabled") ? post["enabled"] : json();
        const json& parameters = post["shaders"][0]["parameters"];
        const std::string key = std::to_string(c.hostId);
        return parameters.contains(key) ? parameters[key] : json();
      }
    return nullptr;
  }
  const json* element = named(saved.at("objects"), c.element);
  if (!element) element = named(saved.at("materials"), c.element);
  if (!element) return nullptr;
  const json* parameters = element->contains("parameters") ? &(*element)["parameters"] : nullptr;
  if (c.tagType != 0) {
    parameters = nullptr;
    if (element->contains("tags"))
      for (const json& tag : (*element)["tags"])
        if (tag.value("type", json()) == c.tagType && tag.contains("parameters")) parameters = &tag["parameters"];
  }
  if (c.kind == "legacy" && element->contains("graph")) parameters = &(*element)["graph"]["nodes"][0]["parameters"];
  if (c.kind == "operator" && element->contains("graph"))
    for (const json& node : (*element)["graph"]["nodes"])
      if (c.node == "/" + c.element + "|" + node.value("name", std::string()) && node.contains("parameters"))
        parameters = &node["parameters"];
  if (c.kind == "node") {
    if (!element->contains("nodeGraphs")) return nullptr;
    for (const json& node : (*element)["nodeGraphs"][0]["nodes"])
      if (node.contains("name") && node["name"] == "n" && node.contains("ports"))
        return node["ports"].contains(PortOf(c.param)) ? node["ports"][PortOf(c.param)] : json();
    return nullptr;
  }
  const std::string key = std::to_string(c.hostId);
  return parameters && parameters->contains(key) ? (*parameters)[key] : json();
}

// Whether the saved value is the one given: a Bool a graph node keeps as 0 or 1, a text given
// for a file as the file.
bool SameJson(const json& a, const json& b) {
  if (a.is_boolean() && b.is_number_integer()) return a.get<bool>() == (b.get<int>() != 0);
  if (b.is_boolean() && a.is_number_integer()) return b.get<bool>() == (a.get<int>() != 0);
  if (a.is_object() && a.size() == 1 && a.contains("file") && b.is_string()) return a["file"] == b;
  if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) <= 1e-5 * std::max(1.0, std::abs(b.get<double>()));
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!SameJson(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.items())
      if (!b.contains(key) || !SameJson(value, b[key])) return false;
    return true;
  }
  return a == b;
}

}  // namespace

// The document of the cases, saved and both exported; what was lost where, one line each.
std::vector<std::string> EntryValuesRoundTrip::Findings(const ordered& document, const std::vector<Case>& cases) {
  const fs::path given = folder / "given.json", saved = folder / "saved.json";
  std::ofstream(given) << document.dump(1);
  // A value the document gives that an element cannot keep is named on the console.
  for (const std::string& line : Host({"-load", given.string(), "-save", saved.string()}))
    EXPECT_EQ(line.find("Warning"), std::string::npos) << line;
  std::ifstream in(saved);
  const json stored = json::parse(in, nullptr, false);
  if (stored.is_discarded()) return {"the saved document is no JSON"};
  // The saved document's scene: what the user's edits left, as the renderer gets it.
  const fs::path scene = folder / "saved.osc";
  Export(saved, scene);

  std::vector<std::string> findings;
  OtUniverse* universe = OxUniverse();
  if (!OxSceneLoad(universe, scene.string().c_str(), nullptr)) findings.push_back("cannot load " + scene.string());
  for (const Case& c : cases) {
    if (c.node.empty()) continue;  // checked by its test in what the scene writes for it
    const std::string finding = SceneFinding(universe, c);
    if (!finding.empty()) findings.push_back("scene: " + c.entry + "." + c.param + ": " + finding);
  }
  OxUniverseDestroy(universe);
  for (const Case& c : cases) {
    const json value = SavedValue(stored, c);
    if (!SameJson(value, c.value))
      findings.push_back("saved: " + c.entry + "." + c.param + " (" + std::to_string(c.hostId) + "): " + value.dump() +
                         ", not " + c.value.dump());
  }
  EXPECT_TRUE(skippedTypes.empty()) << "parameters without a document form here: " << json(skippedTypes).dump();
  return findings;
}

TEST_F(EntryValuesRoundTrip, LegacyShaderNetworkNodes) {
  ordered document = {{"name", "legacy_nodes"}, {"materials", ordered::array()}, {"objects", ordered::array()}};
  std::vector<Case> cases;
  AddLegacyNodes(document, cases);
  ASSERT_GT(cases.size(), 600u);
  const std::vector<std::string> findings = Findings(document, cases);
  EXPECT_TRUE(findings.empty()) << findings.size() << " of " << cases.size() << " values lost:\n" << Joined(findings);
}

TEST_F(EntryValuesRoundTrip, NodeMaterialNodes) {
  ordered document = {{"name", "node_materials"}, {"materials", ordered::array()}, {"objects", ordered::array()}};
  std::vector<Case> cases;
  AddNodeMaterialNodes(document, cases);
  ASSERT_GT(cases.size(), 500u);
  const std::vector<std::string> findings = Findings(document, cases);
  EXPECT_TRUE(findings.empty()) << findings.size() << " of " << cases.size() << " values lost:\n" << Joined(findings);
}

TEST_F(EntryValuesRoundTrip, RendererLights) {
  ordered document = {{"name", "lights"}, {"materials", ordered::array()}, {"objects", ordered::array()}};
  std::vector<Case> cases;
  AddLights(document, cases);
  ASSERT_GT(cases.size(), 150u);
  const std::vector<std::string> findings = Findings(document, cases);
  EXPECT_TRUE(findings.empty()) << findings.size() << " of " << cases.size() << " values lost:\n" << Joined(findings);
}

TEST_F(EntryValuesRoundTrip, OstrelSkyObjects) {
  ordered document = {{"name", "skies"}, {"materials", ordered::array()}, {"objects", ordered::array()}};
  std::vector<Case> cases;
  constexpr Int32 kSkyKind = 14002;
  const ObjectRow rows[] = {
      {kOstrelSkyObjectId, "skydome_light", "Dome", "", {{std::to_string(kSkyKind), 0}}},
      {kOstrelSkyObjectId, "physical_sky", "Physical", "_physical_sky", {{std::to_string(kSkyKind), 1}}},
  };
  for (const ObjectRow& row : rows) AddObjects(document, cases, row);
  ASSERT_GT(cases.size(), 10u);
  const std::vector<std::string> findings = Findings(document, cases);
  EXPECT_TRUE(findings.empty()) << findings.size() << " of " << cases.size() << " values lost:\n" << Joined(findings);
}

TEST_F(EntryValuesRoundTrip, OstrelVolumeObjects) {
  ordered document = {{"name", "volumes"}, {"materials", ordered::array()}, {"objects", ordered::array()}};
  std::vector<Case> cases;
  AddVolumes(document, cases);
  ASSERT_GT(cases.size(), 20u);
  const std::vector<std::string> findings = Findings(document, cases);
  EXPECT_TRUE(findings.empty()) << findings.size() << " of " << cases.size() << " values lost:\n" << Joined(findings);
}

TEST_F(EntryValuesRoundTrip, OstrelDriverObjects) {
  ordered document = {{"name", "drivers"}, {"materials", ordered::array()}, {"objects", ordered::array()}};
  std::vector<Case> cases;
  std::vector<std::string> names;
  const std::vector<const OtNodeEntry*> entries = Entries(OX_NODE_DRIVER);
  names.reserve(entries.size());
  for (const OtNodeEntry* entry : entries) {
    names.push_back(OxNodeEntryGetName(entry).c_str());
    AddObjects(document, cases, {kOstrelDriverObjectId, names.back().c_str(), names.back().c_str(), "", {{"101", ParamIdHash(names.back())}}});
  }
  ASSERT_GT(cases.size(), 20u);
  const std::vector<std::string> findings = Findings(document, cases);
  EXPECT_TRUE(findings.empty()) << findings.size() << " of " << cases.size() << " values lost:\n" << Joined(findings);
}

// Imagers as a user attaches them: imager video posts in the render settings, each applying
// to every driver, after an EXR driver object, whose chain then writes them. Two imagers of
// each entry, given half its parameters each, one with its type key first and one with it
// last. Some of an imager's parameters stand only with a switch of the imager's own: a
// denoiser's or the overlay's suffix with its use-suffix switch, the light mixer's output
// name with its use-output-name switch, the layers with the custom selection mode.
TEST_F(EntryValuesRoundTrip, OstrelImagers) {
  const std::pair<const char*, const char*> kImagerSwitches[] = {
      {"imager_denoiser_*", "use_suffix"}, {"imager_overlay", "use_suffix"}, {"imager_light_mixer", "use_output_name"}};
  constexpr Int32 kImagerType = 101, kSelectionMode = 200, kSelectionExpression = 201, kCustomSelection = 2;
  constexpr Int32 kDriverMode = 203, kDriverList = 204, kListedDrivers = 1;
  const std::string driver = "EXR", other = "EXR_other";
  ordered document = {{"name", "imagers"}, {"materials", ordered::array()}, {"objects", ordered::array()}};
  for (const std::string& name : {driver, other})
    document["objects"].push_back(
        {{"type", kOstrelDriverObjectId}, {"name", name}, {"parameters", {{"101", ParamIdHash("driver_exr")}, {"103", true}}}});
  ordered posts = {{{"type", kRendererVideoPostId}, {"name", "Ostrel"}}};
  std::vector<Case> cases;
  for (const OtNodeEntry* entry : Entries(OX_NODE_IMAGER)) {
    const std::string entryName = OxNodeEntryGetName(entry).c_str();
    std::vector<Case> all = CasesOf(entry, "imager", skippedTypes);
    ordered own = ordered::object();
    for (const auto& [kind, name] : kImagerSwitches)
      if (EntryMatches(kind, entryName)) own[std::to_string(ParamIdHash(entryName + "." + name))] = true;
    for (Case& c : all)
      if (c.param == "layer_selection") {
        c.hostId = kSelectionExpression;
        own[std::to_string(kSelectionMode)] = kCustomSelection;
      }
    for (int n = 0; n < 2; ++n) {
      const std::string name = entryName + "_" + std::to_string(n);
      std::vector<Case> mine;
      for (std::size_t i = static_cast<std::size_t>(n); i < all.size(); i += 2) {
        Case c = all[i];
        c.element = name;
        c.node = "/" + driver + "/" + name;
        mine.push_back(c);
      }
      // The imager's switch is its video post's.
      std::vector<Case> settings;
      ordered post = {{"type", kOstrelImagerVideoPostId}, {"name", name}};
      for (const Case& c : mine)
        if (c.param == "enable") post["enabled"] = ordered::parse(c.value.dump());
        else settings.push_back(c);
      ordered parameters = Parameters(kImagerType, ParamIdHash(entryName), settings, n == 0);
      parameters.update(own);
      if (n == 1) {  // only for the first driver, by its list
        parameters[std::to_string(kDriverMode)] = kListedDrivers;
        parameters[std::to_string(kDriverList)] = {{"inexclude", {{{"link", driver}, {"flags", 0}}}}};
      }
      post["shaders"] = {{{"type", kOstrelImagerShaderId}, {"name", name}, {"parameters", parameters}}};
      posts.push_back(post);
      cases.insert(cases.end(), mine.begin(), mine.end());
    }
  }
  document["renderData"] = {{{"name", "Ostrel"},
                             {"active", true},
                             {"parameters", {{"5300", kRendererVideoPostId}}},
                             {"videoPosts", posts}}};
  ASSERT_GT(cases.size(), 40u);
  const std::vector<std::string> findings = Findings(document, cases);
  EXPECT_TRUE(findings.empty()) << findings.size() << " of " << cases.size() << " values lost:\n" << Joined(findings);

  // The other driver's chain holds the imagers of every driver and none of those listed for
  // the first only, each fed by the one before it.
  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, (folder / "saved.osc").string().c_str(), nullptr));
  std::vector<std::string> chain;
  for (const OtNode* node = OxNodeLookUpByName(universe, OtString(("/" + other).c_str()));
       node && (node = static_cast<const OtNode*>(OxNodeGetPtr(node, OtString("input"))));)
    chain.insert(chain.begin(), OxNodeGetName(node).c_str());
  std::vector<std::string> wanted;
  for (const ordered& post : posts)
    if (post["name"].get<std::string>().ends_with("_0")) wanted.push_back("/" + other + "/" + post["name"].get<std::string>());
  EXPECT_EQ(chain, wanted);
  OxUniverseDestroy(universe);
}

// The procedural object's kinds of the renderer (199): each procedural shape entry but the
// plain "procedural", which is the object's own file kind.
TEST_F(EntryValuesRoundTrip, OstrelProceduralObjects) {
  ordered document = {{"name", "procedurals"}, {"materials", ordered::array()}, {"objects", ordered::array()}};
  std::vector<Case> cases;
  std::vector<std::string> names;
  const std::vector<const OtNodeEntry*> entries = Entries(OX_NODE_SHAPE);
  names.reserve(entries.size());
  for (const OtNodeEntry* entry : entries) {
    const std::string name = OxNodeEntryGetName(entry).c_str();
    if (OxNodeEntryGetDerivedType(entry) != OX_NODE_SHAPE_PROCEDURAL || name == "procedural") continue;
    names.push_back(name);
    // Both objects of a kind read a file (one without has nothing to render).
    std::vector<Case> given = CasesOf(entry, "object", skippedTypes);
    ordered own = {{"199", ParamIdHash(name)}};
    for (const Case& c : given)
      if (c.param == "filename") own[std::to_string(c.hostId)] = ordered::parse(c.value.dump());
    AddObjects(document, cases, {kOstrelProceduralObjectId, names.back().c_str(), names.back().c_str(), "", own}, given);
  }
  ASSERT_GT(cases.size(), 20u);
  const std::vector<std::string> findings = Findings(document, cases);
  EXPECT_TRUE(findings.empty()) << findings.size() << " of " << cases.size() << " values lost:\n" << Joined(findings);
}

TEST_F(EntryValuesRoundTrip, OperatorNodes) {
  ordered document = {{"name", "operators"}, {"materials", ordered::array()}, {"objects", ordered::array()}};
  std::vector<Case> cases;
  AddOperatorNodes(document, cases);
  ASSERT_GT(cases.size(), 20u);
  const std::vector<std::string> findings = Findings(document, cases);
  EXPECT_TRUE(findings.empty()) << findings.size() << " of " << cases.size() << " values lost:\n" << Joined(findings);
}

// The renderer tag on host objects (meshes, splines, cameras of every lens, host lights of
// every kind, particle emitters, hair, render instances): it shows the parameters of the entry
// its object is rendered as, and its values are saved with the object's tags. Two objects of
// each kind, half the values each; the background's tag shows settings of its own, and a
// group's tag that chose an entry sets the objects of that entry below the group.
TEST_F(EntryValuesRoundTrip, OstrelTags) {
  ordered document = {{"name", "tags"}, {"materials", ordered::array()}, {"objects", ordered::array()}};
  std::vector<Case> cases;
  struct TaggedObject {
    const char* entry;  // what the object renders as
    ordered object;     // the object without its name and tags
    ordered switches;   // the tag's own switches that let the entry's values through, as a user sets them
    std::set<std::string> own = {};  // the values the object writes from settings of its own
    const char* label = nullptr;     // the objects' names, when not the entry's
    const char* nodeSuffix = "";     // the exported node's name after the object's path
  };
  // A host light writes its colour and brightness (times its kind's factor), a spot its cone
  // from its outer and inner angles and its aspect ratio.
  const std::set<std::string> hostLight = {"color", "intensity"};
  const std::set<std::string> hostSpot = {"color", "intensity", "cone_angle", "penumbra_angle", "aspect_ratio"};
  // A hair object's strands (two guides of two segments, thinning to the tip); its tag shows
  // neither the ray bias nor inverted normals of its curves.
  const ordered hairGuides = {{"segments", 2},
                              {"points", {{0, 0, 0}, {0, 10, 0}, {0, 20, 0}, {5, 0, 0}, {5, 10, 0}, {5, 20, 0}}},
                              {"root", 1.0},
                              {"tip", 0.5}};
  const std::set<std::string> hairOwn = {"ray_bias", "invert_normals"};
  // A camera's tag: depth of field on, the aperture's size as given, the tag's own shutter;
  // a camera of another lens than the object's own chosen in the tag.
  const ordered lens = {{"1100", true}, {"1191", 0}, {"1190", true}};
  const auto chosen = [&lens](const char* camera) {
    ordered switches = lens;
    switches["101002"] = true;
    switches["101001"] = ParamIdHash(camera);
    return switches;
  };
  const TaggedObject objects[] = {
      {"polymesh", {{"type", "polygon"}, {"points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {"polygons", {{0, 1, 2}}}}, {}},
      {"curves", {{"type", "spline"}, {"points", {{0, 0, 0}, {10, 0, 0}, {20, 10, 0}, {30, 0, 0}}}}, {}},
      {"persp_camera", {{"type", "camera"}}, lens},
      {"ortho_camera", {{"type", "camera"}}, chosen("ortho_camera")},
      {"fisheye_camera", {{"type", "camera"}}, chosen("fisheye_camera")},
      {"cyl_camera", {{"type", "camera"}}, chosen("cyl_camera")},
      {"spherical_camera", {{"type", "camera"}}, chosen("spherical_camera")},
      {"vr_camera", {{"type", "camera"}}, chosen("vr_camera")},
      // Host lights of each kind (90002, an area light's shape 100015).
      {"point_light", {{"type", "light"}}, {}, hostLight},
      {"spot_light", {{"type", "light"}, {"parameters", {{"90002", 1}}}}, {}, hostSpot},
      {"distant_light", {{"type", "light"}, {"parameters", {{"90002", 3}}}}, {}, hostLight},
      {"disk_light", {{"type", "light"}, {"parameters", {{"90002", 8}, {"100015", 0}}}}, {}, hostLight},
      {"quad_light", {{"type", "light"}, {"parameters", {{"90002", 8}, {"100015", 1}}}}, {}, hostLight},
      {"cylinder_light", {{"type", "light"}, {"parameters", {{"90002", 8}, {"100015", 8}}}}, {}, hostLight},
      // A particle emitter (born a second before the first frame, so that the frame has
      // particles), a hair object of two guides and a render instance of a mesh.
      {"points", {{"type", Oparticle}, {"parameters", {{"1003", {{"seconds", -1}}}}}}, {}},
      {"curves", {{"type", "hair"}, {"guides", hairGuides}}, {}, hairOwn, "hair"},
      {"ginstance", {{"type", "instance"}, {"parameters", {{"1001", {{"link", "Instanced"}}}, {"1002", 1}}}}, {}, {}, nullptr,
       "|Instanced"},
  };
  ordered instanced = Triangle("Instanced", "");
  instanced.erase("tags");
  document["objects"].push_back(instanced);
  // A tag that chooses its entry (102002 on, the entry's id in 102003) on a group gives its
  // values to the objects of that entry below the group: a group of each such kind, its
  // object as the group's child.
  const std::set<std::string> chosenOnGroups = {"polymesh", "curves", "points", "ginstance", "point_light"};
  for (const TaggedObject& kind : objects) {
    std::vector<Case> all = CasesOf(OxNodeEntryLookUp(OtString(kind.entry)), "tag", skippedTypes);
    std::erase_if(all, [&kind](const Case& c) { return kind.own.count(c.param) != 0; });
    for (int group = 0; group < (chosenOnGroups.count(kind.entry) ? 2 : 1); ++group)
      for (int n = 0; n < 2; ++n) {
        const std::string name =
            std::string(group ? "G_" : "T_") + (kind.label ? kind.label : kind.entry) + "_" + std::to_string(n);
        std::vector<Case> mine;
        for (std::size_t i = n; i < all.size(); i += 2) {
          Case c = all[i];
          c.element = name;
          c.node = "/" + name + (group ? "/Child" : "") + kind.nodeSuffix;
          c.tagType = kOstrelObjectTagId;
          mine.push_back(c);
        }
        ordered switches = kind.switches.is_object() ? kind.switches : ordered::object();
        if (group) {
          switches["102002"] = true;
          switches["102003"] = ParamIdHash(kind.entry);
        }
        // The switches before the values on one object, after them on the other.
        ordered parameters = n == 0 ? switches : ordered::object();
        parameters.update(Parameters(0, 0, mine, false));
        parameters.erase("0");
        if (n == 1) parameters.update(switches);
        const ordered tags = {{{"type", kOstrelObjectTagId}, {"parameters", parameters}}};
        ordered object = kind.object;
        object["name"] = group ? "Child" : name;
        if (group)
          document["objects"].push_back({{"type", "null"}, {"name", name}, {"tags", tags}, {"children", {object}}});
        else {
          object["tags"] = tags;
          document["objects"].push_back(object);
        }
        cases.insert(cases.end(), mine.begin(), mine.end());
      }
  }
  // Switches of the tag's own that a kind writes in place of an entry's value, each on an
  // object of its own: a mesh's or an instance's two-sided switch off makes it one-sided; a
  // particle's point shape (152074603) is its node's mode.
  const struct {
    const char* entry;
    Int32 id;
    const char* param;
    uint8_t type;
    json value;
    double exported;
  } ownSwitches[] = {
      {"polymesh", 1103, "sidedness", OX_TYPE_BYTE, false, 0},
      {"ginstance", 10000, "sidedness", OX_TYPE_BYTE, false, 0},
      {"points", 152074603, "mode", OX_TYPE_ENUM, 0, 0},
  };
  for (const auto& own : ownSwitches) {
    const TaggedObject* kind = nullptr;
    for (const TaggedObject& candidate : objects)
      if (std::string(candidate.entry) == own.entry) kind = &candidate;
    ASSERT_NE(kind, nullptr) << own.entry;
    Case c;
    c.kind = "tag";
    c.entry = own.entry;
    c.param = own.param;
    c.type = own.type;
    c.element = std::string("T_") + own.entry + "_own";
    c.node = "/" + c.element + kind->nodeSuffix;
    c.hostId = own.id;
    c.tagType = kOstrelObjectTagId;
    c.value = own.value;
    c.numbers = {own.exported};
    ordered object = kind->object;
    object["name"] = c.element;
    object["tags"] = {{{"type", kOstrelObjectTagId}, {"parameters", {{std::to_string(c.hostId), ordered::parse(c.value.dump())}}}}};
    document["objects"].push_back(object);
    cases.push_back(c);
  }
  // The background object's tag shows settings of its own: the colour outside the picture,
  // and, seen in transmission, its distance as an object (centimetres in the document, metres
  // in the renderer), each reaching the node that renders it.
  const struct {
    Int32 id;
    const char* node;
    const char* param;
    uint8_t type;
    json value;
    std::vector<double> numbers;
  } backgroundSettings[] = {
      {994722956, "/T_background", "wrap_frame_color", OX_TYPE_RGBA, {0.25, 0.5, 0.75}, {0.25, 0.5, 0.75}},
      {152213152, "options", "background_visibility", OX_TYPE_BYTE, true, {13}},
      {1989462788, "__background_uvcoords", "render_as_object", OX_TYPE_INT, true, {1}},
      {1046184862, "", "distance_mode", OX_TYPE_INT, 1, {}},
      {1591268610, "__background_uvcoords", "dist", OX_TYPE_FLOAT, 500.0, {5.0}},
  };
  ordered background = {{"type", Obackground}, {"name", "T_background"}};
  ordered settings = ordered::object();
  for (const auto& setting : backgroundSettings) {
    Case c;
    c.kind = "tag";
    c.entry = "background";
    c.param = setting.param;
    c.type = setting.type;
    c.element = "T_background";
    c.node = setting.node;
    c.hostId = setting.id;
    c.tagType = kOstrelObjectTagId;
    c.value = setting.value;
    c.numbers = setting.numbers;
    settings[std::to_string(c.hostId)] = ordered::parse(c.value.dump());
    cases.push_back(c);
  }
  document["materials"].push_back({{"type", "material"}, {"name", "Backdrop"}});
  background["tags"] = {{{"type", "texture"}, {"material", "Backdrop"}}, {{"type", kOstrelObjectTagId}, {"parameters", settings}}};
  document["objects"].push_back(background);

  ASSERT_GT(cases.size(), 20u);
  const std::vector<std::string> findings = Findings(document, cases);
  EXPECT_TRUE(findings.empty()) << findings.size() << " of " << cases.size() << " values lost:\n" << Joined(findings);
}

// The mesh tags: a mesh-light tag makes its polygon object a mesh light of the tag's values
// (the tag shows the "mesh_light" entry), a mesh-volume tag makes it a volume of the tag's
// step size and padding (lengths in the document's centimetres). Two meshes of each, half the
// values each.
TEST_F(EntryValuesRoundTrip, OstrelMeshTags) {
  ordered document = {{"name", "mesh_tags"}, {"materials", ordered::array()}, {"objects", ordered::array()}};
  std::vector<Case> cases;
  std::vector<Case> light = CasesOf(OxNodeEntryLookUp(OtString("mesh_light")), "tag", skippedTypes);
  std::vector<Case> volume(2);
  const struct {
    Int32 id;
    const char* param;
    double given;
    double exported;
  } volumeSettings[] = {{1100, "step_size", 25.0, 0.25}, {1101, "volume_padding", 20.0, 0.2}};
  for (std::size_t i = 0; i < volume.size(); ++i) {
    volume[i].kind = "tag";
    volume[i].entry = "mesh_volume";
    volume[i].param = volumeSettings[i].param;
    volume[i].type = OX_TYPE_FLOAT;
    volume[i].hostId = volumeSettings[i].id;
    volume[i].value = volumeSettings[i].given;
    volume[i].numbers = {volumeSettings[i].exported};
  }
  const struct {
    Int32 tag;
    const char* prefix;
    const char* nodeSuffix;
    const std::vector<Case>& all;
  } kinds[] = {{kMeshLightTagId, "Lit", "_MeshLight", light}, {kMeshVolumeTagId, "Foggy", "", volume}};
  for (const auto& kind : kinds)
    for (int n = 0; n < 2; ++n) {
      const std::string name = std::string(kind.prefix) + "_" + std::to_string(n);
      std::vector<Case> mine;
      for (std::size_t i = n; i < kind.all.size(); i += 2) {
        Case c = kind.all[i];
        c.element = name;
        c.node = "/" + name + kind.nodeSuffix;
        c.tagType = kind.tag;
        mine.push_back(c);
      }
      ordered parameters = Parameters(0, 0, mine, n == 0);
      parameters.erase("0");
      ordered object = Triangle(name, "");
      object["tags"] = {{{"type", kind.tag}, {"parameters", parameters}}};
      document["objects"].push_back(object);
      cases.insert(cases.end(), mine.begin(), mine.end());
    }
  ASSERT_GT(cases.size(), 10u);
  const std::vector<std::string> findings = Findings(document, cases);
  EXPECT_TRUE(findings.empty()) << findings.size() << " of " << cases.size() << " values lost:\n" << Joined(findings);
}

// The AOV object: no node of its own; its values reach the options' "outputs" (a line per
// output: the AOV's name and type, its pixel filter, its driver, its layer), its expression
// the "light_path_expressions", its own file the driver clone that writes it. Three AOVs
// under two EXR drivers (one writing every AOV into its own file, one all in one), their
// switches before their values on some, after them on others.
TEST_F(EntryValuesRoundTrip, OstrelAovObjects) {
  // A box filter 3 pixels wide, as the filter GUI holds it once the user chose it and its width.
  OstrelFilterData box;
  box.type = ParamIdHash("box_filter");
  box.params.SetFloat(ParamIdHash("box_filter.width"), 3.0);
  box.MarkDefaults();
  const ordered filter = ordered::parse(DataValue(kOstrelFilterDataType, box).dump());
  ASSERT_FALSE(filter.is_null());
  constexpr Int32 kFilter = 102, kDataType = 104, kFilterMode = 103, kExpression = 107, kOwnFile = 105, kFile = 106, kOwnLayer = 112,
                  kLayer = 113, kWritesItself = 201, kAllGroups = 202, kGroups = 203;
  const std::string file = (folder / "given.exr").string();
  struct AovRow {
    const char* driver;
    const char* name;
    ordered parameters;                  // in the order given
    std::vector<std::string> lines;      // the outputs it makes
    std::vector<std::string> clones;     // its driver clones and the files they write, "name file"
  };
  const std::vector<AovRow> rows = {
      // Float, the render settings' filter, its expression, a layer and a file of its own.
      {"EXR_A", "given_one",
       {{std::to_string(kOwnFile), true}, {std::to_string(kOwnLayer), true}, {std::to_string(kDataType), OX_TYPE_FLOAT},
        {std::to_string(kFilterMode), 0}, {std::to_string(kExpression), "C.*D"}, {std::to_string(kLayer), "layer_one"},
        {std::to_string(kFile), {{"file", file}}}},
       {"given_one FLOAT default_filter /EXR_A_given_one layer_one"},
       {"/EXR_A_given_one " + (folder / "given_given_one.exr").string()}},
      // RGB, a filter of its own, two light groups by name and not itself.
      {"EXR_A", "given_two",
       {{std::to_string(kExpression), "C.*S"}, {std::to_string(kGroups), "key;fill"}, {std::to_string(kDataType), OX_TYPE_RGB},
        {std::to_string(kFilterMode), 2}, {std::to_string(kFilter), filter}, {std::to_string(kWritesItself), false}},
       {"given_two_key RGB /EXR_A_given_two_filter /EXR_A_given_two_key",
        "given_two_fill RGB /EXR_A_given_two_filter /EXR_A_given_two_fill"},
       {}},
      // Vector, the driver's filter, every light group, into the driver's one file.
      {"EXR_B", "given_three",
       {{std::to_string(kDataType), OX_TYPE_VECTOR}, {std::to_string(kFilterMode), 1}, {std::to_string(kExpression), "C.*T"},
        {std::to_string(kAllGroups), true}},
       {"given_three VECTOR default_filter /EXR_B", "given_three_key VECTOR default_filter /EXR_B",
        "given_three_fill VECTOR default_filter /EXR_B"},
       {}},
  };
  ordered document = {{"name", "aovs"}, {"materials", ordered::array()}, {"objects", ordered::array()}};
  for (const char* group : {"key", "fill"})
    document["objects"].push_back(
        {{"type", kLightObject}, {"name", std::string("Light_") + group}, {"parameters", {{"9011", group}}}});
  std::vector<Case> cases;
  for (const char* driver : {"EXR_A", "EXR_B"}) {
    ordered children = ordered::array();
    for (const AovRow& row : rows) {
      if (std::string(row.driver) != driver) continue;
      children.push_back({{"type", kOstrelAovObjectId}, {"name", row.name}, {"parameters", row.parameters}});
      for (const auto& [id, value] : row.parameters.items()) {
        Case c;
        c.kind = "aov";
        c.entry = row.name;
        c.param = id;
        c.element = row.name;
        c.hostId = std::stoi(id);
        c.value = json::parse(value.dump());
        cases.push_back(c);
      }
    }
    const bool ownFiles = std::string(driver) == "EXR_A";
    document["objects"].push_back({{"type", kOstrelDriverObjectId},
                                   {"name", driver},
                                   {"parameters", {{"101", ParamIdHash("driver_exr")}, {"103", true}, {"105", !ownFiles}}},
                                   {"children", children}});
  }
  std::vector<std::string> findings = Findings(document, cases);

  OtUniverse* universe = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(universe, (folder / "saved.osc").string().c_str(), nullptr));
  const auto texts = [](const OtArray* array) {
    std::set<std::string> lines;
    for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) lines.insert(OxArrayGetStr(array, i).c_str());
    return lines;
  };
  const OtNode* options = OxUniverseGetOptions(universe);
  const std::set<std::string> outputs = texts(options ? OxNodeGetArray(options, "outputs") : nullptr);
  const std::set<std::string> expressions = texts(options ? OxNodeGetArray(options, "light_path_expressions") : nullptr);
  for (const AovRow& row : rows) {
    for (const std::string& line : row.lines)
      if (!outputs.count(line)) findings.push_back(std::string("outputs: ") + row.name + ": no \"" + line + "\"");
    const std::string expression = std::string(row.name) + " " + row.parameters[std::to_string(kExpression)].get<std::string>();
    if (!expressions.count(expression)) findings.push_back("light_path_expressions: no \"" + expression + "\"");
    for (const std::string& clone : row.clones) {
      const std::string name = clone.substr(0, clone.find(' ')), path = clone.substr(clone.find(' ') + 1);
      const OtNode* node = OxNodeLookUpByName(universe, OtString(name.c_str()));
      const std::string written = node && OxNodeGetStr(node, "filename").c_str() ? OxNodeGetStr(node, "filename").c_str() : "";
      if (written != path) findings.push_back("driver " + name + ": writes \"" + written + "\", not \"" + path + "\"");
    }
  }
  // The AOV's own filter is a node of the filter it chose, as wide as it was given.
  const OtNode* own = OxNodeLookUpByName(universe, OtString("/EXR_A_given_two_filter"));
  if (!own || !OxNodeIs(own, "box_filter") || OxNodeGetFlt(own, "width") != 3.0f)
    findings.push_back("given_two's own filter is no box filter 3 wide");
  OxUniverseDestroy(universe);
  EXPECT_TRUE(findings.empty()) << findings.size() << " findings:\n" << Joined(findings) << "\noutputs:\n"
                                << Joined(std::vector<std::string>(outputs.begin(), outputs.end()));
}

// A surface given a preset and a lobe weight that takes it off the preset cannot keep both:
// the loader names the value that does not stand, with its place.
TEST_F(EntryValuesRoundTrip, AValueAnotherValueOfItsNodeChangesIsNamedWithItsPlace) {
  const std::string surface = "standard_surface";
  const ordered node = {{"type", kOstrelShaderNodeId},
                        {"name", "n"},
                        {"parameters",
                         {{"200", ParamIdHash(surface)},
                          {std::to_string(ParamIdHash(surface + ".material_type")), 2},
                          {std::to_string(ParamIdHash(surface + ".metalness")), 0.3}}}};
  const ordered document = {
      {"materials",
       {{{"type", kShaderNetworkMaterial},
         {"name", "Surface"},
         {"graph", {{"nodes", {node}}, {"connections", {{{"from", "n"}, {"to", nullptr}, {"input", kRootShaderPort}}}}}}}}}};
  const fs::path given = folder / "conflict.json";
  std::ofstream(given) << document.dump(1);
  int named = 0;
  for (const std::string& line : Host({"-load", given.string()}))
    if (line.rfind("Warning: materials[0].graph.nodes[0].parameters.", 0) == 0 &&
        line.find("of \"n\" does not keep the value given") != std::string::npos)
      ++named;
  EXPECT_GE(named, 1);
}

}  // namespace entry_values_round_trip_test
