/*
 * Runs the denoiser tool over the frames of a job and tells the dialog how it went. Main first
 * makes sure the tool exists, then works through the frames in order: resolve the paths, create
 * the output folder, run the tool and hand its text to the dialog. A failing image is reported and
 * the loop goes on, while a missing tool ends the run with an error. The job and the dialog have
 * to be set before the thread starts.
 */
#include "plugin/dialog/OstrelDenoiserThread.h"

#include <cstdio>

#include "plugin/dialog/OstrelDenoiserDialog.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/text/StringUtils.h"

namespace {

std::string Decimal(double value) {
  // "%f" in the C locale whatever the process locale: the tool reads a point.
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  // Under a locale with a decimal comma 0.5 is printed as "0,500000" and becomes "0.500000" here.
  for (char* c = text; *c; ++c)
    if (*c == ',') *c = '.';
  return text;
}

}  // namespace

OstrelDenoiserThread::~OstrelDenoiserThread() {
  Stop();
  End(true);
}

CommandLine OstrelDenoiserThread::BuildCommand(const DenoiseJob& job, const std::string& tool, const std::string& input,
                                               const std::string& output) {
  CommandLine command = {tool,
                         "-f",
                         "1",
                         "-pr",
                         std::to_string(job.prValue),
                         "-sr",
                         std::to_string(job.srValue),
                         "-v",
                         Decimal(job.vValue),
                         "-t",
                         std::to_string(job.tValue),
                         "-ef",
                         std::to_string(job.efValue)};
  // An empty name (two blanks in a row) is left out: the tool refuses an option without a
  // layer name, and the whole image would fail.
  for (const std::string& name : job.lValues)
    if (!name.empty()) command.insert(command.end(), {"-l", name});
  for (const std::string& name : job.feValues)
    if (!name.empty()) command.insert(command.end(), {"-fe", name});
  command.insert(command.end(), {"-i", input, "-o", output});
  return command;
}

void OstrelDenoiserThread::Main() {
  if (!dialog) return;
  stopRequested = false;
  const Float64 start = GeGetMilliSeconds();
  const Filename bin = GetRendererBinFolder();
  const std::string binText = bin.GetString().GetUtf8();
  if (binText.empty()) {
    dialog->FinishWithError(1, {std::string()});
    return;
  }
  if (!GeFExist(bin, true)) {
    dialog->FinishWithError(1, {binText});
    return;
  }
  const Filename tool = bin + Filename(String("vexel"));
  const std::string toolText = tool.GetString().GetUtf8();
  if (!GeFExist(tool)) {
    dialog->FinishWithError(2, {toolText});
    return;
  }
  // The counter is 64 bits wide, so it can step past a lastFrame of 2147483647 and end the loop.
  for (Int64 frame = job.firstFrame; frame <= job.lastFrame; ++frame) {
    if (stopRequested) {
      dialog->RequestClose();
      break;
    }
    const Float64 imageStart = GeGetMilliSeconds();
    const std::string input = InputPathAt(job, static_cast<Int32>(frame));
    if (input.empty() || !GeFExist(Filename(String(input)))) {
      // A start is reported even for an image that is not run, so the count in the status line
      // keeps pace with the frames.
      dialog->ReportImageStart(input, std::string());
      dialog->ReportImageResult(input, std::string(), "Input image does not exist: " + input + "\n");
      continue;
    }
    const std::string output = OutputPathAt(job, static_cast<Int32>(frame));
    if (output.empty()) {
      dialog->ReportImageStart(input, std::string());
      dialog->ReportImageResult(input, std::string(), "No output path defined for input image: " + input + "\n");
      continue;
    }
    const Filename folder = Filename(String(output)).GetDirectory();
    // A bare file name has no folder part, and then nothing is created.
    if (!folder.GetString().IsEmpty() && !GeFExist(folder, true)) GeFCreateDirRec(folder);
    const CommandLine command = BuildCommand(job, toolText, input, output);
    dialog->ReportImageStart(input, CommandLineToText(command));
    std::string out;
    const int status = RunCommandCapture(command, out);
    // Tested again because a stop may have come while the tool ran; this image's result is then
    // not reported.
    if (stopRequested) {
      dialog->RequestClose();
      break;
    }
    if (status != 0) out += "Denoising failed (" + std::to_string(status) + ")\n";
    out += "Denoising image done in " + FormatDuration(true, true, GeGetMilliSeconds() - imageStart) + "\n";
    // An empty output is how ReportImageResult learns of a failure; the tool's text is logged in
    // both cases.
    dialog->ReportImageResult(input, status == 0 ? output : std::string(), out);
  }
  dialog->Finish(GeGetMilliSeconds() - start);
}
