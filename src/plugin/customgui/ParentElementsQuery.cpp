#include "plugin/customgui/ParentElementsQuery.h"

namespace {
constexpr Int32 kParentQueryMessage = 30;
constexpr Int32 kRecordEntry = 2;
}  // namespace

std::vector<BaseList2D*> QueryParentElements(GeDialog* parent, Int32 gadgetId, DescID* id) {
  std::vector<BaseList2D*> elements;
  if (!parent) return elements;
  ParentElementsRecord record;
  BaseContainer query(kParentQueryMessage);
  query.SetInt32(BFM_ACTION_ID, gadgetId);
  query.SetInt32(BFM_ACTION_VALUE, kParentQueryMessage);
  query.SetVoid(kRecordEntry, &record);
  BaseContainer result;
  parent->Message(query, result);
  for (Int32 index = 0;; ++index) {
    if (!record.elements.GetDataPointer(index)) break;
    BaseList2D* element = record.elements.GetLink(index, nullptr);
    if (!element) break;
    elements.push_back(element);
  }
  if (id) *id = record.id;
  return elements;
}
