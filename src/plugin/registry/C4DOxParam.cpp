/*
 * Describes one renderer parameter for the host. Entry and parameter name are joined into a full
 * name, whose hash becomes the host id and description id, so the name alone fixes the identity.
 * Metadata words are turned into GUI and layout kinds, and the GUI kind in turn drives the link
 * and list queries and the unit conversion of values. Parameters are duplicated through Clone,
 * which copies owned parts deeply; the array variant adds its own block of element defaults.
 */
#include "plugin/registry/C4DOxParam.h"

#include "plugin/registry/GuiProperties.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Used by both word tables below: kind holds a PARAM_GUI_* value in one and a PARAM_LAYOUT_* value
// in the other.
struct GuiKindWord {
  OtString word;
  Int32 kind;
};

}  // namespace

std::string ComposeParamFullName(const char* entryName, const char* paramName) {
  // The displacement node keeps the keys of the two shaders it joined: its parameter
  // "vector_displacement_input" is keyed "vector_displacement.input", and so on.
  const std::string param = paramName ? paramName : "";
  if (entryName && std::string_view(entryName) == EntryNames::kDisplacement)
    for (const std::string prefix : {EntryNames::kNormalDisplacement, EntryNames::kVectorDisplacement})
      if (param.size() > prefix.size() + 1 && param.compare(0, prefix.size() + 1, prefix + "_") == 0)
        return prefix + "." + param.substr(prefix.size() + 1);
  // A null name counts as empty, but the dot stays: a null entry name with "size" gives ".size".
  std::string full = std::string(entryName ? entryName : "") + "." + param;
  // The cut happens before SetFullName hashes the text, so the id of an overlong name comes from
  // its shortened form.
  if (full.size() > kParamFullNameMax) full.resize(kParamFullNameMax);
  return full;
}

// ---- C4DOxParam ----

C4DOxParam::C4DOxParam() : cycle(-1) {}

C4DOxParam::~C4DOxParam() = default;

// Written out because extension and guiProperties are owned objects that need their own Clone. A
// field added to the class must be added to this list too, or copies silently get its default.
C4DOxParam::C4DOxParam(const C4DOxParam& other)
    : hostId(other.hostId),
      fullName(other.fullName),
      name(other.name),
      type(other.type),
      entryType(other.entryType),
      hostDataType(other.hostDataType),
      descId(other.descId),
      cycle(other.cycle),
      defaultValue(other.defaultValue),
      visible(other.visible),
      visibleInTag(other.visibleInTag),
      exportable(other.exportable),
      noColorTransform(other.noColorTransform),
      guiKind(other.guiKind),
      label(other.label),
      linkable(other.linkable),
      linkableSet(other.linkableSet),
      fileExtension(other.fileExtension),
      fileExtensions(other.fileExtensions),
      materialLinkContext(other.materialLinkContext),
      extension(other.extension ? other.extension->Clone() : nullptr),
      guiProperties(other.guiProperties ? other.guiProperties->Clone() : nullptr),
      portVisibleOnNewNode(other.portVisibleOnNewNode),
      mainPort(other.mainPort),
      requiredClassification(other.requiredClassification),
      choices(other.choices),
      savePathSuffix(other.savePathSuffix) {}

// An explicit setting wins over the rule. Without one, a float of a shader entry is linkable,
// while its booleans and enums, and parameters of other entry types, are not.
bool C4DOxParam::IsLinkable() const {
  if (linkableSet) return linkable;
  return entryType == OX_NODE_SHADER && type != OX_TYPE_BOOLEAN && type != OX_TYPE_ENUM;
}

std::unique_ptr<C4DOxParam> C4DOxParam::Clone() const { return std::unique_ptr<C4DOxParam>(new C4DOxParam(*this)); }

// Closures count as colours too.
bool C4DOxParam::IsColor() const { return type == OX_TYPE_RGB || type == OX_TYPE_RGBA || type == OX_TYPE_CLOSURE; }

bool C4DOxParam::IsObjectLink() const {
  return guiKind == PARAM_GUI_MATERIAL_LINK || guiKind == PARAM_GUI_OBJECT_LINK || guiKind == PARAM_GUI_CAMERA_LINK;
}

bool C4DOxParam::IsObjectList() const {
  return guiKind == PARAM_GUI_MATERIAL_LIST || guiKind == PARAM_GUI_OBJECT_LIST || guiKind == PARAM_GUI_CAMERA_LIST;
}

bool C4DOxParam::IsVisibility() const { return guiKind == PARAM_GUI_VISIBILITY || guiKind == PARAM_GUI_VISIBILITY_SSS; }

// Sets both ids together, so hostId and descId can't drift apart; change the id through here.
void C4DOxParam::SetHostId(Int32 id) {
  hostId = id;
  descId = DescID(DescLevel(id, 0, 0));
}

// The full name must be composed before it is hashed. A renamed entry or parameter therefore gets
// a different host id.
void C4DOxParam::SetFullName(const char* entryName, const char* paramName) {
  fullName = ComposeParamFullName(entryName, paramName);
  SetHostId(ParamIdHash(fullName));
}

