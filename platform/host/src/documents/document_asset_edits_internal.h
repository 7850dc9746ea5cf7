// Edits that move elements between a document and the asset databases, as the user does with
// the asset browser: an element saved as an asset, an asset dragged into the document.
#pragma once
#include <string>

#pragma GCC visibility push(default)  // the SDK classes keep their exported visibility
class BaseDocument;
class BaseList2D;
#pragma GCC visibility pop

namespace hostapp {

// Saves the object or material of the document as an asset of that name in the user's
// preferences repository (its category the repository's top); empty, or the reason it failed.
std::string StoreElementAsset(BaseDocument* doc, BaseList2D* element, const std::string& name);
// Drops the asset of that name (the newest version of the first asset shown under that name:
// the built-in databases, the preferences repository, then the active databases) into the
// document: its document is loaded and its materials and objects are inserted, each recorded
// as new in the undo step the caller opened. Empty, or the reason nothing was dropped.
std::string DropAsset(BaseDocument* doc, const std::string& name);

}  // namespace hostapp
