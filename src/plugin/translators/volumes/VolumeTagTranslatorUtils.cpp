/*
 * Decides for each kind of volume which tag parameters reach the renderer node. Each util first
 * looks the parameter up in its own id list and leaves what it does not settle to the rules of the
 * common base. The lists are built once, on first use, and then only read.
 */
#include "plugin/translators/volumes/VolumeTagTranslatorUtils.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "c4d_basecontainer.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The parameters every volume util exports.
std::vector<Int32> ShapeIds() {
  return {ParamIds::kVolumeVisibility, ParamIds::kVolumeSelfShadows, ParamIds::kVolumeReceiveShadows,
          ParamIds::kVolumeOpaque,     ParamIds::kVolumeMatte,       ParamIds::kVolumeTraceSets,
          ParamIds::kVolumeVolumePadding};
}

std::vector<Int32> VelocityIds() {
  return {ParamIds::kVolumeVelocityScale, ParamIds::kVolumeVelocityOutlierThreshold, kVolumeTagVelocityMotionId};
}

bool Contains(const std::vector<Int32>& ids, Int32 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

bool VolumeLoaderTagTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  static const std::vector<Int32> exported = ShapeIds();
  if (param && Contains(exported, param->hostId)) return true;
  return TagTranslatorUtil::IsParameterExported(param);
}

// An accepted id wins over a refused one because the accepted list is searched first. A null
// parameter skips both lists and goes to the base.
bool VolumeObjectTagTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  static const std::vector<Int32> exported = [] {
    std::vector<Int32> ids = ShapeIds();
    ids.push_back(ParamIds::kVolumeStepScale);
    return ids;
  }();
  // Without this list the velocity ids would fall through to the base rules, which might let them
  // pass.
  static const std::vector<Int32> refused = VelocityIds();
  if (param && Contains(exported, param->hostId)) return true;
  if (param && Contains(refused, param->hostId)) return false;
  return TagTranslatorUtil::IsParameterExported(param);
}

// The volume set's util inherits these defaults, while the loader's util does not.
void VolumeObjectTagTranslatorUtil::SetTagDefaults(BaseContainer* container) {
  if (!container) return;
  container->SetBool(kVolumeTagDefaultOnId, true);
  container->SetBool(kVolumeTagVelocityMotionId, true);
}

bool VolumeSetTagTranslatorUtil::IsParameterExported(const C4DOxParam* param) const {
  static const std::vector<Int32> exported = [] {
    std::vector<Int32> ids = ShapeIds();
    ids.push_back(ParamIds::kVolumeStepScale);
    for (Int32 id : VelocityIds()) ids.push_back(id);
    return ids;
  }();
  if (param && Contains(exported, param->hostId)) return true;
  // Calls the common base directly and steps over the volume object's version, whose refusal list
  // holds the velocity ids this util accepts.
  return TagTranslatorUtil::IsParameterExported(param);
}

// The three getters return the address of a static object, so callers must not delete it.
VolumeLoaderTagTranslatorUtil* GetVolumeLoaderTagTranslatorUtil() {
  static VolumeLoaderTagTranslatorUtil util;
  return &util;
}

VolumeObjectTagTranslatorUtil* GetVolumeObjectTagTranslatorUtil() {
  static VolumeObjectTagTranslatorUtil util;
  return &util;
}

VolumeSetTagTranslatorUtil* GetVolumeSetTagTranslatorUtil() {
  static VolumeSetTagTranslatorUtil util;
  return &util;
}
