// Texture tags (5616) that place a material with a projection → a projection shader
// ("c4d_texture_tag", or "c4d_texture_tag_rgba" when a shape asks for RGBA) whose "color" is
// fed by the material's shader (or an input a shape sets, or plain white in mask mode), with
// the projection, offsets, lengths, tiling, texture matrix and side. A tag whose mapping
// needs no projection (plain UV mapping at the full texture) is disabled, so that shapes take
// its material's shader directly.
// Dirty state: the tag base's; the matrix bit for another material or a changed reference
// pose switch or input, 0x4 for a material that needs rebuilding. Written at step 0; its
// host parameters carry motion keys.
#pragma once
#include <string>

#include "plugin/translators/tags/AbstractTagTranslator.h"

class BaseMaterial;

class TextureTagTranslator : public AbstractTagTranslator {
public:
  TextureTagTranslator(BaseList2D* element, RenderContext* context);

  bool IsEnabled() override;
  bool HasShaderClassification(Int32 bits) override;
  void Init() override;
  String GetElementPath() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;
  void FillMaterialInfo(void* info) override;
  void GetInput(AbstractTranslator*& translator, std::string& output) override;
  void SetInput(AbstractTranslator* translator, const std::string& output) override;

  // Whether a reference-pose tag of the tag's object is switched on.
  bool UsesReferencePositions();

private:
  BaseMaterial* TagMaterial();
  AbstractTranslator* MaterialTranslator();
  // Plain UV mapping at the full texture (needs no projection).
  bool IsPlainUvMapping();

  BaseMaterial* materialSnapshot = nullptr;  // not owned
  // The tag's material as read in the change scan numbered materialScan, for the tag then held
  // (see RenderContext): the enabled and dirty tests of one visit each ask for it. A later
  // scan takes it too while the tag's change stamp, its settings' count and the document's
  // material stamp are those it was read at (a material edited, added or removed raises the
  // last): every scan asks it of every texture tag.
  uint64_t materialScan = 0;
  const BaseList2D* materialScanTag = nullptr;
  BaseMaterial* materialInScan = nullptr;  // not owned
  UInt32 materialScanStamp = 0;
  UInt32 materialScanDirty = 0;
  UInt32 materialScanMaterials = 0;
  // The answer of IsPlainUvMapping for the tag and settings container then held, at the
  // container's change count plainUvDirty.
  const BaseList2D* plainUvTag = nullptr;
  const BaseContainer* plainUvData = nullptr;
  UInt32 plainUvDirty = 0;
  bool plainUv = false;
  bool referencePositions = false;
  AbstractTranslator* inputTranslator = nullptr;  // not owned
  std::string inputOutputName;
};
