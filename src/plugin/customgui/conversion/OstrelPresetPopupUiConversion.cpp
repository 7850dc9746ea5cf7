/*
 * Shows numeric, colour and vector ports through the preset popups and converts their values both
 * ways. KindOf reduces the host's data type to a small enum, and the description and both
 * conversions branch on it. CreateC4DDescription works out a default of the port's type, opens the
 * parameter, fills its settings with default, GUI, bounds, unit and presets, and then adds it to
 * the description. The default takes the same ConvertToC4D path as later port values, so both are
 * clamped and reduced alike.
 */
#include "plugin/customgui/conversion/OstrelPresetPopupUiConversion.h"

#include <algorithm>
#include <limits>

#include "plugin/customgui/OstrelPresetPopupCustomGui.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/graph/NodeSpaceUiAttributes.h"

namespace {

// Other stands for every type outside the five supported ones; callers treat it as nothing to
// convert, not as an error.
enum class PortKind { Int64, Float64, Color, ColorA, Vector, Other };

PortKind KindOf(const maxon::DataType& type) {
  if (type == maxon::GetDataType<Int64>()) return PortKind::Int64;
  if (type == maxon::GetDataType<Float64>()) return PortKind::Float64;
  if (type == maxon::GetDataType<maxon::Color>()) return PortKind::Color;
  if (type == maxon::GetDataType<maxon::ColorA>()) return PortKind::ColorA;
  if (type == maxon::GetDataType<Vector>()) return PortKind::Vector;
  return PortKind::Other;
}

// Int64 bounds, defaults and presets are clamped: their low 32 bits would turn 3e9 into a
// negative value, a range or a preset the port does not have.
Int32 ClampToInt32(Int64 value) {
  // The explicit Int64 argument makes the comparison run in 64 bits, before the narrowing cast:
  // 3000000000 becomes 2147483647.
  return static_cast<Int32>(std::clamp<Int64>(value, std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::max()));
}

// The classic value of a preset value: as the node graph converts values, Int64 clamped.
GeData ClassicPresetValue(const maxon::Data& value) {
  if (const auto* v = value.GetTypedPtr<Int64>()) return GeData(ClampToInt32(*v));
  return DataToGeData(value);
}

// The port's default as a node value of its kind.
maxon::Data DefaultValue(PortKind kind, const maxon::DataDictionary& dataDescription) {
  const maxon::Data* given = dataDescription.Find(maxon::DESCRIPTION_DATA_BASE_DEFAULTVALUE);
  // The type of the fallback decides which type is accepted, so a default of another type is
  // treated like a missing one: a Float64 port described with an Int64 default of 3 starts at 0.0.
  const auto typed = [given](auto fallback) {
    using T = decltype(fallback);
    const T* value = given ? given->GetTypedPtr<T>() : nullptr;
    return maxon::Data(value ? *value : fallback);
  };
  switch (kind) {
    case PortKind::Int64:
      // The port's own type, or an Int32 widened.
      if (const Int32* narrow = given ? given->GetTypedPtr<Int32>() : nullptr) return maxon::Data(Int64(*narrow));
      return typed(Int64(0));
    case PortKind::Float64: return typed(Float64(0.0));
    case PortKind::Color: return typed(maxon::Color());
    // The fallback is opaque black, with alpha 1 rather than 0.
    case PortKind::ColorA: return typed(maxon::ColorA{0.0, 0.0, 0.0, 1.0});
    // Serves vector ports; CreateC4DDescription has already returned for Other.
    default: return typed(Vector());
  }
}

// Minimum, maximum, slider minimum, slider maximum and step of a numeric port.
struct BoundRow {
  Int32 entry;
  bool fromUi;
  const maxon::Id* attribute;
  Int32 intFallback;
  Float floatFallback;
};
const BoundRow kBounds[] = {
    {DESC_MIN, false, &maxon::DESCRIPTION_DATA_BASE_MINVALUE, std::numeric_limits<Int32>::min(), -1e18},
    {DESC_MAX, false, &maxon::DESCRIPTION_DATA_BASE_MAXVALUE, std::numeric_limits<Int32>::max(), 1e18},
    {DESC_MINSLIDER, true, &maxon::DESCRIPTION_UI_BASE_ADDMINMAX_MINVALUE, std::numeric_limits<Int32>::min(), -1e18},
    {DESC_MAXSLIDER, true, &maxon::DESCRIPTION_UI_BASE_ADDMINMAX_MAXVALUE, std::numeric_limits<Int32>::max(), 1e18},
    {DESC_STEP, true, &maxon::DESCRIPTION_UI_BASE_ADDMINMAX_STEPVALUE, 1, 0.01},
};

void WriteBounds(BaseContainer& settings, PortKind kind, const maxon::DataDictionary& dataDescription,
                 const maxon::DataDictionary& uiDescription) {
  for (const BoundRow& row : kBounds) {
    // Three outcomes follow. For the maximum of an Int64 port, no attribute gives 2147483647, an
    // Int64 of 3000000000 is clamped to that same number, and a Float64 of 5.0 gives 0.
    const maxon::Data* given = (row.fromUi ? uiDescription : dataDescription).Find(*row.attribute);
    // An attribute of another type than the port's counts as 0.
    if (kind == PortKind::Int64) {
      const Int64* value = given ? given->GetTypedPtr<Int64>() : nullptr;
      settings.SetInt32(row.entry, !given ? row.intFallback : value ? ClampToInt32(*value) : 0);
    } else {
      // Float bounds are passed on unclamped.
      const Float64* value = given ? given->GetTypedPtr<Float64>() : nullptr;
      settings.SetFloat(row.entry, !given ? row.floatFallback : value ? *value : 0.0);
    }
  }
}

// A missing unit and an unlisted one both end as the plain float unit.
Int32 UnitCode(const maxon::DataDictionary& dataDescription) {
  const maxon::Id* unit = FindAttribute<maxon::Id>(dataDescription, maxon::DESCRIPTION_DATA_BASE_UNIT);
  if (unit && *unit == maxon::Id("meter")) return DESC_UNIT_METER;
  if (unit && *unit == maxon::Id("percent")) return DESC_UNIT_PERCENT;
  if (unit && *unit == maxon::Id("degree")) return DESC_UNIT_DEGREE;
  return DESC_UNIT_FLOAT;
}

// Names and values count from the same first id, so a preset has one id in both containers: the
// third preset is entry 102 in each. Changing the start for one list alone would break that
// pairing.
constexpr Int32 kFirstPresetEntry = 100;

BaseContainer PresetNames(const maxon::DataDictionary& uiDescription) {
  BaseContainer names;
  const auto* list = FindAttribute<std::vector<maxon::String>>(uiDescription, maxon::Id(NodeSpaceUiAttributes::kPresetPopupNames));
  // A missing list ends the loop at once and leaves the container empty. Lists of unequal length
  // are not evened out: the surplus entries exist in one container only.
  for (size_t i = 0; list && i < list->size(); ++i)
    names.SetString(kFirstPresetEntry + static_cast<Int32>(i), String((*list)[i]));
  return names;
}

BaseContainer PresetValues(const maxon::DataDictionary& uiDescription) {
  BaseContainer values;
  const auto* list = FindAttribute<std::vector<maxon::Data>>(uiDescription, maxon::Id(NodeSpaceUiAttributes::kPresetPopupValues));
  // Values are converted one by one by their own stored type, not by the port's.
  for (size_t i = 0; list && i < list->size(); ++i)
    values.SetData(kFirstPresetEntry + static_cast<Int32>(i), ClassicPresetValue((*list)[i]));
  return values;
}

}  // namespace

