// Procedural objects (1032509) → one renderer procedural node: "procedural" loading a scene
// file (type 1), or the procedural entry the type names ("alembic", "usd" or any entry of
// the procedural registry) with its parameters from the object. On top: namespace,
// visibility mask, shading switches, attribute text, light groups and an operator (a linked
// operator object, or an operator network built from the object's parameter overrides).
//
// Dirty state: a change of the resolved file, the namespace, an entry parameter, a flag or
// the override list sets 0x4000 (the node is made anew); a change of the mapped frame, of
// the linked operator or of an override's linked object sets the data bit (re-export).
// Motion keys: the geometry base's matrices; everything else is written at key 0.
// Owned: the temporary operator object of the overrides (freed before it is rebuilt and at
// destruction).
#pragma once
#include <string>
#include <vector>

#include "c4d_basecontainer.h"
#include "plugin/translators/geometry/AbstractGeometryTranslator.h"

class OstrelProceduralTranslator : public AbstractGeometryTranslator {
public:
  OstrelProceduralTranslator(BaseList2D* element, RenderContext* context);
  ~OstrelProceduralTranslator() override;

  bool IsEnabled() override;
  void Init() override;
  void DisconnectNode() override;
  void EnsureNode() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;
  Float GetUnitScale() override;
  bool ValidateShader(AbstractTranslator* shader, bool report) override;
  void SetShader() override;
  void ExportLightGroups() override;

  // The renderer visibility mask of the object's switches; 0 when it takes no part in
  // rendering.
  virtual Int32 ComputeVisibility();

  // The operator object built from the override list: a "merge" operator node at the root
  // and one "set_parameter" node per override. Null without overrides. Owned by the caller.
  static BaseObject* CreateOverrideOperatorObject(BaseObject* object, RenderContext* context);

  BaseObject* GetOverrideOperatorObject() const { return _overrideOperator; }

private:
  Int32 GetType();
  void CollectFlagValues(std::vector<Int32>& values);
  void SnapshotOverrides(BaseContainer& target);
  void SnapshotEntryParameters(BaseContainer& target);
  std::vector<Int32> OverrideDirtyCounts();
  void CollectTeamRenderAssets();
  std::string FindInSearchFolders(const std::string& path);
  OtNode* BuildOverrideOperator();
  void FreeOverrideOperator();
  void ExportFileProcedural(OtNode* node);
  void ExportEntryProcedural(OtNode* node, Int32 type);
  void ExportSwitches(OtNode* node);

  std::string _storedPath;
  String _storedNamespace;
  BaseContainer _entrySnapshot;
  BaseContainer _overrideSnapshot;
  BaseObject* _overrideOperator = nullptr;  // owned
  std::vector<Int32> _overrideDirtyCounts;
  Int32 _storedFrame = -1;
  BaseObject* _linkedOperator = nullptr;
  std::vector<Int32> _flagValues;
  std::string _entryName;
};

// A procedural's preview node as a render exports it: through the object's translator in a
// private render context; false when the object has no translator. Set as the procedural
// preview's translator export (procedural/ProceduralPreviewLoader.h) with the translators.
bool ExportProceduralPreviewNode(BaseDocument* doc, BaseObject* object, OtUniverse* universe, OtNode*& node);
