// Filling one parameter descriptor from the core: names, host id, metadata, data type,
// ranges, enum and option cycles, extensions and the default value.
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "plugin/registry/GuiProperties.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/datatypes/OstrelClosureData.h"
#include "plugin/datatypes/OstrelFloatPerChannelData.h"
#include "plugin/datatypes/OstrelSavePathData.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/host/HostNumberParsing.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/HostElementIds.h"

namespace {

// Defaults are host values: metres are shown in the host's centimetres.
constexpr double kMetersToHost = 100.0;

// Enums are kept out although they are stored as integers, since they get a cycle and not a range.
bool IsIntegerType(Int32 type) { return type == OX_TYPE_BYTE || type == OX_TYPE_INT || type == OX_TYPE_UINT; }
// Relies on the enumerators between FILENAME and TEXTURE being contiguous: a new kind placed among
// them counts as a file kind. The save path kind is tested separately where it matters.
bool IsFileKind(Int32 kind) { return kind >= PARAM_GUI_FILENAME && kind <= PARAM_GUI_TEXTURE; }

// Turns renderer units into host units for the two kinds that differ: 1.5 with the metre kind
// gives 150, and 180 with the degree kind gives pi. A radian kind needs no change, as the host
// keeps angles in radians.
double ScaleFloat(double value, Int32 guiKind) {
  if (guiKind == PARAM_GUI_METER) return value * kMetersToHost;
  if (guiKind == PARAM_GUI_DEGREE) return DegToRad(value);
  return value;
}

Vector ScaleVector(const Vector& v, Int32 guiKind) {
  return Vector(ScaleFloat(v.x, guiKind), ScaleFloat(v.y, guiKind), ScaleFloat(v.z, guiKind));
}

// Up to three floats separated by blanks; missing ones are 0.
Vector ParseVector(const std::string& text) {
  // For "0.5 1" the loop reads 0.5 and 1, fails on the third and returns (0.5, 1, 0). Numbers
  // after the third are not read.
  double values[3] = {0, 0, 0};
  const char* cursor = text.c_str();
  for (double& value : values) {
    char* end = nullptr;
    value = std::strtod(cursor, &end);
    // strtod leaves end at the start when it finds no number, which is the test for both the end
    // of the text and a word in it. Breaking off here keeps the values read so far.
    if (end == cursor) {
      value = 0;
      break;
    }
    cursor = end;
  }
  return Vector(values[0], values[1], values[2]);
}

// Wraps an array element in the same union-like value that a parameter default has, so
// ConvertRendererValue serves both. The index must be below the array's element count; types
// without a case return the value as constructed.
OtParamValue ArrayElement(const OtArray* array, uint32_t index) {
  OtParamValue value;
  switch (OxArrayGetType(array)) {
    case OX_TYPE_BYTE: value.BYTE = OxArrayGetByte(array, index); break;
    case OX_TYPE_INT:
    case OX_TYPE_ENUM: value.INT = OxArrayGetInt(array, index); break;
    case OX_TYPE_UINT: value.UINT = OxArrayGetUInt(array, index); break;
    case OX_TYPE_BOOLEAN: value.BOOL = OxArrayGetBool(array, index); break;
    case OX_TYPE_FLOAT: value.FLT = OxArrayGetFlt(array, index); break;
    case OX_TYPE_RGB: value.RGB = OxArrayGetRGB(array, index); break;
    case OX_TYPE_RGBA: value.RGBA = OxArrayGetRGBA(array, index); break;
    case OX_TYPE_VECTOR: value.VEC = OxArrayGetVec(array, index); break;
    case OX_TYPE_VECTOR2: value.VEC2 = OxArrayGetVec2(array, index); break;
    case OX_TYPE_STRING: value.STR = OxArrayGetStr(array, index); break;
    case OX_TYPE_MATRIX: value.MTX = OxArrayGetMtx(array, index); break;
    default: break;
  }
  return value;
}

// A renderer value of the type as the host default; element values are always plain colours.
GeData ConvertRendererValue(const C4DOxParam& param, Int32 type, const OtParamValue& value, bool element) {
  // The GeData type follows the renderer type and, for some types, the GUI kind, so guiKind must
  // be final before a default is converted.
  switch (type) {
    case OX_TYPE_BYTE: return GeData(static_cast<Int32>(value.BYTE));
    case OX_TYPE_BOOLEAN: return GeData(static_cast<Int32>(value.BOOL ? 1 : 0));
    case OX_TYPE_INT:
    case OX_TYPE_ENUM: return GeData(static_cast<Int32>(value.INT));
    case OX_TYPE_UINT: return GeData(static_cast<Int32>(value.UINT));
    case OX_TYPE_FLOAT: return GeData(ScaleFloat(value.FLT, param.guiKind));
    case OX_TYPE_RGB:
      // The per-channel form is for a parameter's own default. Array elements pass element as true
      // and take the plain colour below.
      if (!element && param.guiKind == PARAM_GUI_FLOAT_PER_CHANNEL)
        return GeData(kOstrelFloatPerChannelDataType,
                      FloatPerChannelFromVector(Vector(value.RGB.r, value.RGB.g, value.RGB.b)));
      return GeData(Vector(value.RGB.r, value.RGB.g, value.RGB.b));
    case OX_TYPE_RGBA:
      if (!element && param.guiKind == PARAM_GUI_FLOAT_PER_CHANNEL)
        return GeData(kOstrelFloatPerChannelDataType,
                      FloatPerChannelFromColorA(ColorA(value.RGBA.r, value.RGBA.g, value.RGBA.b, value.RGBA.a)));
      // A plain host colour has three components, so alpha is dropped here; the per-channel form
      // above keeps it.
      return GeData(Vector(value.RGBA.r, value.RGBA.g, value.RGBA.b));
    case OX_TYPE_VECTOR: return GeData(ScaleVector(Vector(value.VEC.x, value.VEC.y, value.VEC.z), param.guiKind));
    // The host has no two-component type in use here, so the pair travels in a vector with z at 0.
    case OX_TYPE_VECTOR2: return GeData(ScaleVector(Vector(value.VEC2.x, value.VEC2.y, 0), param.guiKind));
    case OX_TYPE_STRING:
      // File kinds and save paths need a Filename; the same text in any other string parameter
      // stays a String.
      if (IsFileKind(param.guiKind) || param.guiKind == PARAM_GUI_SAVEPATH) return GeData(Filename(value.STR.c_str()));
      return GeData(String(value.STR.c_str()));
    case OX_TYPE_MATRIX: {
      Matrix matrix;
      ConvertMatrixToC4D(value.MTX, matrix, false, 1.0);
      return GeData(matrix);
    }
    // Types without a plain value, such as nodes and closures, yield an empty GeData.
    default: return GeData();
  }
}

// Used for a motion blur array without a default: converts a freshly constructed value as if it
// were an element. A matrix is answered with an empty GeData before the conversion is reached.
GeData ZeroValue(const C4DOxParam& param, Int32 type) {
  if (type == OX_TYPE_MATRIX) return GeData();
  return ConvertRendererValue(param, type, OtParamValue(), true);
}

// The "default" metadata read by type; false when absent.
bool ReadMetadataDefault(const C4DOxParam& param, Int32 type, const OtNodeEntry* entry, const OtParamEntry* paramEntry,
                         GeData& result) {
  // Each case returns false before touching the result when the metadata is missing, so the caller
  // can go on to the renderer's default. Array callers pass the element type here, not ARRAY.
  static const OtString kDefault("default");
  const OtString name = param.name;
  int number = 0;
  float real = 0;
  bool flag = false;
  OtString text;
  switch (type) {
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
      if (!OxMetaDataGetInt(entry, name, kDefault, &number)) return false;
      result = GeData(static_cast<Int32>(number));
      return true;
    case OX_TYPE_UINT:
    case OX_TYPE_ENUM:
      // The default may be written as a number or as an enum name, and the number is tried first.
      if (OxMetaDataGetInt(entry, name, kDefault, &number)) {
        result = GeData(static_cast<Int32>(number));
        return true;
      }
      if (!OxMetaDataGetStr(entry, name, kDefault, &text)) return false;
      if (paramEntry) {
        // The name becomes its position in the enum: for the values a, b, c the text "c" gives 2,
        // which is also the id FillEnumCycle uses. A negative index leaves the result as it was,
        // and the metadata still counts as found.
        const int index = OxParamGetEnumIndex(paramEntry, text);
        if (index >= 0) result = GeData(static_cast<Int32>(index));
      }
      return true;
    case OX_TYPE_BOOLEAN:
      if (!OxMetaDataGetBool(entry, name, kDefault, &flag)) return false;
      result = GeData(static_cast<Int32>(flag ? 1 : 0));
      return true;
    case OX_TYPE_FLOAT:
      if (!OxMetaDataGetFlt(entry, name, kDefault, &real)) return false;
      // Metadata is in renderer units like the renderer's own default, so it gets the same
      // scaling: 2 with the metre kind is stored as 200.
      result = GeData(ScaleFloat(real, param.guiKind));
      return true;
    case OX_TYPE_RGB:
    case OX_TYPE_RGBA:
      if (!OxMetaDataGetStr(entry, name, kDefault, &text)) return false;
      // Colours are written as text with blanks between the numbers. A fourth number, the alpha,
      // is not read.
      result = GeData(ParseVector(text.str()));
      return true;
    case OX_TYPE_VECTOR:
    case OX_TYPE_VECTOR2: {
      if (!OxMetaDataGetStr(entry, name, kDefault, &text)) return false;
      Vector v = ParseVector(text.str());
      // The text may hold a third number, which has no meaning for a two-component type.
      if (type == OX_TYPE_VECTOR2) v.z = 0;
      result = GeData(ScaleVector(v, param.guiKind));
      return true;
    }
    case OX_TYPE_STRING:
      if (!OxMetaDataGetStr(entry, name, kDefault, &text)) return false;
      if (IsFileKind(param.guiKind) || param.guiKind == PARAM_GUI_SAVEPATH)
        result = GeData(Filename(text.c_str()));
      else
        result = GeData(String(text.c_str()));
      return true;
    default: return false;
  }
}

// Reads one piece of a "default_array" text. strtol and strtod give 0 for text that is no number,
// and a boolean is true for the exact word "true" alone.
GeData ParseArrayPiece(Int32 elementType, const std::string& piece) {
  switch (elementType) {
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
    case OX_TYPE_ENUM: return GeData(static_cast<Int32>(std::strtol(piece.c_str(), nullptr, 10)));
    case OX_TYPE_BOOLEAN: return GeData(static_cast<Int32>(piece == "true" ? 1 : 0));
    case OX_TYPE_FLOAT: return GeData(static_cast<Float>(std::strtod(piece.c_str(), nullptr)));
    case OX_TYPE_RGB:
    case OX_TYPE_RGBA:
    case OX_TYPE_VECTOR:
    case OX_TYPE_VECTOR2: return GeData(ParseVector(piece));
    case OX_TYPE_STRING: return GeData(String(piece));
    default: return GeData();
  }
}

// Looks for a default in a fixed order: for arrays "default_array" and then "default" in the
// metadata, for other parameters "default", and last the renderer's own value. The first source
// found ends the search.
void FillDefaultValue(C4DOxParam& param, const OtNodeEntry* entry, const OtParamEntry* paramEntry) {
  auto* array = dynamic_cast<C4DOxParamArray*>(&param);
  // Without a parameter entry there is no renderer default, and the metadata is the one source
  // left.
  const OtParamValue* rendererDefault = paramEntry ? OxParamGetDefault(paramEntry) : nullptr;
  if (array) {
    const bool motionBlur = array->arrayLayout == PARAM_LAYOUT_MOTION_BLUR;
    bool found = false;
    // Arrays of arrays have no text form here and go straight to the renderer's default, unless
    // they use the motion blur layout.
    if (array->elementType != OX_TYPE_ARRAY || motionBlur) {
      static const OtString kDefaultArray("default_array");
      OtString text;
      // An empty text counts as absent, so the search goes on to "default".
      if (OxMetaDataGetStr(entry, param.name, kDefaultArray, &text) && !text.empty()) {
        std::vector<std::string> pieces;
        SplitByChar(text.c_str(), ';', pieces);
        // The count must be set before the loop writes by index. The text "1;2;3" gives three
        // pieces and so three default elements.
        array->SetDefaultCount(static_cast<Int32>(pieces.size()));
        for (std::size_t i = 0; i < pieces.size(); ++i)
          array->defaultValues[i] = ParseArrayPiece(array->elementType, pieces[i]);
        found = true;
      } else {
        // A single default is stored in the parameter's defaultValue and not in the array's list
        // of element defaults.
        found = ReadMetadataDefault(param, array->elementType, entry, paramEntry, param.defaultValue);
      }
    }
    if (found) return;
    const OtArray* values = rendererDefault ? rendererDefault->ARRAY : nullptr;
    const uint32_t count = values ? OxArrayGetNumElements(values) : 0;
    if (motionBlur) {
      // A motion blur array is shown as one value, so its default is the first element; an empty
      // or missing array gives the type's zero value.
      param.defaultValue = count > 0 ? ConvertRendererValue(param, array->elementType, ArrayElement(values, 0), true)
                                     : ZeroValue(param, array->elementType);
      return;
    }
    // With no renderer array the count is 0, which leaves the list of element defaults empty.
    array->SetDefaultCount(static_cast<Int32>(count));
    for (uint32_t i = 0; i < count; ++i)
      array->defaultValues[i] = ConvertRendererValue(param, array->elementType, ArrayElement(values, i), true);
    return;
  }
  if (ReadMetadataDefault(param, param.type, entry, paramEntry, param.defaultValue)) return;
  // With neither source, defaultValue keeps what it had before the call.
  if (rendererDefault) param.defaultValue = ConvertRendererValue(param, param.type, *rendererDefault, false);
}

// Separators take ids that no enum value uses (values are indices from 0), so that a
// separator never replaces a value's text in the cycle container.
class CycleBuilder {
public:
  // Keeps a reference, so the container must outlive the builder and must not be replaced while
  // entries are being added.
  explicit CycleBuilder(BaseContainer& cycle) : cycle(cycle) {}
  // The counter is lowered before use: the first separator gets -1, the second -2, and so on.
  void AddSeparator() { cycle.SetString(--nextSeparatorId, String()); }
  void Add(Int32 id, const std::string& text) { cycle.SetString(id, String(text)); }

private:
  BaseContainer& cycle;
  Int32 nextSeparatorId = 0;
};

// Builds the choice list of an enum, where an entry's id is its index in the renderer's enum.
// Hiding or reordering does not renumber: with a, b, c and b hidden, the ids are 0 and 2, so
// stored values keep their meaning.
void FillEnumCycle(C4DOxParam& param, const OtNodeEntry* entry, const OtParamEntry* paramEntry) {
  static const OtString kHide1("c4d_hide_enum"), kHide2("c4d.hide_enum");
  static const OtString kMenu1("c4d_enum_menu"), kMenu2("c4d.enum_menu");
  OtString text;
  std::vector<std::string> hiddenList;
  // The two spellings of a key are alternatives, not additions: if the first is present the second
  // is not read.
  if (OxMetaDataGetStr(entry, param.name, kHide1, &text) || OxMetaDataGetStr(entry, param.name, kHide2, &text))
    SplitByChar(text.c_str(), ';', hiddenList);
  const std::set<std::string> hidden(hiddenList.begin(), hiddenList.end());
  std::vector<std::pair<std::string, std::string>> menu;
  if (OxMetaDataGetStr(entry, param.name, kMenu1, &text) || OxMetaDataGetStr(entry, param.name, kMenu2, &text)) {
    std::vector<std::string> pieces;
    SplitByChar(text.c_str(), ';', pieces);
    for (const std::string& piece : pieces) {
      // Splits at the first equals sign, so "a=b=c" has the key a and the label "b=c". A piece
      // without one has an empty label, which later falls back to the key.
      const std::size_t equals = piece.find('=');
      if (equals == std::string::npos)
        menu.emplace_back(piece, std::string());
      else
        menu.emplace_back(piece.substr(0, equals), piece.substr(equals + 1));
    }
  }
  const int count = paramEntry ? OxParamGetNumEnumValues(paramEntry) : 0;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(OxParamGetEnumValue(paramEntry, i).str());

  // Starts from a fresh container, so entries of an earlier fill do not remain.
  param.cycle = BaseContainer(-1);
  CycleBuilder cycle(param.cycle);
  if (menu.empty()) {
    for (int i = 0; i < count; ++i)
      if (!hidden.count(names[i])) cycle.Add(i, names[i]);
    return;
  }
  std::map<std::string, Int32> indexOf;
  // emplace keeps the first index if a name occurs twice.
  for (int i = 0; i < count; ++i) indexOf.emplace(names[i], i);
  std::set<std::string> listed;
  // Example with the values box, disk, gauss and the menu "gauss=Soft;-;box": the list becomes
  // "Soft" (2), a separator (-1) and "box" (0). The loop below then adds a separator (-2) and
  // "disk" (1).
  for (const auto& [key, label] : menu) {
    if (key == "-") {
      cycle.AddSeparator();
      continue;
    }
    // Recorded before the hidden and unknown tests, so a name mentioned in the menu is not
    // appended again below.
    listed.insert(key);
    auto found = indexOf.find(key);
    // A menu key that is no enum value is passed over, as it has no index to serve as id.
    if (!hidden.count(key) && found != indexOf.end()) cycle.Add(found->second, label.empty() ? key : label);
  }
  bool first = true;
  for (int i = 0; i < count; ++i) {
    if (listed.count(names[i]) || hidden.count(names[i])) continue;
    // One separator divides the menu's entries from the values it does not mention. It is added
    // with the first such value, so a complete menu does not end in a separator.
    if (first && !listed.empty()) cycle.AddSeparator();
    first = false;
    cycle.Add(i, names[i]);
  }
}

// Builds choices from text such as "Low:1|High:2", which gives the ids 1 and 2. Without the
// metadata the cycle is left empty and choices is not touched.
void FillOptionCycle(C4DOxParam& param, const OtNodeEntry* entry) {
  static const OtString kOptions("options");
  OtString text;
  param.cycle = BaseContainer(-1);
  if (!OxMetaDataGetStr(entry, param.name, kOptions, &text)) return;
  std::vector<std::string> pieces;
  SplitByChar(text.c_str(), '|', pieces);
  for (const std::string& piece : pieces) {
    const std::size_t colon = piece.find(':');
    std::string label = piece;
    Int32 id = 0;
    if (colon == std::string::npos) {
      // An option without a number takes a hash of its text as id, so its id depends on the
      // wording and not on its place in the list; renaming it changes the id.
      id = ParamIdHash(piece);
    } else {
      label = piece.substr(0, colon);
      // A number that cannot be parsed and the number -1 are both replaced by INT32_MIN.
      if (!ParseStdStringInt(piece.substr(colon + 1), id) || id == -1) id = INT32_MIN;
    }
    param.cycle.SetString(id, String(label));
  }
  param.choices = param.cycle;
}

}  // namespace

