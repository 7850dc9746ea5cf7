// Settings outside the material that some shader nodes need: the AOV object of the name an
// AOV-write shader writes (registered, and followed through renames by its last registered
// name), and the contour pixel filter of the toon shader's contours.
#pragma once
#include "c4d.h"

class OstrelShaderNode;

// The scene has an AOV object of the node's "aov_name", of the type the shader writes.
void RegisterAovWriteShaderAov(OstrelShaderNode& node);
// After an edit of "aov_name": the AOV object of the last registered name follows it.
void UpdateAovName(OstrelShaderNode& node);
void AddContourFilter(BaseDocument* doc);
void RemoveContourFilter(BaseDocument* doc);
