// The plug-in registry, description and icon registrations, commands, and the element
// factory that builds elements of registered types.
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>
#include "c4d_basedocument.h"
#include "c4d_hosttypes.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_volume.h"
#include "c4d_basetag.h"
#include "c4d_memory.h"
#include "c4d_bitmap.h"
#include "c4d_registry.h"
#include "c4d_renderdata.h"
#include "c4d_scenehook.h"
#include "c4d_videopost.h"
#include "c4d_managerinfo.h"
#include "element_internal.h"
#include "host_testing_registry.h"
#include "c4d_particles.h"
#include "registry_internal.h"

namespace {

// Counts changes of the list of plug-ins, so that what is looked up in it may be kept until
// the next change.
std::atomic<std::uint64_t> g_pluginListChanges{0};

// Holds the process-wide list of plug-ins and host types, with descriptions, icons and commands,
// and builds elements from it. Registrations from plug-ins and from the host meet in
// AddRegistration, which checks ids, stores the entry and indexes element types for
// FindElementType and ElementFactory::Create. The lookups make sure the host's types are
// registered first and then search under the one mutex. CallCommand runs a command or makes an
// element of the type, and the test functions refuse, log and reset registrations.
struct Registry {
  // Recursive because EnsureHostTypesLocked holds it while the host's types go through
  // AddRegistration, which locks it again on the same thread.
  std::recursive_mutex mutex;
  // In registration order. Each plug-in has its own allocation, so the pointers handed out stay
  // good when the vector grows.
  std::vector<std::unique_ptr<BasePlugin>> plugins;
  // The element types among the plug-ins by id (an id names one element type at most): asked
  // by every type test of an element, so found at once, as the host's own table answers.
  std::unordered_map<Int32, const PluginRegistration*> elementTypes;
  std::map<Int32, String> descriptions;
  // FindIcon returns pointers to these entries; a map keeps them in place while others are added.
  std::map<Int32, IconRegistration> icons;
  // Bitmaps handed to RegisterIcon: the host owns them from the call on.
  std::map<Int32, std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)>> iconBitmaps;
  // The three refusal sets are filled by tests. Ids and kinds stop plug-in registrations; ids and
  // names stop descriptions.
  std::set<Int32> refusedIds;
  std::set<Int32> refusedKinds;
  std::set<std::string> refusedDescriptions;
  // Holds plug-in registration attempts, the refused ones included, but not the host's own types.
  std::vector<HostRegistrationRecord> log;
  // Set by tests; the host's own command runner otherwise.
  CommandHandler commandHandler;
  std::vector<std::pair<Int32, Int32>> commandCalls;  // every CallCommand (id, sub-id)
  // Registrations a reset keeps: the host's own types and those made for the whole process.
  std::set<const BasePlugin*> processPlugins;
  // Set before the host's types are registered, not after, so that a nested call returns at once.
  bool hostTypesDone = false;

  // Runs before the members are destroyed, so the plug-ins still exist while their objects are
  // released.
  ~Registry() {
    std::vector<BasePlugin*> all;
    for (auto& p : plugins) all.push_back(p.get());
    ReleaseAll(all);
  }
  static void Release(BasePlugin& p) {
    const PluginRegistration& r = p.GetRegistration();
    // An object without a release function is left alone, since the registration does not say how
    // to free it.
    if (r.object && r.releaseObject) r.releaseObject(r.object);
  }
  // Data types go last: the objects of the other registrations (a command's dialog, say)
  // may hold values of them, which can be freed only while the type is known.
  static void ReleaseAll(const std::vector<BasePlugin*>& released) {
    for (BasePlugin* p : released)
      if (p->GetPluginType() != PLUGINTYPE_CUSTOMDATATYPE) Release(*p);
    for (BasePlugin* p : released)
      if (p->GetPluginType() == PLUGINTYPE_CUSTOMDATATYPE) Release(*p);
  }
};

