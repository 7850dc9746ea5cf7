// Descriptions of elements, built from description resources and the plug-ins' additions.
#include "c4d_datatypeplugin.h"
#include "c4d_description.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "c4d_baseobject.h"
#include "c4d_customdata.h"
#include "c4d_general.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "c4d_resource.h"
#include "registry_internal.h"

namespace {

// The host's own base descriptions, which element descriptions include.
const std::map<std::string, std::string_view>& BaseDescriptions() {
  // A plain name such as "Obase" is the key that LoadResource looks up before it turns to resource
  // files. The values are views of string literals, which last as long as the program, so nothing
  // owns or copies the text here. An INCLUDE line, as in Mmaterial, names another key whose
  // parameters are loaded first.
  static const std::map<std::string, std::string_view> bases = {
      {"Obase",
       "STRING 900 \"Name\"\n"
       "LONG 901 \"Visible in Editor\" CYCLE 0 \"On\" 1 \"Off\" 2 \"Default\"\n"
       "LONG 902 \"Visible in Renderer\" CYCLE 0 \"On\" 1 \"Off\" 2 \"Default\"\n"
       "VECTOR 903 \"P\" UNIT METER\n"
       "VECTOR 904 \"R\" UNIT DEGREE\n"
       "VECTOR 905 \"S\" DEFAULT \"1 1 1\"\n"},
      {"Tbase", "STRING 900 \"Name\"\n"},
      {"Mbase", "STRING 900 \"Name\"\n"},
      {"Xbase", "STRING 900 \"Name\"\n"},
      {"VPbase", "STRING 900 \"Name\"\n"},
      // The standard material: its channels' values and their defaults.
      {"Mmaterial",
       "INCLUDE Mbase\n"
       "GROUP 1000 \"Color\" DEFAULT 1 {\n"
       "  BOOL 2000 \"Color\" DEFAULT 1\n"
       "  COLOR 2100 \"Color\" DEFAULT \"0.8 0.8 0.8\"\n"
       "  REAL 2101 \"Brightness\" DEFAULT 1 MIN 0 UNIT PERCENT\n"
       "  LINK 8000 \"Texture\"\n"
       "  LONG 2103 \"Mix Mode\" DEFAULT 0 CYCLE 0 \"Normal\" 1 \"Add\" 2 \"Subtract\" 3 \"Multiply\"\n"
       "  REAL 2102 \"Mix Strength\" DEFAULT 1 MIN 0 MAX 1 UNIT PERCENT\n"
       "  LONG 2110 \"Diffuse Model\" DEFAULT 0 CYCLE 0 \"Lambertian\" 1 \"Oren-Nayar\"\n"
       "  REAL 1135 \"Diffuse Roughness\" DEFAULT 0.5 MIN 0 MAX 1 UNIT PERCENT\n"
       "}\n"
       "GROUP 1001 \"Luminance\" {\n"
       "  COLOR 2300 \"Color\" DEFAULT \"1 1 1\"\n"
       "  REAL 2301 \"Brightness\" DEFAULT 1 MIN 0 UNIT PERCENT\n"
       "  LINK 8002 \"Texture\"\n"
       "  LONG 2303 \"Mix Mode\" DEFAULT 0 CYCLE 0 \"Normal\" 1 \"Add\" 2 \"Subtract\" 3 \"Multiply\"\n"
       "  REAL 2302 \"Mix Strength\" DEFAULT 1 MIN 0 MAX 1 UNIT PERCENT\n"
       "}\n"
       "GROUP 1002 \"Transparency\" {\n"
       "  COLOR 2400 \"Color\" DEFAULT \"1 1 1\"\n"
       "  REAL 2401 \"Brightness\" DEFAULT 1 MIN 0 UNIT PERCENT\n"
       "  LINK 8003 \"Texture\"\n"
       "  LONG 2403 \"Mix Mode\" DEFAULT 0 CYCLE 0 \"Normal\" 1 \"Add\" 2 \"Subtract\" 3 \"Multiply\"\n"
       "  REAL 2402 \"Mix Strength\" DEFAULT 1 MIN 0 MAX 1 UNIT PERCENT\n"
       "  REAL 1005 \"Refraction Index\" DEFAULT 1 MIN 0.25 MAX 4\n"
       "  REAL 8020 \"Roughness\" DEFAULT 0 MIN 0 MAX 1 UNIT PERCENT\n"
       "}\n"
       "GROUP 1003 \"Alpha\" {\n"
       "  LINK 8007 \"Texture\"\n"
       "  BOOL 1013 \"Image Alpha\" DEFAULT 1\n"
       "  BOOL 1014 \"Invert\" DEFAULT 0\n"
       "}\n"
       "GROUP 1004 \"Bump\" {\n"
       "  REAL 1009 \"Strength\" DEFAULT 0.2 UNIT PERCENT\n"
       "  LINK 8006 \"Texture\"\n"
       "}\n"
       "GROUP 1006 \"Normal\" {\n"
       "  REAL 3300 \"Strength\" DEFAULT 1 UNIT PERCENT\n"
       "  LINK 8012 \"Texture\"\n"
       "  BOOL 3302 \"Flip X (Red)\" DEFAULT 0\n"
       "  BOOL 3303 \"Flip Y (Green)\" DEFAULT 0\n"
       "  BOOL 3304 \"Flip Z (Blue)\" DEFAULT 0\n"
       "  LONG 3305 \"Method\" DEFAULT 0 CYCLE 0 \"Tangent\" 1 \"Object\" 2 \"World\"\n"
       "  BOOL 3306 \"Swap Y & Z\" DEFAULT 0\n"
       "}\n"
       "GROUP 1007 \"Displacement\" {\n"
       "  REAL 1025 \"Height\" DEFAULT 5 UNIT METER\n"
       "  LINK 8009 \"Texture\"\n"
       "  LONG 3210 \"Type\" DEFAULT 0 CYCLE 0 \"Intensity\" 1 \"Intensity (Centered)\" 2 \"Red/Green\" 3 \"RGB (XYZ Tangent)\" 4 \"RGB (XYZ Object)\" 5 \"RGB (XYZ World)\"\n"
       "}\n"},
      // Render settings: the output size, frames and engine.
      {"Rbase",
       "STRING 900 \"Name\"\n"
       "GROUP 1000 \"Output\" DEFAULT 1 {\n"
       "  REAL 5008 \"Width\" DEFAULT 800 MIN 1 MAX 65536\n"
       "  REAL 5009 \"Height\" DEFAULT 600 MIN 1 MAX 65536\n"
       "  REAL 6008 \"Pixel Aspect\" DEFAULT 1 MIN 0.001\n"
       "  LONG 5016 \"Frame Range\" DEFAULT 0\n"
       "  TIME 5017 \"From\"\n"
       "  TIME 5018 \"To\"\n"
       "  LONG 5081 \"Frame Step\" DEFAULT 1 MIN 1\n"
       "  BOOL 5021 \"Render Active Objects Only\" DEFAULT 0\n"
       "  BOOL 7004 \"Render Region\" DEFAULT 0\n"
       "  LONG 7005 \"Left Border\" MIN 0\n"
       "  LONG 7006 \"Top Border\" MIN 0\n"
       "  LONG 7007 \"Right Border\" MIN 0\n"
       "  LONG 7008 \"Bottom Border\" MIN 0\n"
       "  BOOL 8000 \"Stereoscopic\" DEFAULT 0\n"
       "}\n"
       "GROUP 1001 \"Save\" {\n"
       "  BOOL 5076 \"Save\" DEFAULT 0\n"
       "  FILENAME 5041 \"File\"\n"
       "  LONG 5033 \"Format\"\n"
       "  FILENAME 5206 \"Multi-Pass File\"\n"
       "}\n"
       "LONG 5300 \"Renderer\" DEFAULT 0\n"},
      // The noise shader: its parameters in the groups the attribute manager shows.
      {"Xnoise",
       "GROUP 1000 \"Shader Properties\" DEFAULT 1 {\n"
       "  COLOR 1009 \"Color 1\"\n"
       "  COLOR 1010 \"Color 2\"\n"
       "  SEPARATOR 1030\n"
       "  LONG 1024 \"Seed\" MIN 0 MAX 10000\n"
       "  LONG 1001 \"Noise\" CYCLE 2001 \"Box\" 2008 \"FBM\" 2018 \"Old\"\n"
       "  LONG 1022 \"Space\" CYCLE 2099 \"UV (2D)\" 2100 \"Texture\"\n"
       "  REAL 1007 \"Octaves\" MIN 0 MAX 20 STEP 0.1\n"
       "  REAL 1002 \"Global Scale\" UNIT PERCENT\n"
       "  VECTOR 1003 \"Relative Scale\" MIN 0\n"
       "  BOOL 1011 \"Absolute\"\n"
       "  VECTOR 1019 \"Movement\"\n"
       "  REAL 1020 \"Speed\"\n"
       "  GROUP 1040 \"Animation\" COLUMNS 2 {\n"
       "    REAL 1005 \"Animation Speed\"\n"
       "    REAL 1023 \"Loop Period\" UNIT TIME\n"
       "  }\n"
       "  REAL 1012 \"Cycles\"\n"
       "  REAL 1013 \"Low Clip\" UNIT PERCENT\n"
       "  REAL 1014 \"High Clip\" UNIT PERCENT\n"
       "  REAL 1015 \"Brightness\" UNIT PERCENT\n"
       "  REAL 1016 \"Contrast\" UNIT PERCENT\n"
       "  BOOL 3000 \"Compatibility\" HIDE 1\n"
       "}\n"},
      // The host's navigation preferences: how its views orbit (world preferences 1027, 1028).
      {"Pnavigation",
       "GROUP 1000 \"Navigation\" DEFAULT 1 {\n"
       "  LONG 1027 \"Orbit Pivot\" CYCLE 0 \"World Origin\" 1 \"Cursor\" 2 \"Active Object\" 3 \"Camera\" 4 "
       "\"Object Under Cursor\"\n"
       "  LONG 1028 \"Cursor Pivot Mode\"\n"
       "}\n"},
      // The vertex-map shader: the map link and the host-only field list.
      {"Xvertexmap",
       "GROUP 1000 \"Shader Properties\" DEFAULT 1 {\n"
       "  LINK 1001 \"Vertex Map\"\n"
       "  BOOL 1002 \"Interpolate\"\n"
       "  STRING 1003 \"Fields\"\n"
       "}\n"},
  };
  return bases;
}

// Data types of the item words of description resources (custom types by their type id);
// symbol is what the registry holds for the word.
Int32 DataTypeOfItem(const std::string& word, const host_registry::ResourceSymbol& symbol) {
  // Words that are not listed here get their type from the registered symbol instead.
  static const std::map<std::string, Int32> types = {
      {"BOOL", DTYPE_BOOL},
      {"LONG", DTYPE_LONG},
      {"REAL", DTYPE_REAL},
      {"VECTOR", DTYPE_VECTOR},
      {"COLOR", DTYPE_COLOR},
      {"STRING", DTYPE_STRING},
      {"FILENAME", DTYPE_FILENAME},
      {"LINK", DTYPE_BASELISTLINK},
      {"BUTTON", DTYPE_BUTTON},
      {"GROUP", DTYPE_GROUP},
      {"SEPARATOR", DTYPE_SEPARATOR},
      {"STATICTEXT", DTYPE_STATICTEXT},
      {"TIME", DTYPE_TIME},
      {"MATRIX", DTYPE_MATRIX},
      {"SPLINE", CUSTOMDATATYPE_SPLINE},
      {"GRADIENT", CUSTOMDATATYPE_GRADIENT},
      {"IN_EXCLUDE", CUSTOMDATATYPE_INEXCLUDE_LIST},
  };
  // The fixed words are tried first, so a registered symbol with the same word cannot change what
  // BOOL or REAL means.
  const auto it = types.find(word);
  if (it != types.end()) return it->second;
  // A registered resource data type's, data type's or custom GUI's symbol.
  if (symbol.dataType) return symbol.dataType;
  // With DTYPE_NONE the parameter is still built, but ToValue refuses a DEFAULT text for it and
  // SettingsOf reports that.
  return DTYPE_NONE;
}


// The result 0 means an unknown word: SettingsOf reports it and leaves DESC_UNIT as the type's
// defaults had it. The match is exact, so "percent" in small letters is unknown.
Int32 UnitOfWord(const std::string& word) {
  static const std::map<std::string, Int32> units = {
      {"REAL", DESC_UNIT_FLOAT},  {"PERCENT", DESC_UNIT_PERCENT}, {"DEGREE", DESC_UNIT_DEGREE},
      {"METER", DESC_UNIT_METER}, {"TIME", DESC_UNIT_TIME},
  };
  const auto it = units.find(word);
  return it == units.end() ? 0 : it->second;
}

// The whole text must be a number: "0.5" passes, while "12px" fails because strtod stops at the
// "p". value may be overwritten even when the result is false, so callers read it only after true.
bool ParseNumber(const std::string& text, Float& value) {
  // Without this test an empty text would pass as 0, since strtod would stop at the start, which
  // is also the end.
  if (text.empty()) return false;
  // strtod sets errno on a range error but does not clear it on success, so a value left by an
  // earlier call would otherwise look like a failure.
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size();
}

// The whole part of a number that an Int32 can hold; false for NaN and numbers beyond its range.
bool ToInt32(Float number, Int32& value) {
  // The bounds lie one outside the Int32 range because the cast drops the fraction: 2147483647.9
  // still becomes 2147483647, while 2147483648 is refused. The test is written as a negated
  // "inside", since both comparisons are false for NaN and it is then refused too. Casting a
  // number out of range would be undefined.
  if (!(number > -2147483649.0 && number < 2147483648.0)) return false;
  value = static_cast<Int32>(number);
  return true;
}

// Needs exactly three numbers separated by white space, as in "0.8 0.8 0.8". On failure value may
// already hold the components that did parse.
bool ParseVector(const std::string& text, Vector& value) {
  std::istringstream in(text);
  std::string x, y, z, rest;
  // The read of a fourth word has to fail; "1 1 1 1" is refused rather than cut to its first three
  // numbers.
  if (!(in >> x >> y >> z) || (in >> rest)) return false;
  return ParseNumber(x, value.x) && ParseNumber(y, value.y) && ParseNumber(z, value.z);
}

// The value of a setting in the parameter's own data type; false when the text does not fit.
bool ToValue(Int32 dtype, const std::string& text, GeData& value) {
  Float number = 0.0;
  Vector vector;
  switch (dtype) {
    case DTYPE_BOOL:
    case DTYPE_LONG: {
      Int32 whole = 0;
      // Comparing with the whole part refuses fractions: "3" becomes 3, but "1.5" gives whole 1,
      // which differs from 1.5, and the setting is rejected. BOOL takes the same path and is
      // stored as an Int32.
      if (!ParseNumber(text, number) || !ToInt32(number, whole) || number != whole) return false;
      value = GeData(whole);
      return true;
    }
    case DTYPE_REAL:
      if (!ParseNumber(text, number)) return false;
      value = GeData(number);
      return true;
    case DTYPE_VECTOR:
    case DTYPE_COLOR:
      if (!ParseVector(text, vector)) return false;
      value = GeData(vector);
      return true;
    case DTYPE_STRING:
    case DTYPE_STATICTEXT: value = GeData(String(text)); return true;
    case DTYPE_FILENAME: value = GeData(Filename(String(text))); return true;
    // Links, buttons, splines and the other types have no text form here, so a DEFAULT given for
    // them is reported by the caller. Groups do not get this far, because SettingsOf handles their
    // default itself.
    default: return false;
  }
}

// The property words of a resource data type's item, stored under their ids.
void StoreResourceProperties(const DescriptionResourceItem& item, const CustomProperty* properties,
                             BaseContainer& settings) {
  // The table ends with an entry of type CUSTOMTYPE_END, and that entry is what stops the loop. A
  // null table, as for an item whose symbol has no properties, stores nothing.
  for (const CustomProperty* p = properties; p && p->type != CUSTOMTYPE_END; ++p) {
    // A property without an ident is looked up as an empty word, since building a std::string from
    // null is not allowed.
    const auto value = item.settings.find(p->ident ? p->ident : "");
    if (value == item.settings.end()) continue;
    Float number = 0.0;
    Int32 whole = 0;
    // For a flag the word's presence is enough and its text is not read. A LONG whose text is no
    // number, or does not fit an Int32, is passed over, which leaves the type's default in place.
    if (p->type == CUSTOMTYPE_FLAG)
      settings.SetBool(p->id, true);
    else if (p->type == CUSTOMTYPE_LONG && ParseNumber(value->second, number) && ToInt32(number, whole))
      settings.SetInt32(p->id, whole);
    else if (p->type == CUSTOMTYPE_STRING)
      settings.SetString(p->id, String(value->second));
  }
}

// The settings container of a resource item; a registered type's parameter starts from the
// type's default properties, given as settings.
BaseContainer SettingsOf(const DescriptionResource& resource, const DescriptionResourceItem& item, Int32 dtype,
                         BaseContainer settings) {
  // A bad setting is only reported with its resource, parameter and text. The parameter is still
  // built and the load goes on, so one wrong word does not cost the element its whole description.
  auto complain = [&](const std::string& key, const std::string& text) {
    ApplicationOutput("host: description @: parameter @: bad @ \"@\"", resource.name, item.id, key, text);
  };
  // The item's values are written over the type's defaults, and only where the item has them; an
  // unnamed item keeps a name that came with the type.
  if (!item.name.empty()) settings.SetString(DESC_NAME, String(item.name));
  if (!item.defaultValue.empty() && dtype == DTYPE_GROUP) {
    // A group's default is whether it starts open.
    settings.SetBool(DESC_DEFAULT, item.defaultValue != "0");
  } else if (!item.defaultValue.empty()) {
    // The text is read in the parameter's own data type, so DEFAULT "1 1 1" becomes a Vector for
    // VECTOR 905 and DEFAULT 1 an Int32 for a BOOL.
    GeData value;
    if (ToValue(dtype, item.defaultValue, value))
      settings.SetData(DESC_DEFAULT, value);
    else
      complain("DEFAULT", item.defaultValue);
  }
  if (!item.cycle.empty()) {
    // The choice's value is the id of its entry and the label is its string: LONG 1001 of Xnoise
    // stores "Box" under 2001 and "FBM" under 2008. The finished container replaces a cycle that
    // came from the type's defaults.
    BaseContainer cycle;
    for (const auto& [choice, text] : item.cycle) cycle.SetString(choice, String(text));
    settings.SetContainer(DESC_CYCLE, cycle);
  }
  static const std::map<std::string, Int32> limits = {{"MIN", DESC_MIN},
                                                      {"MAX", DESC_MAX},
                                                      {"STEP", DESC_STEP},
                                                      {"MINSLIDER", DESC_MINSLIDER},
                                                      {"MAXSLIDER", DESC_MAXSLIDER}};
  // A key that fits none of the branches is passed over without a report, because it may be a
  // property word of a registered type, which StoreResourceProperties reads afterwards.
  for (const auto& [key, text] : item.settings) {
    Float number = 0.0;
    Int32 whole = 0;
    if (const auto limit = limits.find(key); limit != limits.end()) {
      // Limits of a LONG are stored as Int32 and lose a fraction, so MIN 0.5 becomes 0. For the
      // other types the limit is one Float, even for a vector: MIN 0 on VECTOR 1003 stores a
      // single 0.0 and not three components.
      if (!ParseNumber(text, number) || (dtype == DTYPE_LONG && !ToInt32(number, whole)))
        complain(key, text);
      else if (dtype == DTYPE_LONG)
        settings.SetInt32(limit->second, whole);
      else
        settings.SetFloat(limit->second, number);
    } else if (key == "UNIT") {
      // UnitOfWord gives 0 for an unknown word, so 0 is not stored as a unit.
      const Int32 unit = UnitOfWord(text);
      if (unit == 0)
        complain(key, text);
      else
        settings.SetInt32(DESC_UNIT, unit);
    } else if (key == "HIDE" || key == "HIDDEN") {
      // Any text but "0" hides the parameter; both spellings of the key write the same setting.
      settings.SetBool(DESC_HIDE, text != "0");
    } else if (key == "COLUMNS" && dtype == DTYPE_GROUP) {
      // A group needs at least one column, so 0 and negative counts are reported and not stored.
      // On other types COLUMNS does not enter this branch and is ignored.
      if (ParseNumber(text, number) && ToInt32(number, whole) && whole > 0)
        settings.SetInt32(DESC_COLUMNS, whole);
      else
        complain(key, text);
    } else if (key == "PARENTCOLLAPSE") {
      // The parameter that folds this one in: -1 folds it in itself, else a parameter id.
      if (ParseNumber(text, number) && ToInt32(number, whole))
        settings.SetInt32(DESC_PARENT_COLLAPSE, whole);
      else
        complain(key, text);
    } else if (key == "SCALE_H") {
      settings.SetBool(DESC_SCALEH, text != "0");
    } else if (key == "CUSTOMGUI") {
      // The GUI is given by its numeric id; a word in its place fails ParseNumber and is reported.
      if (ParseNumber(text, number) && ToInt32(number, whole))
        settings.SetInt32(DESC_CUSTOMGUI, whole);
      else
        complain(key, text);
    }
  }
  return settings;
}

// The base description of an element class.
const char* BaseDescriptionOfKind(PLUGINTYPE kind) {
  // The names must be keys of BaseDescriptions, or LoadResource would go looking for a resource
  // file. Null means that the kind has no base, and LoadDescription then fails for a type without
  // a description of its own.
  switch (kind) {
    case PLUGINTYPE_OBJECT: return "Obase";
    case PLUGINTYPE_TAG: return "Tbase";
    case PLUGINTYPE_MATERIAL: return "Mbase";
    case PLUGINTYPE_SHADER: return "Xbase";
    case PLUGINTYPE_VIDEOPOST: return "VPbase";
    default: return nullptr;
  }
}

// Generators and deformers show the host's "Enabled" switch (906, on by default) among their
// basic settings, whatever their own resource holds.
void AddEnabledSwitch(Description& description, const PluginRegistration* reg) {
  // reg is null for types that are not registered elements, such as graph operators; these get no
  // switch. The info bits are tested only for objects, because other plug-in types can give the
  // same bits another meaning.
  if (!reg || reg->type != PLUGINTYPE_OBJECT || !(reg->info & (OBJECT_GENERATOR | OBJECT_MODIFIER))) return;
  const DescID enabled(DescLevel(ID_BASEOBJECT_GENERATOR_FLAG, DTYPE_BOOL, 0));
  // A resource that already defines this id keeps its own name and default. The ids are compared
  // without their data types, so a switch declared with another type counts as present too.
  if (description.GetParameterI(enabled)) return;
  BaseContainer settings(DTYPE_BOOL);
  settings.SetString(DESC_NAME, String("Enabled"));
  settings.SetBool(DESC_DEFAULT, true);
  // The empty group id leaves the switch outside all groups.
  description.SetParameter(enabled, settings, DescID());
}

// A resource item as a parameter: its id, group and settings; none for a separator without an
// id. A base description's keeps its settings to be shared.
struct BuiltParameter {
  DescID id;
  DescID group;
  BaseContainer settings;
  // Filled by BaseDescriptionOf, which moves settings into it. After that settings is spent, so
  // for a base description only shared may be read.
  std::shared_ptr<BaseContainer> shared;
};
std::optional<BuiltParameter> BuildParameter(const DescriptionResource& resource, const DescriptionResourceItem& item) {
  if (item.id == 0) return std::nullopt;  // separators without an id are layout only
  // The registry is asked once an item: each answer copies the symbol's settings.
  host_registry::ResourceSymbol symbol = host_registry::FindResourceSymbol(item.type);
  // The type becomes part of the DescID and also decides how SettingsOf reads the texts, so it has
  // to be known before either is built.
  const Int32 dtype = DataTypeOfItem(item.type, symbol);
  BuiltParameter parameter;
  parameter.id = DescID(DescLevel(item.id, dtype, 0));
  // A parent of 0 means the item stands in no group, and the group id stays empty.
  if (item.parent != 0) parameter.group = DescID(DescLevel(item.parent, DTYPE_GROUP, 0));
  // Only the symbol's settings are moved away; its properties are still needed on the next line.
  // The property words are stored last, so they win over defaults of the type with the same id.
  parameter.settings = SettingsOf(resource, item, dtype, std::move(symbol.settings));
  StoreResourceProperties(item, symbol.properties, parameter.settings);
  return parameter;
}

// A base description's resource and its items' parameters, built once while the plug-ins stay
// the same (a parse and a parameter's settings read registered symbols): every element of a
// kind builds its description from them, and the texts never change.
struct BaseDescription {
  DescriptionResource resource;
  std::vector<BuiltParameter> parameters;
};
// Null when the text does not parse.
std::shared_ptr<const BaseDescription> BaseDescriptionOf(const std::string& key, std::string_view text) {
  // The count of plug-in changes at the time of building tells whether the entry still holds. A
  // null description is a valid entry: it records that the text did not parse.
  struct Built {
    std::uint64_t changes = 0;
    std::shared_ptr<const BaseDescription> description;
  };
  // The mutex guards only the map. What the map points to is const and is not altered once it has
  // been stored.
  static std::mutex mutex;
  static std::map<std::string, Built> built;
  // The count is read before the build starts. If a plug-in is registered meanwhile, the entry
  // carries the older count, no longer matches at the next call and is built again.
  const std::uint64_t changes = host_registry::PluginListChanges();
  {
    // The lock is released before the parse, so the calls into the registry run without it. Two
    // threads may therefore build the same key at once; each gets a complete result and the later
    // one stays in the map.
    const std::lock_guard lock(mutex);
    if (const auto known = built.find(key); known != built.end() && known->second.changes == changes)
      return known->second.description;
  }
  auto description = std::make_shared<BaseDescription>();
  std::string why;
  if (ParseDescriptionResource(std::string(text), description->resource, &why)) {
    description->resource.name = key;
    // BuildParameter uses the resource's name in its reports, which is why the name is set before
    // this loop.
    for (const DescriptionResourceItem& item : description->resource.items)
      if (std::optional<BuiltParameter> parameter = BuildParameter(description->resource, item)) {
        // The settings move to the heap once, so that each description of the kind can hold a
        // pointer to them instead of a copy.
        parameter->shared = std::make_shared<BaseContainer>(std::move(parameter->settings));
        description->parameters.push_back(std::move(*parameter));
      }
  } else {
    // The null is stored below like a good result, so a text that fails is not parsed again until
    // the plug-ins change.
    description.reset();
  }
  // Callers hold their own shared pointer, so replacing the entry does not take the old
  // description away from a load that is still running.
  const std::lock_guard lock(mutex);
  built[key] = Built{changes, description};
  return description;
}

}  // namespace

