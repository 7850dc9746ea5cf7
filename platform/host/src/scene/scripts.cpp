// The host's script list.
#include "c4d_scripts.h"

#include "c4d_baselist.h"
#include "host_testing_scripts.h"

namespace {

// A script as the list keeps it: an element of its kind with a name.
class ScriptElement : public BaseList2D {
public:
  explicit ScriptElement(Int32 type) : BaseList2D(type, Tbaselist2d) {}

protected:
  C4DAtom* MakeEmptyCopy() const override { return new ScriptElement(_type); }
};

GeListHead& Scripts() {
  static GeListHead scripts(nullptr, nullptr, HDIRTYFLAGS_NONE);
  return scripts;
}

}  // namespace

GeListHead* GetScriptHead() { return &Scripts(); }

namespace hosttest {

BaseList2D* AddScript(Int32 type, const String& name) {
  auto* script = new ScriptElement(type);
  script->SetName(name);
  Scripts().InsertLast(script);
  return script;
}

void ClearScripts() { Scripts().FlushAll(); }

}  // namespace hosttest
