// Makes every write past a number of bytes into a regular file fail (EFBIG), as a full disk
// would, for as long as the object lives; the process's previous limit and its handling of
// the limit's signal come back when it dies.
#pragma once

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &_previous);
    // Without this the process would be killed by the signal instead of seeing the error.
    _previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = _previous;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &_previous);
    std::signal(SIGXFSZ, _previousHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit _previous{};
  void (*_previousHandler)(int) = SIG_DFL;
};