Description* Description::Alloc() { return NewObjClear<Description>(); }

void Description::Free(Description*& description) { DeleteObj(description); }

Description::Description() = default;
Description::~Description() = default;

// The first name found wins: the description registered for the type, the element's own
// registration, a graph operator's registration, then the base of the kind. An object type that
// names no description thus loads "Obase". Parameters already present stay unless the loaded
// resource has the same ids, and the result is false when no name is found or the load fails.
Bool Description::LoadDescription(Int32 type) {
  String name = GetRegisteredDescription(type);
  const PluginRegistration* reg = host_registry::FindElementType(type);
  if (name.IsEmpty() && reg) name = reg->description;
  // Graph nodes are described by their operator's registration.
  if (name.IsEmpty() && !reg)
    if (const BasePlugin* op = FindPlugin(type, PLUGINTYPE_GVOPERATOR)) name = op->GetRegistration().description;
  if (name.IsEmpty() && reg) {
    if (const char* base = BaseDescriptionOfKind(reg->type)) name = String(base);
  }
  if (name.IsEmpty()) return false;
  if (!LoadDescription(name)) return false;
  // Runs after the resource, so that a switch the resource defines is found and left alone.
  AddEnabledSwitch(*this, reg);
  return true;
}

Bool Description::LoadDescription(const String& resourceName) {
  // The list lasts for one load only; loading the same resource again later sets its parameters
  // anew.
  std::vector<std::string> loading;
  return LoadResource(resourceName, loading);
}

