/*
 * Keeps a light mixer's layers in numbered slots of the imager's settings and builds the rows and
 * the menu that edit them. A change of the list takes one path: read the slots into a vector,
 * alter it there, write it back whole from slot 0, which also raises a change counter. The solo
 * and mute rules work on the slots in place instead and leave that counter alone. The description
 * gives its row widgets the same ids as the slots, so they show and edit the stored values
 * directly.
 */
#include "plugin/translators/scene/LightGroupLayers.h"

#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_description.h"
#include "c4d_general.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/registry/LightGroupTable.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/IconIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/HostElementIds.h"

namespace {

constexpr Int32 kFirstLayerId = 10000;
constexpr Int32 kLayerStride = 50;
constexpr Int32 kMaxLayers = 200;  // ids 10000 to 19999
constexpr Int32 kLayerChangeCounterId = 948436514;

// Offsets inside a layer's block of ids. They are part of the stored layout, so renumbering one
// would make existing settings read from the wrong place. Offset 5 holds no value: the row's
// remove button uses that id.
enum : Int32 { kName = 0, kIntensity = 1, kTint = 2, kSolo = 3, kMute = 4, kExposure = 6 };

// Layer 2's mute switch is 10000 + 50 * 2 + 4 = 10104; the highest id in use is layer 199's
// exposure, 10000 + 9950 + 6 = 19956.
Int32 LayerId(Int32 index, Int32 field) { return kFirstLayerId + kLayerStride * index + field; }

}  // namespace

void ReadLightGroupLayers(BaseList2D* imager, std::vector<LightGroupLayer>& out) {
  const BaseContainer* settings = GetImagerSettings(imager);
  if (!settings) return;
  for (Int32 i = 0; i < kMaxLayers; ++i) {
    const std::string name = StringToStdString(settings->GetString(LayerId(i, kName)));
    // The first empty name ends the list, so whatever an earlier, longer list left in later slots
    // is never read.
    if (name.empty()) break;
    LightGroupLayer layer;
    layer.name = name;
    // Intensity and tint need an explicit 1 as their fallback, since a missing value would
    // otherwise read as 0 and turn the layer black. For exposure, solo and mute the container's
    // own zero is already neutral.
    layer.intensity = settings->GetFloat(LayerId(i, kIntensity), 1.0);
    const Vector tint = settings->GetVector(LayerId(i, kTint), Vector(1.0, 1.0, 1.0));
    layer.tint[0] = tint.x;
    layer.tint[1] = tint.y;
    layer.tint[2] = tint.z;
    layer.solo = settings->GetBool(LayerId(i, kSolo));
    layer.mute = settings->GetBool(LayerId(i, kMute));
    layer.exposure = settings->GetFloat(LayerId(i, kExposure));
    out.push_back(std::move(layer));
  }
}

void WriteLightGroupLayers(BaseList2D* imager, const std::vector<LightGroupLayer>& layers) {
  BaseContainer* settings = GetImagerSettings(imager);
  if (!settings) return;
  if (layers.size() > static_cast<size_t>(kMaxLayers))
    LogWarning("Light mixer '%s' holds at most %d layers: %d light groups were left out",
               StringToStdString(GetImagerName(imager)).c_str(), static_cast<int>(kMaxLayers),
               static_cast<int>(layers.size() - kMaxLayers));
  Int32 i = 0;
  for (; i < static_cast<Int32>(layers.size()) && i < kMaxLayers; ++i) {
    const LightGroupLayer& layer = layers[static_cast<size_t>(i)];
    settings->SetString(LayerId(i, kName), String(layer.name.c_str()));
    settings->SetFloat(LayerId(i, kIntensity), layer.intensity);
    settings->SetVector(LayerId(i, kTint), Vector(layer.tint[0], layer.tint[1], layer.tint[2]));
    settings->SetBool(LayerId(i, kSolo), layer.solo);
    settings->SetBool(LayerId(i, kMute), layer.mute);
    settings->SetFloat(LayerId(i, kExposure), layer.exposure);
  }
  // Ends the list after the last layer written: shrinking from five layers to three empties the
  // name in slot 3, which also hides slot 4. A full list of 200 has no slot left for this, and the
  // reader stops at 200 by itself.
  if (i < kMaxLayers) settings->SetString(LayerId(i, kName), String());
  // The counter gives each write a new value, even when the layers themselves come out the same.
  // It is set on the shader element when there is one, else straight in the settings container.
  const Int32 counter = settings->GetInt32(kLayerChangeCounterId) + 1;
  BaseList2D* element = GetImagerShader(imager);
  if (element)
    element->SetParameter(DescID(kLayerChangeCounterId), GeData(counter), DESCFLAGS_SET_NONE);
  else
    settings->SetInt32(kLayerChangeCounterId, counter);
}

