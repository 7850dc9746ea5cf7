// The worker of the denoiser dialog: runs the denoiser tool "vexel" (in the renderer's bin
// folder) once per frame of its job, from an argument vector (no shell: names and paths
// of a document cannot change what runs), and reports each image to its dialog. A stop
// request is honoured between two tool runs; a tool run in progress is not broken off.
#pragma once
#include <atomic>
#include <string>

#include "c4d.h"
#include "plugin/dialog/DenoiseJob.h"
#include "plugin/util/files/FileUtils.h"

class OstrelDenoiserDialog;

class OstrelDenoiserThread : public C4DThread {
 public:
  OstrelDenoiserThread() = default;
  ~OstrelDenoiserThread() override;

  void Main() override;
  const Char* GetThreadName() override { return "OstrelDenoiserThread"; }
  // The worker stops only through Stop.
  Bool TestBreak() override { return false; }

  void SetDialog(OstrelDenoiserDialog* owner) { dialog = owner; }
  DenoiseJob& GetJob() { return job; }
  // Asks the run to end before its next image. Any thread.
  void Stop() { stopRequested = true; }
  bool IsStopRequested() const { return stopRequested; }

  // The tool's arguments for one image: -f 1 -pr -sr -v (six decimals, C locale) -t -ef,
  // one -l / -fe per non-empty name, -i input, -o output.
  static CommandLine BuildCommand(const DenoiseJob& job, const std::string& tool, const std::string& input,
                                  const std::string& output);

 private:
  OstrelDenoiserDialog* dialog = nullptr;
  DenoiseJob job;
  std::atomic<bool> stopRequested{false};
};