Registry& Reg() {
  // Plug-ins forget their data type handlers when the registry goes at exit: the handler
  // table is made first, so that it is destroyed after the registry.
  [[maybe_unused]] static const bool handlersFirst = (host_registry::EnsureCustomDataTypeHandlers(), true);
  static Registry registry;
  return registry;
}

// Depth of HostTestRegisterForProcess calls on this thread.
thread_local int processRegistrationDepth = 0;

// These kinds share one id space and are the ones listed in elementTypes. A kind added here also
// needs a case in ElementFactory::Create, or its elements come out null.
bool IsElementKind(PLUGINTYPE t) {
  switch (t) {
    case PLUGINTYPE_OBJECT:
    case PLUGINTYPE_TAG:
    case PLUGINTYPE_MATERIAL:
    case PLUGINTYPE_SHADER:
    case PLUGINTYPE_VIDEOPOST:
    case PLUGINTYPE_SCENEHOOK:
    case PLUGINTYPE_NODE:
    case PLUGINTYPE_HOSTELEMENT:
      return true;
    default:
      return false;
  }
}

// The module file given to plug-in registrations that name none. It is kept per thread, so
// registrations on another thread do not pick it up.
thread_local std::string registeringModuleFile;

// The one way into the plug-in list. It logs and checks a plug-in's registration, rejects clashing
// ids, stores the entry, and then updates the change count, the set of permanent entries and the
// element index under the same lock.
Bool AddRegistration(PluginRegistration reg, bool byHost) {
  if (!byHost && reg.moduleFile.empty()) reg.moduleFile = registeringModuleFile;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  if (!byHost) {
    // Logged before the checks, so a refused attempt shows up in the log as well. reg is copied
    // here because it is moved into the list further down.
    r.log.push_back(HostRegistrationRecord{reg.id, reg.type, reg.name, reg.info, reg.description, reg.level, reg.priority});
    if (r.refusedIds.count(reg.id) || r.refusedKinds.count(reg.type)) return false;
  }
  if (reg.id == 0 || reg.type == PLUGINTYPE_ANY) return false;
  reg.byHost = byHost;
  // A plug-in's element type needs an allocator for its NodeData. The host's types may lack one,
  // as ElementFactory can build them from their class alone.
  if (IsElementKind(reg.type) && !reg.allocator && byHost == false && reg.type != PLUGINTYPE_HOSTELEMENT) return false;
  // Element kinds clash with each other: with an object under id 100, a tag with id 100 is
  // refused. A command with id 100 is accepted, since other kinds clash only with their own kind.
  for (const auto& p : r.plugins) {
    const PLUGINTYPE t = p->GetPluginType();
    if (p->GetID() == reg.id && (t == reg.type || (IsElementKind(t) && IsElementKind(reg.type)))) return false;
  }
  r.plugins.push_back(std::make_unique<BasePlugin>(std::move(reg)));
  // Raised after the list has changed, so whoever reads the new count and then takes the lock
  // finds the new entry.
  g_pluginListChanges.fetch_add(1, std::memory_order_acq_rel);
  // Host types, and whatever is registered inside HostTestRegisterForProcess, survive
  // HostTestResetRegistry.
  if (byHost || processRegistrationDepth > 0) r.processPlugins.insert(r.plugins.back().get());
  if (IsElementKind(r.plugins.back()->GetPluginType()))
    r.elementTypes.emplace(r.plugins.back()->GetID(), &r.plugins.back()->GetRegistration());
  return true;
}

// Set once the host's own types are registered: every type test of an element asks first.
std::atomic<bool> hostTypesReady{false};

// After the first run this costs one atomic read. Until then, threads queue on the mutex and look
// at hostTypesDone again, so the types are registered once.
void EnsureHostTypesLocked() {
  if (hostTypesReady.load(std::memory_order_acquire)) return;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  if (r.hostTypesDone) return;
  // RegisterHostTypes may lead back here on the same thread, where the recursive mutex lets it in;
  // the flag set beforehand stops endless recursion.
  r.hostTypesDone = true;
  host_registry::RegisterHostTypes();
  // Published last, so a thread that takes the short way above sees the complete set of host
  // types.
  hostTypesReady.store(true, std::memory_order_release);
}

}  // namespace

