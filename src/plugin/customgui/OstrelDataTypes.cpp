#include "plugin/customgui/OstrelDataTypes.h"

#include <memory>
#include <utility>
#include <vector>

#include "c4d_hyperfile.h"

#include "plugin/customgui/OstrelArrayData.h"
#include "plugin/customgui/OstrelClosureData.h"
#include "plugin/customgui/OstrelFilterData.h"
#include "plugin/customgui/OstrelFloatPerChannelData.h"
#include "plugin/customgui/OstrelImgPreviewData.h"
#include "plugin/customgui/OstrelSavePathData.h"
#include "plugin/customgui/OstrelVColorData.h"

namespace {

// Every value is written with this level; readers pass the stored one back.
constexpr Int32 kDataTypeDiskLevel = 1000167;
// Arrays written at this level or before carry no switch.
constexpr Int32 kArraySwitchLevel = 1000159;

template <class T>
class StoredDataHandler : public SimpleCustomDataTypeHandler<T> {
public:
  Int32 GetDiskLevel() const override { return kDataTypeDiskLevel; }
};

template <class T>
void Register(Int32 type) {
  if (!FindCustomDataTypeHandler(type)) RegisterCustomDataTypeHandler(type, std::make_shared<T>());
}

// Reads complete values only: a short or damaged file leaves the value as it was and the
// read fails, so the host reports the file instead of loading half a value.

class VColorDataHandler : public StoredDataHandler<OstrelVColorData> {
public:
  Bool Write(const CustomDataType* data, HyperFile* file) const override {
    const auto* value = static_cast<const OstrelVColorData*>(data);
    return file->WriteInt32(value->mode) && file->WriteVector(value->color);
  }
  Bool Read(CustomDataType* data, HyperFile* file, Int32) const override {
    Int32 mode = 0;
    Vector color;
    if (!file->ReadInt32(&mode) || !file->ReadVector(&color)) return false;
    auto* value = static_cast<OstrelVColorData*>(data);
    value->mode = mode;
    value->color = color;
    return true;
  }
};

class ImgPreviewDataHandler : public StoredDataHandler<OstrelImgPreviewData> {
public:
  Bool Write(const CustomDataType* data, HyperFile* file) const override {
    const auto* value = static_cast<const OstrelImgPreviewData*>(data);
    return file->WriteFilename(value->file) && file->WriteInt32(value->size);
  }
  Bool Read(CustomDataType* data, HyperFile* file, Int32) const override {
    Filename name;
    Int32 size = 0;
    if (!file->ReadFilename(&name) || !file->ReadInt32(&size)) return false;
    auto* value = static_cast<OstrelImgPreviewData*>(data);
    value->file = name;
    value->size = size;
    return true;
  }
};

class SavePathDataHandler : public StoredDataHandler<OstrelSavePathData> {
public:
  Bool Write(const CustomDataType* data, HyperFile* file) const override {
    const auto* value = static_cast<const OstrelSavePathData*>(data);
    return file->WriteInt32(value->mode) && file->WriteFilename(value->file);
  }
  Bool Read(CustomDataType* data, HyperFile* file, Int32) const override {
    Int32 mode = 0;
    Filename path;
    if (!file->ReadInt32(&mode) || !file->ReadFilename(&path)) return false;
    auto* value = static_cast<OstrelSavePathData*>(data);
    value->mode = mode;
    value->file = path;
    return true;
  }
};

class FloatPerChannelDataHandler : public StoredDataHandler<OstrelFloatPerChannelData> {
public:
  Bool Write(const CustomDataType* data, HyperFile* file) const override {
    const auto* value = static_cast<const OstrelFloatPerChannelData*>(data);
    return file->WriteInt32(value->mode) && file->WriteFloat(value->value) && file->WriteFloat(value->r) &&
           file->WriteFloat(value->g) && file->WriteFloat(value->b) && file->WriteFloat(value->a);
  }
  Bool Read(CustomDataType* data, HyperFile* file, Int32) const override {
    OstrelFloatPerChannelData read;
    if (!file->ReadInt32(&read.mode) || !file->ReadFloat(&read.value) || !file->ReadFloat(&read.r) ||
        !file->ReadFloat(&read.g) || !file->ReadFloat(&read.b) || !file->ReadFloat(&read.a))
      return false;
    *static_cast<OstrelFloatPerChannelData*>(data) = read;
    return true;
  }
};

// The filter and the parameters of every filter chosen so far.
class FilterDataHandler : public StoredDataHandler<OstrelFilterData> {
public:
  Bool Write(const CustomDataType* data, HyperFile* file) const override {
    const auto* value = static_cast<const OstrelFilterData*>(data);
    return file->WriteInt32(value->type) && file->WriteContainer(value->params);
  }
  Bool Read(CustomDataType* data, HyperFile* file, Int32 level) const override {
    if (level < 1) return true;  // values of the first version stored nothing
    Int32 type = 0;
    BaseContainer params;
    if (!file->ReadInt32(&type) || !file->ReadContainer(&params, true)) return false;
    auto* value = static_cast<OstrelFilterData*>(data);
    value->type = type;
    value->params = params;
    return true;
  }
};

// Count, element type, the elements, then the switch; the element default is not stored.
class ArrayDataHandler : public StoredDataHandler<OstrelArrayData> {
public:
  Bool Write(const CustomDataType* data, HyperFile* file) const override {
    const auto* array = static_cast<const OstrelArrayData*>(data);
    if (!file->WriteInt32(array->GetCount()) || !file->WriteInt32(array->elementDataType)) return false;
    for (const GeData& value : array->values)
      if (!file->WriteGeData(value)) return false;
    return file->WriteBool(array->enabled != 0);
  }
  Bool Read(CustomDataType* data, HyperFile* file, Int32 level) const override {
    Int32 count = 0, elementType = 0;
    if (!file->ReadInt32(&count) || !file->ReadInt32(&elementType) || count < 0) return false;
    // Values are read one by one: a damaged count ends at the end of the data, not in memory.
    std::vector<GeData> values;
    for (Int32 i = 0; i < count; ++i) {
      GeData value;
      if (!file->ReadGeData(&value)) return false;
      values.push_back(std::move(value));
    }
    Bool enabled = true;
    if (level > kArraySwitchLevel && !file->ReadBool(&enabled)) return false;
    auto* array = static_cast<OstrelArrayData*>(data);
    array->elementDataType = elementType;
    array->values = std::move(values);
    if (level > kArraySwitchLevel) array->enabled = enabled ? 1 : 0;
    return true;
  }
};

}  // namespace

void RegisterOstrelDataTypes() {
  Register<ArrayDataHandler>(kOstrelArrayDataType);
  Register<VColorDataHandler>(kVertexColorDataTypeId);
  Register<SavePathDataHandler>(kOstrelSavePathDataType);
  Register<FloatPerChannelDataHandler>(kOstrelFloatPerChannelDataType);
  // A closure carries no value: nothing to store.
  Register<StoredDataHandler<OstrelClosureData>>(kClosureDataTypeId);
  Register<FilterDataHandler>(kOstrelFilterDataType);
  Register<ImgPreviewDataHandler>(kOstrelImgPreviewDataType);
}
