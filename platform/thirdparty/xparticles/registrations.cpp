#include "registrations.h"

#include "c4d.h"
#include "emitter.h"
#include "explosia.h"
#include "generator.h"
#include "material.h"
#include "trails.h"
#include "xparticles_ids.h"

namespace xparticles {
namespace {

// The group object: it names a group (its id) that emitters' particles join, and gives them
// its tags' materials when they render.
struct GroupData : ObjectData {
  static NodeData* Alloc() { return NewObjClear<GroupData>(); }
  Bool Init(GeListNode* node, Bool) override {
    BaseContainer* data = static_cast<BaseList2D*>(node)->GetDataInstance();
    data->SetInt32(kGroupIdParameter, 1);
    return true;
  }
};

// The gaseous material: the particles it is on are smoke and fire, drawn as a volume by the
// renderer; its settings are for the renderer to read, it samples nothing itself.
struct GaseousMaterial : MaterialData {
  static NodeData* Alloc() { return NewObjClear<GaseousMaterial>(); }
  Bool Init(GeListNode* node, Bool) override {
    BaseContainer* data = static_cast<BaseList2D*>(node)->GetDataInstance();
    data->SetInt32(kGaseousSmokeChannel, 0);
    data->SetInt32(kGaseousFireChannel, 1);
    data->SetBool(kGaseousBlackbody, false);
    data->SetInt32(kGaseousTemperatureChannel, 2);
    data->SetFloat(kGaseousSmokeOpacity, 1.0);
    data->SetFloat(kGaseousSmokeBrightness, 1.0);
    data->SetFloat(kGaseousFireOpacity, 1.0);
    data->SetFloat(kGaseousFireBrightness, 1.0);
    return true;
  }
};

// The plug-in's video post: it holds the render settings the material sampling may read;
// it does nothing to the picture.
struct SamplingVideoPost : VideoPostData {
  static NodeData* Alloc() { return NewObjClear<SamplingVideoPost>(); }
};

}  // namespace

bool RegisterElementTypes() {
  return RegisterObjectPlugin(kEmitterId, String("xpEmitter"), 0, &EmitterData::Alloc, String("Oxpemitter"), nullptr, 0) &&
         RegisterObjectPlugin(kExplosiaId, String("xpExplosiaFX"), 0, &ExplosiaData::Alloc, String("Oxpexplosia"), nullptr, 0) &&
         RegisterObjectPlugin(kTrailId, String("xpTrail"), OBJECT_GENERATOR, &TrailData::Alloc, String("Oxptrail"), nullptr, 0) &&
         RegisterObjectPlugin(kGeneratorId, String("xpGenerator"), OBJECT_GENERATOR | OBJECT_INPUT, &GeneratorData::Alloc, String("Oxpgenerator"), nullptr, 0) &&
         RegisterTagPlugin(kTrailTagId, String("xpTrailData"), 0, &TrailTagData::Alloc, String("Txptraildata"), nullptr, 0) &&
         RegisterObjectPlugin(kGroupId, String("xpGroup"), 0, &GroupData::Alloc, String("Oxpgroup"), nullptr, 0) &&
         RegisterMaterialPlugin(kMaterialId, String("xpMaterial"), 0, &MaterialSampling::Alloc, String("Mxpmaterial"), 0) &&
         RegisterMaterialPlugin(kGaseousMaterialId, String("xpGaseous"), 0, &GaseousMaterial::Alloc, String("Mxpgaseous"), 0) &&
         RegisterVideoPostPlugin(kVideoPostId, String("xpSampling"), 0, &SamplingVideoPost::Alloc, String(), 0, 0);
}

}  // namespace xparticles