void SortLightGroupLayers(std::vector<LightGroupLayer>& layers) {
  std::sort(layers.begin(), layers.end(), [](const LightGroupLayer& a, const LightGroupLayer& b) {
    return String(a.name.c_str()).Compare(String(b.name.c_str())) < 0;
  });
  // Each special name found is rotated to the end while the others keep their order. "default" has
  // to go first so that "<residual_lights>" lands behind it: default, key, <residual_lights>, rim
  // becomes key, rim, default, <residual_lights>.
  for (const char* last : {"default", "<residual_lights>"}) {
    const auto found = std::find_if(layers.begin(), layers.end(), [last](const LightGroupLayer& l) { return l.name == last; });
    if (found != layers.end()) std::rotate(found, found + 1, layers.end());
  }
}

void AddLightGroupLayers(BaseList2D* imager, const std::vector<LightGroupLayer>& added) {
  std::vector<LightGroupLayer> layers;
  ReadLightGroupLayers(imager, layers);
  std::vector<std::string> stored;
  for (const LightGroupLayer& layer : layers) stored.push_back(layer.name);
  // A name that is already stored is skipped, so the existing layer keeps its intensity, tint and
  // switches. The list is written back even when nothing was added.
  for (const LightGroupLayer& layer : added)
    if (std::find(stored.begin(), stored.end(), layer.name) == stored.end()) layers.push_back(layer);
  SortLightGroupLayers(layers);
  WriteLightGroupLayers(imager, layers);
}

void AddLightGroupLayer(BaseList2D* imager, const LightGroupLayer& layer) { AddLightGroupLayers(imager, {layer}); }

void AddLightGroupLayerByName(BaseList2D* imager, const std::string& name) {
  LightGroupLayer layer;
  layer.name = name;
  AddLightGroupLayer(imager, layer);
}

bool HasSoloLayer(BaseList2D* imager) {
  std::vector<LightGroupLayer> layers;
  ReadLightGroupLayers(imager, layers);
  return std::any_of(layers.begin(), layers.end(), [](const LightGroupLayer& l) { return l.solo; });
}

bool HasMutedLayer(BaseList2D* imager) {
  std::vector<LightGroupLayer> layers;
  ReadLightGroupLayers(imager, layers);
  return std::any_of(layers.begin(), layers.end(), [](const LightGroupLayer& l) { return l.mute; });
}

bool RemoveLightGroupLayerAt(BaseList2D* imager, Int32 index) {
  std::vector<LightGroupLayer> layers;
  ReadLightGroupLayers(imager, layers);
  // The index counts stored layers, so it is checked against the list as read now; a row number
  // from before another removal may be out of range and then changes nothing.
  if (index < 0 || index >= static_cast<Int32>(layers.size())) return false;
  layers.erase(layers.begin() + index);
  // Writing from slot 0 closes the gap: with three layers and index 1 removed, the third moves to
  // slot 1 and slot 2 gets the empty name.
  WriteLightGroupLayers(imager, layers);
  return true;
}

bool RemoveLightGroupLayerByName(BaseList2D* imager, const std::string& name) {
  std::vector<LightGroupLayer> layers;
  ReadLightGroupLayers(imager, layers);
  const auto found = std::find_if(layers.begin(), layers.end(), [&](const LightGroupLayer& l) { return l.name == name; });
  if (found == layers.end()) return false;
  layers.erase(found);
  WriteLightGroupLayers(imager, layers);
  return true;
}

bool RenameLightGroupLayers(BaseList2D* imager, const std::string& oldName, const std::string& newName) {
  if (oldName.empty() || newName.empty() || oldName == newName) return false;
  std::vector<LightGroupLayer> layers;
  ReadLightGroupLayers(imager, layers);
  // The predicate refers to the string passed in rather than copying it. That holds here because
  // oldName and newName outlive every use of it.
  const auto hasName = [](const std::string& name) { return [&name](const LightGroupLayer& l) { return l.name == name; }; };
  if (std::none_of(layers.begin(), layers.end(), hasName(oldName))) return false;
  // Two groups merged by the rename: the existing layer of the new name stays alone, as two
  // layers of one name would mix that light group twice.
  if (std::any_of(layers.begin(), layers.end(), hasName(newName)))
    layers.erase(std::remove_if(layers.begin(), layers.end(), hasName(oldName)), layers.end());
  else
    for (LightGroupLayer& layer : layers)
      if (layer.name == oldName) layer.name = newName;
  // A renamed layer may belong at another position, so the order is restored before writing.
  SortLightGroupLayers(layers);
  WriteLightGroupLayers(imager, layers);
  return true;
}

