// The AOV object (1030369): names one AOV that its parent driver writes; its name is the
// AOV's ("beauty" for the renderer's "RGBA"). It takes its data type, filter and expression
// from the AOV registry, shares one expression per AOV name across the document, follows
// renames on the generator pass, and tells the interactive view about changes under the
// display driver.
#pragma once
#include "c4d.h"
#include "plugin/util/ids/IprEvents.h"
#include "plugin/util/ids/PluginSharedIds.h"

enum : Int32 {
  AOV_FILTER = 102,
  AOV_FILTER_CHOICE = 103,
  AOV_DATA_TYPE = 104,
  AOV_USE_FILE = 105,
  AOV_FILE = 106,
  AOV_EXPRESSION = 107,
  AOV_EXPRESSION_HELP = 108,
  AOV_USE_TEXT = 112,
  AOV_TEXT = 113,
  AOV_IMAGE_LAYER = 201,
  AOV_LIGHT_GROUP_LAYERS = 202,
  AOV_LIGHT_GROUPS = 203,
  AOV_LIGHT_MANAGER = 204,
};
enum : Int32 { kAovFilterDefault = 1, kAovFilterOwn = 2 };
// Core messages to the interactive view: an AOV's data type changed (the IPR event's
// kIprEventAovPixelTypeChanged, the AOV object as second value); an AOV was renamed (this
// object type's event, a record of the two name hashes that passes to the receiver).
enum : Int32 { kAovRenamedValue = 1068 };

// What the rename message carries: the hashes of the old and the new name.
struct AovRenameRecord {
  Int32 oldId = 0;
  Int32 newId = 0;
};

class OstrelAov : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelAov>(); }

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  void Free(GeListNode* node) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) override;

  // Data type, expression and filter from the registry entry of the object's name.
  virtual void ApplyAovDefaults(BaseObject* op);

private:
  void ShareExpression(BaseObject* op);
  String _lastName;
};
