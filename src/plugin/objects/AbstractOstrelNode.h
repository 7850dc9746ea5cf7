// The base of the host objects that each stand for one renderer node entry chosen from a
// registry (driver, light, volume, procedural). A subclass names the Int32 parameter that
// holds the chosen entry's id, the registry of the offered entries and how its defaults are
// written; the base gives every such object the same description (its own parameters plus
// those of the chosen entry, the registry's entries as the node-type choices) and writes the
// defaults exactly once per object: the defaults flag travels with the settings container,
// so host copies keep the user's values.
//
// The class has no data members; all state lives in the object's settings container.
#pragma once
#include <memory>

#include "c4d.h"

class AbstractOxNodeEntries;
class NodeEntryInfo;
class TranslatorUtil;

// Bool: the defaults of the object's renderer parameters were written.
enum : Int32 { kNodeDefaultsInitializedId = 99887767 };

// Entry names handed to the description builder, null-terminated.
using EntryNameList = std::unique_ptr<const char*[]>;

class AbstractOstrelNode : public ObjectData {
public:
  Bool Init(GeListNode* node, Bool isCloneInit) override;
  void Free(GeListNode* node) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) override;

  // Container id of the Int32 holding the chosen entry's id (the entry name's hash).
  virtual Int32 GetNodeTypeParameterId() const = 0;
  // The registry of the offered entries, built.
  virtual AbstractOxNodeEntries* GetNodeEntries() const = 0;
  // The process-wide util that turns entry parameters into descriptions and defaults.
  virtual TranslatorUtil* GetTranslatorUtil() const;
  // When not null, the description shows the parameters of every listed entry, in order,
  // instead of those of the chosen entry alone.
  virtual EntryNameList GetDescriptionEntryNames(const BaseObject* op) const;
  // The chosen entry, or null when the id is unset or not registered.
  virtual NodeEntryInfo* GetNodeEntryInfo(const BaseObject* op) const;
  virtual Bool AreDefaultsInitialized(const BaseObject* op) const;
  virtual void SetDefaultsInitialized(BaseObject* op) const;
  // Writes the object's defaults once (returns at once when the flag is set).
  virtual void InitDefaults(BaseObject* op) const = 0;

protected:
  // Sets the node-type parameter's choices to the registry's (nothing for an empty registry).
  void SetNodeTypeChoices(Description* description) const;
  // Parameters of the chosen entry (sub-ids below a top-level id) read and written through the
  // translator util; other ids and objects without an entry are left to the host.
  void GetEntryParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const;
  void SetEntryParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) const;
};
