// UI conversions of the node editor ("net.maxon.interface.uiconversion"): the node editor
// shows a port in a classic attribute view through the conversion registered under the GUI
// type id of the port's UI description ("net.maxon.image.registry.uiconversions"). A
// conversion adds a classic parameter for the port (CreateC4DDescription) and converts the
// port's value both ways (ConvertToC4D, ConvertToCore). Conversions keep no state; the
// registry holds a class per id, from which the host makes conversion objects.
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "c4d_gedata.h"
#include "maxon/data.h"
#include "maxon/graph.h"
#include "maxon/registration.h"
#include "maxon/result.h"

class Description;

namespace maxon {

// Attributes of a port's data description and UI description that conversions read (and the
// default value, DESCRIPTION_DATA_BASE_DEFAULTVALUE of maxon/graph.h).
inline const Id DESCRIPTION_DATA_BASE_DATATYPE("net.maxon.description.data.base.datatype");
inline const Id DESCRIPTION_DATA_BASE_ISVARIADIC("net.maxon.description.data.base.isvariadic");
inline const Id DESCRIPTION_DATA_BASE_MINVALUE("net.maxon.description.data.base.minvalue");
inline const Id DESCRIPTION_DATA_BASE_MAXVALUE("net.maxon.description.data.base.maxvalue");
inline const Id DESCRIPTION_DATA_BASE_UNIT("net.maxon.description.data.base.unit");
inline const Id DESCRIPTION_BASE_IDENTIFIER("net.maxon.description.base.identifier");
inline const Id DESCRIPTION_UI_BASE_GROUPID("net.maxon.description.ui.base.groupid");
inline const Id DESCRIPTION_UI_BASE_GUITYPEID("net.maxon.description.ui.base.guitypeid");
inline const Id DESCRIPTION_UI_BASE_ADDMINMAX_MINVALUE("net.maxon.description.ui.base.addminmax.minvalue");
inline const Id DESCRIPTION_UI_BASE_ADDMINMAX_MAXVALUE("net.maxon.description.ui.base.addminmax.maxvalue");
inline const Id DESCRIPTION_UI_BASE_ADDMINMAX_STEPVALUE("net.maxon.description.ui.base.addminmax.stepvalue");

// Orders description ids level by level (id, data type, creator), so that they can key a map.
struct DescIDLess {
  bool operator()(const DescID& a, const DescID& b) const;
};

// What the host keeps of a port shown as a classic parameter.
struct UiConversionPortRecord {
  std::vector<Id> path;  // the enclosing ports' path and, unless variadic, the port's identifier
  Id dataType;
  Id guiType;
  Id reserved;  // always empty
  DataDictionary dataDescription;
  DataDictionary uiDescription;
};

// The host's bookkeeping while it builds the classic description of a node's ports.
struct UiConversionContext {
  std::map<DescID, UiConversionPortRecord, DescIDLess> parameters;
  std::map<Id, DescID> groups;  // group identifier -> the group's description id
};

// Handed the parameter's settings before the conversion writes its own entries.
using UiConversionSettingsCallback = std::function<Result<void>(BaseContainer& settings)>;

class UiConversionInterface {
public:
  virtual ~UiConversionInterface() = default;
  // Appends the node data types the conversion serves.
  virtual Result<void> QuerySupportedDataTypes(std::vector<DataType>& types) const = 0;
  // Adds the classic parameter of a port under mainId (one more level is the conversion's).
  virtual Result<void> CreateC4DDescription(const DataType& dataType, Description& description,
                                            const DataDictionary& dataDescription,
                                            const DataDictionary& uiDescription, const DescID& mainId,
                                            const DescID& defaultGroup, const UiConversionSettingsCallback& settings,
                                            UiConversionContext& context, const std::vector<Id>& parentPath) const = 0;
  // The classic value of a node value of the given type; an error leaves classic alone.
  virtual Result<void> ConvertToC4D(GeData& classic, const DataType& dataType, const Data& value) const = 0;
  // The node value of a classic value.
  virtual Result<Data> ConvertToCore(const DataType& dataType, const GeData& classic) const = 0;
};

// A conversion class: makes conversion objects (null when it cannot).
using UiConversionClass = std::function<std::unique_ptr<UiConversionInterface>()>;

namespace UiConversions {
// Registers a class under a GUI type id; releasing the handle unregisters it. An error when
// the id is taken.
Result<RegistrationHandle> Register(const Id& uiId, UiConversionClass conversionClass);
// A new conversion object of the class under the id: an error when none is registered, the
// null-return error when the entry has no class or the class makes nothing.
Result<std::unique_ptr<UiConversionInterface>> Create(const Id& uiId);
// The registered ids, in id order.
std::vector<Id> GetIds();
}  // namespace UiConversions

}  // namespace maxon
#pragma GCC visibility pop
