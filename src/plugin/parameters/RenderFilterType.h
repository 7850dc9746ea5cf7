// The pixel filter of a document's render settings (the renderer video post's pixel-filter
// value) by the name hash of its filter entry.
#pragma once
#include "c4d.h"

class BaseDocument;

// 0 when the document has no renderer video post or it holds no pixel-filter value.
Int32 GetRenderFilterType(BaseDocument* doc);
// Switches the pixel filter to that type, its defaults filled the first time it is chosen
// and the values set for any filter kept; inserts the renderer video post when the
// document has none.
void SetRenderFilterType(BaseDocument* doc, Int32 filterType);
