// The console lines of a long save: how many of its elements are written.
#pragma once
#include <chrono>
#include <cstdint>

namespace host_documents_json {

class SaveProgress {
public:
  // The clock starts now; the first line comes once a save has taken about a second.
  SaveProgress();
  void SetTotal(std::int64_t total) { _total = total; }
  // One more element written; a line at most about once a second ("saving: 20,000 of 40,000 elements").
  void Step();

private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point _start;
  Clock::time_point _last;
  std::int64_t _done = 0;
  std::int64_t _total = 0;
};

}  // namespace host_documents_json
