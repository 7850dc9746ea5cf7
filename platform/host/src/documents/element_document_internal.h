// The document save's view of the host's own format: what a written document could not keep.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)  // the SDK classes keep their exported visibility
class BaseDocument;
#pragma GCC visibility pop

namespace hostapp {

// The bytes of the document in the host's own format (as WriteElementDocument(doc)), each
// element or data the format cannot keep named on the console ("Not saved in the document:
// …") and counted in *notSaved.
std::vector<unsigned char> WriteElementDocument(const BaseDocument& doc, int* notSaved);
// The same bytes handed to `write` piece by piece as they are made, never held whole; a length
// that is known only once the pieces after it are written goes out as zeros first and then to
// `patch`, with its offset from the file's start. False when `write` or `patch` failed.
bool WriteElementDocument(const BaseDocument& doc, int* notSaved, const std::function<bool(std::string_view)>& write,
                          const std::function<bool(std::size_t, std::string_view)>& patch);

}  // namespace hostapp
