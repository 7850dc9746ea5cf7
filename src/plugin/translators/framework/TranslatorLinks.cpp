// Links between translators (who uses whom, and which links carry changes), the renderer
// connections between their nodes, and the node's re-creation with its connections.
#include <algorithm>
#include <set>

#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/logging/Logging.h"

namespace {

// A null name becomes an empty string, so the linking methods below can pass output and input
// names on unchecked.
OtString OxName(const char* text) { return OtString(text ? text : ""); }

}  // namespace

// A link is stored on both sides: the other translator in this one's ordered list, this one in the
// other's set of linkers. Linking again adds no second entry, but the last call still decides the
// flag: AddLink(x, true) followed by AddLink(x, false) leaves one link that carries no changes.
void AbstractTranslator::AddLink(AbstractTranslator* other, bool propagate) {
  if (!other) return;
  if (std::find(_linked.begin(), _linked.end(), other) == _linked.end()) {
    other->_linkers.insert(this);
    _linked.push_back(other);
  }
  other->SetLinkerFlag(this, propagate);
}

// The flag is kept on the linked translator, keyed by its user. A linker that carries no changes
// has no entry at all, rather than one holding false.
void AbstractTranslator::SetLinkerFlag(AbstractTranslator* linker, bool propagate) {
  if (propagate)
    _propagatingLinkers[linker] = true;
  else
    _propagatingLinkers.erase(linker);
}

// The lookup comes first so that an element used from several places shares one translator.
// AddLink ignores a null result, so the caller has to test the returned pointer.
AbstractTranslator* AbstractTranslator::AcquireLinkedTranslator(BaseList2D* element, bool propagate) {
  AbstractTranslator* translator = _context ? _context->FindTranslator(element) : nullptr;
  if (!translator) translator = CreateTranslator(element, _context, true);
  AddLink(translator, propagate);
  return translator;
}

// Returns a copy, so callers can unlink while they loop: OnQueuedForRemoval calls
// UnlinkTranslator, which erases from the list being copied here.
AbstractTranslator::TranslatorList AbstractTranslator::GetPropagatingLinked() const {
  TranslatorList result;
  for (AbstractTranslator* other : _linked)
    if (other && other->IsPropagatingLinker(const_cast<AbstractTranslator*>(this))) result.push_back(other);
  return result;
}

// Undoes only this side of the link. RemoveLinker on the other translator undoes the rest, and
// UnlinkTranslator calls both.
void AbstractTranslator::RemoveLinked(AbstractTranslator* translator) {
  auto it = std::find(_linked.begin(), _linked.end(), translator);
  if (it != _linked.end()) _linked.erase(it);
}

// The former links still name this translator as a linker. Relink relies on that: after Init it
// asks the old links whether they were propagating.
void AbstractTranslator::ClearLinked() { _linked.clear(); }

void AbstractTranslator::RemoveLinker(AbstractTranslator* translator) {
  _linkers.erase(translator);
  _propagatingLinkers.erase(translator);
}

// Builds the links anew by emptying the list and running Init, then compares the result with the
// old list. With old links A and B and new links B and C, A is unlinked, B is relinked and queued
// if it changed, and C is left as Init made it. IsDirty and PropagateUpdateFlags clear the valid
// flag that otherwise ends this call at once.
void AbstractTranslator::Relink() {
  if (_linksValid) return;
  const TranslatorList oldLinks = _linked;
  TranslatorOrderedSet reusable;
  for (AbstractTranslator* old : oldLinks) {
    if (old && old->IsPropagatingLinker(this)) {
      old->RefreshElement();
      reusable.insert(old);
    }
  }
  // The set is a local of this call, so the pointer to it may only be used while Init runs and is
  // cleared right after.
  _reuseSet = &reusable;
  ClearLinked();
  Init();
  _reuseSet = nullptr;
  TranslationGraph* graph = GetGraph();
  if (graph) graph->RegisterLinked(this);
  if (!oldLinks.empty() || !_linked.empty()) {
    const TranslatorOrderedSet newLinks(_linked.begin(), _linked.end());
    for (AbstractTranslator* old : oldLinks) {
      if (!old || newLinks.count(old)) continue;
      // A propagating link may have been what kept the old translator in the graph, so it takes
      // the full unlink. Otherwise the old translator only forgets this linker.
      if (old->IsPropagatingLinker(this))
        UnlinkTranslator(old);
      else
        old->RemoveLinker(this);
    }
    if (!reusable.empty()) {
      for (AbstractTranslator* kept : _linked) {
        // Init may have linked a former part again without the propagate flag, or made an old
        // plain link propagating. Neither counts as a kept part.
        if (!kept || !reusable.count(kept) || !kept->IsPropagatingLinker(this)) continue;
        if (kept->HasUpdateFlags() || kept->IsDirty()) {
          kept->Relink();
          if (graph) graph->QueueUpdate(kept);
        }
      }
    }
  }
  _linksValid = true;
}

