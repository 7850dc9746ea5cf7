// Placeholder objects of plug-ins that are not installed.
#include "missing_plugin_internal.h"

#include <memory>
#include <optional>
#include <utility>
#include "c4d_baseobject.h"

namespace {

class MissingPluginObject : public BaseObject {
public:
  explicit MissingPluginObject(Int32 type) : BaseObject(type) {}

  std::optional<host_scene::MissingPluginData> kept;

protected:
  C4DAtom* MakeEmptyCopy() const override { return new MissingPluginObject(_type); }
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override {
    if (!BaseObject::CopyInto(dest, flags, trans)) return false;
    static_cast<MissingPluginObject*>(dest)->kept = kept;
    return true;
  }
};

}  // namespace

namespace host_scene {

BaseObject* AllocMissingPluginObject(Int32 type) { return new MissingPluginObject(type); }

bool IsMissingPluginObject(const BaseList2D* element) { return dynamic_cast<const MissingPluginObject*>(element) != nullptr; }

const MissingPluginData* MissingPluginDataOf(const BaseList2D* element) {
  const auto* placeholder = dynamic_cast<const MissingPluginObject*>(element);
  return placeholder && placeholder->kept ? &*placeholder->kept : nullptr;
}

void KeepMissingPluginData(BaseObject* placeholder, MissingPluginData data) {
  if (auto* missing = dynamic_cast<MissingPluginObject*>(placeholder)) missing->kept = std::move(data);
}

}  // namespace host_scene
