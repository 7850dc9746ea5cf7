// Custom-AOV tag (1036856) on a shape → an "aov_write_float" / "_int" / "_rgb" / "_rgba"
// node that writes the AOV named by the tag from the node of the element the tag links
// ("aov_input") and passes the shape's shading through ("passthrough"). The shape makes one
// per tag and chains them: each wrapper's input shader is the previous node.
//
// Everything is written at step 0; no motion keys. Dirty state: the tag base's.
#pragma once
#include "plugin/translators/tags/AbstractTagTranslator.h"

class OstrelCustomAOVTagTranslator : public AbstractTagTranslator {
public:
  OstrelCustomAOVTagTranslator(BaseList2D* tag, RenderContext* context)
      : OstrelCustomAOVTagTranslator("OstrelCustomAOVTagTranslator", tag, context) {}

  bool IsEnabled() override { return GetElement() && AbstractTagTranslator::IsEnabled(); }
  // The framework's initialisation (link parameters of the entry) does not apply.
  void Init() override {}
  // The owner object's path, "/" and the AOV name.
  String GetElementPath() override;
  const char* GetNodeEntryName() override;
  void PrepareMotionKeys(Int32 keyCount) override { (void)keyCount; }
  void Export(Int32 step) override;

  // The shading node passed through; not owned.
  void SetInputShader(OtNode* shader) { _inputShader = shader; }
  OtNode* GetInputShader() const { return _inputShader; }
  virtual String GetAovName();
  virtual bool GetBlendOpacity();
  // The element whose node feeds the AOV; none for masks.
  virtual BaseList2D* GetAovInputElement();

protected:
  OstrelCustomAOVTagTranslator(const char* className, BaseList2D* tag, RenderContext* context);
  // The custom AOV part of every export (passthrough, name, input, blend opacity).
  void ExportAovWrite();

private:
  OtNode* _inputShader = nullptr;
};
