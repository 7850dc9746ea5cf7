// A save says what it does once it takes long, and no more often than a reader can follow.
#include "document_json_save_progress_internal.h"

#include <string>

#include "c4d_general.h"

namespace host_documents_json {
namespace {

constexpr auto kQuiet = std::chrono::seconds(1);

// 20000 as "20,000".
std::string Grouped(std::int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return n < 0 ? "-" + digits : digits;
}

}  // namespace

SaveProgress::SaveProgress() : _start(Clock::now()), _last(_start) {}

void SaveProgress::Step() {
  ++_done;
  // The clock is read every few elements: a document of small elements does not pay for it.
  if (_done % 64 != 0) return;
  const Clock::time_point now = Clock::now();
  if (now - _start < kQuiet || now - _last < kQuiet) return;
  _last = now;
  GePrint(String("saving: " + Grouped(_done) + " of " + Grouped(_total > _done ? _total : _done) + " elements"));
}

}  // namespace host_documents_json