namespace {

// Sets every layer's `target` switch from its `source` switch (negated) when any source is
// on, else clears every target.
void ApplySwitchRule(BaseList2D* imager, Int32 source, Int32 target) {
  BaseContainer* settings = GetImagerSettings(imager);
  if (!settings) return;
  // The first pass must finish before any target is written, as one source switch decides for the
  // whole list. With layers A, B and C and only B soloed, A and C become muted and B unmuted; once
  // B's solo is off too, all three are unmuted.
  Int32 count = 0;
  bool any = false;
  for (; count < kMaxLayers && !settings->GetString(LayerId(count, kName)).IsEmpty(); ++count)
    any = any || settings->GetBool(LayerId(count, source));
  for (Int32 i = 0; i < count; ++i)
    settings->SetBool(LayerId(i, target), any ? !settings->GetBool(LayerId(i, source)) : false);
}

}  // namespace

void ApplySoloToLayers(BaseList2D* imager) { ApplySwitchRule(imager, kSolo, kMute); }
void ApplyMuteToLayers(BaseList2D* imager) { ApplySwitchRule(imager, kMute, kSolo); }

void ClearLayerSoloMute(BaseList2D* imager) {
  BaseContainer* settings = GetImagerSettings(imager);
  if (!settings) return;
  for (Int32 i = 0; i < kMaxLayers && !settings->GetString(LayerId(i, kName)).IsEmpty(); ++i) {
    settings->SetBool(LayerId(i, kSolo), false);
    settings->SetBool(LayerId(i, kMute), false);
  }
}

namespace {

constexpr const char* kResidualLights = "<residual_lights>";
// Header cells start right after the last id reserved for layers, so they cannot collide with a
// row.
constexpr Int32 kHeaderFirstId = 20000;
// Description items that are unhidden when there are no rows to show.
constexpr Int32 kNoGroupItems[] = {1056214295, 253719461};
constexpr Int32 kStaticTextWidth = 1021;
constexpr Int32 kAlignLeft = 32;
constexpr Int32 kUnitReal = 0x66726561;  // 'frea'

Int32 Hash(const char* name) { return ParamIdHash(name); }

// An icon of 0 sets no icon, which together with clickable false gives the blank cells that fill
// unlabelled header columns.
BaseContainer ButtonCell(bool clickable, Int32 icon) {
  BaseContainer cell = GetCustomDataTypeDefault(CUSTOMDATATYPE_BITMAPBUTTON);
  cell.SetBool(DESC_BITMAPBUTTON_BUTTON, clickable);
  cell.SetInt32(DESC_BITMAPBUTTON_FORCE_SIZE, 16);
  cell.SetBool(kAlignLeft, true);
  if (icon) cell.SetInt32(DESC_BITMAPBUTTON_ICONID1, icon);
  return cell;
}

// The hard limits and the slider's travel are separate: intensity can be typed up to 1e18 while
// its slider covers only 0 to 2.
BaseContainer SliderCell(Float minimum, Float maximum, Float sliderMin, Float sliderMax) {
  BaseContainer cell = GetCustomDataTypeDefault(DTYPE_REAL);
  cell.SetInt32(DESC_CUSTOMGUI, kFloatSliderGuiId);
  cell.SetFloat(DESC_MIN, minimum);
  cell.SetFloat(DESC_MAX, maximum);
  cell.SetFloat(DESC_MINSLIDER, sliderMin);
  cell.SetFloat(DESC_MAXSLIDER, sliderMax);
  cell.SetFloat(DESC_STEP, 0.01);
  cell.SetInt32(DESC_UNIT, kUnitReal);
  cell.SetBool(DESC_SCALEH, true);
  return cell;
}

// Only the name comes from the entry. Its own mute and solo are not carried over; the caller
// decides the solo state for all the new layers.
std::vector<LightGroupLayer> DefaultLayers(const std::vector<LightGroupEntry>& entries, bool solo) {
  std::vector<LightGroupLayer> layers;
  for (const LightGroupEntry& entry : entries) {
    LightGroupLayer layer;
    layer.name = entry.name;
    layer.solo = solo;
    layers.push_back(layer);
  }
  return layers;
}

}  // namespace