// Adds the parameters of one resource and of all it includes. loading holds the names met so far
// and is shared by the whole recursion.
Bool Description::LoadResource(const String& name, std::vector<std::string>& loading) {
  const std::string key = name.GetUtf8();
  // Each resource once: a resource that includes itself (or one that includes it) adds nothing more.
  if (std::find(loading.begin(), loading.end(), key) != loading.end()) return true;
  // The name goes in before the includes are followed, which is what ends a cycle, and it is not
  // taken out again. A base reached over two different includes is therefore loaded just once.
  loading.push_back(key);

  // Exactly one of the two is filled: base for the host's built-in texts, loaded for a resource
  // file. The shared pointer keeps the built parameters alive until the loops below are done.
  std::shared_ptr<const BaseDescription> base;
  DescriptionResource loaded;
  if (const auto text = BaseDescriptions().find(key); text != BaseDescriptions().end()) {
    base = BaseDescriptionOf(key, text->second);
    if (!base) return false;
  } else if (!LoadDescriptionResource(name, loaded)) {
    return false;
  }
  const DescriptionResource& resource = base ? base->resource : loaded;

  Bool ok = true;
  // Includes come first, so the resource's own items replace included ones with the same id:
  // Mmaterial gets 900 from Mbase and then adds its groups. The recursive call stands before "&&
  // ok" so that a failed include does not keep the later ones from loading.
  for (const std::string& include : resource.includes) ok = LoadResource(String(include), loading) && ok;
  if (base) {
    // Every element of the kind shares the built settings until it changes them.
    for (const BuiltParameter& parameter : base->parameters)
      SetSharedParameter(parameter.id, parameter.shared, parameter.group);
  } else {
    // Parameters from a resource file are built anew at every load, so their settings can be moved
    // in instead of shared.
    for (const DescriptionResourceItem& item : loaded.items)
      if (std::optional<BuiltParameter> parameter = BuildParameter(loaded, item))
        SetParameter(parameter->id, std::move(parameter->settings), parameter->group);
  }
  // False when an include failed, although the parameters that could be loaded have been added.
  return ok;
}

