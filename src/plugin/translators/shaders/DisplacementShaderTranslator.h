// Graph-view displacement node → a small chain of renderer nodes feeding a material's
// displacement. Normal mode: primary "rgb_to_float" of the height, after optional
// "subtract" (zero value) and "multiply" (scale) stages, with "rgb_to_float" converters for
// linked inputs. Vector mode: primary "vector_map", after a "space_transform" from world to
// object space when the map is in world space. The translator makes, links and destroys the
// auxiliary nodes itself.
// Dirty state: the element's data; a mode change re-creates the chain. No motion keys.
#pragma once
#include "plugin/translators/shaders/AbstractOstrelShaderTranslator.h"

class DisplacementShaderTranslator : public AbstractOstrelShaderTranslator {
public:
  DisplacementShaderTranslator(BaseList2D* element, RenderContext* context);
  DisplacementShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context);

  const char* GetNodeEntryName() override;
  void EnsureNode() override;
  void DisconnectNode() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  // Graph nodes only: the exporter takes the primary node.
  void PrepareMotionKeys(Int32 keyCount) override { AbstractShaderTranslator::PrepareMotionKeys(keyCount); }
  void Export(Int32 step) override;

  // Makes the auxiliary nodes the parameters need and destroys the others.
  void UpdateAuxiliaryNodes();

  // The auxiliary nodes, for inspection; null when absent.
  OtNode* GetSubtractNode() const { return _subtract; }
  OtNode* GetMultiplyNode() const { return _multiply; }
  OtNode* GetInputConverter() const { return _inputConverter; }
  OtNode* GetZeroValueConverter() const { return _zeroValueConverter; }
  OtNode* GetScaleConverter() const { return _scaleConverter; }
  OtNode* GetObjectSpaceConverter() const { return _objectSpaceConverter; }

private:
  Int32 Mode() const;
  void MakeAuxiliary(OtNode*& handle, const char* entry, const char* suffix);
  static void DestroyAuxiliary(OtNode*& handle);
  void DestroyAllAuxiliary();
  void ExportNormal(OtNode* node);
  void ExportVector(OtNode* node);

  Int32 _storedMode = -1;
  OtNode* _subtract = nullptr;
  OtNode* _multiply = nullptr;
  OtNode* _inputConverter = nullptr;
  OtNode* _zeroValueConverter = nullptr;
  OtNode* _scaleConverter = nullptr;
  OtNode* _objectSpaceConverter = nullptr;
};
