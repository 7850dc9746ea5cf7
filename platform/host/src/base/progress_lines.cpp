// Console lines of a long step.
#include "progress_lines_internal.h"

#include "c4d_general.h"
#include "c4d_string.h"

namespace host_console {

namespace {
constexpr std::chrono::milliseconds kInterval{1000};
}  // namespace

std::string GroupedDigits(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

ProgressLines::ProgressLines(std::string step, std::uint64_t total, std::string unit)
    : _step(std::move(step)), _total(total), _unit(std::move(unit)), _next(std::chrono::steady_clock::now() + kInterval) {}

void ProgressLines::Advance(std::uint64_t parts) {
  _done += parts;
  // The clock is read every few parts only: a part may cost less than reading it.
  if ((_done & 63) != 0 && parts == 1) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < _next) return;
  _next = now + kInterval;
  GePrint(String(_step + ": " + GroupedDigits(_done) + " of " + GroupedDigits(_total) + " " + _unit));
}

}  // namespace host_console
