#include "plugin/util/logging/NetClientLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <ctime>

#include "c4d.h"
#include "plugin/util/host/HostConversions.h"

NetClientLog::NetClientLog(std::string logPath) : path(std::move(logPath)) {}

NetClientLog::~NetClientLog() {
  if (logHandle) std::fclose(logHandle);
}

bool NetClientLog::Open() {
  // The folder is shared by every user: never follow a link planted under the name, and
  // only write to a plain file of our own with no other names, so the log cannot be
  // turned against another file. Truncate only after those checks.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() || info.st_nlink != 1 ||
      ftruncate(fd, 0) != 0) {
    close(fd);
    return false;
  }
  logHandle = fdopen(fd, "w");
  if (!logHandle) close(fd);
  return logHandle != nullptr;
}

void NetClientLog::Log(const char* format, ...) {
  timeval now {};
  gettimeofday(&now, nullptr);
  const std::string stamp = FormatNetClientTimeStamp(now);
  if (!logHandle && !Open()) return;

  char message[kNetClientMessageBufferSize];
  message[0] = '\0';
  va_list arguments;
  va_start(arguments, format);
  if (format) std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  // One line per call: a message that ends in its own line feed (the timer's do) would
  // otherwise leave a blank line after it.
  if (const size_t length = std::strlen(message); length > 0 && message[length - 1] == '\n')
    message[length - 1] = '\0';

  std::fprintf(logHandle, "%s | %s\n", stamp.c_str(), message);
  std::fflush(logHandle);
}

void NetClientLog::StartTimer() {
  startClock = static_cast<int64_t>(std::clock());
  Log("Start timer...\n");
}

void NetClientLog::LogElapsed() {
  Log("Elapsed time: %f sec\n", static_cast<double>(static_cast<int64_t>(std::clock()) - startClock) / CLOCKS_PER_SEC);
}

std::string FormatNetClientTimeStamp(const timeval& time) {
  std::tm local {};
  const time_t seconds = time.tv_sec;
  localtime_r(&seconds, &local);
  char date[80];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  char stamp[128];
  std::snprintf(stamp, sizeof stamp, "%s,%03d", date, static_cast<int>(time.tv_usec / 1000));
  return stamp;
}

std::string NetClientLogPath() {
  // The folder name as the host reports it, cut to 127 bytes.
  std::string folderName = StringToStdString(GeGetPluginPath().GetFileString()).substr(0, 127);
  const bool netClient = GeGetVersionType() == VERSIONTYPE_NET_CLIENT;
  return "/tmp/" + folderName + (netClient ? "_netclient.log" : ".log");
}

NetClientLog& GetNetClientLog() {
  static NetClientLog log(NetClientLogPath());
  return log;
}
