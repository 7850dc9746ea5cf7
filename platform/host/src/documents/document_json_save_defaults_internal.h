// What a new element of each kind holds, for the JSON save to leave out what a user never set.
#pragma once
#include <map>
#include <memory>
#include <utility>

#include "c4d_basecontainer.h"

#pragma GCC visibility push(default)  // the SDK classes keep their exported visibility
class BaseList2D;
#pragma GCC visibility pop

namespace host_documents_json {

class KindDefaults {
public:
  KindDefaults();
  ~KindDefaults();
  KindDefaults(const KindDefaults&) = delete;
  KindDefaults& operator=(const KindDefaults&) = delete;

  // The values a new element of the element's family and type holds once its Init has run and
  // its description's defaults are given (a graph node: its operator's settings), made once
  // per kind; null where no new element can stand for it (a missing plug-in's placeholder),
  // whose values are then all kept.
  const BaseContainer* Of(BaseList2D* element);

private:
  // By family (an index the source file gives each) and type; null: no new element was made.
  std::map<std::pair<int, Int32>, std::unique_ptr<BaseContainer>> _kinds;
};

}  // namespace host_documents_json
