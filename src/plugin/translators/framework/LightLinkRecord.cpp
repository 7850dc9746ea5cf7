/*
 * Copies a set of nodes into a newly allocated renderer array, giving null when the allocation
 * fails.
 */
#include "plugin/translators/framework/LightLinkRecord.h"

OtArray* LightLinkRecord::NodeArray(const std::set<OtNode*>& nodes) {
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(nodes.size()), 1, OX_TYPE_NODE);
  if (!array) return nullptr;
  uint32_t index = 0;
  for (OtNode* node : nodes) OxArraySetPtr(array, index++, node);
  return array;
}
