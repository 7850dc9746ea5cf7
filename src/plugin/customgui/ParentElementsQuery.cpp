/*
 * Sends the parent dialog a message that holds the address of a local record, then copies the
 * element pointers out of that record.
 */
#include "plugin/customgui/ParentElementsQuery.h"

#include "c4d_customguiplugin.h"

std::vector<BaseList2D*> QueryParentElements(GeDialog* parent, Int32 gadgetId, DescID* id) {
  std::vector<BaseList2D*> elements;
  if (!parent) return elements;
  CustomGuiElementQuery record;
  BaseContainer query(CUSTOMGUI_QUERY_ELEMENTS);
  query.SetInt32(BFM_ACTION_ID, gadgetId);
  query.SetInt32(BFM_ACTION_VALUE, CUSTOMGUI_QUERY_ELEMENTS);
  query.SetVoid(CUSTOMGUI_QUERY_RECORD, &record);
  BaseContainer result;
  parent->Message(query, result);
  for (Int32 index = 0;; ++index) {
    if (!record.elements.GetDataPointer(index)) break;
    BaseList2D* element = record.elements.GetLink(index, nullptr);
    if (!element) break;
    elements.push_back(element);
  }
  // Not reached without a parent, in which case the caller's id keeps its old value.
  if (id) *id = record.id;
  return elements;
}