void AbstractTranslator::UnlinkTranslator(AbstractTranslator* translator) {
  if (!translator) return;
  // Comes first because it passes the removal on to the translator's own parts and unmaps it while
  // its links still stand.
  translator->OnQueuedForRemoval();
  // The pointer doubles as the decision to remove: it is set only if one propagating linker is
  // left. It must be worked out before RemoveLinker lowers the count; with a count of 2 only the
  // link goes and the translator lives on.
  TranslationGraph* graph = _context && translator->GetPropagatingLinkerCount() == 1 ? GetGraph() : nullptr;
  if (graph) graph->RemoveTranslator(translator);
  RemoveLinked(translator);
  translator->RemoveLinker(this);
  // A batch deletes its removed translators when it applies; outside a batch nothing else
  // owns the unregistered translator, so it goes now, the way an applied removal ends.
  if (graph && !graph->IsBatch()) {
    // OnRemoved destroys the node and its connection records, which needs the translator alive.
    // The caller's pointer is invalid after the delete.
    translator->OnRemoved();
    delete translator;
  }
}

void AbstractTranslator::ReleaseLinks(bool disconnectNodes) {
  // A link cycle would bring the release back to a translator that is being released (and
  // delete it under its own call): such translators are left alone.
  if (_releasingLinks) return;
  _releasingLinks = true;
  // A translator shared only with translators released here (a generator's tag translator
  // that its cache children link too) has this one as its last linker once they are gone:
  // a further round takes it, or nothing would own it any more.
  std::set<AbstractTranslator*> warned;
  for (;;) {
    TranslatorList collected;
    for (AbstractTranslator* other : _linked) {
      // Linkers of both kinds count here: a user that takes no changes still keeps the translator
      // alive.
      if (!other || other->_linkers.size() >= 2) continue;
      if (other == this || other->_releasingLinks) {
        // Later rounds meet the same cycle again, so the set limits the warning to one for each
        // translator.
        if (!warned.insert(other).second) continue;
        const String name = other->TranslatorDebugName();
        RendererLogWarning("link cycle through %s: it is not released twice", name.GetUtf8().c_str());
        continue;
      }
      collected.push_back(other);
    }
    if (collected.empty()) break;
    // The release works on the collected list because RemoveLinked changes the one walked above.
    for (AbstractTranslator* other : collected) {
      if (disconnectNodes && other->GetNode()) other->DisconnectNode();
      RemoveLinked(other);
      other->ReleaseLinks(disconnectNodes);
      delete other;
    }
  }
  _releasingLinks = false;
}

bool AbstractTranslator::LinkElementOutput(BaseList2D* element, const char* output, OtNode* target,
                                           const char* input) {
  AbstractTranslator* source = _context ? _context->FindTranslator(element) : nullptr;
  return LinkTranslatorOutputTo(source, output, target, input);
}

bool AbstractTranslator::LinkTranslatorOutput(AbstractTranslator* source, const char* output, const char* input) {
  return LinkTranslatorOutputTo(source, output, _node, input);
}

// Returns true only if a real renderer link was made. Without a source node the input is unlinked,
// so that it does not keep a former source, and the request is recorded for later.
bool AbstractTranslator::LinkTranslatorOutputTo(AbstractTranslator* source, const char* output, OtNode* target,
                                                const char* input) {
  if (!target) return false;
  TranslationGraph* graph = GetGraph();
  OtNode* sourceNode = source ? source->GetNode() : nullptr;
  if (sourceNode) {
    OxNodeLinkOutput(sourceNode, OxName(output), target, OxName(input));
    if (graph) graph->RecordConnection(source, output, target, input, true);
    return true;
  }
  OxNodeUnlink(target, OxName(input));
  if (graph) {
    graph->DropConnection(target, input, true);
    // Remembered so that the source's node, once made, is connected.
    graph->RecordConnection(source, output, target, input, true);
  }
  return false;
}

