// Host documents from JSON files (the format is described in platform/host/README.md).
#pragma once
#pragma GCC visibility push(default)
#include <string>

#include "c4d_types.h"

class BaseContainer;
class BaseDocument;
class BaseList2D;
class BaseObject;

namespace hostapp {

// Reads a document file. Null, with the reason in *error, when the file is missing, is not
// valid JSON, or names an unknown type or a link target that does not exist. The document
// belongs to the caller (BaseDocument::Free).
BaseDocument* LoadDocumentJson(const std::string& path, std::string* error);
// A document of either format (JSON or the host's own), as `LoadDocument` reads it, but
// silent: the caller says why it failed, once.
BaseDocument* LoadDocumentFile(const std::string& path, std::string* error);
// The same for a text; folder becomes the document's folder.
BaseDocument* ParseDocumentJson(const std::string& text, const std::string& folder, std::string* error);

// Edits of a document in the terms of its JSON form. `where` begins the place that errors name.
// Sets the values of a "parameters" object (JSON text: numeric id → value) on the element,
// checked against its description as the loader checks them; false with the reason (values
// set before the one refused stay set).
bool SetParametersJson(BaseDocument* doc, BaseList2D* element, const std::string& parameters, const std::string& where,
                       std::string* error);
// Sets the values of an object of id → value in the same form (JSON text; links name elements of
// the document) into a free container, which holds no description; false with the reason.
bool FillContainerJson(BaseDocument* doc, BaseContainer& bc, const std::string& values, const std::string& where,
                       std::string* error);
// A free container's values in that form (JSON text, one line); a value the form cannot hold
// is left out and named on the console, as a save names it.
std::string WriteContainerJson(BaseDocument* doc, const BaseContainer& bc);
// Builds an object of the "objects" form (JSON text, with its tags and children) and inserts
// it first under parent (null: at the top); null with the reason, the document unchanged.
BaseObject* InsertObjectJson(BaseDocument* doc, const std::string& object, BaseObject* parent, const std::string& where,
                             std::string* error);

// The format id of JSON documents for SaveDocument (the host program's -save): the document
// written in this format, everything the loader reads.
inline constexpr Int32 kJsonDocumentFormat = 1001900;
// The text of the document in this format.
std::string WriteDocumentJson(BaseDocument* doc);

}  // namespace hostapp
#pragma GCC visibility pop
