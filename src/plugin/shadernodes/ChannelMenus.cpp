/*
 * Builds popup menus of channel and attribute names, shows them at the mouse and writes the chosen
 * name into a string parameter of a shader node. The volume half hands out running ids while it
 * builds its menu and records each id with its grid name in a map, which turns the chosen id back
 * into a name. The attribute half needs no map: an item's id is a fixed base plus its table index,
 * and AttributeValue() subtracts the base again. In both halves a result of 0 or below leaves the
 * node unchanged.
 */
#include "plugin/shadernodes/ChannelMenus.h"

#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/XParticlesChannelNames.h"

namespace {

// Volume menu ids count up from here. kDisplayColorId has the same value, which does no harm
// because the two belong to different menus.
constexpr Int32 kFirstMenuId = 900000;

struct Simulator {
  const char* title;
  std::vector<const char*> grids;
};

const std::vector<Simulator>& Simulators() {
  static const std::vector<Simulator> simulators = {
      {"Pyro", {"density", "color", "temperature", "fuel", "velocity", "pressure", "divergence"}},
      {"ExplosiaFX", {"color", "fire", "smoke", "temperature", "uv", "velocity"}},
      {"TurbulenceFD", {"burn", "density", "fire", "fuel", "solid", "smoke", "temperature", "velocity"}},
      {"FumeFX", {"color", "fire", "fuel", "smoke", "temperature"}},
  };
  return simulators;
}

// Compares the text; comparing the pointers would compare addresses, and equal literals need not
// share one.
bool Contains(const std::vector<const char*>& names, const char* name) {
  for (const char* candidate : names)
    if (std::string(candidate) == name) return true;
  return false;
}

Int32 ShowMenu(const BaseContainer& menu) { return ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu, POPUP_EXECUTECOMMANDS); }

// ---- user-data attributes

enum : Int32 { kRgb = 5, kFloat = 4, kVector = 7, kInt = 1 };

// The type serves only to filter the menu: kRgb and kVector rows are left out for shaders that are
// not colour. The label is shown, the value is what gets written.
struct Attribute {
  const char* label;
  Int32 type;
  const char* value;
};

constexpr Attribute kParticleAttributes[] = {
    {"color", kRgb, "color"},       {"age", kFloat, "age"},           {"lifetime", kFloat, "lifetime"},
    {"distance", kFloat, "distance"}, {"velocity", kVector, "velocity"}, {"angular velocity", kVector, "angularvelocity"},
};

namespace Xp = XParticlesChannelNames;
// Labelled like the channel without its "xp_".
constexpr Attribute kXParticlesChannels[] = {
    {"color", kRgb, Xp::kColor},          {"transparency", kFloat, Xp::kTransparency}, {"velocity", kVector, Xp::kVelocity},
    {"age", kFloat, Xp::kAge},            {"life", kFloat, Xp::kLife},                 {"mass", kFloat, Xp::kMass},
    {"speed", kFloat, Xp::kSpeed},        {"id", kInt, Xp::kId},                       {"density", kFloat, Xp::kDensity},
    {"spin", kVector, Xp::kSpin},         {"distance", kFloat, Xp::kDistance},         {"temperature", kFloat, Xp::kTemperature},
    {"fuel", kFloat, Xp::kFuel},          {"fire", kFloat, Xp::kFire},                 {"smoke", kFloat, Xp::kSmoke},
};

// Item ids are base plus table index, so a table must end before the next id in use: the particle
// rows take 900100 to 900105 and may grow up to 900198, since 900199 is the X-Particles submenu
// itself.
constexpr Int32 kParticlesFirstId = 900100;
constexpr Int32 kXParticlesFirstId = 900200;
constexpr Int32 kParticlesMenuId = 900099;
constexpr Int32 kXParticlesMenuId = 900199;
constexpr Int32 kDisplayColorId = 900000;
constexpr Int32 kCloneIndexId = 900001;

struct UserDataShader {
  const char* entry;
  bool colour;
};
constexpr UserDataShader kUserDataShaders[] = {
    {EntryNames::kUserDataRgba, true}, {EntryNames::kUserDataRgb, true}, {EntryNames::kUserDataInt, false}, {EntryNames::kUserDataFloat, false}};

// A node's type id is the hash of its entry name, so the names are hashed here and compared with
// it. Null means the node is not a user-data shader.
const UserDataShader* FindUserDataShader(Int32 typeId) {
  for (const UserDataShader& shader : kUserDataShaders)
    if (static_cast<Int32>(HashName(shader.entry)) == typeId) return &shader;
  return nullptr;
}

template <size_t N>
BaseContainer AttributeSubmenu(const char* title, const Attribute (&attributes)[N], Int32 firstId, bool colour) {
  BaseContainer submenu;
  submenu.SetString(POPUP_SUBMENU_TITLE, String(title));
  for (size_t index = 0; index < N; ++index) {
    const bool vectorLike = attributes[index].type == kRgb || attributes[index].type == kVector;
    // A skipped row still uses up its index, so the ids keep pointing at the right table row.
    // Without colour the particle menu starts at "age" with 900101, not 900100.
    if (!colour && vectorLike) continue;
    submenu.SetString(firstId + static_cast<Int32>(index), String(attributes[index].label));
  }
  return submenu;
}

