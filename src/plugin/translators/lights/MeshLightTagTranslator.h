// Mesh-light tags (1032418) → a "mesh_light" whose "mesh" is the tagged object's "polymesh"
// node, with the mesh made to glow through an emission shader. The tag's settings are the
// light's; the light follows the tagged object's matrix and its enabled state.
//
// It follows its tag when the owner object is replaced (undo, a rebuilt generator cache): the
// tag is found again on the object now at the owner link, as the n-th tag of its type.
// Dirty state: the light base's, and the data bit when the mesh's translator changed. Motion
// keys: "matrix" (the owner object's).
#pragma once
#include "plugin/translators/lights/AbstractLightTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class BaseLink;

class MeshLightTagTranslator : public AbstractLightTranslator {
public:
  MeshLightTagTranslator(BaseList2D* element, RenderContext* context);
  ~MeshLightTagTranslator() override;

  bool RefreshElement() override;
  void Init() override;
  void ExportObjectTagParameters(uint8_t motionKeys) override { (void)motionKeys; }
  void ExportUserIds(Int32 key) override { (void)key; }
  String GetElementPath() override;
  void GetStepMatrix(Int32 key) override;
  TranslatorUtil* GetTranslatorUtil() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return EntryNames::kMeshLight; }
  void Export(Int32 step) override;

  BaseList2D* GetLightObject() override { return GetMeshLightObject(false); }
  BaseContainer* GetLightData() override;
  bool IsMeshLight() override { return true; }
  BaseObject* GetMeshLightObject(bool useOverride) override;
  Int32 GetLightLinkMode() override;
  InExcludeData* GetLightLinkList() override;

  AbstractTranslator* GetMeshTranslator() const { return _meshTranslator; }
  Int32 GetTagIndex() const { return _tagIndex; }

private:
  AbstractTranslator* _meshTranslator = nullptr;  // not owned
  BaseObject* _owner = nullptr;                   // not owned
  BaseLink* _ownerLink = nullptr;                 // owned
  Int32 _tagIndex = 0;
  Int32 _tagType = 0;
  bool _noDocument = false;
};
