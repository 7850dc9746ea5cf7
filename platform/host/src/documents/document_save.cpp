// The host's document save: the document as an element document (hostapp/element_document.h).
#include "c4d_documentsave.h"

#include <string>
#include <string_view>
#include <vector>

#include "c4d_general.h"
#include "hostapp/document_json.h"
#include "hostapp/element_document.h"
#include "base/file_replacement_internal.h"

namespace {

Bool Refuse(const std::string& path, const std::string& reason) {
  GePrint(String("Document \"" + path + "\" not saved: " + reason));
  return false;
}

}  // namespace

Bool SaveDocument(BaseDocument* doc, const Filename& name, SAVEDOCUMENTFLAGS, Int32 format) {
  const std::string path = name.GetString().GetUtf8();
  if (!doc) return Refuse(path, "no document");
  if (format != FORMAT_C4DEXPORT && format != hostapp::kJsonDocumentFormat)
    return Refuse(path, "unknown format " + std::to_string(format));
  if (path.empty()) return Refuse(path, "no file name");
  std::vector<unsigned char> bytes;
  if (format == hostapp::kJsonDocumentFormat) {
    const std::string text = hostapp::WriteDocumentJson(doc);
    bytes.assign(text.begin(), text.end());
  } else {
    bytes = hostapp::WriteElementDocument(*doc);
  }
  std::string reason;
  if (!hostapp::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &reason))
    return Refuse(path, reason);
  doc->SetDocumentPath(name.GetDirectory());
  doc->SetDocumentName(name.GetFile());
  return true;
}
