/*
 * Turns the names and options of a denoise job into one resolved input and output path per frame,
 * and shows the results afterwards. BuildDenoiseJob has to run first: it clears the derived lists,
 * settles the frame range and then fills them. Inputs and outputs are indexed from different first
 * frames, since only the inputs are widened by neighbouring frames, so paths are looked up through
 * InputPathAt and OutputPathAt.
 */
#include "plugin/dialog/DenoiseJob.h"

#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/files/FileSets.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// The subtraction is done in 64 bits, so a frame far outside the list yields an empty path instead
// of an overflowed index.
std::string PathAt(const std::vector<std::string>& paths, Int32 base, Int32 frame) {
  const Int64 index = static_cast<Int64>(frame) - base;
  return index >= 0 && index < static_cast<Int64>(paths.size()) ? paths[static_cast<size_t>(index)] : std::string();
}

void SplitNames(const String& text, std::vector<std::string>& pieces) {
  const std::string names = StringToStdString(text);
  if (!names.empty()) SplitByChar(names.c_str(), ' ', pieces);
}

}  // namespace

void BuildDenoiseJob(DenoiseJob& job, BaseDocument* doc) {
  job.inputs.clear();
  job.outputs.clear();
  job.lValues.clear();
  job.feValues.clear();
  job.hasFramePattern = false;
  if (!doc) doc = GetActiveDocument();
  const std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(doc);
  const std::string in = StringToStdString(job.inputPattern.GetString());
  std::string out = StringToStdString(job.outputPattern.GetString());

  if (job.rangeMode == kDenoiseFramesOnDisk) {
    PathResolveOptions options = PathResolveOptions::TexturePreview();
    // The run of '#' must survive resolving, because the range is searched with the pattern and
    // not with one frame's name.
    options.substituteFrame = false;
    options.search = true;
    GetFileSequenceRange(resolver ? resolver->Resolve(in, options) : in, job.firstFrame, job.lastFrame);
  } else if (job.rangeMode == kDenoiseFirstFrame) {
    job.lastFrame = job.firstFrame;
  }
  job.hasFramePattern = HasFramePattern(in);
  if (job.hasFramePattern) {
    // Without a pattern of its own, the output would resolve to the same path for every frame of
    // the sequence.
    if (!HasFramePattern(out)) out = InsertFramePattern(out, ".", 4);
  } else {
    // A single image counts as frame 0, whatever range was set, so the loop below runs exactly
    // once.
    job.firstFrame = job.lastFrame = 0;
  }

  PathResolveOptions perFrame = PathResolveOptions::TexturePreview();
  perFrame.useExplicitFrame = true;
  auto resolve = [&](const std::string& path, Int32 frame) {
    perFrame.frame = frame;
    return resolver ? resolver->Resolve(path, perFrame) : path;
  };
  // The 64-bit counter lets the loop end even when lastFrame is the largest Int32.
  for (Int64 f = job.firstFrame; f <= job.lastFrame; ++f) {
    job.inputs.push_back(resolve(in, static_cast<Int32>(f)));
    job.outputs.push_back(resolve(out, static_cast<Int32>(f)));
  }
  job.inputBase = job.firstFrame;
  job.inputLast = job.lastFrame;
  if (job.hasFramePattern && job.efValue > 0) {
    // An odd count puts the extra frame after the range: with efValue 3 and frames 10 to 12, one
    // frame goes before and two after, so inputs cover 9 to 14 while outputs stay at 10 to 12.
    const Int32 before = job.efValue / 2;
    const Int32 after = (job.efValue + 1) / 2;
    for (Int32 k = 1; k <= before; ++k) {
      // Going outwards from firstFrame and inserting at the front keeps the list in ascending
      // order; inputBase moves along so that index 0 still matches its frame.
      job.inputs.insert(job.inputs.begin(), resolve(in, job.firstFrame - k));
      --job.inputBase;
    }
    for (Int32 k = 1; k <= after; ++k) {
      job.inputs.push_back(resolve(in, job.lastFrame + k));
      ++job.inputLast;
    }
  }
  SplitNames(job.lText, job.lValues);
  SplitNames(job.feText, job.feValues);
  job.viewerName = String();
  if (doc && !doc->GetDocumentName().GetString().IsEmpty()) {
    Filename name = doc->GetDocumentName();
    name.ClearSuffix();
    job.viewerName = name.GetString() + String(" - denoised");
  }
}

std::string InputPathAt(const DenoiseJob& job, Int32 frame) { return PathAt(job.inputs, job.inputBase, frame); }

std::string OutputPathAt(const DenoiseJob& job, Int32 frame) { return PathAt(job.outputs, job.firstFrame, frame); }

void ShowOutputFolder(const DenoiseJob& job) {
  if (job.outputs.empty() || job.outputs.front().empty()) return;
  const Filename folder = Filename(String(job.outputs.front().c_str())).GetDirectory();
  if (!folder.GetString().IsEmpty()) ShowInFinder(folder, false);
}

void ShowOutputsInPictureViewer(const DenoiseJob& job) {
  const String name = job.viewerName.IsEmpty() ? String("Ostrel denoiser") : job.viewerName;
  ShowImagesInPictureViewer(job.outputs, name, 25, job.firstFrame);
}
