// A colour parameter of a renderer light or sky fed through its shader-link state, as the
// shader-link gadget leaves it: a texture shader of the element's own list linked in texture
// mode, whose translator stands for a renderer node the test made.
#pragma once
#include "c4d.h"
#include "c4d_baseshader.h"
#include "plugin/util/documents/ObjectSubContainer.h"
#include "support/TranslatorFixture.h"

namespace shader_linked_colour {

// The translator of the linked shader: its node is the test's.
class LinkedNodeTranslator : public translator_fixture::TestTranslator {
public:
  LinkedNodeTranslator(BaseList2D* shader, RenderContext* context, OtNode* node)
      : TestTranslator(shader, context, "image"), node_(node) {}
  OtNode* GetNode() const override { return node_; }

private:
  OtNode* node_;
};

// Links the element's colour parameter (by id) to the node through the element's state;
// answers the shader made for it.
inline BaseShader* FeedColour(BaseList2D* element, Int32 colorId, OtNode* node, TranslationGraph& graph,
                              RenderContext& context) {
  BaseShader* shader = BaseShader::Alloc(Xbitmap);
  element->InsertShader(shader);
  BaseContainer* state = GetObjectSubContainer(element->GetDataInstance(), colorId, true);
  state->SetInt32(101, 2);  // texture
  state->SetLink(103, shader);
  graph.AddTranslator(new LinkedNodeTranslator(shader, &context, node));
  return shader;
}

}  // namespace shader_linked_colour
