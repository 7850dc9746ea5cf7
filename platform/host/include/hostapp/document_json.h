// Host documents from JSON files (the format is described in platform/host/README.md).
#pragma once
#include <string>

class BaseDocument;

namespace hostapp {

// Reads a document file. Null, with the reason in *error, when the file is missing, is not
// valid JSON, or names an unknown type or a link target that does not exist. The document
// belongs to the caller (BaseDocument::Free).
BaseDocument* LoadDocumentJson(const std::string& path, std::string* error);
// The same for a text; folder becomes the document's folder.
BaseDocument* ParseDocumentJson(const std::string& text, const std::string& folder, std::string* error);

}  // namespace hostapp
