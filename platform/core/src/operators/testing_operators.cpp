// The operator graph applied for tests, without a render.
#include "operator_graph.h"
#include "ox_testing_operators.h"

void OxTestingWithOperatorsApplied(OtUniverse* universe, const std::function<void()>& inspect) {
  const ox::operators::AppliedOperators applied(universe);
  if (inspect) inspect();
}