maxon::Result<void> OstrelPresetPopupUiConversion::QuerySupportedDataTypes(std::vector<maxon::DataType>& types) const {
  for (const maxon::DataType* type : {&maxon::GetDataType<Int64>(), &maxon::GetDataType<Float64>(),
                                      &maxon::GetDataType<maxon::Color>(), &maxon::GetDataType<maxon::ColorA>(),
                                      &maxon::GetDataType<Vector>()})
    types.push_back(*type);
  return maxon::OK;
}

maxon::Result<void> OstrelPresetPopupUiConversion::CreateC4DDescription(
    const maxon::DataType& dataType, Description& description, const maxon::DataDictionary& dataDescription,
    const maxon::DataDictionary& uiDescription, const DescID& mainId, const DescID& defaultGroup,
    const maxon::UiConversionSettingsCallback& settingsCallback, maxon::UiConversionContext& context,
    const std::vector<maxon::Id>& parentPath) const {
  const PortKind kind = KindOf(dataType);
  // Returns before anything is written, so the description stays untouched for an unsupported
  // type.
  if (kind == PortKind::Other) return maxon::OK;
  const maxon::Data nodeDefault = DefaultValue(kind, dataDescription);
  // The starting value covers both RGB and RGBA, which share one classic colour type; the other
  // three kinds replace it.
  Int32 classicType = DTYPE_COLOR;
  if (kind == PortKind::Int64) classicType = DA_LONG;
  else if (kind == PortKind::Float64) classicType = DA_REAL;
  else if (kind == PortKind::Vector) classicType = DA_VECTOR;
  DescID parameterId;
  BaseContainer settings;
  // Has to come before the settings are written, since it receives parameterId and settings, which
  // the rest of the method fills in and hands to AddPortParameter.
  if (maxon::Result<void> begun = BeginPortParameter(mainId, classicType, settingsCallback, parameterId, settings); !begun)
    return begun;
  GeData classicDefault;
  // The default has the port's own type by now, whatever the description held, so it matches what
  // ConvertToC4D reads for this dataType. An Int64 default of 3000000000 arrives as 2147483647.
  if (maxon::Result<void> converted = ConvertToC4D(classicDefault, dataType, nodeDefault); !converted) return converted;
  settings.SetData(DESC_DEFAULT, classicDefault);
  // Vector ports share the popup of the numbers; the value type stored next tells the GUI
  // parameter which classic type it holds.
  settings.SetInt32(DESC_CUSTOMGUI, classicType == DTYPE_COLOR ? kColorPresetPopupCustomGuiId : kPresetPopupCustomGuiId);
  settings.SetInt32(PRESETPOPUP_VALUE_TYPE, classicType);
  // Colours and vectors get no bounds, and a unit is written for Float64 alone.
  if (kind == PortKind::Int64 || kind == PortKind::Float64) WriteBounds(settings, kind, dataDescription, uiDescription);
  if (kind == PortKind::Float64) settings.SetInt32(DESC_UNIT, UnitCode(dataDescription));
  settings.SetContainer(PRESETPOPUP_NAMES, PresetNames(uiDescription));
  settings.SetContainer(PRESETPOPUP_VALUES, PresetValues(uiDescription));
  const auto* callback = FindAttribute<maxon::String>(uiDescription, maxon::Id(NodeSpaceUiAttributes::kPresetPopupCallback));
  // Written even without a callback, as an empty string, so the entry is always present.
  settings.SetString(PRESETPOPUP_CALLBACK, callback ? String(*callback) : String());
  return AddPortParameter(description, parameterId, settings, defaultGroup, dataDescription, uiDescription, parentPath,
                          context);
}