// Fills a descriptor in an order the steps depend on: names and types, then metadata that can set
// the GUI kind, then the host type, ranges, cycles and extension that follow from the kind, and
// last the default value.
void TranslatorUtil::FillParameterDescriptor(C4DOxParam& param, const OtNodeEntry* entry, const OtParamEntry* paramEntry,
                                             bool output) {
  const OtString entryName = OxNodeEntryGetName(entry);
  param.name = OxParamGetName(paramEntry);
  param.SetFullName(entryName.c_str(), param.name.c_str());
  // A type already set on the descriptor is kept; the renderer is asked just for an undefined one.
  if (param.type == OX_TYPE_UNDEFINED) param.type = OxParamGetType(paramEntry);
  param.entryType = OxNodeEntryGetType(entry);
  auto* array = dynamic_cast<C4DOxParamArray*>(&param);
  if (array) {
    // The descriptor's type answers the element type; the array's own type is ARRAY.
    array->type = OX_TYPE_ARRAY;
    array->elementType = OxParamGetArrayType(paramEntry);
  }
  // The renderer's view of the type, needed because reading param.type on an array gives the
  // element type.
  const Int32 rendererType = array ? OX_TYPE_ARRAY : param.type;

  // Outputs stop here: they have no value to edit, so ranges, cycles, extensions and defaults are
  // not filled.
  if (output) {
    param.hostDataType = GetParameterHostDataType(param);
    ReadParameterMetadata(entry, param, true);
    return;
  }
  ReadParameterMetadata(entry, param, false);

  static const OtString kGpuSupport("gpu_support");
  // Starts as true, so missing metadata means supported. The star is added for an explicit false,
  // and the capitalised name is put in here because a label of just "*" would no longer count as
  // empty.
  bool gpu = true;
  if (OxMetaDataGetBool(entry, param.name, kGpuSupport, &gpu) && !gpu)
    param.label = "*" + (param.label.empty() ? CapitalisedParamName(param) : param.label);

  if (array) {
    array->elementHostDataType = GetHostDataType(array->elementType, param);
    // Nested arrays and enum elements have no numeric range to read.
    if (array->elementType != OX_TYPE_ARRAY && array->elementType != OX_TYPE_ENUM) {
      // A temporary descriptor of the element type supplies GUI properties of the right class. The
      // range readers cast to that class and do nothing if it does not match, so this must come
      // before them.
      std::unique_ptr<C4DOxParam> shape = CreateParameterDescriptor(nullptr, array->elementType);
      param.guiProperties = std::move(shape->guiProperties);
      if (IsIntegerType(array->elementType))
        ReadIntRange(param, entry, paramEntry);
      else if (array->elementType == OX_TYPE_FLOAT)
        ReadFloatRange(param, entry, paramEntry);
      else if (array->elementType == OX_TYPE_VECTOR || array->elementType == OX_TYPE_VECTOR2)
        ReadVectorRange(param, entry, paramEntry);
    }
  }

  // On nodes other than shaders a linkable parameter is shown with the renderer's shader link,
  // which replaces a kind set by the metadata. Types outside the list keep their kind and cause a
  // warning.
  if (param.entryType != OX_NODE_SHADER && param.IsLinkable()) {
    switch (rendererType) {
      case OX_TYPE_BYTE:
      case OX_TYPE_INT:
      case OX_TYPE_UINT:
      case OX_TYPE_FLOAT:
      case OX_TYPE_RGB:
      case OX_TYPE_RGBA:
      case OX_TYPE_VECTOR: param.guiKind = PARAM_GUI_OSTREL_SHADER_LINK; break;
      default:
        LogWarning("Ostrel shader link custom gui is not valid for %s (type: %s)", param.fullName.c_str(),
                   OxParamGetTypeName(static_cast<uint8_t>(rendererType)));
    }
  }

  // Must follow the change of kind above. A colour with the per-channel kind that became a shader
  // link now gets DTYPE_COLOR, where the old kind would have given the per-channel type.
  param.hostDataType = GetParameterHostDataType(param);

  // Arrays have read the range of their element type above.
  if (!array) {
    if (IsIntegerType(param.type))
      ReadIntRange(param, entry, paramEntry);
    else if (param.type == OX_TYPE_FLOAT)
      ReadFloatRange(param, entry, paramEntry);
    else if (param.type == OX_TYPE_VECTOR || param.type == OX_TYPE_VECTOR2)
      ReadVectorRange(param, entry, paramEntry);
  }
  if (param.guiKind == PARAM_GUI_FLOAT_PER_CHANNEL) {
    // The parameter is a colour, but its channels are edited as floats, so it borrows float
    // properties. They are cloned because the temporary descriptor is gone at the end of the
    // statement.
    param.guiProperties = CreateParameterDescriptor(nullptr, OX_TYPE_FLOAT)->guiProperties->Clone();
    ReadFloatRange(param, entry, paramEntry);
  }
  if (rendererType == OX_TYPE_ENUM) FillEnumCycle(param, entry, paramEntry);
  // Runs after the enum cycle, so an enum with the combobox kind ends up with the options from the
  // metadata.
  if (param.guiKind == PARAM_GUI_COMBOBOX) FillOptionCycle(param, entry);

  // AddAdditionalLink and AddVisibilityItems find their extra ids in these extensions and add
  // nothing without them.
  if (param.guiKind == PARAM_GUI_ADDITIONAL_MATERIAL_LINK || param.guiKind == PARAM_GUI_OSTREL_SHADER_LINK)
    param.extension = std::make_unique<C4DOxParamAdditionalLinkExtension>(param.name.c_str());
  else if (param.IsVisibility())
    param.extension = std::make_unique<C4DOxParamVisibilityExtension>(param.name);

  // Comes last because the conversion depends on the final guiKind, for unit scaling, file names
  // and per-channel colours, and on the array's element type.
  FillDefaultValue(param, entry, paramEntry);
}

