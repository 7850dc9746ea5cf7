// The host program's edits files (-ipr -edits): the reader, then every document edit it
// accepts applied to a small document, so that names, values and added objects from the
// file reach the document's own setters.
#include <cstdint>
#include <memory>
#include <string>

#include "c4d.h"
#include "hostapp/document_editor.h"
#include "hostapp/document_edits.h"
#include "hostapp/document_json.h"
#include "support/FuzzSupport.h"

namespace {

struct DocumentDeleter {
  void operator()(BaseDocument* document) const { BaseDocument::Free(document); }
};

constexpr const char* kDocument = R"({
  "materials": [ { "type": "material", "name": "Red", "parameters": { "2100": [0.8, 0.1, 0.1] } } ],
  "objects": [
    { "type": "camera", "name": "Camera", "position": [0, 150, -500] },
    { "type": "null", "name": "Group", "children": [
      { "type": "cube", "name": "Cube", "tags": [ { "type": "texture", "material": "Red" } ] } ] }
  ],
  "renderData": [ { "name": "Final", "active": true, "parameters": { "5008": 64, "5009": 48 } } ]
})";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietConsoles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hostapp::DocumentEditsFile edits;
  std::string error;
  if (edits.Parse(std::string(reinterpret_cast<const char*>(data), size), &error)) {
    const std::unique_ptr<BaseDocument, DocumentDeleter> document(
        hostapp::ParseDocumentJson(kDocument, fuzz::Scratch().Path().string(), &error));
    hostapp::DocumentEditor editor(document.get());
    for (const hostapp::DocumentEdit& edit : edits.Edits()) {
      // A file edit writes where it names and a command runs what the host has registered:
      // neither is made from fuzzed input (both are read all the same).
      if (edit.kind == hostapp::DocumentEdit::Kind::kFile || edit.kind == hostapp::DocumentEdit::Kind::kCommand) continue;
      editor.Apply(edit, &error);  // the window's picks are refused
    }
  }
  fuzz::ClearHostConsole();
  return 0;
}
