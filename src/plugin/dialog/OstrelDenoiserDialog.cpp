/*
 * Runs a denoising job on a worker thread and shows its progress in a window. Run resets the
 * progress and starts the worker, which calls the Report and Finish methods from its own thread.
 * Those change the shared progress under progressLock and post an event, and CoreMessage answers
 * it on the main thread by copying the progress into the gadgets. The worker-side methods touch no
 * gadgets, and the lock is released before one method calls another that takes it. A run ends with
 * a summary, an error or, after a stop, with the window closing.
 */
#include "plugin/dialog/OstrelDenoiserDialog.h"

#include <atomic>
#include <filesystem>

#include "plugin/util/ids/PluginMessages.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"

namespace {

enum : Int32 {
  kGroup = 100,
  kButtonGroup = 101,
  kFolderGroup = 102,
  kLog = 200,
  kStatus = 201,
  kOk = 300,
  kCancel = 301,
  kShowFolder = 302,
  kShowInViewer = 303,
  kSpacer = 10001,
  kFolderSpacer = 10002,
};

constexpr Int32 kLogStyle = 272;  // multi-line, read-only
constexpr Int32 kLinesPerImage = 50;

const Vector kProgressColor(0.8, 0.8, 0.05);
const Vector kDoneColor(0.45, 0.85, 0.2);
const Vector kFailedColor(0.95, 0.2, 0.1);
const Vector kPartlyColor(1.0, 1.0, 0.4);

// Starts at 1 and gives a new number per call, so two dialogs that get the same address in turn
// still differ.
UInt32 NextSerial() {
  static std::atomic<UInt32> serial{0};
  return ++serial;
}

}  // namespace

OstrelDenoiserDialog::OstrelDenoiserDialog() : serial(NextSerial()) { thread.SetDialog(this); }

OstrelDenoiserDialog::~OstrelDenoiserDialog() {
  // The worker uses the progress members: it has to be gone before they are.
  thread.Stop();
  thread.End(true);
}

void OstrelDenoiserDialog::Run(const DenoiseJob& job) {
  // Waits until the worker has ended, so neither the job nor the progress below is changed under a
  // running thread.
  thread.End(true);
  {
    const std::lock_guard lock(progressLock);
    logText.clear();
    errorArguments.clear();
    errorCode = 0;
    failedImages.clear();
    writtenImages.clear();
    imagesStarted = 0;
    imagesSucceeded = 0;
    elapsedMs = 0.0;
    // Both ends count: frames 10 to 14 make 5 images.
    imageCount = job.lastFrame - job.firstFrame + 1;
  }
  ShowButtons(false, true, false, false);
  // The copy goes in before Start, because the worker reads its job member without a lock.
  thread.GetJob() = job;
  thread.Start(THREADMODE::ASYNC, THREADPRIORITY::NORMAL);
}

