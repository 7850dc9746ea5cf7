// The host's document save: the document as an element document (hostapp/element_document.h).
#include "c4d_documentsave.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "c4d_general.h"
#include "hostapp/document_json.h"
#include "hostapp/element_document.h"
#include "base/file_replacement_internal.h"
#include "document_json_save_internal.h"
#include "element_document_internal.h"
#include "document_internal.h"

namespace {

Bool Refuse(const std::string& path, const std::string& reason) {
  GePrint(String("Document \"" + path + "\" not saved: " + reason));
  return false;
}

Bool WriteDocument(BaseDocument* doc, const Filename& name, const std::string& path, Int32 format) {
  int notSaved = 0;
  if (format == hostapp::kJsonDocumentFormat) {
    // Written into the file as it goes: a large document is never held whole as text.
    hostapp::FileReplacement file(path);
    bool written = !file.TemporaryPath().empty();
    hostapp::WriteDocumentJson(doc, nullptr, [&](std::string_view piece) { written = written && file.Write(piece); });
    if (!written || !file.Commit()) return Refuse(path, file.Reason());
  } else {
    hostapp::FileReplacement file(path);
    const bool written = !file.TemporaryPath().empty() &&
                         hostapp::WriteElementDocument(
                             *doc, &notSaved, [&](std::string_view piece) { return file.Write(piece); },
                             [&](std::size_t offset, std::string_view piece) { return file.WriteAt(offset, piece); });
    if (!written || !file.Commit()) return Refuse(path, file.Reason());
  }
  // A save that leaves something out says so, under the lines that name each part.
  if (notSaved > 0)
    GePrint(String("Warning: document \"" + path + "\" saved without " + std::to_string(notSaved) +
                   (notSaved == 1 ? " part" : " parts") + " of it that its format cannot keep (named above)"));
  // The document lies where the file went: a name relative to the working folder gives no
  // folder of its own, and the document must not lose its folder for that.
  std::error_code ec;
  const std::filesystem::path written = std::filesystem::absolute(path, ec);
  doc->SetDocumentPath(ec ? name.GetDirectory() : Filename(String(written.parent_path().string())));
  doc->SetDocumentName(name.GetFile());
  return true;
}

// Why the host would not write the document there; empty when it would.
std::string SaveProblem(const BaseDocument* doc, const std::string& path, Int32 format) {
  if (!doc) return "no document";
  if (format != FORMAT_C4DEXPORT && format != hostapp::kJsonDocumentFormat) return "unknown format " + std::to_string(format);
  if (path.empty()) return "no file name";
  return std::string();
}

}  // namespace

namespace host_documents {

// The write alone, without the document-information messages around it: the project save
// sends its own.
Bool WriteDocumentFile(BaseDocument* doc, const Filename& name, Int32 format) {
  const std::string path = name.GetString().GetUtf8();
  if (const std::string problem = SaveProblem(doc, path, format); !problem.empty()) return Refuse(path, problem);
  return WriteDocument(doc, name, path, format);
}

}  // namespace host_documents

Bool SaveDocument(BaseDocument* doc, const Filename& name, SAVEDOCUMENTFLAGS, Int32 format) {
  const std::string path = name.GetString().GetUtf8();
  if (const std::string problem = SaveProblem(doc, path, format); !problem.empty()) return Refuse(path, problem);
  // As the host's save: the scene hooks hear of the write before it and after it (after a
  // failed one too, so that what they took out for the write goes back).
  host_documents::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_SAVE_BEFORE, nullptr, name);
  const Bool written = WriteDocument(doc, name, path, format);
  host_documents::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_SAVE_AFTER, nullptr, name);
  return written;
}
