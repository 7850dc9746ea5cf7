// The host's collection of the files a document uses: every element of the document is asked
// for its files with the element message of file lists.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_basematerial.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "c4d_filerequest.h"
#include "c4d_hosttypes.h"
#include "hostapp/host.h"

namespace {

// A request for the files of the document's elements, and whether the host's own bitmap
// shaders add their images (they answer no file-list message).
struct Asking {
  FileListRequest request;
  bool bitmaps = false;
};

// All elements get the same request, so what they add gathers in one list. Null is skipped, and
// the answer of Message is not looked at.
void AskElement(BaseList2D* element, Asking& ask) {
  if (element) element->Message(MSG_COLLECT_FILES, &ask.request);
}

// Goes along siblings in a loop and down to children by recursion, so the call depth follows the
// nesting and not the length of a list.
void AskShaders(BaseShader* shader, Asking& ask) {
  for (; shader; shader = shader->GetNext()) {
    if (ask.bitmaps && shader->GetType() == Xbitmap) {
      const BaseContainer* bc = shader->GetDataInstance();
      AddFilenameParameter(&ask.request, bc->GetFilename(BITMAPSHADER_FILENAME), bc, BITMAPSHADER_FILENAME, true, -1);
    }
    AskElement(shader, ask);
    AskShaders(shader->GetDown(), ask);
  }
}

void AskObjects(BaseObject* op, Asking& ask) {
  for (; op; op = op->GetNext()) {
    AskElement(op, ask);
    for (BaseTag* tag = op->GetFirstTag(); tag; tag = tag->GetNext()) AskElement(tag, ask);
    AskShaders(op->GetFirstShader(), ask);
    AskObjects(op->GetDown(), ask);
  }
}

void AskRenderData(RenderData* rd, Asking& ask) {
  for (; rd; rd = rd->GetNext()) {
    AskElement(rd, ask);
    for (BaseVideoPost* vp = rd->GetFirstVideoPost(); vp; vp = vp->GetNext()) AskElement(vp, ask);
    AskRenderData(rd->GetDown(), ask);
  }
}

// Entries come in the order of the walk: objects with their tags and shaders, then materials, then
// render settings with their video posts.
std::vector<FileListEntry> AskDocument(BaseDocument* doc, Int32 flags, bool bitmaps) {
  if (!doc) return {};
  Asking ask;
  ask.request.document = doc;
  ask.request.flags = flags;
  ask.bitmaps = bitmaps;
  AskObjects(doc->GetFirstObject(), ask);
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext()) {
    AskElement(material, ask);
    AskShaders(material->GetFirstShader(), ask);
  }
  AskRenderData(doc->GetFirstRenderData(), ask);
  // `entries` is a member of a local and would be copied by a plain return; the move avoids that.
  return std::move(ask.request.entries);
}

}  // namespace

namespace hostapp {

std::vector<FileListEntry> CollectDocumentFiles(BaseDocument* doc, Int32 flags) { return AskDocument(doc, flags, false); }

// Keeps the order in which files are first met; `seen` only filters out repeats.
std::vector<std::string> DocumentFilesOnDisk(BaseDocument* doc) {
  if (!doc) return {};
  const std::vector<FileListEntry> entries = AskDocument(doc, 0, true);
  namespace fs = std::filesystem;
  const fs::path folder(doc->GetDocumentPath().GetString().GetUtf8());
  std::set<std::string> seen;
  std::vector<std::string> files;
  for (const FileListEntry& entry : entries) {
    const fs::path name(entry.file.GetString().GetUtf8());
    if (name.empty()) continue;
    std::vector<fs::path> candidates = {name};
    // With the document in /p, "wood.png" is looked for as /p/wood.png, then /p/tex/wood.png. A
    // document without a folder gives no candidates, so the name is not tried against the
    // process's working directory.
    if (name.is_relative()) candidates = folder.empty() ? std::vector<fs::path>{} : std::vector<fs::path>{folder / name, folder / "tex" / name};
    for (const fs::path& candidate : candidates) {
      std::error_code error;
      if (!fs::is_regular_file(candidate, error)) continue;
      // Makes different spellings equal before the comparison: /p/tex/../a.png and /p/a.png are
      // listed once.
      const std::string found = fs::weakly_canonical(candidate, error).string();
      if (!error && seen.insert(found).second) files.push_back(found);
      // The first candidate that exists ends the search, even when it was listed before, so a file
      // of the same name in "tex" is not added.
      break;
    }
  }
  return files;
}

}  // namespace hostapp
