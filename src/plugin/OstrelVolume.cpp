/*
 * Answers two questions from a volume object's settings: whether it is implicit, and which file it
 * reads at a frame. The stored path is turned into a frame pattern if needed, then resolved with
 * the frame that the sequence settings map to.
 */
#include "plugin/OstrelVolume.h"

#include "c4d_baseobject.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/FramePatterns.h"
#include "plugin/util/HostConversions.h"
#include "plugin/util/PathResolver.h"
#include "plugin/util/Units.h"

bool IsImplicitVolume(const BaseObject* object) {
  if (!object) return false;
  const BaseContainer* data = object->GetDataInstance();
  // The source counts only for kind "volume": a "box" with source 1 left in its settings is not
  // implicit.
  return data->GetInt32(VOLUME_KIND) == ParamIdHash("volume") && data->GetInt32(VOLUME_SOURCE) == 1;
}

std::string ResolveVolumeFilename(const BaseObject* object, const PathResolver& resolver, Int32 frame, bool search) {
  if (!object) return std::string();
  const BaseContainer* data = object->GetDataInstance();
  std::string path = StringToStdString(data->GetFilename(VOLUME_FILENAME).GetString());
  if (path.empty()) return path;
  if (data->GetBool(VOLUME_USE_SEQUENCE) && !HasFramePattern(path)) path = ReplaceFrameNumberWithHashes(path);
  // Must come before MapFrame, which would otherwise take -1 as a frame number; so frame -1 itself
  // cannot be asked for.
  if (frame == -1) frame = resolver.GetFrame();
  FrameSequence sequence;
  sequence.first = data->GetInt32(VOLUME_SEQUENCE_FIRST);
  sequence.last = data->GetInt32(VOLUME_SEQUENCE_LAST);
  sequence.step = data->GetInt32(VOLUME_SEQUENCE_STEP);
  sequence.offset = data->GetInt32(VOLUME_SEQUENCE_OFFSET);
  sequence.beforeMode = data->GetInt32(VOLUME_SEQUENCE_BEFORE);
  sequence.afterMode = data->GetInt32(VOLUME_SEQUENCE_AFTER);
  PathResolveOptions options = PathResolveOptions::SceneFile();
  options.mode = PathKind::Volume;
  options.substituteFrame = true;
  options.useExplicitFrame = true;
  options.frame = sequence.MapFrame(frame);
  options.search = search;
  return resolver.Resolve(path, options);
}
