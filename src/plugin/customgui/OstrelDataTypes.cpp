/*
 * Holds a fixed table with one row per custom data type and registers a type with the host from
 * its row. A caller looks up a row by id and passes it to the registration, which has the row's
 * function make the class object at that moment. Nothing is created while the table itself is set
 * up.
 */
#include "plugin/customgui/OstrelDataTypes.h"

#include <iterator>

#include "plugin/datatypes/OstrelAOVListDataTypeClass.h"
#include "plugin/datatypes/OstrelArrayDataTypeClass.h"
#include "plugin/datatypes/OstrelClosureDataTypeClass.h"
#include "plugin/datatypes/OstrelDataTypeClass.h"
#include "plugin/parameters/OstrelFilterDataTypeClass.h"
#include "plugin/datatypes/OstrelFloatPerChannelDataTypeClass.h"
#include "plugin/datatypes/OstrelImgPreviewDataTypeClass.h"
#include "plugin/datatypes/OstrelMatPreviewDataTypeClass.h"
#include "plugin/datatypes/OstrelSavePathDataTypeClass.h"
#include "plugin/datatypes/OstrelVColorDataTypeClass.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/util/ids/PluginVersion.h"

namespace {

// Gives every class a plain function of the same signature, so that its address fits the makeClass
// field of a constant table.
template <class T>
CustomDataTypeClass* Make() {
  return HandToHost<T>();
}

// Ids must be unique, since the lookup stops at the first match, and each id must stand beside the
// function for its own class. A new data type needs a row here before it can be found.
constexpr OstrelDataTypeRow kDataTypes[] = {
    {kOstrelFilterDataType, "OstrelFilterDataType", kFilterTypeInfo, &Make<OstrelFilterDataTypeClass>},
    {kOstrelArrayDataType, "OstrelArrayDataType", kValueTypeInfo, &Make<OstrelArrayDataTypeClass>},
    {kOstrelImgPreviewDataType, "OstrelImgPreviewDataType", kValueTypeInfo, &Make<OstrelImgPreviewDataTypeClass>},
    {kVertexColorDataTypeId, "OstrelVColorDataType", kValueTypeInfo, &Make<OstrelVColorDataTypeClass>},
    {kOstrelMatPreviewDataType, "OstrelMatPreviewDataType", kValueTypeInfo, &Make<OstrelMatPreviewDataTypeClass>},
    {kOstrelSavePathDataType, "OstrelSavePathDataType", kValueTypeInfo, &Make<OstrelSavePathDataTypeClass>},
    {kClosureDataTypeId, "Ostrel Closure", 0, &Make<OstrelClosureDataTypeClass>},
    {kOstrelFloatPerChannelDataType, "OstrelFloatPerChannelDataType", kValueTypeInfo,
     &Make<OstrelFloatPerChannelDataTypeClass>},
    {kOstrelAovListDataTypeId, "OstrelAOVListDataType", kNoValueTypeInfo, &Make<OstrelAOVListDataTypeClass>},
};

}  // namespace

// The result points into the static table: it stays valid while the program runs and must not be
// freed.
const OstrelDataTypeRow* FindOstrelDataTypeRow(Int32 id) {
  for (const OstrelDataTypeRow& row : kDataTypes)
    if (row.id == id) return &row;
  return nullptr;
}

// Runs makeClass on each call, so a row is meant to be registered once.
Bool RegisterOstrelDataType(const OstrelDataTypeRow& row) {
  return RegisterCustomDataTypePlugin(String(row.name), row.info, row.makeClass(), kTamrikDataLevel);
}