namespace {

// Descriptions of this many parameters or fewer are scanned.
constexpr size_t kScannedParameters = 8;

// Mixes the depth and each level's id. Ids that compare equal must get the same hash, or Find
// would miss them; hashing the data type as well would break that.
size_t HashOf(const DescID& id) {
  // Levels compare by their ids only, so only the ids are hashed.
  UInt64 hash = static_cast<UInt64>(id.GetDepth());
  for (Int32 level = 0; level < id.GetDepth(); ++level)
    hash = (hash ^ static_cast<UInt32>(id[level].id)) * 0x9E3779B97F4A7C15ull;
  // The table index comes from the low bits, while the multiplication mixes best into the high
  // ones, so the high bits are folded down.
  return static_cast<size_t>(hash ^ (hash >> 29));
}

}  // namespace

// Gives the position in the list, or -1. Short lists have no table and are compared one by one;
// longer ones are searched through the hash table that Reindex and IndexLast keep.
Int Description::Find(const DescID& id) const {
  if (!_parameters) return -1;
  const std::vector<Parameter>& list = _parameters->list;
  const std::vector<UInt32>& table = _parameters->table;
  if (table.empty()) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].id == id) return static_cast<Int>(i);
    return -1;
  }
  // The table's size is a power of two, so this mask does the work of a remainder.
  const size_t mask = table.size() - 1;
  // A taken place that holds another id sends the search to the next one, wrapping at the end. The
  // loop has no other limit than a free place, so the table must not be allowed to fill up.
  for (size_t at = HashOf(id) & mask;; at = (at + 1) & mask) {
    const UInt32 entry = table[at];
    // Entries are list positions plus one, which leaves 0 to mark a free place; entry 1 is
    // list[0].
    if (entry == 0) return -1;
    if (list[entry - 1].id == id) return static_cast<Int>(entry - 1);
  }
}

