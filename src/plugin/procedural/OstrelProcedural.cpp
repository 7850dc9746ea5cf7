#include "plugin/procedural/OstrelProcedural.h"

#include "c4d_baseobject.h"
#include "plugin/util/FramePatterns.h"
#include "plugin/util/MaterialQueries.h"
#include "plugin/util/PathResolver.h"
#include "plugin/util/Units.h"

std::string ResolveProceduralPath(BaseObject* object, const PathResolver& resolver, Int32 frame, bool search) {
  if (!object) return std::string();
  const BaseContainer* data = object->GetDataInstance();
  std::string path = FilenameToStdString(data->GetFilename(PROCEDURAL_FILENAME));
  if (path.empty()) return path;
  if (data->GetBool(PROCEDURAL_USE_SEQUENCE, false) && !HasFramePattern(path))
    path = ReplaceFrameNumberWithHashes(path);
  if (frame == -1) frame = resolver.GetFrame();
  FrameSequence sequence;
  sequence.first = data->GetInt32(PROCEDURAL_SEQUENCE_START, 0);
  sequence.last = data->GetInt32(PROCEDURAL_SEQUENCE_END, 1000);
  sequence.step = data->GetInt32(PROCEDURAL_SEQUENCE_STEP, 1);
  sequence.offset = data->GetInt32(PROCEDURAL_SEQUENCE_OFFSET, 0);
  sequence.beforeMode = data->GetInt32(PROCEDURAL_SEQUENCE_BEFORE, 0);
  sequence.afterMode = data->GetInt32(PROCEDURAL_SEQUENCE_AFTER, 0);
  PathResolveOptions options = PathResolveOptions::SceneFile();
  options.mode = PathKind::Scene;
  options.substituteFrame = true;
  options.useExplicitFrame = true;
  options.frame = sequence.MapFrame(frame);
  options.search = search;
  return resolver.Resolve(path, options);
}
