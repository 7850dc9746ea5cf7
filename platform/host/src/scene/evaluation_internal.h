// Evaluations of a document beside the full one (BaseDocument::ExecutePasses).
#pragma once

class BaseDocument;
class BaseObject;

namespace host_evaluation {

// The caches of one object that is in no document (and of its children), evaluated for doc.
void BuildObjectCaches(BaseObject* op, BaseDocument* doc);

// The evaluation of a view redrawn while the user moves a camera: the scene hooks and the
// expressions of the cameras' tags run at their priorities with EXECUTIONFLAGS_CAMERAONLY (and
// the expression and cache-building flags of an evaluation); no cache is built, nothing is
// animated.
void ExecuteCameraPasses(BaseDocument* doc);

}  // namespace host_evaluation
