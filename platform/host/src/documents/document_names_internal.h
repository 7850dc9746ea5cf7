// Elements looked up by name in documents and edits: a name two elements share is said where
// it is used, since the first one found is taken.
#pragma once
#include <map>
#include <string>

#pragma GCC visibility push(default)  // the SDK classes keep their exported visibility
class BaseDocument;
class BaseList2D;
class BaseObject;
class BaseTag;
class GvNode;
class String;
#pragma GCC visibility pop

namespace hostapp {

// When other objects (for an object found) or materials (for a material) of the document share
// the name of the element a lookup found, one console line naming the place, the name and the
// count: "Warning: edits[0].material: 2 materials are named "Red"; the first is taken".
void WarnSharedName(const BaseDocument* doc, const BaseList2D* found, const std::string& where);

// Calls f on `first`, the elements after it and, depth first, those below each.
template <typename T, typename F>
void ForEachInTree(T* first, F&& f) {
  for (T* element = first; element; element = element->GetNext()) {
    f(element);
    ForEachInTree<T>(element->GetDown(), f);
  }
}

// The first element of that name among `first`, the elements after it and, depth first, those
// below each: a name looked up in a tree of objects, render settings, shaders or takes.
template <typename T>
T* FirstNamedInTree(T* first, const String& name) {
  for (T* element = first; element; element = element->GetNext()) {
    if (element->GetName() == name) return element;
    if (T* below = FirstNamedInTree<T>(element->GetDown(), name)) return below;
  }
  return nullptr;
}
// The first tag of that name on `first`, the objects after it and, depth first, those below each.
BaseTag* FirstTagNamed(const BaseObject* first, const String& name);

// The root of the graph-view network an element owns (its node branch); null when it owns none.
GvNode* GraphRootOf(BaseList2D* owner);
// The names of a network's nodes as a document holds them, unique in the network: a node
// without a name is "Node", a repeated name gets a number ("Blend 2").
std::map<const GvNode*, std::string> GraphNodeNames(const GvNode* root);

}  // namespace hostapp