Bool OstrelDenoiserDialog::CreateLayout() {
  if (!AbstractDialog::CreateLayout()) return false;
  GroupBegin(kGroup, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  AddStaticText(kStatus, BFH_SCALEFIT, 100, 10, String(), BORDER_NONE);
  AddMultiLineEditText(kLog, BFH_SCALEFIT | BFV_SCALEFIT, 800, 300, kLogStyle);
  GroupBegin(kButtonGroup, BFH_SCALEFIT, 4, 1, String(), 0);
  GroupBorderSpace(0, 4, 0, 0);
  AddStaticText(kSpacer, BFH_SCALEFIT, 10, 14, String(), BORDER_NONE);
  AddButton(kOk, 0, 100, 14, String("OK"));
  AddButton(kCancel, 0, 120, 14, String("Cancel"));
  GroupBegin(kFolderGroup, BFH_SCALEFIT, 3, 1, String(), 0);
  AddStaticText(kFolderSpacer, BFH_SCALEFIT, 10, 14, String(), BORDER_NONE);
  AddButton(kShowFolder, 0, 120, 14, String("Show Folder"));
  AddButton(kShowInViewer, 0, 120, 14, String("Show In PV"));
  GroupEnd();
  GroupEnd();
  GroupEnd();
  HideElement(kCancel, true);
  HideElement(kShowFolder, true);
  HideElement(kShowInViewer, true);
  return true;
}

Bool OstrelDenoiserDialog::InitValues() {
  SetTitle(String("Ostrel Denoiser (vexel)"));
  return true;
}

Bool OstrelDenoiserDialog::CoreMessage(Int32 id, const BaseContainer& msg) {
  if (id != kDenoiserDialogId) return AbstractDialog::CoreMessage(id, msg);
  // Reverses PostEvent: the high half is the serial number, the low half the event. Serial 3 and
  // event 101 arrive as 12884901989, which gives back 3 and 101.
  const UInt64 first = static_cast<UInt64>(msg.GetInt64(BFM_CORE_PAR1));
  // Events of another dialog, or of a dialog that lived at this address before.
  if (msg.GetVoid(BFM_CORE_PAR2) != this || static_cast<UInt32>(first >> 32) != serial) return false;
  switch (static_cast<Int32>(first & 0xffffffffu)) {
    case DENOISER_EVENT_FINISHED: {
      // Files whose own event has not been handled yet are said before the summary; the list is
      // emptied, so none is said twice.
      SayWrittenImages();
      bool failed = false;
      {
        // The flag is copied out because ShowError and ShowSummary take the same mutex, which one
        // thread must not lock twice.
        const std::lock_guard lock(progressLock);
        failed = errorCode != 0;
      }
      if (failed)
        ShowError();
      else
        ShowSummary();
      return true;
    }
    case DENOISER_EVENT_IMAGE_STARTED:
      UpdateProgress();
      RefreshLog();
      return true;
    case DENOISER_EVENT_IMAGE_DONE:
      RefreshLog();
      SayWrittenImages();
      return true;
    case DENOISER_EVENT_STOPPED:
      thread.End(true);
      Close();
      return true;
    default: return AbstractDialog::CoreMessage(id, msg);
  }
}

Bool OstrelDenoiserDialog::Command(Int32 id, const BaseContainer& msg) {
  switch (id) {
    case kOk: Close(); break;
    case kCancel: Interrupt(); break;
    case kShowFolder: ShowOutputFolder(thread.GetJob()); break;
    case kShowInViewer: ShowOutputsInPictureViewer(thread.GetJob()); break;
    default: break;
  }
  return AbstractDialog::Command(id, msg);
}

Bool OstrelDenoiserDialog::AskClose() {
  // Returning true keeps the window open; with no worker running it closes without a question.
  if (!thread.IsRunning()) return false;
  if (!QuestionDialog(String("The Ostrel denoiser is running. Do you want to interrupt?"))) return true;
  Interrupt();
  return false;
}

Int32 OstrelDenoiserDialog::Message(const BaseContainer& msg, BaseContainer& result) {
  // The object cannot be deleted while one of its own methods runs, so the deletion is asked for
  // by a message handled later. The cast makes the number the address of the GeDialog part,
  // whatever the class layout.
  if (msg.GetId() == BFM_DESTROY)
    SpecialEventAdd(kOstrelMessageId, kDestroyObjectCode, reinterpret_cast<UInt64>(static_cast<GeDialog*>(this)));
  return AbstractDialog::Message(msg, result);
}

void OstrelDenoiserDialog::Interrupt() {
  SetString(kStatus, String("Interrupting..."));
  Enable(kCancel, false);
  thread.Stop();
}

void OstrelDenoiserDialog::PostEvent(Int32 event) {
  // The event goes through a 32-bit unsigned type first so that it cannot spread into the serial
  // half by sign extension.
  const UInt64 first = (static_cast<UInt64>(serial) << 32) | static_cast<UInt32>(event);
  SpecialEventAdd(kDenoiserDialogId, first, reinterpret_cast<UInt64>(this));
}

void OstrelDenoiserDialog::ReportImageStart(const std::string& input, const std::string& commandLine) {
  {
    const std::lock_guard lock(progressLock);
    ++imagesStarted;
    if (!logText.empty()) logText += "\n----------------\n";
    const std::string name = GetFileName(input);
    currentImageName = name.empty() ? input : name;
    logText += "Denoising image: " + currentImageName + " (" + std::to_string(imagesStarted) + "/" +
               std::to_string(imageCount) + ")\n\n";
    if (!commandLine.empty()) logText += commandLine + "\n";
  }
  PostEvent(DENOISER_EVENT_IMAGE_STARTED);
}

void OstrelDenoiserDialog::ReportImageResult(const std::string& input, const std::string& output,
                                             const std::string& text) {
  {
    const std::lock_guard lock(progressLock);
    // An empty output marks the image as failed; a written one waits in writtenImages for the main
    // thread to log it.
    if (!output.empty()) {
      ++imagesSucceeded;
      writtenImages.push_back(output);
    } else {
      failedImages.push_back(input);
    }
    logText += "\n" + text;
  }
  PostEvent(DENOISER_EVENT_IMAGE_DONE);
}

void OstrelDenoiserDialog::Finish(double elapsed) {
  {
    const std::lock_guard lock(progressLock);
    errorArguments.clear();
    errorCode = 0;
    elapsedMs = elapsed;
  }
  PostEvent(DENOISER_EVENT_FINISHED);
}

void OstrelDenoiserDialog::FinishWithError(Int32 code, const std::vector<std::string>& arguments) {
  {
    const std::lock_guard lock(progressLock);
    // code must not be 0, since CoreMessage picks the error display by a non-zero errorCode.
    errorCode = code;
    errorArguments = arguments;
  }
  PostEvent(DENOISER_EVENT_FINISHED);
}

void OstrelDenoiserDialog::RequestClose() { PostEvent(DENOISER_EVENT_STOPPED); }

void OstrelDenoiserDialog::SetStatus(const std::string& text, const Vector& color) {
  SetDefaultColor(kStatus, COLOR_TEXT, color);
  SetString(kStatus, String(text));
}

void OstrelDenoiserDialog::ShowButtons(bool ok, bool cancel, bool folder, bool viewer) {
  HideElement(kOk, !ok);
  HideElement(kCancel, !cancel);
  HideElement(kShowFolder, !folder);
  HideElement(kShowInViewer, !viewer);
  LayoutChanged(kGroup);
}

void OstrelDenoiserDialog::UpdateProgress() {
  std::string status;
  {
    const std::lock_guard lock(progressLock);
    status = "Denoising image: " + currentImageName + " (" + std::to_string(imagesStarted) + "/" +
             std::to_string(imageCount);
    // With 2 of 5 images started and 1 failed the line ends in "(2/5 - 1 failed)".
    if (!failedImages.empty()) status += " - " + std::to_string(failedImages.size()) + " failed";
    status += ")";
  }
  SetStatus(status, kProgressColor);
}

// Each denoised file on the console too, on the main thread: the window's log alone once
// held where the results went.
void OstrelDenoiserDialog::SayWrittenImages() {
  std::vector<std::string> written;
  {
    const std::lock_guard lock(progressLock);
    // Taking the list by swap keeps the lock short: the worker is not held up while paths are
    // resolved and logged.
    written.swap(writtenImages);
  }
  // A relative output lies where the tool ran: in this process's folder.
  for (const std::string& file : written) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    // Dot parts are taken out of the text alone, so "/a/b/../c" is said as "/a/c"; when no
    // absolute path can be made the name is given as reported.
    LogInfo("Denoised image written: %s", error ? file.c_str() : absolute.lexically_normal().c_str());
  }
}

