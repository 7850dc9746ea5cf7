// Console lines of a long step: "loading: 20,000 of 40,000 elements".
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace host_console {

// Counts the parts of a step as they are done and says how far it is, once the step has run
// about a second and then at most about once a second: a long step is never silent, a short
// one says nothing.
class ProgressLines {
public:
  ProgressLines(std::string step, std::uint64_t total, std::string unit);
  ProgressLines(const ProgressLines&) = delete;
  ProgressLines& operator=(const ProgressLines&) = delete;

  void Advance(std::uint64_t parts = 1);
  std::uint64_t Done() const { return _done; }

private:
  std::string _step;
  std::uint64_t _total;
  std::string _unit;
  std::uint64_t _done = 0;
  std::chrono::steady_clock::time_point _next;
};

// 20000 as "20,000".
std::string GroupedDigits(std::uint64_t value);

}  // namespace host_console
