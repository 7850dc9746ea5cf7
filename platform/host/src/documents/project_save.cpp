// Saving a document as a project with its files: the elements name their files, the files are
// copied into the project's "tex" folder, the elements keep only the names, and the document
// is saved into the project folder.
#include "c4d_projectsave.h"

#include <map>
#include <string>

#include "c4d_documentsave.h"
#include "c4d_file.h"
#include "c4d_filerequest.h"
#include "c4d_general.h"
#include "c4d_hosttypes.h"
#include "hostapp/document_json.h"
#include "document_internal.h"

namespace {

// The elements below the node, depth first, as the host's broadcasts walk them: the lists
// hanging off each (objects, tags, materials, shaders, render settings with their video posts,
// scene hooks, node masters' networks), then its children.
void AddBelow(const GeListNode* node, std::vector<BaseList2D*>& out);

void AddWithBelow(GeListNode* node, std::vector<BaseList2D*>& out) {
  if (node->IsInstanceOf(Tbaselist2d)) out.push_back(static_cast<BaseList2D*>(node));
  AddBelow(node, out);
}

void AddBelow(const GeListNode* node, std::vector<BaseList2D*>& out) {
  std::vector<GeListHead*> branches;
  node->CollectBranches(branches);
  for (GeListHead* head : branches)
    for (GeListNode* n = head->GetFirst(); n; n = n->GetNext()) AddWithBelow(n, out);
  for (GeListNode* child = node->GetDown(); child; child = child->GetNext()) AddWithBelow(child, out);
}

// The file as it stands on disk: an absolute name as it is, a relative one beside the
// document or in its "tex" folder; empty when none exists.
Filename FindFile(BaseDocument* doc, const Filename& file) {
  if (file.IsEmpty()) return Filename();
  const std::string text = file.GetString().GetUtf8();
  if (text.front() == '/') return GeFExist(file) ? file : Filename();
  const Filename folder = doc->GetDocumentPath();
  if (folder.IsEmpty()) return Filename();
  for (const Filename& candidate : {folder + file, folder + Filename(String("tex")) + file})
    if (GeFExist(candidate)) return candidate;
  return Filename();
}

// The files of the elements copied into the project's "tex" folder, the elements told to keep
// only the names, and the document written into the project folder.
Bool CollectAndWrite(BaseDocument* doc, const Filename& folder, const Filename& file, Int32 format,
                     std::vector<Filename>* copied, std::vector<ProjectMissingFile>* missing);

}  // namespace

Bool SaveProject(BaseDocument* doc, const Filename& folder, Int32 format, std::vector<Filename>* copied,
                 std::vector<ProjectMissingFile>* missing) {
  if (!doc || folder.IsEmpty()) return false;
  Filename name = doc->GetDocumentName();
  if (name.IsEmpty()) name = Filename(String("untitled"));
  Filename file = folder + name.GetFile();
  if (format == hostapp::kJsonDocumentFormat) file.SetSuffix(String("json"));
  // As the host's project save: the scene hooks hear of it before the files are collected and
  // after the document was written (after a failed save too, so that what they took out goes
  // back). These take the place of a plain save's messages, which the project save does not
  // send.
  host_documents::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_BEFORE, nullptr, file);
  const Bool saved = CollectAndWrite(doc, folder, file, format, copied, missing);
  host_documents::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_AFTER, nullptr, file);
  return saved;
}

namespace {

Bool CollectAndWrite(BaseDocument* doc, const Filename& folder, const Filename& file, Int32 format,
                     std::vector<Filename>* copied, std::vector<ProjectMissingFile>* missing) {
  const Filename textures = folder + Filename(String("tex"));
  if (!GeFCreateDirRec(textures)) {
    ApplicationOutput("host: cannot make the project folder \"@\"", textures.GetString());
    return false;
  }
  std::vector<BaseList2D*> elements;
  AddBelow(doc, elements);
  std::map<std::string, std::string> taken;           // a copy's name in the project -> the file it copies
  std::map<std::string, Filename> copies;             // a file -> its copy
  std::vector<RenameTextureMessage> renames;
  for (BaseList2D* element : elements) {
    FileListRequest request;
    request.document = doc;
    // The host's own bitmap shader names its image itself.
    if (element->GetType() == Xbitmap) {
      const BaseContainer* bc = element->GetDataInstance();
      AddFilenameParameter(&request, bc->GetFilename(BITMAPSHADER_FILENAME), bc, BITMAPSHADER_FILENAME, true, -1);
    }
    element->Message(MSG_COLLECT_FILES, &request);
    for (const FileListEntry& entry : request.entries) {
      const Filename source = FindFile(doc, entry.file);
      if (source.IsEmpty()) {
        if (missing && !entry.file.IsEmpty()) missing->push_back({entry.file, element->GetName()});
        continue;
      }
      const std::string sourceText = source.GetString().GetUtf8();
      if (copies.count(sourceText)) continue;
      // Two files of one name from different folders: the second gets a name of its own, so
      // that neither element ends up naming the other's file.
      Filename target = textures + source.GetFile();
      for (Int32 n = 1; taken.count(target.GetString().GetUtf8()); ++n) {
        Filename renamed = source.GetFile();
        const String suffix = renamed.GetSuffix();
        renamed.ClearSuffix();
        renamed = Filename(renamed.GetString() + String("_") + String::IntToString(n));
        if (!suffix.IsEmpty()) renamed.SetSuffix(suffix);
        target = textures + renamed;
      }
      if (!GeFCopyFile(source, target, 0)) {
        ApplicationOutput("host: cannot copy \"@\" into the project folder \"@\"", source.GetString(), textures.GetString());
        return false;
      }
      taken.emplace(target.GetString().GetUtf8(), sourceText);
      copies.emplace(sourceText, target);
      if (target.GetFile() != source.GetFile()) renames.push_back({source, target, 0});
      if (copied) copied->push_back(target);
    }
  }
  for (RenameTextureMessage& rename : renames) {
    for (BaseList2D* element : elements) {
      if (element->GetType() == Xbitmap) {
        BaseContainer* bc = element->GetDataInstance();
        if (FindFile(doc, bc->GetFilename(BITMAPSHADER_FILENAME)) == rename.oldName) {
          bc->SetFilename(BITMAPSHADER_FILENAME, rename.newName);
          ++rename.changed;
        }
      }
      element->Message(MSG_RENAMETEXTURES, &rename);
    }
    ApplicationOutput("host: \"@\" goes into the project as \"@\" (@ references renamed)", rename.oldName.GetString(),
                      rename.newName.GetFile().GetString(), rename.changed);
  }
  for (BaseList2D* element : elements) {
    if (element->GetType() == Xbitmap) {
      BaseContainer* bc = element->GetDataInstance();
      const Filename image = bc->GetFilename(BITMAPSHADER_FILENAME);
      if (!image.IsEmpty()) bc->SetFilename(BITMAPSHADER_FILENAME, image.GetFile());
    }
    element->Message(MSG_STRIP_FILE_FOLDERS, nullptr);
  }
  return host_documents::WriteDocumentFile(doc, file, format);
}

}  // namespace