void OstrelDenoiserDialog::RefreshLog() {
  Int32 started = 0;
  {
    const std::lock_guard lock(progressLock);
    SetString(kLog, String(logText));
    started = imagesStarted;
  }
  BaseContainer scroll(BFM_MULTILINE_SCROLLTO);
  scroll.SetInt32(1, kLinesPerImage * started);
  scroll.SetInt32(2, 0);
  SendMessage(kLog, scroll);
}

void OstrelDenoiserDialog::ShowSummary() {
  std::string status;
  Vector color = kDoneColor;
  {
    const std::lock_guard lock(progressLock);
    const std::string plural = imagesSucceeded > 1 ? "s" : "";
    status = "Denoising " + std::to_string(imagesSucceeded) + " image" + plural + " completed";
    // Some failures give the pale yellow, none written gives red: 3 written and 1 failed reads
    // "Denoising 3 images completed - 1 failed".
    if (!failedImages.empty()) {
      status += " - " + std::to_string(failedImages.size()) + " failed";
      color = imagesSucceeded == 0 ? kFailedColor : kPartlyColor;
    }
    logText += "\n==================\nDenoising " + std::to_string(imagesSucceeded) + " image" + plural +
               " completed in " + FormatDuration(true, true, elapsedMs);
    if (!failedImages.empty()) {
      logText += "\nFailed images:\n";
      for (const std::string& path : failedImages) logText += path + "\n";
    }
  }
  SetStatus(status, color);
  RefreshLog();
  ShowButtons(true, false, true, true);
}

void OstrelDenoiserDialog::ShowError() {
  std::string message;
  {
    const std::lock_guard lock(progressLock);
    // For code 1 an empty argument means that no folder could be named, as opposed to a named
    // folder that is absent.
    const std::string argument = errorArguments.empty() ? std::string() : errorArguments.front();
    switch (errorCode) {
      case 1:
        message = argument.empty() ? "Cannot find the Ostrel bin folder" : "The Ostrel bin folder does not exist: " + argument;
        break;
      default: message = "The Ostrel denoiser tool (vexel) does not exist: " + argument; break;
    }
  }
  SetStatus(message, kFailedColor);
  ShowButtons(true, false, false, false);
}