namespace host_registry {

void EnsureHostTypes() { EnsureHostTypesLocked(); }

// Passes byHost, which skips the log, the test refusals and the allocator rule, and keeps the type
// across resets. The id checks still apply.
Bool RegisterHostType(PluginRegistration reg) { return AddRegistration(std::move(reg), true); }

// Returns the former name, so that a caller can put it back once the module has registered its
// plug-ins.
std::string SetRegisteringModuleFile(const std::string& file) {
  std::string previous = std::move(registeringModuleFile);
  registeringModuleFile = file;
  return previous;
}

// Null for an id that names no element type. The result points into the plug-in's own registration
// and holds until that plug-in is removed.
const PluginRegistration* FindElementType(Int32 type) {
  EnsureHostTypes();
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  const auto found = r.elementTypes.find(type);
  return found == r.elementTypes.end() ? nullptr : found->second;
}

Bool IsRegistrationRefused(Int32 id) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  return r.refusedIds.count(id) != 0;
}

}  // namespace host_registry

// ---- BasePlugin and lookups

BasePlugin* BasePlugin::GetNext() const {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  // Finds this plug-in by address on each call, so a walk over n plug-ins costs on the order of n
  // squared steps. Writing i + 1 < size avoids the wrap that size() - 1 has on an empty list. The
  // last entry gives null.
  for (size_t i = 0; i + 1 < r.plugins.size(); ++i)
    if (r.plugins[i].get() == this) return r.plugins[i + 1].get();
  return nullptr;
}

Bool RegisterPlugin(PluginRegistration registration) {
  // The host's types go in first, so that their ids are taken before a plug-in can claim one.
  host_registry::EnsureHostTypes();
  return AddRegistration(std::move(registration), false);
}

BasePlugin* FindPlugin(Int32 id, PLUGINTYPE type) {
  host_registry::EnsureHostTypes();
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  // An id can stand for a command and an object at once. With PLUGINTYPE_ANY the one registered
  // earlier is found, so pass the type when it matters.
  for (const auto& p : r.plugins)
    if (p->GetID() == id && (type == PLUGINTYPE_ANY || p->GetPluginType() == type)) return p.get();
  return nullptr;
}

BasePlugin* FindPluginByName(const String& name, PLUGINTYPE type) {
  host_registry::EnsureHostTypes();
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  // Names need not be unique; the first match in registration order is returned.
  for (const auto& p : r.plugins)
    if (p->GetName() == name && (type == PLUGINTYPE_ANY || p->GetPluginType() == type)) return p.get();
  return nullptr;
}

BasePlugin* GetFirstPlugin() {
  host_registry::EnsureHostTypes();
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  return r.plugins.empty() ? nullptr : r.plugins.front().get();
}

namespace host_registry {
std::uint64_t PluginListChanges() { return g_pluginListChanges.load(std::memory_order_acquire); }
}  // namespace host_registry

// Returns a snapshot that the caller can walk without the lock. The plug-ins remain the
// registry's, and later registrations do not show up in it.
std::vector<BasePlugin*> FilterPluginList(PLUGINTYPE type) {
  host_registry::EnsureHostTypes();
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  std::vector<BasePlugin*> out;
  for (const auto& p : r.plugins)
    if (type == PLUGINTYPE_ANY || p->GetPluginType() == type) out.push_back(p.get());
  return out;
}

// ---- Register… by kind

namespace {
// Fills the fields the element kinds have in common; the caller adds level, priority or icon
// before registering.
PluginRegistration Make(Int32 id, PLUGINTYPE type, const String& name, Int32 info, DataAllocator* allocator, const String& description) {
  PluginRegistration reg;
  reg.id = id;
  reg.type = type;
  reg.name = name;
  reg.info = info;
  reg.allocator = allocator;
  reg.description = description;
  return reg;
}
}  // namespace