void BuildLightGroupList(LightGroupTable& table, std::vector<LightGroupEntry>& out) {
  // The default group is held back during the loop so it can follow the named groups wherever the
  // table sorted it.
  const LightGroupName* fallback = nullptr;
  for (const LightGroupName* group : table.GetSortedGroups()) {
    if (group->name == LightGroupTable::kDefaultGroup) {
      fallback = group;
      continue;
    }
    out.push_back({group->id, group->name, group->mute, group->solo});
  }
  if (fallback) out.push_back({fallback->id, fallback->name, fallback->mute, fallback->solo});
  // The residual lights are no group of the table, so their id is derived from the name and both
  // switches are off. This entry is always added, even for an empty table.
  out.push_back({Hash(kResidualLights), kResidualLights, false, false});
}

void BuildLightGroupLayerDescription(BaseList2D* imager, Description* description) {
  const Int32 listGroup = ParamIds::kImagerLightMixerLayerList;
  BaseContainer* settings = GetImagerSettings(imager);
  BaseContainer* groupItem = description ? description->GetParameterI(DescID(listGroup)) : nullptr;
  if (!settings || !groupItem) return;
  BaseDocument* doc = imager->GetDocument();
  const Int32 initialized = ParamIds::kImagerLightMixerInitialized;
  // The flag is set even when the scene had no groups to fill in. The list is therefore filled at
  // most once, and layers the user removes do not come back on the next build.
  if (!settings->GetBool(initialized)) {
    LightGroupTable table(doc);
    if (table.HasGroupsBesidesDefault()) {
      std::vector<LightGroupEntry> entries;
      BuildLightGroupList(table, entries);
      WriteLightGroupLayers(imager, DefaultLayers(entries, false));
    }
    settings->SetBool(initialized, true);
  }
  const std::string first = StringToStdString(settings->GetString(LayerId(0, kName)));
  // A lone "default" layer does not count as rows by itself; the scene must then have another
  // group, just as for an empty list.
  bool rows = !first.empty() && (first != "default" || !settings->GetString(LayerId(1, kName)).IsEmpty());
  if (!rows) {
    LightGroupTable table(doc);
    rows = table.HasGroupsBesidesDefault();
    if (!rows) {
      for (Int32 item : kNoGroupItems)
        if (BaseContainer* shown = description->GetParameterI(DescID(item))) shown->SetBool(DESC_HIDE, false);
      return;
    }
  }
  // The group lays its items out in order, seven to a line, so the header and each row must supply
  // exactly seven cells in the same column order.
  groupItem->SetInt32(DESC_COLUMNS, 7);
  const DescID parent(DescLevel(listGroup, DTYPE_GROUP, 0));
  const char* labels[] = {"", "", "", "Intensity", "Exposure", "Tint", ""};
  for (Int32 i = 0; i < 7; ++i) {
    const Int32 id = kHeaderFirstId + i;
    BaseContainer cell;
    if (*labels[i]) {
      cell = GetCustomDataTypeDefault(DTYPE_STATICTEXT);
      // Static text displays the value stored under its id, so the label has to be put into the
      // settings as well.
      settings->SetString(id, String(labels[i]));
    } else {
      cell = ButtonCell(false, 0);
    }
    if (!description->SetParameter(DescID(DescLevel(id, cell.GetId(), 0)), cell, parent)) return;
  }
  std::vector<LightGroupLayer> layers;
  ReadLightGroupLayers(imager, layers);
  size_t longest = 0;
  for (const LightGroupLayer& layer : layers) longest = std::max(longest, layer.name.size());
  // The name column is sized by the longest name at 10 per byte: "<residual_lights>" with 17 gives
  // 170. Without layers it falls back to 140.
  const Int32 width = longest == 0 ? 140 : static_cast<Int32>(10 * longest);
  for (Int32 i = 0; i < static_cast<Int32>(layers.size()); ++i) {
    BaseContainer name = GetCustomDataTypeDefault(DTYPE_STATICTEXT);
    name.SetInt32(DESC_CUSTOMGUI, kStaticTextCustomGuiId);
    name.SetInt32(kStaticTextWidth, width);
    // Same order as the header labels: mute, solo, name, intensity, exposure, tint, remove. The
    // mute and solo icons are picked from the state read above, so they change only when the
    // description is built again.
    const std::pair<Int32, BaseContainer> cells[] = {
        {LayerId(i, kMute), ButtonCell(true, layers[i].mute ? kIconLightMuteOn : kIconLightMuteOff)},
        {LayerId(i, kSolo), ButtonCell(true, layers[i].solo ? kIconLightSoloOn : kIconLightSoloOff)},
        {LayerId(i, kName), name},
        {LayerId(i, kIntensity), SliderCell(0.0, 1e18, 0.0, 2.0)},
        {LayerId(i, kExposure), SliderCell(-1e18, 1e18, -5.0, 5.0)},
        {LayerId(i, kTint), GetCustomDataTypeDefault(DTYPE_COLOR)},
        {LayerId(i, 5), ButtonCell(true, kIconRemove)},
    };
    for (const auto& [id, cell] : cells)
      if (!description->SetParameter(DescID(DescLevel(id, cell.GetId(), 0)), cell, parent)) return;
  }
}

