// What the scene tells about a document: every scene hook of it hears of a change
// (MSG_DOCUMENTINFO, scenehooks.cpp).
#pragma once
#include "c4d_basedocument.h"

namespace host_scene {
void SendDocumentInfo(BaseDocument* doc, Int32 kind, BaseList2D* element, const Filename& file);
}  // namespace host_scene