// For sources that are plain nodes without a translator. A null source clears the input and is not
// remembered, unlike in LinkTranslatorOutputTo, as there is no translator whose node could arrive
// later.
bool AbstractTranslator::LinkNodeOutput(OtNode* source, const char* output, OtNode* target, const char* input) {
  if (!target) return false;
  TranslationGraph* graph = GetGraph();
  if (source) {
    OxNodeLinkOutput(source, OxName(output), target, OxName(input));
    if (graph) graph->RecordNodeConnection(source, output, target, input, true);
    return true;
  }
  OxNodeUnlink(target, OxName(input));
  if (graph) graph->DropConnection(target, input, true);
  return false;
}

// An element without a translator or node writes a null pointer, which clears the former value.
// The array variant below leaves its entry untouched instead.
void AbstractTranslator::SetNodePointerOfElement(BaseList2D* element, OtNode* target, const char* param) {
  if (!target) return;
  AbstractTranslator* translator = _context ? _context->FindTranslator(element) : nullptr;
  OxNodeSetPtr(target, OxName(param), translator ? translator->GetNode() : nullptr);
}

void AbstractTranslator::SetArrayNodePointerOfElement(BaseList2D* element, OtArray* array, uint32_t index) {
  if (!element) return;
  AbstractTranslator* translator = _context ? _context->FindTranslator(element) : nullptr;
  OtNode* node = translator ? translator->GetNode() : nullptr;
  if (node) OxArraySetPtr(array, index, node);
}

void AbstractTranslator::DisconnectNode() {
  TranslationGraph* graph = GetGraph();
  if (graph) {
    // Held as a copy, since EraseConnection changes the graph's records during the loop.
    const TranslationGraph::ConnectionList outgoing = graph->ConnectionsFrom(this);
    for (auto it = outgoing.rbegin(); it != outgoing.rend(); ++it) {
      // A record that is not live was only remembered, so there is no renderer link to undo.
      if ((*it)->live) OxNodeUnlink((*it)->target, OxName((*it)->input.c_str()));
      graph->EraseConnection(*it);
    }
  }
  if (_node) {
    if (graph) {
      // These links end in the node destroyed below, so only their records need erasing.
      const TranslationGraph::ConnectionList incoming = graph->ConnectionsInto(_node);
      for (auto it = incoming.rbegin(); it != incoming.rend(); ++it) graph->EraseConnection(*it);
    }
    OxNodeDestroy(_node);
  }
  _node = nullptr;
}

// Swaps the node for a new one under the same name and puts its connections back if the node entry
// is unchanged. The order matters: the records are taken out first, because DisconnectNode would
// erase them for good.
void AbstractTranslator::RecreateNode() {
  TranslationGraph* graph = GetGraph();
  std::vector<TranslationGraph::RecordPtr> kept;
  if (graph) {
    for (NodeConnection* record : graph->ConnectionsFrom(this)) {
      if (record->live) OxNodeUnlink(record->target, OxName(record->input.c_str()));
      kept.push_back(graph->EraseConnection(record));
    }
    if (_node)
      for (NodeConnection* record : graph->ConnectionsInto(_node)) kept.push_back(graph->EraseConnection(record));
  }
  const OtNodeEntry* oldEntry = nullptr;
  if (_node) {
    oldEntry = OxNodeGetNodeEntry(_node);
    // The name must be read before the node is destroyed. CreateNode then uses it as it stands
    // instead of making a new unique one.
    SetPresetNodeName(OxNodeGetName(_node).c_str());
  }
  DisconnectNode();
  if (IsEnabled()) CreateNode();
  SetPresetNodeName(nullptr);
  const OtNodeEntry* newEntry = _node ? OxNodeGetNodeEntry(_node) : nullptr;
  // A disabled translator gets no node, so its null entry differs from the old one and ends here
  // too. If there was no node before or after, both are null and the remembered outgoing records
  // are restored.
  if (newEntry != oldEntry) return;  // the connections are dropped; the next export makes new ones
  for (const TranslationGraph::RecordPtr& record : kept) {
    if (!record) continue;
    const char* output = record->output.c_str();
    const char* input = record->input.c_str();
    if (record->sourceTranslator == this) {
      // Live connections are linked again on the new node; remembered ones only go back into the
      // graph as not live.
      if (record->live)
        LinkTranslatorOutputTo(this, output, record->target, input);
      else if (graph)
        graph->RecordConnection(this, output, record->target, input, false);
    } else if (record->sourceTranslator) {
      if (record->live)
        LinkTranslatorOutputTo(record->sourceTranslator, output, _node, input);
      else if (graph)
        graph->RecordConnection(record->sourceTranslator, output, _node, input, false);
    } else if (record->live) {
      if (_node) LinkNodeOutput(record->sourceNode, output, _node, input);
    } else if (graph) {
      graph->RecordNodeConnection(record->sourceNode, output, _node, input, false);
    }
  }
}