void ShowAddLayerMenu(BaseList2D* imager) {
  BaseDocument* doc = imager ? imager->GetDocument() : nullptr;
  if (!doc) return;
  LightGroupTable table(doc);
  std::vector<LightGroupEntry> entries;
  BuildLightGroupList(table, entries);
  std::vector<BaseObject*> ungrouped = table.GetGroupLightsByName(LightGroupTable::kDefaultGroup);
  // The menu ids are positions in this vector, so it must keep its order until the choice has been
  // resolved.
  std::sort(ungrouped.begin(), ungrouped.end(), NameLess);
  std::vector<LightGroupLayer> stored;
  ReadLightGroupLayers(imager, stored);
  // When a layer is already soloed, new layers start soloed too. Unmuted as they are, this agrees
  // with the rule that mute is the opposite of solo while any solo is on.
  const bool solo = HasSoloLayer(imager);
  auto hasLayer = [&](const std::string& name) {
    return std::any_of(stored.begin(), stored.end(), [&](const LightGroupLayer& l) { return l.name == name; });
  };
  BaseContainer menu;
  // Ids 100 and 101 are the two collective entries, 1000 onward index the light groups and 2000
  // onward the ungrouped lights; id 0 makes a separator. A result outside these ranges, as on a
  // cancelled menu, changes nothing.
  menu.InsData(100, GeData(String("all")));
  menu.InsData(101, GeData(String("all light groups")));
  menu.InsData(0, GeData(String()));
  for (size_t i = 0; i < entries.size(); ++i)
    menu.InsData(1000 + static_cast<Int32>(i),
                 GeData(String((entries[i].name + (hasLayer(entries[i].name) ? POPUP_MARK_DISABLED : "")).c_str())));
  if (!ungrouped.empty()) {
    menu.InsData(0, GeData(String()));
    for (size_t j = 0; j < ungrouped.size(); ++j) menu.InsData(2000 + static_cast<Int32>(j), GeData(ungrouped[j]->GetName()));
  }
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu);
  if (chosen == 100) {
    // The split changes the document's groups, so the table is read again. The entries are cleared
    // first because building the list appends to it.
    SplitDefaultGroup(doc);
    table = LightGroupTable(doc);
    entries.clear();
    BuildLightGroupList(table, entries);
  }
  if (chosen == 100 || chosen == 101) {
    // Entries that already have a layer are passed along as well; they are dropped by name when
    // the layers are added.
    AddLightGroupLayers(imager, DefaultLayers(entries, solo));
  } else if (chosen >= 1000 && chosen < 1000 + static_cast<Int32>(entries.size())) {
    AddLightGroupLayer(imager, DefaultLayers({entries[static_cast<size_t>(chosen - 1000)]}, solo).front());
  } else if (chosen >= 2000 && chosen < 2000 + static_cast<Int32>(ungrouped.size())) {
    // The default group's switches are copied before the light gets its own group, so the new
    // group starts with the mute and solo state the light had until now.
    const LightGroupName* fallback = table.FindByName(LightGroupTable::kDefaultGroup);
    const bool mute = fallback && fallback->mute;
    const bool fallbackSolo = fallback && fallback->solo;
    LightGroupName* made = AssignLightOwnGroup(table, doc, ungrouped[static_cast<size_t>(chosen - 2000)]);
    if (!made) return;
    made->mute = mute;
    made->solo = fallbackSolo;
    // The switches were set on the table's entry only; storing puts them into the document, and
    // must come after both assignments.
    table.Store(doc);
    LightGroupEntry entry{made->id, made->name, made->mute, made->solo};
    AddLightGroupLayer(imager, DefaultLayers({entry}, solo).front());
  }
}
