// Graph-view renderer shader node, or node of a node material's graph → the renderer node
// entry it stands for (the generic renderer-shader node, and every registered renderer
// shader or graph node without a translator of its own).
// Parameters: every exported parameter of the entry from the node's data (graph nodes:
// from its ports, through the graph exporter). On top:
// "image" registers its texture file and reads image sequences at the document's frame;
// "standard"/"standard_surface" subsurface radii are scaled to renderer units; "sky" takes
// its angles and axes from host-only settings; "distance" renders one sample in material
// previews. When a scene file is written for re-import, host-only settings go along as
// "c4d_" user constants.
// Dirty state: the element's data; an "image" also when the document frame moved and the
// file is a sequence. No motion keys.
#pragma once
#include "plugin/translators/shaders/AbstractOstrelShaderTranslator.h"

class OstrelShaderTranslator : public AbstractOstrelShaderTranslator {
public:
  OstrelShaderTranslator(BaseList2D* element, RenderContext* context);
  OstrelShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context);

  const char* GetNodeEntryName() override;
  void Init() override;
  void ComputeDirtyFlags() override;
  void Export(Int32 step) override;

  // The file the "image" node reads at the document's current time.
  Filename ResolveImageSequenceFilename();
  void ExportHostUserConstants();
  // Declares one "constant" user parameter by the host data type and sets its value.
  void DeclareUserConstant(Int32 hostType, const OstrelShaderParam& param, const char* name);

  const String& GetLastColorSpace() const { return _lastColorSpace; }

private:
  Int32 EntryTypeId() const;

  String _lastColorSpace;
};
