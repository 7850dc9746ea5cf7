// Placeholder objects and tags of plug-ins that are not installed.
#include "missing_plugin_internal.h"

#include <optional>
#include <utility>
#include "c4d_baseobject.h"
#include "c4d_basetag.h"

namespace {

// What a placeholder keeps beside the element's own values.
struct Kept {
  std::optional<host_scene::MissingPluginData> data;
};

class MissingPluginObject : public BaseObject, public Kept {
public:
  explicit MissingPluginObject(Int32 type) : BaseObject(type) {}

protected:
  C4DAtom* MakeEmptyCopy() const override { return new MissingPluginObject(_type); }
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override {
    if (!BaseObject::CopyInto(dest, flags, trans)) return false;
    static_cast<MissingPluginObject*>(dest)->data = data;
    return true;
  }
};

class MissingPluginTag : public BaseTag, public Kept {
public:
  explicit MissingPluginTag(Int32 type) : BaseTag(type) {}

protected:
  C4DAtom* MakeEmptyCopy() const override { return new MissingPluginTag(_type); }
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override {
    if (!BaseTag::CopyInto(dest, flags, trans)) return false;
    static_cast<MissingPluginTag*>(dest)->data = data;
    return true;
  }
};

const Kept* KeptOf(const BaseList2D* element) {
  if (const auto* object = dynamic_cast<const MissingPluginObject*>(element)) return object;
  if (const auto* tag = dynamic_cast<const MissingPluginTag*>(element)) return tag;
  return nullptr;
}

}  // namespace

namespace host_scene {

BaseObject* AllocMissingPluginObject(Int32 type) { return new MissingPluginObject(type); }

BaseTag* AllocMissingPluginTag(Int32 type) { return new MissingPluginTag(type); }

bool IsMissingPluginElement(const BaseList2D* element) { return KeptOf(element) != nullptr; }

const MissingPluginData* MissingPluginDataOf(const BaseList2D* element) {
  const Kept* kept = KeptOf(element);
  return kept && kept->data ? &*kept->data : nullptr;
}

void KeepMissingPluginData(BaseList2D* placeholder, MissingPluginData data) {
  if (auto* kept = const_cast<Kept*>(KeptOf(placeholder))) kept->data = std::move(data);
}

}  // namespace host_scene
