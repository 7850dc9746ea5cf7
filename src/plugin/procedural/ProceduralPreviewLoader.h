// Loading a procedural's preview: the object's renderer node is made by its own translator
// in a private universe (so it carries exactly what a render gives it), the core expands it
// for the viewport into a second universe, and the expanded shapes become the content's
// geometry. When the expansion yields nothing, a render of the private universe is tried
// (the render expands its procedurals). Runs under the cache's content lock.
#pragma once

class BaseDocument;
class BaseObject;
class ProceduralContent;
struct OtNode;
struct OtUniverse;

void LoadProceduralPreview(BaseObject* object, ProceduralContent& content);
void LoadProceduralPreviewByRender(BaseObject* object, ProceduralContent& content);
// The object's renderer node in the universe, as a render exports it; null when the object
// has no translator and no entry, or its translator is disabled (e.g. a missing file).
OtNode* CreateProceduralPreviewNode(BaseDocument* doc, BaseObject* object, OtUniverse* universe);
