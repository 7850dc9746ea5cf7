// The document save's view of the host's own format: what a written document could not keep.
#pragma once
#include <string>
#include <vector>

#pragma GCC visibility push(default)  // the SDK classes keep their exported visibility
class BaseDocument;
#pragma GCC visibility pop

namespace hostapp {

// The bytes of the document in the host's own format (as WriteElementDocument(doc)), each
// element or data the format cannot keep named on the console ("Not saved in the document:
// …") and counted in *notSaved.
std::vector<unsigned char> WriteElementDocument(const BaseDocument& doc, int* notSaved);

}  // namespace hostapp
