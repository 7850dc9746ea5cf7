/*
 * Offers the element to each module's factory in turn; the first translator returned wins, so
 * module order decides. Null means no element or no taker, and Init runs only on request.
 */
#include "plugin/translators/CreateTranslator.h"

#include "plugin/registry/ModuleManager.h"
#include "plugin/translators/AbstractTranslator.h"

AbstractTranslator* CreateTranslator(BaseList2D* element, RenderContext* context, bool callInit) {
  if (!element) return nullptr;
  for (const auto& module : ModuleManager::GetInstance()) {
    TranslatorFactory factory = module ? module->GetTranslatorFactory() : nullptr;
    if (!factory) continue;
    AbstractTranslator* translator = factory(element, context, module->GetFactoryUserData());
    if (!translator) continue;
    if (callInit) translator->Init();
    return translator;
  }
  return nullptr;
}
