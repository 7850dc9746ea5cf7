// The JSON document writer as the host's other saves use it: with the count of what it left out.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)  // the SDK classes keep their exported visibility
class BaseDocument;
#pragma GCC visibility pop

namespace hostapp {

// The document in the JSON document form (as WriteDocumentJson(doc)); *dropped is the number of
// things it left out, each named on the console ("Not saved in the document: …").
std::string WriteDocumentJson(BaseDocument* doc, int* dropped);
// The same text handed to `write` piece by piece as it is written, never held whole.
void WriteDocumentJson(BaseDocument* doc, int* dropped, const std::function<void(std::string_view)>& write);

}  // namespace hostapp