Bool RegisterObjectPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description, BaseBitmap* icon, Int32 level) {
  PluginRegistration reg = Make(id, PLUGINTYPE_OBJECT, name, info, allocator, description);
  // The registration gets its own copy of the icon, so the caller still owns the bitmap it passed,
  // whether or not registration succeeds.
  reg.icon = CopyRegistrationIcon(icon);
  reg.level = level;
  return RegisterPlugin(std::move(reg));
}

Bool RegisterTagPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description, BaseBitmap* icon, Int32 level) {
  PluginRegistration reg = Make(id, PLUGINTYPE_TAG, name, info, allocator, description);
  reg.icon = CopyRegistrationIcon(icon);
  reg.level = level;
  return RegisterPlugin(std::move(reg));
}

Bool RegisterMaterialPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description, Int32 level) {
  PluginRegistration reg = Make(id, PLUGINTYPE_MATERIAL, name, info, allocator, description);
  reg.level = level;
  return RegisterPlugin(std::move(reg));
}

Bool RegisterShaderPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description, Int32 level) {
  PluginRegistration reg = Make(id, PLUGINTYPE_SHADER, name, info, allocator, description);
  reg.level = level;
  return RegisterPlugin(std::move(reg));
}

Bool RegisterVideoPostPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description, Int32 level, Int32 priority) {
  PluginRegistration reg = Make(id, PLUGINTYPE_VIDEOPOST, name, info, allocator, description);
  reg.level = level;
  reg.priority = priority;
  return RegisterPlugin(std::move(reg));
}

// Scene hooks are registered with an empty description name, as this call takes none.
Bool RegisterSceneHookPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, Int32 priority, Int32 level) {
  PluginRegistration reg = Make(id, PLUGINTYPE_SCENEHOOK, name, info, allocator, String());
  reg.level = level;
  reg.priority = priority;
  return RegisterPlugin(std::move(reg));
}

// ---- descriptions and icons

constexpr Int32 kIconCopyFlag = 1;

// The custom deleter is needed because bitmaps are released through BaseBitmap::Free rather than
// delete.
std::shared_ptr<BaseBitmap> CopyRegistrationIcon(const BaseBitmap* icon) {
  if (!icon) return nullptr;
  return std::shared_ptr<BaseBitmap>(icon->GetClone(), [](BaseBitmap* copy) { BaseBitmap::Free(copy); });
}

Bool RegisterDescription(Int32 id, const String& name, void*) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  // An id refused for registration has its description refused as well. Otherwise a second call
  // with the same id replaces the name.
  if (name.IsEmpty() || r.refusedDescriptions.count(name.GetUtf8()) || r.refusedIds.count(id)) return false;
  r.descriptions[id] = name;
  return true;
}

String GetRegisteredDescription(Int32 id) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  const auto it = r.descriptions.find(id);
  // An unknown id gives an empty string, which cannot be a registered name, since
  // RegisterDescription turns empty names down.
  return it == r.descriptions.end() ? String() : it->second;
}

Bool RegisterIcon(Int32 id, BaseBitmap* bitmap, Int32 x, Int32 y, Int32 w, Int32 h, Int32 flags) {
  if (!bitmap) return false;
  // Flag 1: the host keeps a copy and the caller keeps its bitmap; otherwise the host takes it.
  if (flags & kIconCopyFlag) bitmap = bitmap->GetClone();
  // The second null test catches a failed clone.
  if (!bitmap) return false;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  // The record carries a plain pointer, while iconBitmaps owns the bitmap. The two must change
  // together; replacing the owner frees the bitmap that was registered earlier under this id.
  r.icons[id] = IconRegistration{id, bitmap, Filename(), x, y, w, h, flags};
  r.iconBitmaps.insert_or_assign(id, std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)>(
                                         bitmap, [](BaseBitmap* b) { BaseBitmap::Free(b); }));
  return true;
}

