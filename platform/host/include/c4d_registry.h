// The plug-in registry: every plug-in kind registers here (element types, commands, message
// handlers, loaders, data types, ...), and the host's own element types are registered the
// same way. Descriptions and icons are registered by id.
#pragma once
#pragma GCC visibility push(default)
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "c4d_nodedata.h"
#include "c4d_string.h"
#include "c4d_types.h"

class BaseBitmap;
class PrefsDialogObject;

enum PLUGINTYPE : Int32 {
  PLUGINTYPE_ANY = 0,
  PLUGINTYPE_SHADER = 1,
  PLUGINTYPE_MATERIAL = 2,
  PLUGINTYPE_COMMAND = 4,
  PLUGINTYPE_OBJECT = 5,
  PLUGINTYPE_TAG = 6,
  PLUGINTYPE_BITMAPFILTER = 7,
  PLUGINTYPE_VIDEOPOST = 8,
  PLUGINTYPE_TOOL = 9,
  PLUGINTYPE_SCENEHOOK = 10,
  PLUGINTYPE_NODE = 11,
  PLUGINTYPE_LIBRARY = 12,
  PLUGINTYPE_BITMAPLOADER = 13,
  PLUGINTYPE_BITMAPSAVER = 14,
  PLUGINTYPE_SCENELOADER = 15,
  PLUGINTYPE_SCENESAVER = 16,
  PLUGINTYPE_COREMESSAGE = 17,
  PLUGINTYPE_CUSTOMGUI = 18,
  PLUGINTYPE_CUSTOMDATATYPE = 19,
  PLUGINTYPE_RESOURCEDATATYPE = 20,
  PLUGINTYPE_MANAGERINFORMATION = 21,
  PLUGINTYPE_PREFS = 35,
  // Element types that are not plug-ins of their own kind (render data, multi-passes, ...).
  PLUGINTYPE_HOSTELEMENT = 1000,
  // Operators of graph-view nodes.
  PLUGINTYPE_GVOPERATOR = 1001,
};

// Info flag shared by all kinds: the plug-in is hidden from menus.
enum : Int32 { PLUGINFLAG_HIDE = 536870912, PLUGINFLAG_HIDEPLUGINMENU = 268435456 };

// How the host builds the element of a type (host element types only; plug-in types use Plain).
enum class HostElementClass : Int32 { Plain, ParticleSystem, PointObject, PolygonObject, VariableTag, SelectionTag, TextureTag, UVWTag, VertexColorTag, SubdivisionWeightTag, StickTextureTag, StandardMaterial, MultipassObject, RenderData, Document, Camera, LodObject, SplineObject, InstanceObject, ParticleObject, ParticleGroupObject };

// Everything a registration records. The Register… functions fill it from their arguments.
struct PluginRegistration {
  Int32 id = 0;
  PLUGINTYPE type = PLUGINTYPE_ANY;
  String name;
  Int32 info = 0;
  DataAllocator* allocator = nullptr;
  String description;  // description resource name
  // The host's own copy of the icon passed at registration (the caller frees its bitmap when
  // the call returns); null when none was passed.
  std::shared_ptr<BaseBitmap> icon;
  Int32 level = 0;     // disk level
  Int32 priority = 0;
  String help;
  // The plug-in object of object-style kinds (commands, message handlers, loaders, ...) and
  // how the host releases it at the end.
  void* object = nullptr;
  std::function<void(void*)> releaseObject;
  // Host element types: class to build, record size of variable tags, base types for instance
  // tests, default values written after construction.
  HostElementClass elementClass = HostElementClass::Plain;
  Int32 elementSize = 0;
  std::vector<Int32> baseTypes;
  std::function<void(BaseList2D*)> initDefaults;
  // Free-form extra values of a kind (saver suffix, preference parent and sort, ...).
  BaseContainer extra;
  // Registered by the host itself (its own element types), not by a plug-in.
  Bool byHost = false;
  // The library file of the plug-in module that registered it; empty for the host's own.
  std::string moduleFile;
  // Preference pages: builds the page object.
  PrefsDialogObject* (*prefsAllocator)() = nullptr;
};

