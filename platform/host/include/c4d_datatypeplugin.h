// Data-type plug-ins: custom data types that a plug-in defines for containers and
// descriptions (`CustomDataTypeClass`), and resource data types that let description
// resources declare parameters of such a type under a symbol word of their own
// (`ResourceDataTypeClass`). The host owns a registered class object and deletes it when
// the registration has ended and no value of the type is left.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baselist.h"
#include "c4d_gedata.h"
#include "c4d_string.h"
#include "c4d_types.h"

class BaseContainer;
class Description;
class HyperFile;

// Kinds of description property words.
enum : Int32 { CUSTOMTYPE_END = 0, CUSTOMTYPE_FLAG = 1, CUSTOMTYPE_LONG = 2, CUSTOMTYPE_REAL = 3, CUSTOMTYPE_STRING = 4 };

// One property word a description resource may attach to a parameter of the type; a table
// ends with a row of kind CUSTOMTYPE_END.
struct CustomProperty {
  Int32 type;
  Int32 id;
  const Char* ident;
};

class CustomDataTypeClass {
public:
  virtual ~CustomDataTypeClass() = default;
  virtual Int32 GetId() = 0;
  // A new value; null when the type holds no value.
  virtual CustomDataType* AllocData() = 0;
  virtual void FreeData(CustomDataType* data) = 0;
  virtual Bool CopyData(const CustomDataType* source, CustomDataType* dest, AliasTrans* aliastrans) = 0;
  // 0 when equal.
  virtual Int32 Compare(const CustomDataType* a, const CustomDataType* b) = 0;
  virtual Bool WriteData(const CustomDataType* data, HyperFile* file) = 0;
  virtual Bool ReadData(CustomDataType* data, HyperFile* file, Int32 level) = 0;
  // The symbol word of the type in description resources; null when none.
  virtual const Char* GetResourceSym() { return nullptr; }
  virtual CustomProperty* GetProperties() { return nullptr; }
  // Writes the settings a new parameter of the type starts from.
  virtual void GetDefaultProperties(BaseContainer& data) { (void)data; }
  // The data types a value of this type may be converted from; their number.
  virtual Int32 GetConversionsFrom(const Int32*& table) {
    table = nullptr;
    return 0;
  }
  // The data types a value of this type may be converted to; their number.
  virtual Int32 GetConversionsTo(const Int32*& table) {
    table = nullptr;
    return 0;
  }
  // Sub-parameters of a value (a parameter of the type seen with a two-level id: the
  // parameter, then the sub-parameter). Adds them to a description; false when it has none.
  virtual Bool GetDescription(const CustomDataType* data, Description& description, DESCFLAGS_DESC& flags,
                              const DescID& parentId, DescID* singleId) {
    (void)data, (void)description, (void)flags, (void)parentId, (void)singleId;
    return false;
  }
  // Writes a sub-parameter of a value; flags tell the caller the write was handled.
  virtual Bool SetDParameter(CustomDataType* data, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) {
    (void)data, (void)id, (void)value, (void)flags;
    return false;
  }
  // Reads a sub-parameter of a value; flags tell the caller the read was handled.
  virtual Bool GetDParameter(const CustomDataType* data, const DescID& id, GeData& value, DESCFLAGS_GET& flags) {
    (void)data, (void)id, (void)value, (void)flags;
    return false;
  }
  // Whether a sub-parameter can be edited now.
  virtual Bool GetEnabling(const CustomDataType* data, const DescID& id, const GeData& value, DESCFLAGS_ENABLE& flags,
                           const BaseContainer* itemDescription) {
    (void)data, (void)id, (void)value, (void)flags, (void)itemDescription;
    return true;
  }
};

class ResourceDataTypeClass {
public:
  // The resource type of the custom data type of that id, whose class is given.
  ResourceDataTypeClass(Int32 dataType, CustomDataTypeClass* dataTypeClass)
      : _dataType(dataType), _dataTypeClass(dataTypeClass) {}
  virtual ~ResourceDataTypeClass() = default;
  virtual Int32 GetId() = 0;
  virtual Int32 GetDataID() { return _dataType; }
  // The host's defaults forward to the data type.
  virtual const Char* GetResourceSym() { return _dataTypeClass ? _dataTypeClass->GetResourceSym() : nullptr; }
  virtual CustomProperty* GetProperties() { return _dataTypeClass ? _dataTypeClass->GetProperties() : nullptr; }
  virtual void GetDefaultProperties(BaseContainer& data) {
    if (_dataTypeClass) _dataTypeClass->GetDefaultProperties(data);
  }

private:
  Int32 _dataType;
  CustomDataTypeClass* _dataTypeClass;
};

// Registers a data type under its GetId; the host owns the object from then on (also when
// the registration is refused). Values of the type can then live in containers.
Bool RegisterCustomDataTypePlugin(const String& name, Int32 info, CustomDataTypeClass* dataType, Int32 level);
Bool RegisterResourceDataTypePlugin(const String& name, Int32 info, ResourceDataTypeClass* resourceType, Int32 level);
// The registered class of a data type or resource data type id, or null.
CustomDataTypeClass* FindCustomDataTypePlugin(Int32 type);
ResourceDataTypeClass* FindResourceDataTypePlugin(Int32 type);
// The registered resource data type whose symbol is that word, or null.
ResourceDataTypeClass* FindResourceDataTypeBySymbol(const std::string& symbol);
#pragma GCC visibility pop
