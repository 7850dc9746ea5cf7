/*
 * On initialisation, walks all descendants of the generator object and links a translator for each
 * one marked as generator input, making it if needed.
 */
#include "plugin/translators/geometry/PythonGeneratorTranslator.h"

#include "c4d_baseobject.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"

PythonGeneratorTranslator::PythonGeneratorTranslator(BaseList2D* element, RenderContext* context)
    : ObjectGeneratorTranslator(element, context) {
  AddClassName("PythonGeneratorTranslator");
}

void PythonGeneratorTranslator::Init() {
  ObjectGeneratorTranslator::Init();
  if (BaseObject* object = GetGeometryObject()) LinkInputTranslators(object);
}

void PythonGeneratorTranslator::LinkInputTranslators(BaseObject* object) {
  RenderContext* context = GetRenderContext();
  TranslationGraph* graph = GetGraph();
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) {
    if (child->GetNBit(NBIT_GENERATOR_INPUT)) {
      AbstractTranslator* translator = context ? context->FindTranslator(child) : nullptr;
      // A translator queued for removal is about to go, so linking it would not keep one in place;
      // a new one is made instead.
      if (!translator || (graph && graph->GetPendingChanges().IsQueuedForRemoval(translator)))
        translator = CreateTranslator(child, context, true);
      if (translator) AddLink(translator, false);
    }
    // Unmarked children are searched too, since an input may lie deeper.
    LinkInputTranslators(child);
  }
}
