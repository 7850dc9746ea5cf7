// The particles of one X-Particles group (its group object, 1029007) as a child of the
// emitter's XPTranslator: only that group's particles, with the group object's object tag
// and materials, falling back to the emitter's where the group object has none. A group
// translator made for a group object met in the scene has no emitter and stays disabled:
// groups render only through their emitter.
#pragma once
#include "plugin/translators/particles/XPTranslator.h"

class XPGroupTranslator : public XPTranslator {
public:
  XPGroupTranslator(BaseList2D* element, RenderContext* context);

  void SetParent(XPTranslator* parent) { _parent = parent; }
  XPTranslator* GetParent() const { return _parent; }

  bool IsEnabled() override;
  bool RefreshElement() override;
  void SetOverrideObject(BaseObject* object) override;
  void ClearOverrideObject() override;
  BaseTag* GetHostObject(bool useOverride) override;
  void Init() override;
  void FindXPMaterials() override;
  void CollectTextureTags(std::vector<BaseTag*>& tags) override;
  void BuildMaterialAssignment(MaterialAssignment& record, bool firstBuild, bool report) override;
  void CollectAssignedMaterials(std::vector<BaseList2D*>& unrestricted, std::vector<BaseList2D*>& restricted,
                                std::vector<BaseList2D*>* displacement, BaseObject* lastObject) override;

private:
  XPTranslator* _parent = nullptr;  // the emitter's translator, which owns this one through its links
};
