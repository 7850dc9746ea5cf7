// Instance objects (5126) → the referenced object drawn again at the instance's place, in one
// of three modes chosen at every Init:
// - 0, reference: a "ginstance" node pointing at the node of the referenced object's own
//   translator, and one InstanceSubTranslator ("ginstance") per further shape of the
//   referenced hierarchy (descendants, generator children, nested instances), each with the
//   combined matrix; lights of the hierarchy are copied and moved;
// - 1, render copy: when referencing cannot reproduce the instance (hidden sources, cages of
//   generators, deformers), a copy of its geometry rendered through a generator translator;
// - 2, multi-instance: no node of its own (one instancer carries every instance matrix).
// Names: "/" + the instance's path + "|" + the referenced object's path.
// Dirty state: the geometry base's; a changed referenced or instanced translator marks the
// instance (matrix bit for a moved one, data bit otherwise). Loops of instance objects are
// cut with one renderer warning; a looping instance renders nothing.
// Owned: the light copies and render copies (host objects), freed at the next Init and at
// destruction; sub-translators and copy generators belong to the graph through their links.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugin/translators/geometry/AbstractGeometryTranslator.h"

class ObjectGeneratorTranslator;
class OstrelInstancer;
struct BoundingBox;

// One instanced translator of the referenced hierarchy.
struct InstanceRecord {
  AbstractTranslator* translator = nullptr;  // linked without propagation
  Matrix matrix;                              // relative to the instance
  // How the object was reached: (object, root of its level), then one pair per enclosing
  // nested instance object.
  std::vector<std::pair<BaseObject*, BaseObject*>> path;
};

class InstanceTranslator : public AbstractGeometryTranslator {
public:
  InstanceTranslator(BaseList2D* element, RenderContext* context);
  ~InstanceTranslator() override;

  bool IsEnabled() override;
  String GetElementName() override;
  BaseObject* GetPolygonObject(Int32 index) override;
  bool IsVolume() const override;
  void Init() override;
  void RemoveLinked(AbstractTranslator* translator) override;
  void CollectSubTranslators(TranslatorList& translators) override;
  bool IsMotionBlurred() override;
  String GetElementPath() override;
  std::string GetNameSuffix() override { return nodeName; }
  OtNode* GetNode() const override;
  OtNode* CreateNode() override;
  void EnsureNode() override;
  void ClearLinked() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void CollectNodeIds(std::set<Int32>& ids) override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override;
  void PreExport() override;
  void Export(Int32 step) override;
  void CollectNodes(std::set<OtNode*>* nodes) override;
  Float GetUnitScale() override;
  void ExportUserIds(Int32 key) override;

  // ---- Shading: the materials nearest to the instanced geometry win. ----
  void BuildMaterialAssignment(MaterialAssignment& record, bool firstBuild, bool report) override;
  void CollectAssignedMaterials(std::vector<BaseList2D*>& unrestricted, std::vector<BaseList2D*>& restricted,
                                std::vector<BaseList2D*>* displacement, BaseObject* lastObject) override;
  void CollectInheritedShaderTags(std::vector<BaseTag*>& tags) override;
  void SetShader() override;
  void ExportShading() override;

  // ---- Light links of the copied lights. ----
  // Entries of a copied light's link list that name objects of the referenced hierarchy:
  // object -> link flags.
  using InstancedLightLinks = std::map<BaseObject*, Int32>;
  virtual const InstancedLightLinks* GetInstanceLightLinks(AbstractLightTranslator* light);
  bool GetLightLinkFlags(AbstractLightTranslator* light, bool& lit, bool& shadowed, bool& forced) override;

  // ---- Instance operations. ----
  virtual bool IsPrimaryInstance() { return true; }
  virtual BaseObject* GetInstancedObject();
  virtual AbstractTranslator* GetInstancedTranslator();
  virtual bool NeedsRenderCopy();
  // Grows the box by the instanced object's extents where this instance places it (the
  // instance's matrix; a further shape of the hierarchy at its own); nothing without one.
  virtual void ComputeBounds(BoundingBox& box);

  // The object the instance (or, with the flag, its override object) links.
  BaseObject* GetReferencedObject(bool useOverride);
  // The first object of the link chain that is not an instance object; null for a chain
  // that loops without passing the start.
  BaseObject* GetFinalReferencedObject(bool useOverride);
  void CollectAllInstanceRecords();

  Int32 GetInstanceMode() const { return instanceMode; }
  const std::vector<InstanceRecord>& GetInstanceRecords() const { return instanceRecords; }
  ObjectGeneratorTranslator* GetRenderCopyGenerator() const { return renderCopyGenerator; }
  const std::vector<BaseObject*>& GetOwnedObjects() const { return ownedObjects; }
  OstrelInstancer* GetInstancer() const { return instancer.get(); }

  // The instance object's global matrix without the instanced translator's own scale: the
  // records carry their translators' scales themselves, and a mesh below a procedural has none.
  Matrix GetPlacementMatrix() const;

  // M relative to root q (p: the object M belongs to).
  static Matrix RelativeMatrix(const Matrix& m, BaseObject* p, BaseObject* q);
  static Matrix ObjectRelativeMatrix(BaseObject* p, BaseObject* q);

protected:
  // Constructor of the sub-translator's level.
  InstanceTranslator(const char* className, BaseList2D* element, RenderContext* context);

  void CollectInstanceRecords(BaseObject* p, BaseObject* q, const Matrix& parent,
                              const std::vector<std::pair<BaseObject*, BaseObject*>>& path, bool children,
                              std::vector<BaseObject*>& nestedPath);
  void FreeOwnedObjects(bool refresh);
  void BuildRenderCopy();
  void ResolveNestedInstances(BaseObject* object, BaseDocument* doc);
  // Returns the copy's light translator when it is a mesh light.
  AbstractLightTranslator* CopyLight(const InstanceRecord& record);
  // Moves the copy's link entries aimed at the referenced hierarchy into instancedLightLinks.
  void CollectInstancedLightLinks(AbstractTranslator* light, BaseDocument* doc);
  // Multi-instances: the instancer and its instance list, and one export step of it.
  void EnsureInstancer();
  void ExportMultiInstance(Int32 step);
  // The instance objects between the referenced and the final referenced object.
  std::vector<BaseObject*> ChainObjects();
  // Materials from the object up its logical parents to the root (inclusive); true once the
  // record has a shader.
  bool AssignUpTo(BaseObject* object, BaseObject* root, MaterialAssignment& record,
                  const std::vector<std::string>& names, BaseObject* poly);
  // Materials of the instance object, then of its ancestors, until the record has a shader.
  void AssignFromInstance(MaterialAssignment& record, const std::vector<std::string>& names, bool report,
                          BaseObject* poly);

  ObjectGeneratorTranslator* renderCopyGenerator = nullptr;
  std::vector<InstanceRecord> instanceRecords;
  std::vector<BaseObject*> ownedObjects;
  Int32 instanceMode = 0;
  std::unique_ptr<OstrelInstancer> instancer;
  std::string nodeName;
  std::string childNamePrefix;
  bool isMeshLightGeometry = false;
  std::map<AbstractLightTranslator*, InstancedLightLinks> instancedLightLinks;

private:
  bool _loopWarned = false;
  friend class InstanceSubTranslator;
};
