// The translator's identity, element, object tag, registry queries and life cycle.
#include "plugin/translators/framework/AbstractTranslator.h"

#include <algorithm>

#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/documents/ObjectSubContainer.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/documents/ObjectTagIds.h"
#include "plugin/util/documents/ShaderLinkIds.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// The object behind an element: the element itself, or the object that carries a tag.
BaseObject* HostObjectOf(BaseList2D* element) {
  if (!element) return nullptr;
  if (element->IsInstanceOf(Obase)) return static_cast<BaseObject*>(element);
  // For a tag that sits on no object, GetObject gives null, so callers have to test the result.
  if (element->IsInstanceOf(Tbase)) return static_cast<BaseTag*>(element)->GetObject();
  return nullptr;
}

void AppendDescendantTranslators(BaseObject* object, RenderContext* context, Int32 flags,
                                 AbstractTranslator::TranslatorOrderedSet& translators,
                                 std::map<AbstractTranslator*, Int32>& flagMap, bool withSubTranslators);

// Records a translator and, on request, its direct sub-translators; the subs of those subs are not
// followed. The set keeps one entry per translator, while the flag map is overwritten, so a
// translator reached twice ends with the flags of the last visit.
void TakeTranslator(AbstractTranslator* translator, Int32 flags, AbstractTranslator::TranslatorOrderedSet& translators,
                    std::map<AbstractTranslator*, Int32>& flagMap, bool withSubTranslators) {
  if (!translator) return;
  translators.insert(translator);
  flagMap[translator] = flags;
  if (!withSubTranslators) return;
  AbstractTranslator::TranslatorList subTranslators;
  translator->CollectSubTranslators(subTranslators);
  for (AbstractTranslator* sub : subTranslators) {
    if (!sub) continue;
    translators.insert(sub);
    flagMap[sub] = flags;
  }
}

// Walks the whole subtree below the object, depth first, and gives each translator found the flags
// of the list entry that started the walk. A child without a translator adds nothing itself, but
// its own children are still visited. The object must not be null.
void AppendDescendantTranslators(BaseObject* object, RenderContext* context, Int32 flags,
                                 AbstractTranslator::TranslatorOrderedSet& translators,
                                 std::map<AbstractTranslator*, Int32>& flagMap, bool withSubTranslators) {
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) {
    TakeTranslator(context->FindTranslator(child), flags, translators, flagMap, withSubTranslators);
    AppendDescendantTranslators(child, context, flags, translators, flagMap, withSubTranslators);
  }
}

}  // namespace

// Records where an element sits inside a generator's cache, so it can be told apart from its
// neighbours without keeping a pointer to it. An element that is neither an object nor a tag on an
// object leaves the indices as they were.
void CacheIdentity::Assign(BaseList2D* element) {
  BaseObject* object = nullptr;
  if (element && element->IsInstanceOf(Tbase)) {
    isTag = true;
    object = static_cast<BaseTag*>(element)->GetObject();
  } else if (element && element->IsInstanceOf(Obase)) {
    object = static_cast<BaseObject*>(element);
  }
  if (!object) return;
  // An index stored on the object takes precedence; -1 stands for none stored, and only then is
  // the index worked out from the hierarchy.
  const Int32 stored = object->GetDataInstance()->GetInt32(kCacheIndexId, -1);
  if (stored != -1) {
    cacheIndex = stored;
  } else {
    GetCacheIndex(object, cacheIndex);
  }
  if (isTag) {
    // The position counts tags of every type from zero, so the third tag on an object gets 2 even
    // if the first two are of other types.
    Int32 index = 0;
    for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext(), ++index) {
      if (tag == element) {
        tagIndex = index;
        break;
      }
    }
  }
}

// The link is allocated in the initialiser list because StoreElement writes to it.
AbstractTranslator::AbstractTranslator(const char* className, BaseList2D* element, RenderContext* context)
    : _elementLink(BaseLink::Alloc()), _context(context) {
  StoreElement(element);
  AddClassName(className);
  TranslationGraph* graph = GetGraph();
  // The first translator mapped to an element keeps the mapping; a second one for the same element
  // is constructed but does not replace it. A graph is only obtained through a context, so
  // _context is not null here.
  if (graph && _element && !_context->FindTranslator(_element)) graph->MapElement(_element, this);
  _elementMapped = true;
}

