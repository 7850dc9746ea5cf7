// The renderer sky object (1034624): the renderer's environment light, a "skydome_light"
// whose colour comes from a constant, a texture shader or a material (optionally a
// "physical_sky" and a "color_correct" stage). Its settings, their defaults and upgrades,
// description, enabling rules, reactions to edits, and the watch on a texture tag whose
// material then drives the sky colour. Its viewport picture is drawn by the scene hook
// (SkyViewport.h).
#pragma once
#include "c4d.h"
#include "plugin/util/documents/LightSettingIds.h"
#include "plugin/util/ids/RendererIds.h"

// Settings of the sky object; the settings every light shows are LightSettingIds.h's.
enum : Int32 {
  SKY_KIND = 14002,  // 0 skydome, 1 physical sky
  SKY_ATTRIBUTES = 14003,
  SKY_LEGACY_ENABLED = 14000,
  SKY_LEGACY_INTENSITY = 14001,
  SKY_CAMERA_ENABLED = 2001,
  SKY_COLOR_CORRECT_GROUP = 2201,
  SKY_PHYSICAL_GROUP = 1003,
  SKY_DOME_GROUP = 2200,
};
enum : Int32 { kSkyKindDome = 0, kSkyKindPhysical = 1 };

class OstrelSky : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelSky>(); }

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  void Free(GeListNode* node) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const override;
  Bool SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* bd, BaseDrawHelp* bh) override;
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) override;

  BaseMaterial* GetTextureMaterial() const { return _textureMaterial; }

private:
  Int32 _lastDirty = -1;
  BaseTag* _textureTag = nullptr;             // not owned
  BaseMaterial* _textureMaterial = nullptr;   // not owned
};

// Parameter ids of the sky colour and its shader-link companions.
Int32 SkyColorId();