// ---- host data types ----

Int32 TranslatorUtil::GetHostDataType(Int32 type, const C4DOxParam& param) const {
  // The GUI kind is asked first and can override the type: a string with the combobox kind is
  // stored as LONG. Kinds without a case fall through to the type below.
  switch (param.guiKind) {
    case PARAM_GUI_SHADER_LINK:
    case PARAM_GUI_MATERIAL_LINK:
    case PARAM_GUI_OBJECT_LINK:
    case PARAM_GUI_CAMERA_LINK: return DTYPE_BASELISTLINK;
    case PARAM_GUI_VCOLOR: return kVertexColorDataTypeId;
    case PARAM_GUI_MATERIAL_LIST:
    case PARAM_GUI_OBJECT_LIST:
    case PARAM_GUI_CAMERA_LIST: return CUSTOMDATATYPE_INEXCLUDE_LIST;
    case PARAM_GUI_FLOAT_PER_CHANNEL: return kOstrelFloatPerChannelDataType;
    case PARAM_GUI_CHECKBOX: return DTYPE_BOOL;
    case PARAM_GUI_COMBOBOX: return DTYPE_LONG;
    default: break;
  }
  switch (type) {
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
    case OX_TYPE_UINT:
    case OX_TYPE_ENUM: return DTYPE_LONG;
    case OX_TYPE_BOOLEAN: return DTYPE_BOOL;
    case OX_TYPE_FLOAT: return DTYPE_REAL;
    case OX_TYPE_RGB:
    case OX_TYPE_RGBA: return DTYPE_COLOR;
    case OX_TYPE_VECTOR:
    case OX_TYPE_VECTOR2: return DTYPE_VECTOR;
    case OX_TYPE_STRING:
      // Strings split three ways by kind: file names, save paths with their own type, and plain
      // text.
      if (IsFileKind(param.guiKind)) return DTYPE_FILENAME;
      if (param.guiKind == PARAM_GUI_SAVEPATH) return kOstrelSavePathDataType;
      return DTYPE_STRING;
    case OX_TYPE_NODE: return DTYPE_BASELISTLINK;
    case OX_TYPE_ARRAY: {
      const auto* array = dynamic_cast<const C4DOxParamArray*>(&param);
      // A motion blur array takes the type of a single element, matching the one value that is
      // shown and defaulted for it.
      if (array && array->arrayLayout == PARAM_LAYOUT_MOTION_BLUR) return GetHostDataType(array->elementType, param);
      return kOstrelArrayDataType;
    }
    case OX_TYPE_MATRIX: return DTYPE_MATRIX;
    case OX_TYPE_CLOSURE: return kClosureDataTypeId;
    // -1 means that the host has no data type for this renderer type.
    default: return -1;
  }
}