// Undoes the links in both directions before the graph forgets this translator, so that no peer is
// left with a pointer to a destroyed object.
AbstractTranslator::~AbstractTranslator() {
  // Copies: the peers' calls below change these containers.
  const TranslatorOrderedSet linkers = _linkers;
  for (AbstractTranslator* linker : linkers)
    if (linker) linker->RemoveLinked(this);
  const TranslatorList linked = _linked;
  for (AbstractTranslator* other : linked)
    if (other) other->RemoveLinker(this);
  if (TranslationGraph* graph = GetGraph()) graph->ForgetTranslator(this);
  BaseLink::Free(_elementLink);
}

TranslationGraph* AbstractTranslator::GetGraph() const { return _context ? _context->GetTranslationGraph() : nullptr; }

// Passes a registered translator to the graph unless updateNoted is already set, which spares the
// graph repeated notes for the same one.
void AbstractTranslator::NoteUpdateFlags() {
  if (updateNoted || !_registered) return;
  if (TranslationGraph* graph = GetGraph()) graph->NoteUpdateFlags(this);
}

// Names are added from base to derived as the constructors run, so the last one is the most
// derived. The light flag is kept when further names follow, which saves later callers a search
// through the names. A null name is stored as an empty string.
void AbstractTranslator::AddClassName(const char* name) {
  _classNames.emplace_back(name ? name : "");
  _mostDerivedClassName = _classNames.back();
  if (_mostDerivedClassName == "AbstractLightTranslator") _isLightTranslator = true;
}

bool AbstractTranslator::IsA(const char* name) const {
  if (!name) return false;
  return std::find(_classNames.begin(), _classNames.end(), name) != _classNames.end();
}

void AbstractTranslator::SetElement(BaseList2D* element) { StoreElement(element); }

// Replaces the element and everything derived from it. The old cache identity is dropped first, so
// nothing of the former element survives when the new one is not in a cache.
void AbstractTranslator::StoreElement(BaseList2D* element) {
  _isCacheElement = false;
  _cacheIdentity.reset();
  _resolvedScan = 0;  // what the scan resolved belongs to the identity replaced here
  _element = element;
  if (element) {
    _elementType = element->GetType();
    // An element that belongs to no document is treated as part of a generator's cache.
    _isCacheElement = element->GetDocument() == nullptr;
    BaseObject* generator = nullptr;
    if (BaseObject* object = HostObjectOf(element)) generator = object->GetCacheParent();
    if (generator) {
      _cacheIdentity = std::make_unique<CacheIdentity>();
      _cacheIdentity->Assign(element);
    }
    // Cache objects are discarded when their generator rebuilds, so the link is set to the
    // generator instead, and the cache identity says which element below it was meant. An element
    // outside a cache is linked directly.
    _elementLink->SetLink(generator ? static_cast<BaseList2D*>(generator) : element);
    // A refresh request on the generator counts for its cache elements as well.
    _needsRefresh = element->GetNBit(kNeedsRefreshBit) || (generator && generator->GetNBit(kNeedsRefreshBit));
  } else {
    _elementType = 0;
  }
  _countsRead = false;
}

// The flag is set even without a graph; only the mapping itself needs one.
void AbstractTranslator::SetRegistered(bool on) {
  _elementMapped = on;
  TranslationGraph* graph = GetGraph();
  if (!graph) return;
  if (on)
    graph->MapElement(_element, this);
  else
    graph->UnmapElement(_element, this);
}

// Searches the host parents of this element first, then those of each parent translator's element.
// The second step matters for cache elements, whose own chain of parents ends at the top of the
// cache. Each search starts one level up, so this translator's own element is not a candidate.
BaseObject* AbstractTranslator::FindAncestorOfType(Int32 type) const {
  for (const AbstractTranslator* translator = this; translator; translator = translator->_parentTranslator) {
    BaseList2D* element = translator->_element;
    // The Obase test guards the cast, because a parent node need not be an object.
    for (GeListNode* node = element ? element->GetUp() : nullptr; node; node = node->GetUp())
      if (node->IsInstanceOf(type) && node->IsInstanceOf(Obase)) return static_cast<BaseObject*>(node);
  }
  return nullptr;
}

// Builds the full set on each call, so a caller testing many ids does better to call
// CollectNodeIds once. The base collects nothing and therefore answers false.
bool AbstractTranslator::HasNodeId(Int32 id) {
  std::set<Int32> ids;
  CollectNodeIds(ids);
  return ids.count(id) != 0;
}

void AbstractTranslator::CollectNodeIds(std::set<Int32>& ids) { (void)ids; }

