// The background check for the renderer's latest release, and the comparison of version
// texts. The version text comes off the network: it is used only when it is a plain version
// (digits and dots, at most 63 characters).
//
// GetVersion and StartCheck may be called from any thread; the record is guarded by its mutex.
#pragma once
#include <mutex>
#include <string>

class LatestReleaseInfo {
public:
  static LatestReleaseInfo& GetInstance();

  // Copies the latest version text (empty while unknown); false when the last check failed.
  bool GetVersion(std::string& version) const;
  // Clears the text and starts a check unless one is running. This build has no way to ask
  // the release site (the host's scripting is not available), so the check ends at once
  // as failed.
  void StartCheck();
  // Ends a check: a plain version text is stored; anything else makes the check failed.
  void FinishCheck(const std::string& version);
  // Back to the state of a new process (tests).
  void Reset();

private:
  mutable std::mutex _mutex;
  std::string _version;
  bool _failed = false;
  bool _running = false;
};

// Digits and dots only, not empty, at most 63 characters.
bool IsPlainVersionText(const std::string& text);
// Compares two version texts part by part at '.', numerically: positive when a is newer,
// negative when b is, 0 when equal. Texts that are not plain versions compare as "0".
int CompareVersions(const std::string& a, const std::string& b);