// Arrays must be recognised here, because param.type would answer with the element type and the
// array would be stored as a single value.
Int32 TranslatorUtil::GetParameterHostDataType(const C4DOxParam& param) const {
  const auto* array = dynamic_cast<const C4DOxParamArray*>(&param);
  if (array) {
    if (array->arrayLayout == PARAM_LAYOUT_MOTION_BLUR) return GetHostDataType(array->elementType, param);
    return GetHostDataType(OX_TYPE_ARRAY, param);
  }
  return GetHostDataType(param.type, param);
}

// ---- ranges ----

namespace {

// Gives null both when there are no properties and when they are of another class. The range
// readers return at once then, so calling one for an unsuited parameter changes nothing.
template <class Properties>
Properties* PropertiesOf(C4DOxParam& param) {
  return dynamic_cast<Properties*>(param.guiProperties.get());
}

// Tries the keys in the order given and stops at the first one present, so the first spelling
// takes precedence.
bool MetaInt(const OtNodeEntry* entry, OtString name, std::initializer_list<const char*> keys, int& value) {
  for (const char* key : keys)
    if (OxMetaDataGetInt(entry, name, OtString(key), &value)) return true;
  return false;
}

bool MetaFloat(const OtNodeEntry* entry, OtString name, std::initializer_list<const char*> keys, double& value) {
  // The metadata call fills a float, so the number is read into one and widened. The caller's
  // value is written on success alone.
  float read = 0;
  for (const char* key : keys)
    if (OxMetaDataGetFlt(entry, name, OtString(key), &read)) {
      value = read;
      return true;
    }
  return false;
}

}  // namespace