Bool RegisterIconFromFile(Int32 id, const Filename& file, Int32 x, Int32 y, Int32 w, Int32 h, Int32 flags) {
  if (file.IsEmpty()) return false;
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  // Stores the path without opening the file, so success does not mean the image can be loaded.
  r.icons[id] = IconRegistration{id, nullptr, file, x, y, w, h, flags};
  // The new record points at no bitmap, so one left from an earlier RegisterIcon for this id is
  // freed.
  r.iconBitmaps.erase(id);
  return true;
}

const IconRegistration* FindIcon(Int32 id) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  const auto it = r.icons.find(id);
  // The pointer leads to the stored record, so registering the same id again changes what it
  // shows.
  return it == r.icons.end() ? nullptr : &it->second;
}

// ---- commands

void SetCommandHandler(CommandHandler handler) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  r.commandHandler = std::move(handler);
}

// Tries three meanings of the id in turn: a command plug-in, one of the three edit commands, and
// an element type, of which it makes a new element in the active document. The result is false
// when none applies or nothing could be made.
Bool CallCommand(Int32 id, Int32 subid) {
  {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    // Recorded before the lookup, so calls with an unknown id are listed too.
    r.commandCalls.emplace_back(id, subid);
  }
  BasePlugin* plugin = FindPlugin(id, PLUGINTYPE_COMMAND);
  if (plugin) {
    CommandHandler handler;
    {
      Registry& r = Reg();
      std::lock_guard lock(r.mutex);
      // The handler is copied under the lock and called outside it. A command may run for long or
      // set another handler, and other threads can use the registry meanwhile.
      handler = r.commandHandler;
    }
    return handler ? handler(plugin, subid) : host_registry::RunCommandPlugin(plugin, subid);
  }
  if (id == EDIT_COMMAND_COPY || id == EDIT_COMMAND_PASTE || id == EDIT_COMMAND_DELETE)
    return host_registry::RunEditCommand(id);
  // No command has this id, so the search is repeated over the other kinds; their type decides
  // what is made.
  plugin = FindPlugin(id);
  if (!plugin) return false;
  BaseDocument* doc = GetActiveDocument();
  switch (plugin->GetPluginType()) {
    case PLUGINTYPE_OBJECT: {
      BaseObject* op = BaseObject::Alloc(id);
      if (!op) return false;
      // An object the menu makes is named after its type, as the host's menus name theirs.
      if (op->GetName().IsEmpty()) op->SetName(op->GetTypeName());
      // The primitives the menu makes come with a Phong tag, so that they render smooth.
      if (id == Ocube || id == Osphere || id == Oplane) op->MakeTag(Tphong);
      doc->StartUndo();
      doc->InsertObject(op, nullptr, nullptr);
      // The undo step for a new object is recorded after the insertion, when the object is already
      // part of the document.
      doc->AddUndo(UNDOTYPE_NEWOBJ, op);
      doc->EndUndo();
      doc->SetActiveObject(op, SELECTION_NEW);
      return true;
    }
    case PLUGINTYPE_TAG: {
      BaseObject* op = doc->GetActiveObject();
      // MakeTag also attaches the tag, so it is in place when its undo step is added. Without an
      // active object there is nothing to tag and the call fails.
      BaseTag* tag = op ? op->MakeTag(id) : nullptr;
      if (!tag) return false;
      doc->StartUndo();
      doc->AddUndo(UNDOTYPE_NEWOBJ, tag);
      doc->EndUndo();
      doc->SetActiveTag(tag, SELECTION_NEW);
      return true;
    }
    case PLUGINTYPE_MATERIAL: {
      BaseMaterial* mat = BaseMaterial::Alloc(id);
      if (!mat) return false;
      doc->InsertMaterial(mat);
      doc->SetActiveMaterial(mat, SELECTION_NEW);
      return true;
    }
    case PLUGINTYPE_VIDEOPOST: {
      RenderData* rd = doc->GetActiveRenderData();
      // Allocated only when there is render data to take it, so the failure path leaves nothing
      // behind.
      BaseVideoPost* vp = rd ? BaseVideoPost::Alloc(id) : nullptr;
      if (!vp) return false;
      rd->InsertVideoPostLast(vp);
      return true;
    }
    default:
      return false;
  }
}