void AbstractTranslator::CollectSubTranslators(TranslatorList& translators) { (void)translators; }

BaseObject* AbstractTranslator::GetPolygonObject(Int32 index) {
  (void)index;
  return nullptr;
}

void AbstractTranslator::CollectNodes(std::set<OtNode*>* nodes) {
  if (nodes && _node) nodes->insert(_node);
}

bool AbstractTranslator::ShouldExportChild(BaseList2D* child) {
  (void)child;
  return true;
}

// Gives -1 when there is no entry name or the registry has no record for it.
Int32 AbstractTranslator::GetTagNodeEntryId() {
  const char* entry = GetNodeEntryName();
  if (!entry || !*entry) return -1;
  NodeEntryInfo* info = C4DOxTagNodeEntries::GetInstance(true)->FindByName(entry, true);
  return info ? info->GetDescriptionId() : -1;
}

bool AbstractTranslator::IsShapeEntry() {
  const char* entry = GetNodeEntryName();
  if (!entry || !*entry) return false;
  const NodeEntryInfo* info = C4DOxNodeEntries::GetInstance(true)->FindByName(entry, false);
  return info && info->nodeType == OX_NODE_SHAPE;
}

// Returns the renderer's object tag that applies to the host object, not the object itself. The
// override object takes the element's place only when asked for and set. A translator whose
// candidate is a tag, material or shader gets null.
BaseTag* AbstractTranslator::GetHostObject(bool useOverride) {
  BaseList2D* candidate = useOverride && _overrideObject ? _overrideObject : _element;
  if (!candidate || !candidate->IsInstanceOf(Obase)) return nullptr;
  return FindObjectTag(static_cast<BaseObject*>(candidate));
}

BaseContainer* AbstractTranslator::GetHostObjectData() {
  BaseTag* tag = GetHostObject(false);
  return tag ? tag->GetDataInstance() : nullptr;
}

BaseTag* AbstractTranslator::FindObjectTag(BaseObject* object) {
  // Asked in every dirty test: the entry's hash is taken only when a tag chooses an entry.
  Int32 selector = 0;
  bool hashed = false;
  // Starts at the object and climbs through its parents, so the nearest matching tag wins and a
  // child without one inherits from above.
  for (BaseObject* current = object; current; current = GetParentObject(current)) {
    for (BaseTag* tag = current->GetFirstTag(); tag; tag = tag->GetNext()) {
      if (tag->GetType() != kOstrelObjectTagId) continue;
      const Int32 chosen = tag->GetDataInstance()->GetInt32(OSTREL_TAG_ENTRY);
      // A tag with entry 0 applies to whatever entry the translator has, so it matches before any
      // hash is needed.
      if (chosen == 0) return tag;
      if (!hashed) {
        const char* entry = GetNodeEntryName();
        // Without an entry name the selector stays 0. No tag can match that below, as a chosen
        // value of 0 has already returned, so only tags open to all entries apply.
        selector = entry ? static_cast<Int32>(HashName(entry)) : 0;
        hashed = true;
      }
      // A tag meant for another entry does not end the search; later tags and the parents are
      // still tried.
      if (chosen == selector) return tag;
    }
  }
  return nullptr;
}

// Resolves an include/exclude list to translators, adding to the containers without clearing them.
// Where entries overlap, the later one sets the flags: with a hierarchy mask of 1, a parent listed
// with flags 1 gives its child 1, and a later entry for that child with flags 2 changes it to 2.
void AbstractTranslator::CollectInExcludeTranslators(const InExcludeData* list, BaseDocument* document,
                                                     TranslatorOrderedSet& translators,
                                                     std::map<AbstractTranslator*, Int32>& flags,
                                                     Int32 hierarchyMask, bool withSubTranslators) {
  if (!list || !_context) return;
  for (Int32 i = 0; i < list->GetObjectCount(); ++i) {
    BaseList2D* element = list->ObjectFromIndex(document, i);
    if (!element) continue;
    const Int32 entryFlags = list->GetFlags(i);
    TakeTranslator(_context->FindTranslator(element), entryFlags, translators, flags, withSubTranslators);
    // Only objects have children to descend into, and any one bit of the mask is enough. The
    // descent happens even if the listed object itself has no translator.
    if (element->IsInstanceOf(Obase) && (entryFlags & hierarchyMask) != 0)
      AppendDescendantTranslators(static_cast<BaseObject*>(element), _context, entryFlags, translators, flags,
                                  withSubTranslators);
  }
}

