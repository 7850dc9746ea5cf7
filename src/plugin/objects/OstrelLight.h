// The renderer light object (1030424): one renderer light entry chosen under 101, the
// parameters of every light entry side by side in its container, its own settings
// (viewport preview, display length, colour temperature, light filters, target), the
// upgrades of older documents, renaming after its type, its viewport drawing and handles,
// and the hidden host light that lights the host's viewport in its place.
#pragma once
#include "plugin/objects/AbstractOstrelNode.h"
#include "plugin/util/documents/LightSettingIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelLight : public AbstractOstrelNode {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelLight>(); }

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags, AliasTrans* trans) const override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool IsInstanceOf(const GeListNode* node, Int32 type) const override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const override;
  Bool SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* bd, BaseDrawHelp* bh) override;
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) override;
  Int32 GetHandleCount(const BaseObject* op) const override;
  void GetHandle(BaseObject* op, Int32 i, HandleInfo& info) override;
  void SetHandle(BaseObject* op, Int32 i, Vector p, const HandleInfo& info) override;

  Int32 GetNodeTypeParameterId() const override { return OSTREL_LIGHT_TYPE; }
  AbstractOxNodeEntries* GetNodeEntries() const override;
  EntryNameList GetDescriptionEntryNames(const BaseObject* op) const override;
  void InitDefaults(BaseObject* op) const override;

  Float GetDisplayScale() const { return _displayScale; }
  void SetDisplayScale(Float scale) { _displayScale = scale; }

private:
  // Viewport drawing (OstrelLightDrawing.cpp).
  void UpdateDisplayScale(BaseObject* op, BaseDraw* bd);
  void DrawLightShape(BaseObject* op, BaseDraw* bd);

  Float _displayScale = 1.0;
  Int32 _meshStamp = 0;
};

// The entry name of a light type ("point_light", ...), or the registry's name for others.
const char* LightEntryName(Int32 type);
// The id of a renderer parameter of a light entry ("<entry>.<parameter>"), the entry by its type
// or by its name.
Int32 LightParamId(Int32 type, const char* parameter);
Int32 LightParamId(const char* entry, const char* parameter);

// Creates a light of a type in the document (as the light command does) and selects it.
BaseObject* CreateLightOfType(BaseDocument* doc, Int32 type);
// "Ostrel " and the type's entry name, made unique among the document's objects.
void SetDefaultLightName(BaseObject* light, Int32 type);
// The colour a light shows: its colour, or its temperature's (times the colour when asked).
Vector GetLightDisplayColor(const BaseContainer& data, Int32 colorId);
// Turns the light's Z axis towards its target object.
void AimLightAtTarget(BaseObject* light);