// INT32_MIN and INT32_MAX stand for open bounds, and WriteIntRange tests for exactly these values.
// The properties must already exist; this function fills them but does not create them.
void ReadIntRange(C4DOxParam& param, const OtNodeEntry* entry, const OtParamEntry*) {
  auto* properties = PropertiesOf<IntGuiProperties>(param);
  if (!properties) return;
  int value = 0;
  properties->minimum = MetaInt(entry, param.name, {"min"}, value) ? value : INT32_MIN;
  properties->maximum = MetaInt(entry, param.name, {"max"}, value) ? value : INT32_MAX;
  properties->sliderMinimum = MetaInt(entry, param.name, {"softmin", "slidermin"}, value) ? value : INT32_MIN;
  properties->sliderMaximum = MetaInt(entry, param.name, {"softmax", "slidermax"}, value) ? value : INT32_MAX;
  properties->step = MetaInt(entry, param.name, {"c4d_step", "c4d.step", "sensitivity"}, value) ? value : 1;
  // Keeps the slider inside the hard limits. With max 10 and softmax 20 the slider ends at 10;
  // with max 10 and no soft limit, INT32_MAX is lowered to 10 as well.
  properties->sliderMinimum = std::max(properties->sliderMinimum, properties->minimum);
  properties->sliderMaximum = std::min(properties->sliderMaximum, properties->maximum);
}

