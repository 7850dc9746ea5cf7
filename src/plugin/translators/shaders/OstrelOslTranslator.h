// OSL shader node (graph-view operator 1050718) → renderer "osl" node.
//
// The core reads the node's "code" when it is set and gives the node one "param_" parameter
// per shader input. The code is set on a core thread (the caller waits) when the node is
// made and again after every update in the interactive renderer, always before the
// parameters are exported in that pass. The default export then writes the host values of
// exactly those parameters, listed by the translator's own OSLTranslatorUtil.
// Dirty state: the base's (the element's data). No motion keys.
#pragma once
#include "plugin/shader/osl/OSLTranslatorUtil.h"
#include "plugin/translators/shaders/AbstractOstrelShaderTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class OstrelOslTranslator : public AbstractOstrelShaderTranslator {
public:
  OstrelOslTranslator(BaseList2D* element, RenderContext* context);
  OstrelOslTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context);

  const char* GetNodeEntryName() override { return EntryNames::kOsl; }
  TranslatorUtil* GetTranslatorUtil() override { return &_oslUtil; }
  // Makes the node and sets its code.
  OtNode* CreateNode() override;
  // The parameter list is read again from the node after its code is set again.
  void OnUpdated() override;

private:
  void SetCode();

  OSLTranslatorUtil _oslUtil;
};