// Copy on write: descriptions share their parameter list until one of them changes it. Every
// change has to go through here, or it would show in the other descriptions too. The copy keeps
// the order, so a position from Find holds afterwards, but references into the list taken earlier
// may belong to the old one.
Description::Parameters& Description::Own() {
  if (!_parameters) _parameters = std::make_shared<Parameters>();
  else if (_parameters.use_count() > 1) _parameters = std::make_shared<Parameters>(*_parameters);
  return *_parameters;
}

// Builds the table from scratch, or leaves it empty when the list is short enough to scan.
void Description::Reindex(Parameters& parameters) {
  std::vector<UInt32>& table = parameters.table;
  table.clear();
  if (parameters.list.size() <= kScannedParameters) return;
  // The size doubles from 32 until it is at least twice the count: 9 to 16 parameters get 32
  // places, and 17 need 34, so they get 64. Doubling keeps it a power of two, as the masks
  // require.
  size_t size = 32;
  while (size < parameters.list.size() * 2) size *= 2;
  table.assign(size, 0);
  const size_t mask = size - 1;
  for (size_t i = 0; i < parameters.list.size(); ++i) {
    size_t at = HashOf(parameters.list[i].id) & mask;
    while (table[at] != 0) at = (at + 1) & mask;
    // The position is stored plus one because 0 means a free place.
    table[at] = static_cast<UInt32>(i + 1);
  }
}

