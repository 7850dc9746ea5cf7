// One run of the denoiser tool over an image or an image sequence: the names and options the
// render settings give, and the per-frame input and output paths derived from them. A plain
// record, copied by value; BuildDenoiseJob completes it on the main thread.
#pragma once
#include <string>
#include <vector>

#include "c4d.h"

// The frames a denoise job covers: all frames found on disk, firstFrame alone, or firstFrame
// to lastFrame.
enum DenoiseRangeMode : Int32 { kDenoiseFramesOnDisk = 0, kDenoiseFirstFrame = 1, kDenoiseFrameRange = 2 };

struct DenoiseJob {
  Filename inputPattern;   // may hold a run of '#' for the frame number
  Filename outputPattern;
  Int32 rangeMode = kDenoiseFramesOnDisk;  // a DenoiseRangeMode
  Int32 firstFrame = 0;
  Int32 lastFrame = 0;
  Int32 efValue = 0;       // temporal range: neighbouring frames handed to the tool
  Float64 vValue = 0.5;
  Int32 srValue = 9;
  Int32 prValue = 3;
  String lText;            // light AOV names, separated by blanks
  Int32 tValue = -1;       // threads; -1 all
  String feText;           // feature AOV names, separated by blanks

  bool hasFramePattern = false;
  std::vector<std::string> inputs;   // per frame from inputBase
  std::vector<std::string> outputs;  // per frame from firstFrame
  std::vector<std::string> lValues;
  std::vector<std::string> feValues;
  String viewerName;
  Int32 inputBase = 0;
  Int32 inputLast = 0;
};

// Resolves the frames and paths of the job for a document (the active one when null).
void BuildDenoiseJob(DenoiseJob& job, BaseDocument* doc);
// The input or output path of a frame; empty outside the job's frames.
std::string InputPathAt(const DenoiseJob& job, Int32 frame);
std::string OutputPathAt(const DenoiseJob& job, Int32 frame);
// Shows the folder of the first output in the system's file browser; nothing without one.
void ShowOutputFolder(const DenoiseJob& job);
// Shows the outputs in the host's Picture Viewer as one sequence.
void ShowOutputsInPictureViewer(const DenoiseJob& job);
