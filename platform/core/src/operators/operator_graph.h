#pragma once
// The operator graph of a universe, applied for one render: from the options' "operator"
// (else the universe's target operator), each operator's inputs first, in their order, then
// the operator itself, each operator once. "merge" only gathers its inputs; "switch_operator"
// follows its input "index" alone; "include_graph" runs a graph read from a scene file; an
// operator whose "enable" is off (or that is disabled) passes its inputs on and does nothing
// itself. Nothing runs when the options' "ignore_operators" is on. The edits last as long
// as the object: the universe is as before once it is gone.
#include "scene_edits.h"

namespace ox::operators {

class AppliedOperators {
 public:
  explicit AppliedOperators(OtUniverse* universe);

 private:
  SceneEdits edits_;
};

}  // namespace ox::operators
