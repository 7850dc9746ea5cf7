// The parameters a loaded document stated of its elements: a save keeps them as the user wrote
// them, a value equal to what a new element holds too, where it leaves out other such values.
#pragma once
#include <vector>

#include "c4d_types.h"

#pragma GCC visibility push(default)  // the SDK classes keep their exported visibility
class BaseList2D;
#pragma GCC visibility pop

namespace host_documents_json {

// Notes that the document the element was loaded from stated its parameters `ids` (in any
// order; all of an element's at once, so that the table is searched once per element).
void NoteStatedValues(BaseList2D* element, std::vector<Int32> ids);
// The parameters the element's document stated, sorted; empty for an element no document
// stated any of (one made in the session, or a copy).
std::vector<Int32> StatedValuesOf(const BaseList2D* element);

}  // namespace host_documents_json