// ---- element factory

BaseList2D* ElementFactory::Create(Int32 type, Bool isCloneInit) {
  // Picks the C++ class from the registration, then applies the host's defaults, then attaches and
  // initialises the plug-in's NodeData. A failure at one of these steps returns null, and the
  // element made so far is deleted.
  const PluginRegistration* reg = host_registry::FindElementType(type);
  if (!reg) return nullptr;
  BaseList2D* element = nullptr;
  switch (reg->type) {
    case PLUGINTYPE_OBJECT:
      // Volumes are told by their type id, the other special classes by elementClass. A plug-in's
      // object with no special class becomes a plain BaseObject.
      if (type == Ovolume)
        element = new VolumeObject(type);
      else if (reg->elementClass == HostElementClass::Camera)
        element = new CameraObject(type);
      else if (reg->elementClass == HostElementClass::LodObject)
        element = new LodObject(type);
      else if (reg->elementClass == HostElementClass::SplineObject)
        element = new SplineObject(type);
      else if (reg->elementClass == HostElementClass::InstanceObject)
        element = new InstanceObject(type);
      else if (reg->elementClass == HostElementClass::ParticleObject)
        element = new ParticleObject(type);
      else if (reg->elementClass == HostElementClass::ParticleGroupObject)
        element = new ParticleGroupObject(type);
      else if (reg->elementClass == HostElementClass::PolygonObject)
        element = new PolygonObject(type);
      else if (reg->elementClass == HostElementClass::PointObject)
        element = new PointObject(type);
      else
        element = new BaseObject(type);
      break;
    case PLUGINTYPE_TAG:
      switch (reg->elementClass) {
        // The one tag class here that also needs the size of its elements, taken from the
        // registration.
        case HostElementClass::VariableTag: element = new VariableTag(type, reg->elementSize); break;
        case HostElementClass::UVWTag: element = new UVWTag(type); break;
        case HostElementClass::SelectionTag: element = new SelectionTag(type); break;
        case HostElementClass::TextureTag: element = new TextureTag(type); break;
        case HostElementClass::VertexColorTag: element = new VertexColorTag(type); break;
        case HostElementClass::SubdivisionWeightTag: element = new SubdivisionWeightTag(type); break;
        case HostElementClass::StickTextureTag: element = new StickTextureTag(type); break;
        default: element = new BaseTag(type); break;
      }
      break;
    case PLUGINTYPE_MATERIAL:
      element = reg->elementClass == HostElementClass::StandardMaterial ? new Material(type) : new BaseMaterial(type);
      break;
    case PLUGINTYPE_SHADER: element = new BaseShader(type); break;
    case PLUGINTYPE_VIDEOPOST: element = new BaseVideoPost(type); break;
    case PLUGINTYPE_SCENEHOOK:
      element = reg->elementClass == HostElementClass::ParticleSystem ? new TP_MasterSystem(type) : new BaseSceneHook(type);
      break;
    // A host element with a class not listed here leaves element null, and Create then returns
    // null.
    case PLUGINTYPE_HOSTELEMENT:
      if (reg->elementClass == HostElementClass::RenderData)
        element = new RenderData(type);
      else if (reg->elementClass == HostElementClass::MultipassObject)
        element = new MultipassObject(type);
      else if (reg->elementClass == HostElementClass::Plain)
        element = new BaseList2D(type, Tbaselist2d);

      break;
    default: break;
  }
  if (!element) return nullptr;
  // Runs before the NodeData's Init, so that Init finds the defaults in place and may override
  // them.
  if (reg->initDefaults) reg->initDefaults(element);
  if (reg->allocator) {
    NodeData* data = reg->allocator();
    if (!data) {
      delete element;
      return nullptr;
    }
    // Attached before Init, so that Init can already reach its element through the data's _node.
    AttachNodeData(element, data);
    // Init may refuse the element, and isCloneInit tells it that the element is being made as a
    // copy.
    if (!data->Init(element, isCloneInit)) {
      delete element;
      return nullptr;
    }
  }
  return element;
}

