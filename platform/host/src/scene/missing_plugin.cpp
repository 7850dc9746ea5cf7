// Placeholder elements of plug-ins that are not installed.
#include "missing_plugin_internal.h"

#include <optional>
#include <utility>
#include "c4d_baseobject.h"
#include "c4d_basematerial.h"
#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_videopost.h"

namespace {

// What a placeholder keeps beside the element's own values.
struct Kept {
  // Empty until data is stored, which keeps "nothing was kept" apart from data whose byte list
  // happens to be empty.
  std::optional<host_scene::MissingPluginData> data;
};

// A placeholder of any kind of element: the host's base class of that kind, no plug-in object.
template <class Base>
class MissingPluginElement : public Base, public Kept {
public:
  explicit MissingPluginElement(Int32 type) : Base(type) {}

protected:
  // Creates the same template instance with the same type id, so a clone is a placeholder too.
  // CopyInto relies on this: its static_cast is valid only when the destination is a placeholder
  // of the same Base.
  C4DAtom* MakeEmptyCopy() const override { return new MissingPluginElement(this->GetType()); }
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override {
    if (!Base::CopyInto(dest, flags, trans)) return false;
    static_cast<MissingPluginElement*>(dest)->data = data;
    return true;
  }
};

// Casts sideways from the element to Kept, so one test covers placeholders of every kind without
// naming their base class. A null element gives null.
const Kept* KeptOf(const BaseList2D* element) { return dynamic_cast<const Kept*>(element); }

}  // namespace

namespace host_scene {

BaseObject* AllocMissingPluginObject(Int32 type) { return new MissingPluginElement<BaseObject>(type); }

BaseTag* AllocMissingPluginTag(Int32 type) { return new MissingPluginElement<BaseTag>(type); }

BaseMaterial* AllocMissingPluginMaterial(Int32 type) { return new MissingPluginElement<BaseMaterial>(type); }

BaseShader* AllocMissingPluginShader(Int32 type) { return new MissingPluginElement<BaseShader>(type); }

BaseVideoPost* AllocMissingPluginVideoPost(Int32 type) { return new MissingPluginElement<BaseVideoPost>(type); }

bool IsMissingPluginElement(const BaseList2D* element) { return KeptOf(element) != nullptr; }

const MissingPluginData* MissingPluginDataOf(const BaseList2D* element) {
  const Kept* kept = KeptOf(element);
  return kept && kept->data ? &*kept->data : nullptr;
}

// A second call replaces the data kept before, and an element that is no placeholder is left
// alone. The const_cast only undoes the const that KeptOf adds, since the element itself comes in
// as non-const.
void KeepMissingPluginData(BaseList2D* placeholder, MissingPluginData data) {
  if (auto* kept = const_cast<Kept*>(KeptOf(placeholder))) kept->data = std::move(data);
}

}  // namespace host_scene