// A registered plug-in as the host lists it.
class BasePlugin {
public:
  Int32 GetID() const { return _reg.id; }
  PLUGINTYPE GetPluginType() const { return _reg.type; }
  String GetName() const { return _reg.name; }
  Int32 GetInfo() const { return _reg.info; }
  void* GetPluginStructure() const { return _reg.object; }
  // The library file the plug-in was loaded from (empty when unknown).
  Filename GetFilename() const { return Filename(_reg.moduleFile.c_str()); }
  const PluginRegistration& GetRegistration() const { return _reg; }
  // The next registered plug-in (registration order), or null.
  BasePlugin* GetNext() const;

  explicit BasePlugin(PluginRegistration reg) : _reg(std::move(reg)) {}

private:
  PluginRegistration _reg;
  friend void HostTestSetPluginModuleFile(Int32 id, PLUGINTYPE type, const char* file);
};

// Registers a plug-in (false when the id is taken for that kind of plug-in, the registration
// is incomplete or the host refuses it).
Bool RegisterPlugin(PluginRegistration registration);
// The plug-in of an id and kind (PLUGINTYPE_ANY: any kind), or null.
BasePlugin* FindPlugin(Int32 id, PLUGINTYPE type = PLUGINTYPE_ANY);
// The first plug-in of a kind with that name, or null.
BasePlugin* FindPluginByName(const String& name, PLUGINTYPE type = PLUGINTYPE_ANY);
// The first registered plug-in (walk on with GetNext).
BasePlugin* GetFirstPlugin();
// Every plug-in of a kind, in registration order.
std::vector<BasePlugin*> FilterPluginList(PLUGINTYPE type);

Bool RegisterObjectPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description, BaseBitmap* icon, Int32 level);
Bool RegisterTagPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description, BaseBitmap* icon, Int32 level);
Bool RegisterMaterialPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description, Int32 level);
Bool RegisterShaderPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description, Int32 level);
Bool RegisterVideoPostPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description, Int32 level, Int32 priority);
Bool RegisterSceneHookPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, Int32 priority, Int32 level);

// Description resources by element type id (the resource name, e.g. "ostrel_sky").
Bool RegisterDescription(Int32 id, const String& name, void* resource = nullptr);
// The registered description name of an id ("" when none).
String GetRegisteredDescription(Int32 id);

// The copy of a registration's icon that the host keeps; null for none.
std::shared_ptr<BaseBitmap> CopyRegistrationIcon(const BaseBitmap* icon);

// Icons by id, from a bitmap or from a file (a region of it; -1 = the whole size).
Bool RegisterIcon(Int32 id, BaseBitmap* bitmap, Int32 x = 0, Int32 y = 0, Int32 w = -1, Int32 h = -1, Int32 flags = 0);
Bool RegisterIconFromFile(Int32 id, const Filename& file, Int32 x = 0, Int32 y = 0, Int32 w = -1, Int32 h = -1, Int32 flags = 0);
struct IconRegistration {
  Int32 id = 0;
  BaseBitmap* bitmap = nullptr;
  Filename file;
  Int32 x = 0, y = 0, w = -1, h = -1, flags = 0;
};
// The icon registered for an id, or null.
const IconRegistration* FindIcon(Int32 id);

// Runs a command: a command plug-in through the command handler; an object, tag, material or
// video-post type is created in the active document (an object becomes the active object).
Bool CallCommand(Int32 id, Int32 subid = 0);
// Who runs command plug-ins; answers whether it ran. Null (the start) is the host's own
// runner, which calls the command's Execute (sub-id 0) or ExecuteSubID.
using CommandHandler = std::function<Bool(BasePlugin* plugin, Int32 subid)>;
void SetCommandHandler(CommandHandler handler);
#pragma GCC visibility pop
