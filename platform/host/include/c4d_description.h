// Descriptions: the parameters an element shows, in order, each with a description id (its
// levels carry an id, a data type and a creator) and a settings container. The host builds
// an element's description (C4DAtom::GetDescription) from the description resource
// registered for its type, with the resources that one includes, and lets the element's
// plug-in add to it or build it itself (NodeData::GetDDescription).
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <vector>
#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "c4d_types.h"

// Ids in a parameter's settings container.
enum : Int32 {
  DESC_NAME = 1,
  DESC_SHORT_NAME = 2,
  DESC_MIN = 5,
  DESC_MAX = 6,
  DESC_STEP = 9,
  DESC_UNIT = 12,
  DESC_CYCLE = 14,  // sub-container: choice value -> text
  DESC_HIDE = 15,
  DESC_DEFAULT = 16,
  DESC_ACCEPT = 17,  // sub-container: accepted element type -> true
  DESC_CUSTOMGUI = 21,
  DESC_COLUMNS = 22,
  DESC_MINSLIDER = 27,
  DESC_MAXSLIDER = 28,
  DESC_SCALEH = 30,           // Bool: the widget takes the full width
  DESC_PARENT_COLLAPSE = 38,  // Int32: the parameter that folds this one in (-1: itself)
};

// Units of DESC_UNIT.
enum : Int32 {
  DESC_UNIT_FLOAT = HostFourCC("frea"),
  DESC_UNIT_PERCENT = HostFourCC("fpct"),
  DESC_UNIT_DEGREE = HostFourCC("fdgr"),
  DESC_UNIT_METER = HostFourCC("fmet"),
  DESC_UNIT_TIME = HostFourCC("ftim"),
};

class Description {
public:
  static Description* Alloc();
  static void Free(Description*& description);
  Description();
  ~Description();
  Description(const Description&) = delete;
  Description& operator=(const Description&) = delete;

  // Adds the parameters of the description registered for an element type (by id through
  // RegisterDescription, else the resource named at its registration); a type without one
  // gets the host's base description of its class. False when there is none or a resource
  // is missing or malformed (reported on the console).
  Bool LoadDescription(Int32 type);
  // Adds the parameters of a description resource and of the resources it includes (each
  // once, included ones first). The host's base descriptions ("Obase", "Tbase", "Mbase",
  // "Xbase", "VPbase") are built in.
  Bool LoadDescription(const String& resourceName);

  // Adds a parameter at the end; a parameter with the same id keeps its place and gets the
  // new settings and group.
  Bool SetParameter(const DescID& id, const BaseContainer& settings, const DescID& groupId);
  Bool SetParameter(const DescID& id, BaseContainer&& settings, const DescID& groupId);
  // The settings of a parameter, or null.
  const BaseContainer* GetParameterI(const DescID& id) const;
  BaseContainer* GetParameterI(const DescID& id);
  Int32 GetCount() const { return _parameters ? static_cast<Int32>(_parameters->list.size()) : 0; }
  // A description asked for one parameter (the host does so where it needs the settings of
  // one parameter, as a description item does): only that parameter is kept, every other is
  // left out as it is added. GetSingleDescID answers that parameter, null for a whole one.
  void SetSingleDescriptionMode(const DescID& id) { _single = std::make_unique<DescID>(id); }
  const DescID* GetSingleDescID() const { return _single.get(); }
  // Replaces the destination's parameters by copies of this description's (the list and the
  // settings are shared until either side asks for them to change).
  Bool CopyTo(Description* destination) const;
  void Clear() { _parameters.reset(); }

  // Walks the parameters in order: BrowseInit gives a handle, each GetNext fills the next
  // parameter's settings, id and group id (false after the last), BrowseFree releases the
  // handle. Handles not released are released with the description.
  void* BrowseInit();
  Bool GetNext(void* handle, const BaseContainer** settings, DescID& id, DescID& groupId) const;
  void BrowseFree(void*& handle);

private:
  struct Parameter {
    DescID id;
    DescID group;
    // Shared by copies of the description and by elements of a kind; copied before a change.
    std::shared_ptr<BaseContainer> settings;
  };
  // The parameters in order and their index (open addressing on the levels' ids, each slot a
  // place + 1, 0 free; empty for small descriptions, which are scanned).
  struct Parameters {
    std::vector<Parameter> list;
    std::vector<UInt32> table;
  };
  Bool LoadResource(const String& name, std::vector<std::string>& loading);
  Bool SetSharedParameter(const DescID& id, std::shared_ptr<BaseContainer> settings, const DescID& groupId);
  // The parameter's place, or -1.
  Int Find(const DescID& id) const;
  // This description's own parameters: copied first while a copy of the description shares them.
  Parameters& Own();
  static void Reindex(Parameters& parameters);
  static void IndexLast(Parameters& parameters);
  // Shared by copies of the description; null while it has none.
  std::shared_ptr<Parameters> _parameters;
  std::unique_ptr<DescID> _single;
  std::vector<std::unique_ptr<size_t>> _browsers;  // the position of each open browse
};

// The user data of an element: entries the user added to it, each a description id
// (ID_USERDATA, then the entry's own id) with the settings of its data type (the settings
// container's id). The values live in the element's settings, in the sub-container
// ID_USERDATA under the entries' ids.
enum : Int32 { ID_USERDATA = 700 };

class DynamicDescription {
public:
  DynamicDescription() = default;
  // A copy takes the entries, not the open browses.
  DynamicDescription(const DynamicDescription& other) : _entries(other._entries), _lastId(other._lastId) {}
  DynamicDescription& operator=(const DynamicDescription&) = delete;

  // Adds an entry with the settings of a data type; the new entry's id, or an empty id
  // when the settings name no data type.
  DescID Alloc(const BaseContainer& settings);
  // Replaces an entry's settings; false for an unknown entry.
  Bool Set(const DescID& id, const BaseContainer& settings);
  const BaseContainer* Find(const DescID& id) const;
  Bool Remove(const DescID& id);
  Int32 GetCount() const { return static_cast<Int32>(_entries.size()); }

  // Walks the entries in the order they were added (as Description's browse does).
  void* BrowseInit();
  Bool BrowseGetNext(void* handle, DescID* id, const BaseContainer** settings) const;
  void BrowseFree(void*& handle);

private:
  struct Entry {
    Int32 id;
    BaseContainer settings;
  };
  DescID MakeId(const Entry& entry) const;
  std::vector<Entry> _entries;
  Int32 _lastId = 0;
  std::vector<std::unique_ptr<size_t>> _browsers;
};

// The host's bitmap button (a custom data type shown as an icon button) and the keys of
// its settings: a push button, the icon id, and the forced size in pixels.
enum : Int32 {
  CUSTOMDATATYPE_BITMAPBUTTON = 1001053,
  DESC_BITMAPBUTTON_BUTTON = HostFourCC("butt"),
  DESC_BITMAPBUTTON_ICONID1 = HostFourCC("ico1"),
  DESC_BITMAPBUTTON_FORCE_SIZE = HostFourCC("size"),
};

// The settings a new parameter of a data type starts from: the host's default settings of
// that type (a group is one column wide). The container's id is the data type.
BaseContainer GetCustomDataTypeDefault(Int32 type);

// Asks an element for the bitmap one of its parameters shows (a preview, a colour bar): the
// element initialises the given bitmap and draws into it, or leaves it empty.
enum : Int32 { MSG_DESCRIPTION_GETBITMAP = 27 };
class BaseBitmap;
struct DescriptionGetBitmap {
  DescID id;
  BaseBitmap* bitmap = nullptr;
};
#pragma GCC visibility pop
