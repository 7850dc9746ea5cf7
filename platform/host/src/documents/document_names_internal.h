// Elements looked up by name in documents and edits: a name two elements share is said where
// it is used, since the first one found is taken.
#pragma once
#include <string>

#pragma GCC visibility push(default)  // the SDK classes keep their exported visibility
class BaseDocument;
class BaseList2D;
#pragma GCC visibility pop

namespace hostapp {

// When other objects (for an object found) or materials (for a material) of the document share
// the name of the element a lookup found, one console line naming the place, the name and the
// count: "Warning: edits[0].material: 2 materials are named "Red"; the first is taken".
void WarnSharedName(const BaseDocument* doc, const BaseList2D* found, const std::string& where);

}  // namespace hostapp
