// The check for the plug-in's latest release and its process-wide result. The check runs on
// a thread of its own: the host's Python fetches the version text from the maker's version
// service over HTTPS with the certificate verified, and hands it over in a private temporary
// file of the check's own. The world preferences are not the channel: the main thread reads
// and writes them through live containers without a lock, so a script writing them from the
// check's thread would race with it. The text comes off the network: only a plain version
// (digits and dots, at most 63 characters) is kept. When the check ends, core message
// 1037879 / 1073 is posted.
//
// Every operation may be called from any thread; the record is guarded by its mutex.
#pragma once
#include <mutex>
#include <string>

#include "c4d.h"

// The release-check thread: one check per start.
class TamrikReleaseInfoThread : public C4DThread {
 public:
  ~TamrikReleaseInfoThread() override;
  void Main() override;
  const Char* GetThreadName() override { return "TamrikReleaseInfoThread"; }
  Bool TestDBreak() override { return false; }
};

class LatestReleaseInfo {
 public:
  static LatestReleaseInfo& GetInstance();

  // The latest version text (empty while unknown or while a check runs); false when the
  // last finished check produced no version.
  bool GetVersion(String& version);
  bool GetVersion(std::string& version);
  // Empties the version and starts a check, unless one runs; the failed state stays until
  // the check's result is stored.
  void StartCheck();
  // Stores a check's result and posts 1037879 / 1073.
  void SetResult(const String& text, bool failed);
  // Ends a check with a text: a plain version is stored, anything else fails the check.
  void FinishCheck(const std::string& text);
  // Waits for a running check to end (the plug-in's end).
  void WaitForCheck();

  // Tests: the service's address (a URL ending in "/cinema4d") and the request's timeout.
  // A test that can start a check (the render settings' description, the about dialog)
  // points it at a loopback address first.
  static void SetServiceForTesting(const std::string& address, int timeoutSeconds);
  // Tests: back to the state of a new process (waits for a running check first).
  void Reset();

 private:
  std::mutex lock;
  bool failed = false;
  std::string version;
  TamrikReleaseInfoThread thread;
};

// Runs the release script in the host's Python and reads its answer; false when there is
// none (no network, no valid version, no script element, no temporary file).
bool FetchLatestVersion(String& out);
// The Python program of the check for a service address, a timeout in seconds and the file
// that receives the version text (empty when there is none).
std::string ReleaseScript(const std::string& address, int timeoutSeconds, const std::string& answerFile);

// Digits and dots only, not empty, at most 63 characters.
bool IsPlainVersionText(const std::string& text);
// Compares two version texts part by part at '.', numerically, a missing or empty part
// counting as 0: 1 when a is newer, -1 when b is, 0 when equal. A text that is not a plain
// version compares as "0".
int CompareVersions(const std::string& a, const std::string& b);