// Brings the node in line with the current state. An existing node is disconnected when the
// translator is disabled, and recreated when it is enabled but its entry has changed. Without a
// node, an enabled translator creates one, and a disabled one acts only on a changed entry.
void AbstractTranslator::EnsureNode() {
  const bool enabled = IsEnabled();
  if (_node) {
    if (!enabled)
      DisconnectNode();
    else if (IsNodeEntryChanged())
      RecreateNode();
    return;
  }
  if (enabled)
    CreateNode();
  else if (IsNodeEntryChanged())
    RecreateNode();
}


TranslatorUtil* AbstractTranslator::GetTranslatorUtil() { return SharedTranslatorUtil(); }

TagTranslatorUtil* AbstractTranslator::GetTagTranslatorUtil() { return SharedTagTranslatorUtil(); }

bool AbstractTranslator::HasShaderClassification(Int32 bits) {
  // Entries without a shader record pass.
  const char* entry = GetNodeEntryName();
  if (!entry || !*entry) return true;
  auto* info = static_cast<C4DOxShaderInfo*>(C4DOxShaders::GetInstance(true)->FindByName(entry, true));
  return !info || info->HasClassification(bits);
}

// Links the elements that the entry's parameters refer to, creating translators for those that
// have none. Without an entry name, a parameter set or an element there is nothing to link.
void AbstractTranslator::Init() {
  TranslatorUtil* util = SharedTranslatorUtil();
  const char* entry = GetNodeEntryName();
  C4DOxParamSet* params = util && entry ? util->GetEntryParameters(entry) : nullptr;
  if (!params || !_element) return;
  BaseTag* objectTag = nullptr;
  // Remembers that the tag search was made, even when it found nothing, so the climb through the
  // parents runs at most once per Init however many parameters need it.
  bool tagLooked = false;
  // The element linked under an id on the element, else on its renderer object tag.
  const auto linkedOnElementOrTag = [&](Int32 id) -> BaseList2D* {
    BaseList2D* linked = _context ? _context->ResolveLink(id, _element) : nullptr;
    if (linked || !_context) return linked;
    if (!tagLooked) {
      objectTag = GetHostObject(false);
      tagLooked = true;
    }
    return objectTag ? _context->ResolveLink(id, objectTag) : nullptr;
  };
  for (const C4DOxParam* param : params->GetParams()) {
    if (!param || !param->exportable || !param->visible) continue;
    BaseList2D* linked = nullptr;
    if (param->hostDataType == DTYPE_BASELISTLINK) linked = linkedOnElementOrTag(param->hostId);
    // The gui kind is looked at after the plain link, so for a parameter with both, the element
    // found through the extra link id replaces the one found above, even when it is null.
    if (param->guiKind == PARAM_GUI_ADDITIONAL_MATERIAL_LINK) {
      if (const auto* extra = dynamic_cast<const C4DOxParamAdditionalLinkExtension*>(param->extension.get()))
        linked = linkedOnElementOrTag(extra->linkId);
    } else if (param->guiKind == PARAM_GUI_OSTREL_SHADER_LINK) {
      // A shader link keeps its target in a sub-container of the element's node data, and the mode
      // there decides whether the shader or the material slot is read.
      const BaseContainer* record = GetObjectSubContainer(GetNodeDataContainer(_element), param->hostId, false);
      const Int32 mode = record ? record->GetInt32(SHADERLINK_MODE) : 0;
      if (mode == SHADERLINK_MODE_TEXTURE) linked = record->GetLink(SHADERLINK_SHADER, GetJobDocument());
      if (mode == SHADERLINK_MODE_MATERIAL) linked = record->GetLink(SHADERLINK_MATERIAL, GetJobDocument());
    } else if (param->hostDataType != DTYPE_BASELISTLINK) {
      // Parameters that hold a plain value and have no link gui end here.
      continue;
    }
    if (!linked) continue;
    // An existing translator is reused, so two parameters that link the same element share one
    // translator.
    AbstractTranslator* translator = _context ? _context->FindTranslator(linked) : nullptr;
    if (!translator) translator = CreateTranslator(linked, _context, true);
    AddLink(translator, false);
    if (translator) {
      // Names the linked translator after its user: a source named "Ball" with a parameter
      // "disp_map" gives "Ball.disp_map". A translator shared by several parameters is given a
      // name by each in turn.
      const std::string name = GetSourceName().GetUtf8() + "." + param->name.c_str();
      translator->SetExplicitName(name.c_str());
    }
  }
}
