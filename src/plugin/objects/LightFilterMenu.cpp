/*
 * Turns a choice from a popup menu into a new light-filter material linked in the element's list.
 * ShowLightFilterMenu only picks the entry; AddLightFilterMaterial does the work and can be called
 * without the menu. The material is made in the active document.
 */
#include "plugin/objects/LightFilterMenu.h"

#include <string>
#include <vector>

#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/host/HostConversions.h"

namespace {
constexpr Int32 kFirstMenuId = 900000;
}  // namespace

void ShowLightFilterMenu(BaseList2D* element, Int32 listId) {
  if (!element) return;
  std::vector<C4DOxShaderInfo*> filters;
  C4DOxShaders::GetInstance(true)->CollectLightFilterShaders(filters);
  BaseContainer menu;
  // Each menu id is the base plus the filter's index, so the answer leads back to the filter:
  // 900002 gives index 2, the third one.
  for (size_t i = 0; i < filters.size(); ++i)
    menu.SetString(kFirstMenuId + static_cast<Int32>(i), String(filters[i]->name.c_str()));
  const Int32 answer = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu, POPUP_EXECUTECOMMANDS);
  const Int32 index = answer - kFirstMenuId;
  // A cancelled menu answers 0, which becomes a negative index and is rejected here.
  if (index < 0 || index >= static_cast<Int32>(filters.size())) return;
  AddLightFilterMaterial(element, listId, filters[index]->name.c_str());
}

void AddLightFilterMaterial(BaseList2D* element, Int32 listId, const char* entryName) {
  BaseDocument* doc = GetActiveDocument();
  if (!element || !doc || !entryName) return;
  doc->StartUndo();
  String owner = element->GetName();
  if (element->IsInstanceOf(Tbase))
    if (BaseObject* object = static_cast<BaseTag*>(element)->GetObject()) owner = object->GetName();
  const std::string base = StringToStdString(owner);
  // An owner "Key" and an entry "gobo" give "Key gobo"; an owner without a name gives just "gobo".
  const std::string name = base.empty() ? std::string(entryName) : base + " " + entryName;
  BaseMaterial* material = OstrelShaderNetwork::CreateMaterial(doc, String(name.c_str()), ParamIdHash(entryName),
                                                               String(entryName));
  if (material) {
    doc->AddUndo(UNDOTYPE_NEWOBJ, material);
    auto* list = static_cast<InExcludeData*>(
        GetOrCreateContainerCustomData(*element->GetDataInstance(), listId, CUSTOMDATATYPE_INEXCLUDE_LIST));
    if (list) list->InsertObject(material, 0);
  }
  doc->EndUndo();
}