// Enters the parameter just appended; those before it must already be in the table. The ninth
// finds no table and has it built, the sixteenth fits into the 32 places, and the seventeenth
// makes 34 exceed 32 and has it rebuilt with 64.
void Description::IndexLast(Parameters& parameters) {
  const size_t count = parameters.list.size();
  if (count <= kScannedParameters) return;
  std::vector<UInt32>& table = parameters.table;
  // Filled at most to half, so that a search ends soon at a free place.
  if (table.empty() || count * 2 > table.size()) {
    Reindex(parameters);
    return;
  }
  const size_t mask = table.size() - 1;
  size_t at = HashOf(parameters.list.back().id) & mask;
  while (table[at] != 0) at = (at + 1) & mask;
  table[at] = static_cast<UInt32>(count);
}

// An empty id is refused. When _single is set, only parameters with the same first level id are
// taken; the rest count as success, so a caller adding a whole list does not stop at one of them.
Bool Description::SetParameter(const DescID& id, const BaseContainer& settings, const DescID& groupId) {
  if (id.GetDepth() == 0) return false;
  // Tested before the container is copied, which spares the copy for a parameter that would be
  // dropped anyway.
  if (_single && !(id[0].id == (*_single)[0].id)) return true;  // left out, as asked
  return SetSharedParameter(id, std::make_shared<BaseContainer>(settings), groupId);
}

