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
// Makes the object's node through its translator in a private render context, as a render
// exports it (null when the translator is disabled); false when the object has no translator.
// Whoever registers translators with the module manager sets it; while unset, every object
// counts as one without translator and gets the node of its entry.
using ProceduralTranslatorExport = bool (*)(BaseDocument* doc, BaseObject* object, OtUniverse* universe, OtNode*& node);
void SetProceduralTranslatorExport(ProceduralTranslatorExport exporter);
