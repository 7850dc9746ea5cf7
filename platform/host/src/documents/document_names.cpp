// Elements looked up by name (document_names_internal.h).
#include "document_names_internal.h"

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_general.h"

namespace hostapp {
namespace {

int ObjectsNamed(const BaseObject* op, const String& name) {
  int count = 0;
  for (; op; op = op->GetNext()) count += (op->GetName() == name ? 1 : 0) + ObjectsNamed(op->GetDown(), name);
  return count;
}

int MaterialsNamed(const BaseDocument* doc, const String& name) {
  int count = 0;
  for (const BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
    count += material->GetName() == name ? 1 : 0;
  return count;
}

}  // namespace

void WarnSharedName(const BaseDocument* doc, const BaseList2D* found, const std::string& where) {
  if (!doc || !found) return;
  const String name = found->GetName();
  const bool object = dynamic_cast<const BaseObject*>(found) != nullptr;
  const bool material = dynamic_cast<const BaseMaterial*>(found) != nullptr;
  if (!object && !material) return;
  const int count = object ? ObjectsNamed(doc->GetFirstObject(), name) : MaterialsNamed(doc, name);
  if (count < 2) return;
  GePrint(String("Warning: " + where + ": " + std::to_string(count) + (object ? " objects" : " materials") +
                 " are named \"" + name.GetUtf8() + "\"; the first is taken"));
}

}  // namespace hostapp