// An unknown word gives the same result as an empty one. The table has no word for PARAM_GUI_METER
// or PARAM_GUI_DEGREE, so the kinds that the unit conversion tests for don't come from this
// parser.
Int32 C4DOxParam::ParseParamGuiKind(OtString word) {
  if (word.empty()) return PARAM_GUI_NONE;
  // Interned once; a match is one pointer comparison per row.
  static const GuiKindWord kWords[] = {
      {"filename", PARAM_GUI_FILENAME},
      {"directory", PARAM_GUI_DIRECTORY},
      {"save", PARAM_GUI_SAVE},
      {"texture", PARAM_GUI_TEXTURE},
      {"searchpath", PARAM_GUI_SEARCHPATH},
      {"shader_link", PARAM_GUI_SHADER_LINK},
      {"material_link", PARAM_GUI_MATERIAL_LINK},
      {"object_link", PARAM_GUI_OBJECT_LINK},
      {"camera_link", PARAM_GUI_CAMERA_LINK},
      {"additional_material_link", PARAM_GUI_ADDITIONAL_MATERIAL_LINK},
      {"ostrel_shader_link", PARAM_GUI_OSTREL_SHADER_LINK},
      {"curve_editor", PARAM_GUI_CURVE_EDITOR},
      {"visibility", PARAM_GUI_VISIBILITY},
      {"visibility_sss", PARAM_GUI_VISIBILITY_SSS},
      {"vcolor", PARAM_GUI_VCOLOR},
      {"savepath", PARAM_GUI_SAVEPATH},
      {"color_space", PARAM_GUI_COLOR_SPACE},
      {"color_space_no_options", PARAM_GUI_COLOR_SPACE_NO_OPTIONS},
      {"color_space_auto", PARAM_GUI_COLOR_SPACE_AUTO},
      {"filter_list", PARAM_GUI_FILTER_LIST},
      {"material_list", PARAM_GUI_MATERIAL_LIST},
      {"object_list", PARAM_GUI_OBJECT_LIST},
      {"camera_list", PARAM_GUI_CAMERA_LIST},
      {"multiline", PARAM_GUI_MULTILINE},
      {"param_name", PARAM_GUI_PARAM_NAME},
      {"float_per_channel", PARAM_GUI_FLOAT_PER_CHANNEL},
      {"checkbox", PARAM_GUI_CHECKBOX},
      {"combobox", PARAM_GUI_COMBOBOX},
      {"preset", PARAM_GUI_PRESET},
  };
  for (const GuiKindWord& row : kWords)
    if (row.word == word) return row.kind;
  return PARAM_GUI_NONE;
}

// Works like ParseParamGuiKind, but falls back to the standard layout for empty and unknown words.
Int32 C4DOxParam::ParseParamLayoutKind(OtString word) {
  if (word.empty()) return PARAM_LAYOUT_STANDARD;
  static const GuiKindWord kWords[] = {
      {"standard", PARAM_LAYOUT_STANDARD},
      {"standard_with_checkbox", PARAM_LAYOUT_STANDARD_WITH_CHECKBOX},
      {"motion_blur", PARAM_LAYOUT_MOTION_BLUR},
      {"motion_blur_array", PARAM_LAYOUT_MOTION_BLUR_ARRAY},
  };
  for (const GuiKindWord& row : kWords)
    if (row.word == word) return row.kind;
  return PARAM_LAYOUT_STANDARD;
}

// Converts in place and leaves values of other GUI kinds untouched. Both directions multiply, so a
// round trip restores the value when the two scales are reciprocal: (1, 0.5, -0.2) with scale 100
// becomes (100, 50, 20).
void C4DOxParam::ToHostUnits(double& x, double& y, double& z, const C4DOxParam& param, double scale) {
  if (param.guiKind == PARAM_GUI_METER) {
    // The mirror of ToRendererUnits: z turns back, so that an export and an import agree.
    x *= scale;
    y *= scale;
    z = -(z * scale);
  } else if (param.guiKind == PARAM_GUI_DEGREE) {
    // The host side works in radians, the renderer side in degrees: 180 becomes pi.
    x = DegToRad(x);
    y = DegToRad(y);
    z = DegToRad(z);
  }
}

// With scale 0.01, a metre value of (100, 50, 20) becomes (1, 0.5, -0.2).
void C4DOxParam::ToRendererUnits(double& x, double& y, double& z, const C4DOxParam& param, double scale) {
  if (param.guiKind == PARAM_GUI_METER) {
    // The renderer's z axis points the other way than the host's.
    x *= scale;
    y *= scale;
    z = -(z * scale);
  } else if (param.guiKind == PARAM_GUI_DEGREE) {
    x = RadToDeg(x);
    y = RadToDeg(y);
    z = RadToDeg(z);
  }
}

// ---- C4DOxParamArray ----

C4DOxParamArray::C4DOxParamArray() { type = OX_TYPE_ARRAY; }

C4DOxParamArray::~C4DOxParamArray() = default;

C4DOxParamArray::C4DOxParamArray(const C4DOxParamArray& other)
    : C4DOxParam(other),
      elementType(other.elementType),
      elementHostDataType(other.elementHostDataType),
      arrayLayout(other.arrayLayout) {
  // Allocates this object's own block and sets defaultCount, which the copy loop then uses as its
  // bound.
  SetDefaultCount(other.defaultCount);
  for (Int32 i = 0; i < defaultCount; ++i) defaultValues[i] = other.defaultValues[i];
}

// Needed besides the base Clone, which would copy just the C4DOxParam part and lose element type,
// layout and defaults.
std::unique_ptr<C4DOxParam> C4DOxParamArray::Clone() const {
  return std::unique_ptr<C4DOxParam>(new C4DOxParamArray(*this));
}

// Drops the old values even if the count is unchanged, so defaults have to be filled in
// afterwards. Zero or a negative count, such as -3, leaves count 0 and a null array.
void C4DOxParamArray::SetDefaultCount(Int32 count) {
  defaultValues.reset();
  defaultCount = count > 0 ? count : 0;
  if (defaultCount > 0) defaultValues = std::make_unique<GeData[]>(static_cast<std::size_t>(defaultCount));
}
