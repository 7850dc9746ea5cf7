// The host's collection of the files a document uses: every element of the document is asked
// for its files with the element message of file lists.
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
#include "hostapp/host.h"

namespace {

void AskElement(BaseList2D* element, FileListRequest& request) {
  if (element) element->Message(MSG_COLLECT_FILES, &request);
}

void AskShaders(BaseShader* shader, FileListRequest& request) {
  for (; shader; shader = shader->GetNext()) {
    AskElement(shader, request);
    AskShaders(shader->GetDown(), request);
  }
}

void AskObjects(BaseObject* op, FileListRequest& request) {
  for (; op; op = op->GetNext()) {
    AskElement(op, request);
    for (BaseTag* tag = op->GetFirstTag(); tag; tag = tag->GetNext()) AskElement(tag, request);
    AskShaders(op->GetFirstShader(), request);
    AskObjects(op->GetDown(), request);
  }
}

void AskRenderData(RenderData* rd, FileListRequest& request) {
  for (; rd; rd = rd->GetNext()) {
    AskElement(rd, request);
    for (BaseVideoPost* vp = rd->GetFirstVideoPost(); vp; vp = vp->GetNext()) AskElement(vp, request);
    AskRenderData(rd->GetDown(), request);
  }
}

}  // namespace

namespace hostapp {

std::vector<FileListEntry> CollectDocumentFiles(BaseDocument* doc, Int32 flags) {
  FileListRequest request;
  request.document = doc;
  request.flags = flags;
  if (!doc) return {};
  AskObjects(doc->GetFirstObject(), request);
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext()) {
    AskElement(material, request);
    AskShaders(material->GetFirstShader(), request);
  }
  AskRenderData(doc->GetFirstRenderData(), request);
  return std::move(request.entries);
}

}  // namespace hostapp