void ElementFactory::AttachNodeData(GeListNode* node, NodeData* data) {
  // Links both ways: the node finds its data and the data its node. The cast is unchecked, so the
  // node must really be a BaseList2D, as it is in Create.
  node->_nodeData = data;
  data->_node = static_cast<BaseList2D*>(node);
}

// ---- test controls

void HostTestSetPluginModuleFile(Int32 id, PLUGINTYPE type, const char* file) {
  // A null file clears the name, and an unknown plug-in is ignored.
  if (BasePlugin* plugin = FindPlugin(id, type)) plugin->_reg.moduleFile = file ? file : "";
}

// Affects registrations and descriptions made from now on; what is already registered stays.
// Passing false lifts the refusal.
void HostTestRefuseRegistration(Int32 id, Bool refuse) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  if (refuse)
    r.refusedIds.insert(id);
  else
    r.refusedIds.erase(id);
}

// Refuses one kind of plug-in whatever its id. The host's own types are not held back by it.
void HostTestRefuseRegistrationKind(PLUGINTYPE type, Bool refuse) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  if (refuse)
    r.refusedKinds.insert(type);
  else
    r.refusedKinds.erase(type);
}

void HostTestRefuseDescription(const String& name, Bool refuse) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  if (refuse)
    r.refusedDescriptions.insert(name.GetUtf8());
  else
    r.refusedDescriptions.erase(name.GetUtf8());
}

std::vector<HostRegistrationRecord> HostTestRegistrationLog() {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  // Returned as a copy made under the lock, so later registrations do not alter the caller's list.
  return r.log;
}

Bool HostTestRegisterForProcess(const std::function<Bool()>& registrations) {
  // A depth and not a flag, so nested calls work: after an inner call returns, the outer one's
  // registrations still count as permanent. An empty function registers nothing and gives false.
  ++processRegistrationDepth;
  const Bool result = registrations ? registrations() : false;
  --processRegistrationDepth;
  return result;
}

std::vector<std::pair<Int32, Int32>> HostTestCommandCalls() {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  return r.commandCalls;
}

void HostTestClearCommandCalls() {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  r.commandCalls.clear();
}

// Brings the registry back to the host's types and the permanent registrations. The host's types
// are ensured first, so they are already marked as permanent when the rest is sorted out.
void HostTestResetRegistry() {
  host_registry::EnsureHostTypes();
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  std::vector<BasePlugin*> released;
  for (const auto& plugin : r.plugins)
    if (!r.processPlugins.count(plugin.get())) released.push_back(plugin.get());
  // Objects are released while their plug-ins are still listed, because ReleaseAll reads each
  // registration; the entries are erased afterwards.
  Registry::ReleaseAll(released);
  std::erase_if(r.plugins, [&r](const std::unique_ptr<BasePlugin>& plugin) {
    return !r.processPlugins.count(plugin.get());
  });
  g_pluginListChanges.fetch_add(1, std::memory_order_acq_rel);
  // The index points into registrations, some of which have just been destroyed, so it is built
  // again from the plug-ins that are left.
  r.elementTypes.clear();
  for (const auto& plugin : r.plugins)
    if (IsElementKind(plugin->GetPluginType())) r.elementTypes.emplace(plugin->GetID(), &plugin->GetRegistration());
  r.descriptions.clear();
  r.icons.clear();
  // Frees the bitmaps the host took over; the records pointing at them were cleared on the line
  // before.
  r.iconBitmaps.clear();
  r.refusedIds.clear();
  r.refusedKinds.clear();
  r.refusedDescriptions.clear();
  r.log.clear();
  r.commandHandler = nullptr;
  r.commandCalls.clear();
}
