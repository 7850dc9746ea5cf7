// What a new element of each kind holds, for the JSON save to leave out what a user never set.
#pragma once
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "c4d_basecontainer.h"
#include "c4d_string.h"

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
  // The data types of what the new element's description shows, by id (empty where no new
  // element stands for the element's kind): a save writes a Bool parameter as true or false
  // without asking each element for its description.
  const std::map<Int32, Int32>& DataTypesOf(BaseList2D* element);
  // The name a new element of the element's kind has (a placeholder's: a new placeholder's);
  // null where no new element stands for it.
  const String* NameOf(BaseList2D* element);
  // A new object's placement (parameters 903 to 905; a placeholder's: a new placeholder's), for
  // an object; null for other elements.
  const BaseContainer* PlacementOf(BaseList2D* element);

private:
  struct Kind {
    bool made = false;                      // a new element stood for the kind
    std::unique_ptr<BaseContainer> values;  // null: every value is kept (a placeholder's)
    std::map<Int32, Int32> dtypes;
    String name;
    std::unique_ptr<BaseContainer> placement;  // null: no object
  };
  const Kind* KindOf(BaseList2D* element);
  // By family (an index the source file gives each), type and whether it is a placeholder of a
  // missing plug-in's element.
  std::map<std::tuple<int, Int32, bool>, Kind> _kinds;
};

}  // namespace host_documents_json
