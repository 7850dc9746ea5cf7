// A plain-file timing log for network render clients.
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "plugin/util/logging/Logging.h"

// Size of the message buffer of NetClientLog::Log, terminator included.
inline constexpr int kNetClientMessageBufferSize = 1024;

class NetClientLog {
 public:
  // The log writes to path; the file is opened (and truncated) with the first line.
  explicit NetClientLog(std::string path);
  ~NetClientLog();
  NetClientLog(const NetClientLog&) = delete;
  NetClientLog& operator=(const NetClientLog&) = delete;

  // One line "<local time> | <message>"; dropped when the file cannot be opened, in
  // which case the next call tries again.
  void Log(const char* format, ...) TAMRIK_PRINTF_FORMAT(2, 3);
  void StartTimer();
  // Logs the processor time used since StartTimer.
  void LogElapsed();

  const std::string& GetPath() const { return path; }

  bool enabled = true;
  int64_t startClock = 0;

 private:
  bool Open();

  std::string path;
  std::FILE* logHandle = nullptr;
};

// The process-wide log, built on first use: "/tmp/<plug-in folder name>" + "_netclient.log"
// on a network render client, ".log" elsewhere.
NetClientLog& GetNetClientLog();
// The path GetNetClientLog uses, as the host reports the plug-in folder and process kind now.
std::string NetClientLogPath();

// "YYYY-MM-DD hh:mm:ss,mmm" in local time.
std::string FormatNetClientTimeStamp(const timeval& time);