// Takes over the caller's container instead of copying it, as LoadResource does with freshly built
// settings.
Bool Description::SetParameter(const DescID& id, BaseContainer&& settings, const DescID& groupId) {
  if (id.GetDepth() == 0) return false;
  if (_single && !(id[0].id == (*_single)[0].id)) return true;  // left out, as asked
  return SetSharedParameter(id, std::make_shared<BaseContainer>(std::move(settings)), groupId);
}

// Adds the parameter or replaces the one with the same id. The container may be held by other
// descriptions as well and is not written here; the non-const GetParameterI splits it off before a
// change. The tests are repeated because LoadResource also calls this directly.
Bool Description::SetSharedParameter(const DescID& id, std::shared_ptr<BaseContainer> settings, const DescID& groupId) {
  if (id.GetDepth() == 0) return false;
  if (_single && !(id[0].id == (*_single)[0].id)) return true;  // left out, as asked
  const Int at = Find(id);
  Parameters& parameters = Own();
  // A replaced parameter keeps its place in the browsing order, and its table entry stays right
  // because equal ids have equal hashes.
  if (at >= 0) {
    Parameter& parameter = parameters.list[static_cast<size_t>(at)];
    // Written although the ids compare equal, since the data type in the id may differ.
    parameter.id = id;
    parameter.settings = std::move(settings);
    parameter.group = groupId;
    return true;
  }
  parameters.list.push_back(Parameter{id, groupId, std::move(settings)});
  // Must follow the append at once: Find does not see a parameter in a long list until the table
  // has its entry.
  IndexLast(parameters);
  return true;
}

// The settings may be shared with other descriptions and are only to be read. The pointer is null
// for an unknown id.
const BaseContainer* Description::GetParameterI(const DescID& id) const {
  const Int at = Find(id);
  return at >= 0 ? _parameters->list[static_cast<size_t>(at)].settings.get() : nullptr;
}

// Returns settings the caller may change. An unknown id gives null and adds nothing.
BaseContainer* Description::GetParameterI(const DescID& id) {
  const Int at = Find(id);
  if (at < 0) return nullptr;
  // Own has to come before the count is tested. If it copies the list, each settings pointer gains
  // a second holder, and that raises the count which makes the next step copy the container.
  std::shared_ptr<BaseContainer>& settings = Own().list[static_cast<size_t>(at)].settings;
  // A change stays this description's.
  if (settings.use_count() > 1) settings = std::make_shared<BaseContainer>(*settings);
  return settings.get();
}

void* Description::BrowseInit() {
  // Each position is allocated on its own, so its address, which serves as the handle, stays the
  // same when the vector grows. Several browses can run side by side.
  _browsers.push_back(std::make_unique<size_t>(0));
  return _browsers.back().get();
}

Bool Description::GetNext(void* handle, const BaseContainer** settings, DescID& id, DescID& groupId) const {
  // The handle is compared with the open positions before it is read, so null or one already given
  // to BrowseFree just ends the browse.
  const auto open = std::find_if(_browsers.begin(), _browsers.end(),
                                 [handle](const std::unique_ptr<size_t>& b) { return b.get() == handle; });
  if (!handle || open == _browsers.end()) return false;
  size_t& position = **open;
  if (position >= static_cast<size_t>(GetCount())) return false;
  // The position moves on as it is read, so the next call gives the next parameter in list order.
  const Parameter& parameter = _parameters->list[position++];
  // settings may be null when the caller wants only the ids; id and groupId are written in any
  // case. When the browse has ended, none of the three is touched.
  if (settings) *settings = parameter.settings.get();
  id = parameter.id;
  groupId = parameter.group;
  return true;
}

