// Hair objects (1017305) → "curves": one curve per guide the hair library generates for
// rendering, each with its first and last point repeated, a radius per guide point from the
// hair material's thickness (or a default taper), and on request curve ids and root UVs.
// Points are written in world space (the node's matrix stays the identity). A hair object
// that generates geometry also renders it through a child generator translator.
// Strands live for one export pass: generated in PrepareMotionKeys (again per step with
// several motion keys) and released after Export and at the snapshot; strands taken from the
// hair video post belong to it.
// Dirty state: the geometry base's, and the data bit for any change of the hair object.
// Motion keys: "points" (every key of the render).
#pragma once
#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class HairGuides;
class HairMaterialData;
class ObjectGeneratorTranslator;

class HairTranslator : public AbstractGeometryTranslator {
public:
  HairTranslator(BaseList2D* element, RenderContext* context);
  ~HairTranslator() override;

  BaseObject* GetPolygonObject(Int32 index) override;
  bool IsGenerated() const override { return true; }
  void Init() override;
  void RemoveLinked(AbstractTranslator* translator) override;
  Int32 GetTagNodeEntryId() override;
  bool IsMotionBlurred() override;
  void EnsureNode() override;
  Matrix GetGlobalMatrix() override { return Matrix(); }
  OtNode* AssignDefaultShader() override;
  void StoreDirtySnapshot() override;
  TagTranslatorUtil* GetTagTranslatorUtil() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return EntryNames::kCurves; }
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;

  // Every curve starts and ends with a repeated point.
  virtual bool RepeatsEndPoints() { return true; }

  bool LockHairObject(BaseObject* object);
  void LoadHair(BaseObject* object);
  void TakeVideoPostHair(BaseObject* object);
  void ReleaseHairData();
  void ExportStrands(Int32 step);
  void ExportCurveIds();
  void ExportRootUVs();

  ObjectGeneratorTranslator* GetGeneratorTranslator() const { return generatorTranslator; }
  const HairGuides* GetHairGuides() const { return hairGuides; }

private:
  BaseObject* HairObject();

  HairGuides* hairGuides = nullptr;
  HairMaterialData* hairRenderData = nullptr;
  bool ownsHairData = false;
  ObjectGeneratorTranslator* generatorTranslator = nullptr;  // the graph's
  UInt32 _snapshotHairDirty = 0;
};
