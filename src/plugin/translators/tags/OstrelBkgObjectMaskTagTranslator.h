// Object-mask tag on the sky or the background → a global AOV shader of the options node
// that writes the mask only where the background is seen: the AOV-write node's input is a
// "compare" of the shading-context state "sc" (a "state_int") with 2. The render job makes
// these for the environment objects' mask tags; the state and compare nodes belong to the
// translator (made with its node, destroyed by DisconnectNode).
#pragma once
#include "plugin/translators/tags/OstrelObjectMaskTagTranslator.h"

class OstrelBkgObjectMaskTagTranslator : public OstrelObjectMaskTagTranslator {
public:
  OstrelBkgObjectMaskTagTranslator(BaseList2D* tag, RenderContext* context)
      : OstrelObjectMaskTagTranslator("OstrelBkgObjectMaskTagTranslator", tag, context) {}
  ~OstrelBkgObjectMaskTagTranslator() override = default;

  OtNode* CreateNode() override;
  void DisconnectNode() override;
  void Export(Int32 step) override;

  OtNode* GetStateNode() const { return _stateNode; }
  OtNode* GetCompareNode() const { return _compareNode; }

private:
  OtNode* _stateNode = nullptr;    // belongs to the universe; destroyed by DisconnectNode
  OtNode* _compareNode = nullptr;  // the same
};
