#include "plugin/translators/framework/CreateTranslator.h"

#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/framework/AbstractTranslator.h"

AbstractTranslator* CreateTranslator(BaseList2D* element, RenderContext* context, bool callInit) {
  if (!element) return nullptr;
  // Factories are asked outside the list's lock: a module may register meanwhile.
  for (const ModuleManager::FactoryEntry& entry : ModuleManager::GetInstance().GetFactories()) {
    AbstractTranslator* translator = entry.factory(element, context, entry.userData);
    if (!translator) continue;
    if (callInit) translator->Init();
    return translator;
  }
  return nullptr;
}