maxon::Result<void> OstrelPresetPopupUiConversion::ConvertToC4D(GeData& classic, const maxon::DataType& dataType,
                                                                const maxon::Data& value) const {
  // The port's declared type picks the branch, not the type the value holds. Each branch assigns
  // classic after a successful read, so an error leaves it as it was.
  switch (KindOf(dataType)) {
    case PortKind::Int64: {
      const maxon::Result<Int64> read = value.Get<Int64>();
      if (!read) return read.GetError();
      // Lossy beyond the Int32 range: a port value of 3000000000 comes back from ConvertToCore as
      // 2147483647.
      classic = GeData(ClampToInt32(read.GetValue()));
      return maxon::OK;
    }
    case PortKind::Float64: {
      const maxon::Result<Float64> read = value.Get<Float64>();
      if (!read) return read.GetError();
      classic = GeData(read.GetValue());
      return maxon::OK;
    }
    case PortKind::Color: {
      const maxon::Result<maxon::Color> read = value.Get<maxon::Color>();
      if (!read) return read.GetError();
      classic = GeData(Vector(read.GetValue().r, read.GetValue().g, read.GetValue().b));
      return maxon::OK;
    }
    case PortKind::ColorA: {
      const maxon::Result<maxon::ColorA> read = value.Get<maxon::ColorA>();
      if (!read) return read.GetError();
      // Alpha has no place in the classic vector and is dropped here.
      classic = GeData(Vector(read.GetValue().r, read.GetValue().g, read.GetValue().b));
      return maxon::OK;
    }
    case PortKind::Vector: {
      const maxon::Result<Vector> read = value.Get<Vector>();
      if (!read) return read.GetError();
      classic = GeData(read.GetValue());
      return maxon::OK;
    }
    default: return maxon::OK;
  }
}

maxon::Result<maxon::Data> OstrelPresetPopupUiConversion::ConvertToCore(const maxon::DataType& dataType,
                                                                        const GeData& classic) const {
  // Read once for the three colour and vector cases; the numeric cases do not use it.
  const Vector v = classic.GetVector();
  switch (KindOf(dataType)) {
    case PortKind::Int64: return maxon::Data(Int64(classic.GetInt32()));
    case PortKind::Float64: return maxon::Data(Float64(classic.GetFloat()));
    case PortKind::Color: return maxon::Data(maxon::Color{v.x, v.y, v.z});
    // Alpha is set to 1 because the classic value has none to give: a port colour with alpha 0.5
    // returns from a round trip with alpha 1.
    case PortKind::ColorA: return maxon::Data(maxon::ColorA{v.x, v.y, v.z, 1.0});
    case PortKind::Vector: return maxon::Data(v);
    // Still a valid Data, so an unsupported type does not turn into an error here either.
    default: return maxon::Data(Float64(0.0));
  }
}
