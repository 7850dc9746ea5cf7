// What the document's own files share: telling a document's scene hooks of a change
// (document.cpp) and writing a document's file (document_save.cpp).
#pragma once
#include "c4d_basedocument.h"

namespace host_documents {
// Tells every scene hook of the document about it (MSG_DOCUMENTINFO).
void SendDocumentInfo(BaseDocument* doc, Int32 kind, BaseList2D* element, const Filename& file);
// Writes the document's file in that format; false when it could not be written.
Bool WriteDocumentFile(BaseDocument* doc, const Filename& name, Int32 format);
}  // namespace host_documents
