/*
 * Sets up a scene export that writes just the given materials. The constructor registers them as
 * selected objects, and CreateTranslators later turns that selection into translators.
 */
#include "plugin/export/OstrelMaterialOscExporter.h"

#include <algorithm>

#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/util/documents/MaterialQueries.h"

OstrelMaterialOscExporter::OstrelMaterialOscExporter(const Filename& file, const std::vector<BaseMaterial*>& materials)
    : _materials(materials) {
  SetOptions(file, OscSceneFormatId(), true, false, false, false, false, false);
  SetNodeMask(false, false, false, false, true, false, false, false, false, false, false);
  SetFrameRange(0, 0, 1, 0);
  SetExportPerObject(false);
  for (BaseMaterial* material : _materials) AddSelectedObject(material, false);
  SetDocument(nullptr, false);
}

void OstrelMaterialOscExporter::CreateTranslators() {
  // Sorts a copy, leaving the selection untouched; elements that NameLess ranks equal keep their
  // relative order.
  std::vector<BaseList2D*> elements(_selectedObjects.begin(), _selectedObjects.end());
  std::stable_sort(elements.begin(), elements.end(), NameLess);
  RenderContext* context = GetContext();
  for (BaseList2D* element : elements) {
    // Objects are left out, and an element the context already has a translator for is not given a
    // second one.
    if (element->IsInstanceOf(Obase) || context->FindTranslator(element)) continue;
    AddTranslator(CreateTranslator(element, context, true));  // the translation graph owns it
  }
}

void OstrelMaterialOscExporter::BeginSession() {
  SceneExporter::BeginSession();
  GetContext()->SetShaderGraphExport(true);
}
