/*
 * Connects the pixel-filter value to the host's parameter system: its description, access to
 * single parameters, comparison and storage. GetDescription loads the fixed layout, then adds the
 * filter choices and the chosen filter's own parameters. The get and set methods treat the filter
 * type apart and keep everything else in the value's container by id. Write and Read must agree on
 * their order.
 */
#include "plugin/parameters/OstrelFilterDataTypeClass.h"

#include <memory>
#include <string>

#include "c4d_hyperfile.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/util/host/HostConversions.h"

namespace {
constexpr Int32 kFilterConversions[] = {kOstrelFilterDataType};
}  // namespace

CustomProperty* OstrelFilterDataTypeClass::GetProperties() {
  static CustomProperty properties[] = {{CUSTOMTYPE_FLAG, 2001, "HIDE_TYPES"}, {CUSTOMTYPE_END, 0, nullptr}};
  return properties;
}

// The caller receives a pointer to a static table, and the returned count must match its length.
Int32 OstrelFilterDataTypeClass::GetConversionsFrom(const Int32*& table) {
  table = kFilterConversions;
  return 1;
}

Bool OstrelFilterDataTypeClass::GetDescription(const CustomDataType* data, Description& description,
                                               DESCFLAGS_DESC& flags, const DescID& parentId, DescID* singleId) {
  if (!description.LoadDescription(kOstrelFilterDataType))
    return CustomDataTypeClass::GetDescription(data, description, flags, parentId, singleId);
  // The settings of the parameter that holds the value, when the description carries it.
  const BaseContainer* parent = description.GetParameterI(parentId);
  // Without a parent description the filter choice stays visible.
  const Bool hideTypes = parent ? parent->GetBool(FILTER_HIDE_TYPES) : false;

  C4DOxFilters* filters = C4DOxFilters::GetInstance(true);
  Int32 registered = 0;
  if (filters) filters->ForEach([&registered](NodeEntryInfo*) { ++registered; });
  BaseContainer* choice = description.GetParameterI(DescID(kFilterTypeParameter));
  // With no registered filter the choice list stays as the description resource defined it; the
  // count above zero also proves that filters is not null.
  if (registered > 0 && choice) {
    if (const BaseContainer* choices = filters->GetChoices()) choice->SetContainer(DESC_CYCLE, *choices);
    choice->SetBool(DESC_HIDE, hideTypes);
  }

  const auto* filter = static_cast<const OstrelFilterData*>(data);
  NodeEntryInfo* info = filter && filters ? filters->Find(filter->type) : nullptr;
  if (info) {
    const std::string entry = StringToStdString(filters->GetEntryName(filter->type));
    const Int32 descriptionId = info->GetDescriptionId();
    if (descriptionId > 0) {
      // The deleter returns the layout through the host's own Free, which must match Alloc on
      // every way out.
      std::unique_ptr<Description, void (*)(Description*)> layout(Description::Alloc(), [](Description* d) {
        Description::Free(d);
      });
      if (layout && layout->LoadDescription(descriptionId))
        SharedTranslatorUtil()->BuildEntryDescription(nullptr, layout.get(), &description, entry.c_str());
    } else {
      // A filter without a layout description gets its parameters straight under the root group.
      SharedTranslatorUtil()->AddEntryParametersToGroup(nullptr, &description, entry.c_str(), kDescriptionRootId);
    }
  }
  // Set before the base class is called, so that it sees the description as loaded.
  flags = flags | DESCFLAGS_DESC_LOADED;
  CustomDataTypeClass::GetDescription(data, description, flags, parentId, singleId);
  return true;
}

Bool OstrelFilterDataTypeClass::GetDParameter(const CustomDataType* data, const DescID& id, GeData& value,
                                              DESCFLAGS_GET& flags) {
  if (!data || id.GetDepth() < 1) return false;
  const auto* filter = static_cast<const OstrelFilterData*>(data);
  const Int32 param = id[0].id;
  if (param == kFilterTypeParameter) {
    value = GeData(filter->type);
  } else {
    // A parameter that was never stored yields an empty value, yet the call still reports it as
    // answered.
    const GeData* stored = filter->params.GetDataPointer(param);
    value = stored ? *stored : GeData();
  }
  flags = flags | DESCFLAGS_GET_PARAM_GET;
  return true;
}

Bool OstrelFilterDataTypeClass::SetDParameter(CustomDataType* data, const DescID& id, const GeData& value,
                                              DESCFLAGS_SET& flags) {
  if (!data || id.GetDepth() < 1) return false;
  auto* filter = static_cast<OstrelFilterData*>(data);
  const Int32 param = id[0].id;
  // The type must go through SetFilterType: assigning it directly would leave a newly chosen
  // filter without defaults. Values of other filters stay in the container.
  if (param == kFilterTypeParameter)
    filter->SetFilterType(value.GetInt32());
  else
    filter->params.SetData(param, value);
  flags = flags | DESCFLAGS_SET_PARAM_SET;
  return true;
}

// Two values with the same filter but different parameters rank alike here, although operator==
// tells them apart.
Int32 OstrelFilterDataTypeClass::CompareValues(const OstrelFilterData& a, const OstrelFilterData& b) {
  // By type alone: the parameters take no part.
  return OrderOf(a.type, b.type);
}

// The container also holds the defaults markers, so a loaded filter keeps its values and is not
// filled with defaults again.
Bool OstrelFilterDataTypeClass::Write(const OstrelFilterData& value, HyperFile& file) {
  return file.WriteInt32(value.type) && file.WriteContainer(value.params);
}

Bool OstrelFilterDataTypeClass::Read(OstrelFilterData& value, HyperFile& file, Int32 level) {
  // Data of a level below 1 is accepted without reading, and the value stays as it was.
  if (level < 1) return true;
  // Both parts are read into locals first, so a failed read leaves the value unchanged instead of
  // pairing a new type with old parameters.
  Int32 type = 0;
  BaseContainer params;
  if (!file.ReadInt32(&type) || !file.ReadContainer(&params, true)) return false;
  value.type = type;
  value.params = params;
  return true;
}
