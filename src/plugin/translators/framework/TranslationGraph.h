// The registry of one render job's translators: the export-ordered list, the element map,
// the dependency pairs, the record of renderer-node connections, and the batch of changes
// that the interactive render queues and applies between passes.
//
// Ownership: the graph owns its connection records; it deletes registered translators in
// Clear(true) and translators queued for removal in ApplyPendingChanges. A translator's
// destructor takes itself out of the list, the element map and the records it is the
// source of, so deleting a registered translator elsewhere (ReleaseLinks) leaves nothing
// dangling.
//
// Threads: none of this takes a lock; one thread uses a graph at a time.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "c4d_types.h"
#include "ox/ox.h"
#include "plugin/translators/framework/ElementTranslatorMap.h"
#include "plugin/translators/framework/PendingChanges.h"

class AbstractTranslator;
class BaseList2D;

// One renderer-node connection made by a translator (or from a bare node).
struct NodeConnection {
  AbstractTranslator* sourceTranslator = nullptr;  // null for a bare source node
  OtNode* sourceNode = nullptr;
  std::string output;  // output component of the source; empty for the whole output
  OtNode* target = nullptr;
  std::string input;  // input parameter, with "[i]" for an element of an array
  // True: a renderer link was made (or wanted while the source had no node) and must be
  // re-made with a new source node; false: the target refers to the source by value.
  bool live = false;
};

class TranslationGraph {
public:
  using TranslatorList = std::vector<AbstractTranslator*>;
  using Pair = PendingChanges::Pair;
  using ConnectionList = std::vector<NodeConnection*>;
  using RecordPtr = std::unique_ptr<NodeConnection>;

  TranslationGraph();
  ~TranslationGraph();
  TranslationGraph(const TranslationGraph&) = delete;
  TranslationGraph& operator=(const TranslationGraph&) = delete;

  // Empties everything but the batch flag; deletes the registered translators when asked.
  void Clear(bool deleteTranslators);
  void BeginBatch() { _batch = true; }
  void EndBatch() { _batch = false; }
  bool IsBatch() const { return _batch; }
  // Changes whenever a translator is registered or unregistered: lists derived from the
  // membership are rebuilt only when it moved.
  uint64_t GetMembershipVersion() const { return _membershipVersion; }

  // Registered translators that may hold update flags. Registration and every flag setter
  // note a translator, so an interactive update finds what to export and to release without
  // walking the whole graph.
  void NoteUpdateFlags(AbstractTranslator* translator);
  // The noted translators that still hold update flags, in registration (dependency) order;
  // the others are forgotten.
  void CollectUpdated(std::vector<AbstractTranslator*>& out);

  TranslatorList::const_iterator Begin() const { return _translators.begin(); }
  TranslatorList::const_iterator End() const { return _translators.end(); }
  size_t Size() const { return _translators.size(); }
  AbstractTranslator* At(size_t index) const { return _translators[index]; }
  bool Contains(const AbstractTranslator* translator) const;

  // Registers the translator and, depth first, the translators it links (queued in batch
  // mode); maps its element when unmapped.
  void AddTranslator(AbstractTranslator* translator);
  // Registers every unregistered translator reachable through the translator's links.
  void RegisterLinked(AbstractTranslator* translator);
  // Unregisters the translator (queued in batch mode) and erases its element entry. Outside
  // a batch the caller owns the unregistered translator and deletes it.
  void RemoveTranslator(AbstractTranslator* translator);
  void QueueUpdate(AbstractTranslator* translator);

  AbstractTranslator* FindByElement(const BaseList2D* element) const;
  AbstractTranslator* FindByNode(const OtNode* node) const;
  bool HasElement(const BaseList2D* element) const;
  void MapElement(BaseList2D* element, AbstractTranslator* translator);
  void RemapElement(BaseList2D* oldElement, BaseList2D* newElement, AbstractTranslator* translator);
  void UnmapElement(const BaseList2D* element, const AbstractTranslator* translator);
  BaseList2D* UnmapTranslator(AbstractTranslator* translator);

  void AddDependencyPair(AbstractTranslator* prerequisite, AbstractTranslator* dependent);
  void RemoveDependencyPair(AbstractTranslator* prerequisite, AbstractTranslator* dependent);
  void RemoveDependencyPairsOf(AbstractTranslator* translator);
  bool HasDependencyPair(AbstractTranslator* prerequisite, AbstractTranslator* dependent) const;
  // Orders the list so that prerequisites come first (stable for the rest).
  void OrderByDependencies();

  // Records a connection from a translator's node, replacing the record of the same input.
  void RecordConnection(AbstractTranslator* source, const char* output, OtNode* target, const char* input, bool live);
  // Records a connection from a bare node.
  void RecordNodeConnection(OtNode* source, const char* output, OtNode* target, const char* input, bool live);
  NodeConnection* FindConnection(const OtNode* target, const char* input) const;
  // Takes the record out of both maps; the caller owns it then.
  RecordPtr EraseConnection(NodeConnection* record);
  // Finds and takes out the record; deletes it unless the caller keeps it.
  RecordPtr DropConnection(const OtNode* target, const char* input, bool deleteRecord);
  // The records whose source is the translator / whose target is the node (copies).
  ConnectionList ConnectionsFrom(const AbstractTranslator* source) const;
  ConnectionList ConnectionsInto(const OtNode* target) const;
  // The records whose target is the node as the graph holds them, for a caller that only reads
  // them (every dirty test does): valid until a connection is recorded or erased.
  const ConnectionList& ConnectionsIntoHeld(const OtNode* target) const;

  PendingChanges& GetPendingChanges() { return *_pending; }
  // Carries out the queued changes in their fixed order.
  void ApplyPendingChanges();

  // Called by a translator's destructor: forgets it everywhere without touching its peers.
  void ForgetTranslator(AbstractTranslator* translator);

private:
  void AddTranslatorWalk(AbstractTranslator* translator, std::set<AbstractTranslator*>& onPath,
                         std::set<AbstractTranslator*>& done);
  void RegisterLinkedWalk(AbstractTranslator* translator, std::set<AbstractTranslator*>& onPath,
                          std::set<AbstractTranslator*>& done);
  void EraseFromList(AbstractTranslator* translator);
  NodeConnection* AdoptRecord(RecordPtr record);

  TranslatorList _translators;
  ElementTranslatorMap _elements;
  std::set<Pair> _pairs;
  std::map<AbstractTranslator*, Int32> _prerequisiteCounts;
  std::unordered_map<const AbstractTranslator*, ConnectionList> _bySource;
  std::unordered_map<const OtNode*, ConnectionList> _byTarget;
  // Owner of every record listed in the two maps above.
  std::unordered_map<const NodeConnection*, RecordPtr> _records;
  bool _batch = false;
  uint64_t _membershipVersion = 0;
  uint64_t _nextSequence = 0;  // registration order, renewed by OrderByDependencies
  std::vector<AbstractTranslator*> _noted;
  void ForgetNote(AbstractTranslator* translator);
  void Register(AbstractTranslator* translator);
  std::unique_ptr<PendingChanges> _pending;
};
