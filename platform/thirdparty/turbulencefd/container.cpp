/*
 * Gives a new container its starting parameters and turns the stored ones into the cache folder
 * and frame to read. Both lookups need a non-null object, which IsContainer can establish first.
 */
#include "container.h"

#include <filesystem>

#include "turbulencefd_ids.h"

namespace turbulencefd {

Bool ContainerData::Init(GeListNode* node, Bool) {
  BaseContainer* data = static_cast<BaseList2D*>(node)->GetDataInstance();
  // Until a folder is set, CacheFolder answers an empty string.
  data->SetFilename(kCacheFolder, Filename());
  data->SetVector(kDomainSize, Vector(100.0, 100.0, 100.0));
  data->SetFloat(kVoxelSize, 2.0);
  data->SetInt32(kFrameOffset, 0);
  data->SetString(kSmokeChannel, String("smoke"));
  data->SetString(kFireChannel, String("fire"));
  data->SetFloat(kSmokeThickness, 1.0);
  data->SetFloat(kFireOpacity, 1.0);
  data->SetFloat(kCameraStepSize, 0.5);
  data->SetFloat(kShadowStepSize, 0.5);
  data->SetInt32(kShadingMode, 0);
  return true;
}

bool IsContainer(const BaseObject* object) { return object && object->GetType() == kContainerId; }

std::string CacheFolder(const BaseObject* container) {
  const std::string named = container->GetDataInstance()->GetFilename(kCacheFolder).GetString().GetUtf8();
  if (named.empty()) return named;
  const std::filesystem::path folder(named);
  const BaseDocument* doc = container->GetDocument();
  if (folder.is_absolute() || !doc) return named;
  const std::string documentFolder = doc->GetDocumentPath().GetString().GetUtf8();
  // With no document path the name stays relative; otherwise "sim" under "/proj" becomes
  // "/proj/sim".
  return documentFolder.empty() ? named : (std::filesystem::path(documentFolder) / folder).string();
}

Int32 CacheFrame(const BaseObject* container) {
  const BaseDocument* doc = container->GetDocument();
  // Without a document the offset alone counts: offset 5 gives 5, while at document frame 10 it
  // gives 15.
  const Int32 frame = doc ? doc->GetTime().GetFrame(doc->GetFps()) : 0;
  return frame + container->GetDataInstance()->GetInt32(kFrameOffset);
}

}  // namespace turbulencefd