// Reads the bounds in renderer units, converts them for the GUI kind and then fits the slider to
// them. Open bounds are marked by kNoFloatLimit with either sign.
void ReadFloatRange(C4DOxParam& param, const OtNodeEntry* entry, const OtParamEntry*) {
  auto* properties = PropertiesOf<FloatGuiProperties>(param);
  if (!properties) return;
  double value = 0;
  properties->minimum = MetaFloat(entry, param.name, {"min"}, value) ? value : -kNoFloatLimit;
  properties->maximum = MetaFloat(entry, param.name, {"max"}, value) ? value : kNoFloatLimit;
  properties->sliderMinimum = MetaFloat(entry, param.name, {"softmin", "slidermin"}, value) ? value : -kNoFloatLimit;
  properties->sliderMaximum = MetaFloat(entry, param.name, {"softmax", "slidermax"}, value) ? value : kNoFloatLimit;
  properties->step = MetaFloat(entry, param.name, {"c4d_step", "c4d.step", "sensitivity"}, value) ? value : 0.01;
  properties->unit = DESC_UNIT_FLOAT;
  // Scales the bounds that are not open.
  auto scaleBounds = [&](double factor) {
    // An open bound must keep its exact marker: once multiplied it would no longer equal
    // kNoFloatLimit, and WriteFloatRange would take it for a real limit and might show a slider.
    if (properties->minimum != -kNoFloatLimit) properties->minimum *= factor;
    if (properties->sliderMinimum != -kNoFloatLimit) properties->sliderMinimum *= factor;
    if (properties->maximum != kNoFloatLimit) properties->maximum *= factor;
    if (properties->sliderMaximum != kNoFloatLimit) properties->sliderMaximum *= factor;
  };
  switch (param.guiKind) {
    case 6:  // a fraction: the range is fixed
      // Overrides step and limits from the metadata. The slider limits are not set here but are
      // cut to 0 and 1 by the clamping at the end.
      properties->step = 0.01;
      properties->minimum = 0;
      properties->maximum = 1;
      break;
    case PARAM_GUI_METER:
      properties->unit = DESC_UNIT_METER;
      // A range of 0 to 2 metres becomes 0 to 200, the same factor that ScaleFloat applies to the
      // default value.
      scaleBounds(kMetersToHost);
      break;
    case PARAM_GUI_PERCENT: properties->unit = DESC_UNIT_PERCENT; break;
    // The numbers are in radians already, so the unit alone changes.
    case PARAM_GUI_RADIAN: properties->unit = DESC_UNIT_DEGREE; break;
    case PARAM_GUI_DEGREE:
      properties->unit = DESC_UNIT_DEGREE;
      // A range of 0 to 90 becomes 0 to pi/2. The step is converted too, since one degree is about
      // 0.01745 in the stored unit.
      scaleBounds(DegToRad(1.0));
      properties->step *= DegToRad(1.0);
      break;
    default: break;
  }
  // Must come after the switch, so that slider and hard limits are compared in the same unit and
  // the fixed range of the fraction kind is taken into account.
  properties->sliderMinimum = std::max(properties->sliderMinimum, properties->minimum);
  properties->sliderMaximum = std::min(properties->sliderMaximum, properties->maximum);
}

