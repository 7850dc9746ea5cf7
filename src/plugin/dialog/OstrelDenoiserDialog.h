// The non-modal window that runs the denoiser tool over the images of a finished render: a
// status line, the log of the tool runs and, at the end, a coloured summary with buttons
// that show the output folder or the denoised images in the Picture Viewer.
//
// Made with NewObjClear by the render settings' denoise button; after its window is
// destroyed it asks the plug-in's message handler to delete it (1037879 / 1075). The
// worker reports through the Report / Finish operations, which update the progress under
// one lock and post core message 1041046 with the event in the low 32 bits of the first
// parameter, this dialog's serial number in the high bits and its address as the second
// parameter; the handlers read the progress on the main thread. The destructor stops the
// worker and waits for it before anything is freed.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "plugin/dialog/AbstractDialog.h"
#include "plugin/dialog/OstrelDenoiserThread.h"

inline constexpr Int32 kDenoiserDialogId = 1041046;

// Events of kDenoiserDialogId.
enum : Int32 {
  DENOISER_EVENT_FINISHED = 100,
  DENOISER_EVENT_IMAGE_STARTED = 101,
  DENOISER_EVENT_IMAGE_DONE = 102,
  DENOISER_EVENT_STOPPED = 103,
};

class OstrelDenoiserDialog : public AbstractDialog {
 public:
  OstrelDenoiserDialog();
  ~OstrelDenoiserDialog() override;

  // Ends a previous run (waiting), resets the progress and starts the worker on a copy of
  // the job.
  void Run(const DenoiseJob& job);

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  // While the worker runs, asks whether to interrupt: yes interrupts and lets the window
  // close, no keeps it open.
  Bool AskClose() override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  // Shows "Interrupting..." and asks the worker to stop; does not wait.
  void Interrupt();

  // ---- worker side (any thread): change the progress, then post one event ----
  void ReportImageStart(const std::string& input, const std::string& commandLine);
  void ReportImageResult(const std::string& input, const std::string& output, const std::string& text);
  void Finish(double elapsed);
  void FinishWithError(Int32 code, const std::vector<std::string>& arguments);
  void RequestClose();

  // The worker (its job for the folder and Picture Viewer buttons).
  OstrelDenoiserThread& GetThread() { return thread; }

 private:
  void PostEvent(Int32 event);
  void UpdateProgress();
  void ShowSummary();
  void ShowError();
  void RefreshLog();
  void SayWrittenImages();
  void SetStatus(const std::string& text, const Vector& color);
  void ShowButtons(bool ok, bool cancel, bool folder, bool viewer);

  OstrelDenoiserThread thread;
  const UInt32 serial;
  std::mutex progressLock;  // guards the progress below
  Int32 imagesStarted = 0;
  Int32 imagesSucceeded = 0;
  std::vector<std::string> failedImages;
  std::vector<std::string> writtenImages;  // denoised since the console last said so
  Int32 imageCount = 0;
  std::string currentImageName;
  std::string logText;
  Int32 errorCode = 0;  // 1 bin folder missing, 2 tool missing
  std::vector<std::string> errorArguments;
  double elapsedMs = 0.0;
};
