// Rewrites the file parameters of assets in one undo step of the document: absolute (every
// relative name becomes the full path it was found at) or relative to the project (every
// absolute name keeps its file name only; the render settings' texture or procedural search
// path gains the folders needed, and files that still cannot be found may be copied into a
// "tex" folder beside the document). The assets themselves are not changed: the texture
// manager reloads afterwards. Main thread only.
#pragma once
#include <vector>

#include "c4d.h"

class OstrelAsset;

void MakeAssetPathsAbsolute(BaseDocument* document, const std::vector<OstrelAsset*>& assets);
void MakeAssetPathsRelative(BaseDocument* document, const std::vector<OstrelAsset*>& assets);