// One pair of limits serves all components. Soft limits are not read for vectors; the slider
// bounds stay open, and WriteVectorRange does not write them.
void ReadVectorRange(C4DOxParam& param, const OtNodeEntry* entry, const OtParamEntry*) {
  auto* properties = PropertiesOf<FloatGuiProperties>(param);
  if (!properties) return;
  double value = 0;
  properties->minimum = MetaFloat(entry, param.name, {"min"}, value) ? value : -kNoFloatLimit;
  properties->maximum = MetaFloat(entry, param.name, {"max"}, value) ? value : kNoFloatLimit;
  properties->sliderMinimum = -kNoFloatLimit;
  properties->sliderMaximum = kNoFloatLimit;
  properties->step = MetaFloat(entry, param.name, {"c4d_step", "c4d.step", "sensitivity"}, value) ? value : 0.01;
  properties->unit = DESC_UNIT_FLOAT;
  auto scale = [&](double factor) {
    // As in ReadFloatRange, open bounds are left out so that their marker survives the conversion.
    if (properties->minimum != -kNoFloatLimit) properties->minimum *= factor;
    if (properties->maximum != kNoFloatLimit) properties->maximum *= factor;
  };
  switch (param.guiKind) {
    case PARAM_GUI_PERCENT: properties->unit = DESC_UNIT_PERCENT; break;
    case PARAM_GUI_METER:
      properties->unit = DESC_UNIT_METER;
      scale(kMetersToHost);
      break;
    case PARAM_GUI_RADIAN: properties->unit = DESC_UNIT_DEGREE; break;
    case PARAM_GUI_DEGREE:
      properties->unit = DESC_UNIT_DEGREE;
      // Converts the limits to radians, which is how ScaleVector converts the components of the
      // default.
      scale(DegToRad(1.0));
      properties->step *= DegToRad(1.0);
      break;
    default: break;
  }
}