void Description::BrowseFree(void*& handle) {
  // A handle that is not open removes nothing, and the caller's pointer is cleared either way.
  std::erase_if(_browsers, [handle](const std::unique_ptr<size_t>& b) { return b.get() == handle; });
  handle = nullptr;
}

// Starts from an empty description, lets the node's plug-in code add to it, then adds the host's
// part. Because the host's part comes last, its parameters replace ones the plug-in has added
// under the same ids.
Bool C4DAtom::GetDescription(Description* description, DESCFLAGS_DESC flags) const {
  if (!description) return false;
  description->Clear();
  // The plug-in's answer goes into this variable, which starts with the caller's flags;
  // DESCFLAGS_DESC_LOADED is looked for in it afterwards.
  DESCFLAGS_DESC answered = flags;
  if (const auto* node = AsListNode(); node && node->GetNodeData()) {
    // A refusal from the plug-in ends the call before the host adds its part.
    if (!node->GetNodeData()->GetDDescription(node, description, answered)) return false;
  }
  // A plug-in that builds the whole description itself says so; otherwise the host adds the
  // description registered for the type (a type without one has only what the plug-in added).
  if (!(answered & DESCFLAGS_DESC_LOADED)) description->LoadDescription(GetType());
  // The result of LoadDescription does not count here, since a type without a registered
  // description may still have what the plug-in added.
  return true;
}

Bool Description::CopyTo(Description* destination) const {
  if (!destination) return false;
  // Only the pointer is copied, so a copy costs the same for any number of parameters, and Own
  // separates the two at the first change. The destination's previous parameters are dropped; its
  // browse positions and its _single are left as they are.
  if (destination != this) destination->_parameters = _parameters;
  return true;
}

// The type becomes the container's own id. DynamicDescription relies on that: Alloc refuses a
// container with id 0, and MakeId takes the data type from it.
BaseContainer GetCustomDataTypeDefault(Int32 type) {
  BaseContainer settings(type);
  if (type == DTYPE_GROUP) settings.SetInt32(DESC_COLUMNS, 1);
  if (type == CUSTOMDATATYPE_BITMAPBUTTON) settings.SetInt32(DESC_CUSTOMGUI, CUSTOMDATATYPE_BITMAPBUTTON);
  return settings;
}

DescID DynamicDescription::MakeId(const Entry& entry) const {
  // A user data id has two levels: ID_USERDATA, then the entry's number with the data type its
  // settings carry. Entry 3 holding a REAL becomes (ID_USERDATA, 3) with DTYPE_REAL on the second
  // level.
  return DescID(DescLevel(ID_USERDATA, DTYPE_SUBCONTAINER, 0), DescLevel(entry.id, entry.settings.GetId(), 0));
}

DescID DynamicDescription::Alloc(const BaseContainer& settings) {
  // A container with id 0 names no data type, so no entry is made and the caller gets an empty id.
  if (settings.GetId() == 0) return DescID();
  // The counter rises before use and Remove does not lower it, so the number of a removed entry is
  // not given to a new one.
  _entries.push_back(Entry{++_lastId, settings});
  return MakeId(_entries.back());
}

namespace {
// Only an id of exactly two levels under ID_USERDATA gives its entry number; everything else gives
// 0. The data types in the levels are not looked at.
Int32 UserDataEntryId(const DescID& id) {
  if (id.GetDepth() != 2 || id[0].id != ID_USERDATA) return 0;
  return id[1].id;
}
}  // namespace

Bool DynamicDescription::Set(const DescID& id, const BaseContainer& settings) {
  const Int32 entryId = UserDataEntryId(id);
  for (Entry& entry : _entries) {
    if (entry.id != entryId) continue;
    // The whole container is replaced while the entry keeps its number and place. If the new
    // container has another id, the ids MakeId builds from now on carry that data type.
    entry.settings = settings;
    return true;
  }
  return false;
}

// The pointer leads into the list of entries, so it should not be kept across Alloc or Remove,
// which can move or delete them.
const BaseContainer* DynamicDescription::Find(const DescID& id) const {
  const Int32 entryId = UserDataEntryId(id);
  for (const Entry& entry : _entries)
    if (entry.id == entryId) return &entry.settings;
  return nullptr;
}

Bool DynamicDescription::Remove(const DescID& id) {
  const Int32 entryId = UserDataEntryId(id);
  for (auto it = _entries.begin(); it != _entries.end(); ++it) {
    if (it->id != entryId) continue;
    _entries.erase(it);
    // Leaves at once, because the erase has made the iterator invalid.
    return true;
  }
  return false;
}

void* DynamicDescription::BrowseInit() {
  // As in Description, each position has its own allocation, so the handle stays valid when more
  // browses are opened.
  _browsers.push_back(std::make_unique<size_t>(0));
  return _browsers.back().get();
}

Bool DynamicDescription::BrowseGetNext(void* handle, DescID* id, const BaseContainer** settings) const {
  // The handle is read as a position directly, so it must come from BrowseInit and not have been
  // freed yet; null ends the browse.
  auto* position = static_cast<size_t*>(handle);
  if (!position || *position >= _entries.size()) return false;
  const Entry& entry = _entries[(*position)++];
  // Both outputs are optional. The id is built afresh from the entry, while the settings pointer
  // leads to the stored container.
  if (id) *id = MakeId(entry);
  if (settings) *settings = &entry.settings;
  return true;
}

void DynamicDescription::BrowseFree(void*& handle) {
  for (auto it = _browsers.begin(); it != _browsers.end(); ++it) {
    if (it->get() != handle) continue;
    // The loop ends right after this, since the iterator no longer holds once its element is
    // erased.
    _browsers.erase(it);
    break;
  }
  handle = nullptr;
}
