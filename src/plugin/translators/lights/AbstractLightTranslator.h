// The base of every light translator: renderer lights, host lights, the sky and mesh-light
// tags. Subclasses say where the light's settings live through the light operations
// (GetLightObject … GetLightFilterList); everything else here reaches the light only through
// them. Shared export: motion-key matrices, the renderable test, black-body temperature,
// light filters, the shutter, the scene-scale compensation of distance-dependent lights and
// the light group, a colour-correction node in front of a colour input and the emission
// shader a mesh light puts on its geometry. Dirty state read: the framework's, the dirty
// counts of listed selection objects, the matrix, the filters' own dirty state and (for the
// subclasses) the colour-correction settings. Motion keys: "matrix".
// Dirty bits are the framework's: an edited selection of the light links, a filter that
// changed and a changed colour correction are data changes (kDirtyData, 0x1), a move is a
// transformation change (kDirtyMatrix, 0x2); read the other way round, a light would only be
// moved when its links changed.
#pragma once
#include <map>

#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/documents/LightSettingIds.h"

class AbstractLightTranslator : public AbstractTranslator {
public:
  using LinkCountMap = std::map<BaseList2D*, UInt32>;

  AbstractLightTranslator(const char* className, BaseList2D* element, RenderContext* context);
  ~AbstractLightTranslator() override = default;

  // ---- Light operations. ----
  virtual BaseList2D* GetLightObject() { return GetElement(); }
  virtual BaseContainer* GetLightData();
  virtual bool IsMeshLight() { return false; }
  // IsMeshLight as every shape's light-link test asks it: answered once and kept, like the
  // dirty state, until the next InvalidateDirtyState.
  bool IsMeshLightForDirtyTest();
  virtual BaseObject* GetMeshLightObject(bool useOverride) {
    (void)useOverride;
    return nullptr;
  }
  // 0 include, 1 exclude; any other value reaches nothing.
  virtual Int32 GetLightLinkMode() { return 1; }
  virtual InExcludeData* GetLightLinkList() { return nullptr; }
  virtual InExcludeData* GetLightFilterList();
  virtual void ExportLightFilters();
  virtual void ExportAovLightGroup(BaseList2D* element);
  // Makes the mesh glow with the light's colour and strength through a "standard_surface"
  // named after the light node; emit off leaves it dark and hides the mesh from the camera.
  virtual void CreateEmissionShader(OtNode* mesh, bool emit, bool override, Float32 intensity, Float32 exposure);

  // ---- Framework operations. ----
  bool IsEnabled() override;
  Int32 GetObjectKind() const override { return kObjectKindLight; }
  void Init() override;
  void EnsureNode() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;
  bool NeedsPolling() override { return _needsPolling; }
  void InvalidateDirtyState() override;

  // ---- Shared steps for subclasses. ----
  void ExportTemperature(const BaseContainer* data);
  // A "color_correct" node between the colour parameter and what feeds it.
  void ExportColorCorrect(const char* param);
  // Whether the colour-correction settings changed since StoreColorCorrectSnapshot (asked
  // only once the data bit is set).
  bool IsColorCorrectChanged();
  void StoreColorCorrectSnapshot();
  // What a renderer light object links to one of its colour parameters: the texture shader
  // in texture mode, the material in material mode; null for a constant.
  static BaseList2D* GetLightParameterShader(BaseList2D* object, Int32 paramId);

  void SetLinkCheckGuard(bool on) { _linkCheckGuard = on; }
  bool IsLinkCheckGuarded() const { return _linkCheckGuard; }
  void SetMeshSourceTranslator(AbstractTranslator* translator) { _meshSourceTranslator = translator; }
  AbstractTranslator* GetMeshSourceTranslator() const { return _meshSourceTranslator; }
  OtNode* GetMultiplyNode() const { return _multiplyNode; }
  OtNode* GetColorCorrectNode() const { return _colorCorrectNode; }

protected:
  BaseDocument* LightDocument() const;

private:
  void DestroyMultiplyNode();

  bool _linkCheckGuard = false;
  Int32 _meshLightAnswer = -1;  // IsMeshLightForDirtyTest: -1 not asked yet, else 0 or 1
  AbstractTranslator* _meshSourceTranslator = nullptr;
  LinkCountMap _linkCounts;
  OtNode* _multiplyNode = nullptr;  // belongs to the universe
  bool _needsPolling = false;
  OtNode* _colorCorrectNode = nullptr;  // belongs to the universe
  BaseContainer _colorCorrectSnapshot;
};