// Passing false for slider leaves DESC_CUSTOMGUI alone, for callers that have chosen a GUI of
// their own.
void WriteIntRange(const C4DOxParam& param, BaseContainer& settings, bool slider) {
  const auto* properties = dynamic_cast<const IntGuiProperties*>(param.guiProperties.get());
  if (!properties) return;
  settings.SetInt32(DESC_MIN, properties->minimum);
  settings.SetInt32(DESC_MAX, properties->maximum);
  settings.SetInt32(DESC_MINSLIDER, properties->sliderMinimum);
  settings.SetInt32(DESC_MAXSLIDER, properties->sliderMaximum);
  settings.SetInt32(DESC_STEP, properties->step);
  // A side counts as bounded by its hard or its soft limit. A slider needs both ends: min 0
  // without any maximum stays a plain number field.
  const bool lower = properties->minimum != INT32_MIN || properties->sliderMinimum != INT32_MIN;
  const bool upper = properties->maximum != INT32_MAX || properties->sliderMaximum != INT32_MAX;
  if (slider && lower && upper) settings.SetInt32(DESC_CUSTOMGUI, kIntegerSliderGuiId);
}

namespace {
void WriteUnit(const FloatGuiProperties& properties, BaseContainer& settings) {
  // For any other unit, such as the plain float, nothing is written and the setting from the data
  // type's defaults remains.
  if (properties.unit == DESC_UNIT_PERCENT || properties.unit == DESC_UNIT_METER || properties.unit == DESC_UNIT_DEGREE)
    settings.SetInt32(DESC_UNIT, properties.unit);
}
}  // namespace

// Writes the bounds as stored, including the open markers. The values must already be in host
// units, since no scaling happens here.
void WriteFloatRange(const C4DOxParam& param, BaseContainer& settings, bool slider) {
  const auto* properties = dynamic_cast<const FloatGuiProperties*>(param.guiProperties.get());
  if (!properties) return;
  settings.SetFloat(DESC_MIN, properties->minimum);
  settings.SetFloat(DESC_MAX, properties->maximum);
  settings.SetFloat(DESC_MINSLIDER, properties->sliderMinimum);
  settings.SetFloat(DESC_MAXSLIDER, properties->sliderMaximum);
  settings.SetFloat(DESC_STEP, properties->step);
  const bool lower = properties->minimum != -kNoFloatLimit || properties->sliderMinimum != -kNoFloatLimit;
  const bool upper = properties->maximum != kNoFloatLimit || properties->sliderMaximum != kNoFloatLimit;
  // The same rule as for integers: a slider appears when both ends are bounded and the caller
  // allows it.
  if (slider && lower && upper) settings.SetInt32(DESC_CUSTOMGUI, kFloatSliderGuiId);
  WriteUnit(*properties, settings);
}

void WriteVectorRange(const C4DOxParam& param, BaseContainer& settings) {
  const auto* properties = dynamic_cast<const FloatGuiProperties*>(param.guiProperties.get());
  if (!properties) return;
  // The single number is spread to x, y and z, because the host expects vectors for the limits and
  // step of a vector item.
  settings.SetVector(DESC_MIN, Vector(properties->minimum));
  settings.SetVector(DESC_MAX, Vector(properties->maximum));
  settings.SetVector(DESC_STEP, Vector(properties->step));
  WriteUnit(*properties, settings);
}
