// The host's MoGraph effectors that documents can hold: the plain effector moves and colours
// the points a generator hands it with MSG_EXECUTE_EFFECTOR (its strength scales the move).
#include "c4d_baseobject.h"
#include "c4d_memory.h"
#include "c4d_mograph.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "elements/registry_internal.h"
#include "host_types_internal.h"

namespace {

class PlainEffector : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<PlainEffector>(); }
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    // Other messages, and this one without data, take the base class's path.
    if (type != MSG_EXECUTE_EFFECTOR || !data) return ObjectData::Message(node, type, data);
    const auto* message = static_cast<EffectorMessage*>(data);
    MoData* mo = message->data;
    if (!mo) return true;
    const BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
    // An array that the generator did not supply comes back null and its step is skipped, so
    // positions and colours are handled independently.
    if (auto* matrices = static_cast<Matrix*>(mo->GetArray(MODATA_MATRIX));
        matrices && bc->GetBool(ID_MG_BASEEFFECTOR_POSITION_ACTIVE, true)) {
      // An offset of (0, 100, 0) at strength 0.5 moves each point by (0, 50, 0).
      const Vector offset = bc->GetVector(ID_MG_BASEEFFECTOR_POSITION) * message->strength;
      // Only the translation changes, and the offset is added in the space of the matrices, not
      // along each point's own axes.
      for (Int32 i = 0; i < mo->GetCount(); ++i) matrices[i].off += offset;
    }
    if (auto* colors = static_cast<Vector*>(mo->GetArray(MODATA_COLOR));
        colors && bc->GetBool(ID_MG_BASEEFFECTOR_COLOR_ACTIVE, false)) {
      // The colour replaces what the point had; strength plays no part here.
      const Vector color = bc->GetVector(ID_MG_BASEEFFECTOR_COLOR, Vector(1.0));
      for (Int32 i = 0; i < mo->GetCount(); ++i) colors[i] = color;
    }
    return true;
  }
};

}  // namespace

namespace host_registry {

void RegisterEffectorTypes() {
  PluginRegistration reg;
  reg.id = Omgplain;
  reg.type = PLUGINTYPE_OBJECT;
  reg.name = String("Plain");
  reg.allocator = &PlainEffector::Alloc;
  reg.baseTypes = {Obaseeffector};
  // The position step starts switched on but with a zero offset, so a new effector changes nothing
  // until its values are edited.
  reg.initDefaults = [](BaseList2D* e) {
    BaseContainer* bc = e->GetDataInstance();
    bc->SetBool(ID_MG_BASEEFFECTOR_POSITION_ACTIVE, true);
    bc->SetVector(ID_MG_BASEEFFECTOR_POSITION, Vector());
    bc->SetBool(ID_MG_BASEEFFECTOR_COLOR_ACTIVE, false);
    bc->SetVector(ID_MG_BASEEFFECTOR_COLOR, Vector(1.0));
  };
  // The registration is moved from here, so reg must be filled completely before this call.
  RegisterHostType(std::move(reg));
}

}  // namespace host_registry
