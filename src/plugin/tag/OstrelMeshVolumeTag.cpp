/*
 * Gives a new mesh-volume tag its step size and padding, and converts the padding of older saved
 * tags.
 */
#include "plugin/tag/OstrelMeshVolumeTag.h"

#include "c4d_basetag.h"

Bool OstrelMeshVolumeTag::Init(GeListNode* node, Bool) {
  auto* tag = static_cast<BaseTag*>(node);
  tag->SetName(String("Ostrel Mesh Volume"));
  BaseContainer* bc = tag->GetDataInstance();
  bc->SetFloat(MESH_VOLUME_STEP_SIZE, 10.0);
  bc->SetFloat(MESH_VOLUME_PADDING, 100.0);
  return true;
}

Bool OstrelMeshVolumeTag::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  // Older tags stored the padding in metres.
  if (level < 1000124) {
    BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
    // A stored padding of 1.5 becomes 150. The level test keeps newer data, already in scene
    // units, from being scaled a second time.
    bc->SetFloat(MESH_VOLUME_PADDING, bc->GetFloat(MESH_VOLUME_PADDING) * 100.0);
  }
  return TagData::Read(node, hf, level);
}