// Reverses the id scheme of AttributeSubmenu(). 900103 is particle row 3, "distance"; 900205 gives
// 105 for the particles, which is out of range, and then row 5 of the X-Particles table, the mass
// channel. An id outside both tables, such as 0, gives an empty string.
std::string AttributeValue(Int32 chosen) {
  if (chosen == kDisplayColorId) return "display_color";
  if (chosen == kCloneIndexId) return "index";
  const Int32 particle = chosen - kParticlesFirstId;
  if (particle >= 0 && particle < static_cast<Int32>(std::size(kParticleAttributes))) return kParticleAttributes[particle].value;
  const Int32 channel = chosen - kXParticlesFirstId;
  if (channel >= 0 && channel < static_cast<Int32>(std::size(kXParticlesChannels)))
    return kXParticlesChannels[channel].value;
  return {};
}

}  // namespace

// The counter is the caller's and runs on from one simulator to the next, so ids stay unique over
// the whole menu. Preferred grids keep the order of the simulator's list, not that of the
// preferred list.
void AddVolumeGridSubmenu(BaseContainer& submenu, const char* title, const std::vector<const char*>& grids,
                          const std::vector<const char*>& preferred, std::map<Int32, std::string>& names,
                          Int32& counter) {
  submenu = BaseContainer();
  submenu.SetString(POPUP_SUBMENU_TITLE, String(title));
  bool anyPreferred = false;
  for (const char* grid : grids) {
    if (!Contains(preferred, grid)) continue;
    names[counter] = grid;
    submenu.SetString(counter++, String(grid));
    anyPreferred = true;
  }
  // With no preferred grid in this simulator, the submenu would otherwise open with a separator.
  if (anyPreferred) AddMenuSeparator(submenu);
  for (const char* grid : grids) {
    if (Contains(preferred, grid)) continue;
    names[counter] = grid;
    submenu.SetString(counter++, String(grid));
  }
}

// The grids are numbered first, then the submenus, then "none". With the 26 grids listed above,
// the grids take 900000 to 900025, the four submenus 900026 to 900029 and "none" 900030.
BaseContainer VolumeGridMenu(const std::vector<const char*>& preferred, std::map<Int32, std::string>& names) {
  Int32 counter = kFirstMenuId;
  std::vector<BaseContainer> submenus;
  for (const Simulator& simulator : Simulators()) {
    BaseContainer submenu;
    AddVolumeGridSubmenu(submenu, simulator.title, simulator.grids, preferred, names, counter);
    submenus.push_back(submenu);
  }
  BaseContainer menu;
  for (const BaseContainer& submenu : submenus) menu.SetContainer(counter++, submenu);
  AddMenuSeparator(menu);
  // "none" is a real choice with an empty name, so choosing it clears the channel, unlike closing
  // the menu.
  names[counter] = std::string();
  menu.SetString(counter, String("none"));
  return menu;
}

void ApplyVolumeChannelPreset(OstrelShaderNode& node, const OstrelShaderParam& channel,
                              const std::vector<const char*>& preferred) {
  if (!node.IsValid()) return;
  std::map<Int32, std::string> names;
  const Int32 chosen = ShowMenu(VolumeGridMenu(preferred, names));
  if (chosen <= 0) return;
  const auto it = names.find(chosen);
  node.SetString(channel, String(it != names.end() ? it->second.c_str() : ""));
}

void ApplyDensityChannelPreset(OstrelShaderNode& node) {
  ApplyVolumeChannelPreset(node, ShaderParamTable::standard_volume::DENSITY_CHANNEL, {"density", "smoke"});
}
// With nothing preferred, each submenu lists its grids in table order without a separator.
void ApplyScatterColorChannelPreset(OstrelShaderNode& node) {
  ApplyVolumeChannelPreset(node, ShaderParamTable::standard_volume::SCATTER_COLOR_CHANNEL, {});
}
void ApplyTransparentChannelPreset(OstrelShaderNode& node) {
  ApplyVolumeChannelPreset(node, ShaderParamTable::standard_volume::TRANSPARENT_CHANNEL, {});
}
void ApplyEmissionChannelPreset(OstrelShaderNode& node) {
  ApplyVolumeChannelPreset(node, ShaderParamTable::standard_volume::EMISSION_CHANNEL, {"fire", "heat"});
}
void ApplyTemperatureChannelPreset(OstrelShaderNode& node) {
  ApplyVolumeChannelPreset(node, ShaderParamTable::standard_volume::TEMPERATURE_CHANNEL, {"temperature"});
}

void ChooseUserDataAttribute(OstrelShaderNode& node) {
  if (!node.IsValid()) return;
  // Any other node has no "attribute" to write.
  const UserDataShader* shader = FindUserDataShader(node.GetTypeId());
  if (!shader) return;
  // Colour shaders are offered the display colour and every attribute row; the others get the
  // clone index and the rows that are not colours or vectors.
  BaseContainer menu;
  if (shader->colour) menu.SetString(kDisplayColorId, String("Display Color (MoGraph Shader)"));
  else menu.SetString(kCloneIndexId, String("Clone index (MoGraph)"));
  menu.SetContainer(kParticlesMenuId, AttributeSubmenu("Particles", kParticleAttributes, kParticlesFirstId, shader->colour));
  menu.SetContainer(kXParticlesMenuId,
                    AttributeSubmenu("X-Particles", kXParticlesChannels, kXParticlesFirstId, shader->colour));
  const std::string value = AttributeValue(ShowMenu(menu));
  if (value.empty()) return;
  // The parameter id is the hash of the full name, entry plus ".attribute", while the parameter's
  // own name is just "attribute".
  const std::string id = std::string(shader->entry) + ".attribute";
  node.SetParameter(OstrelShaderParam(static_cast<Int32>(HashName(id.c_str())), "attribute"), GeData(String(value.c_str())));
}
