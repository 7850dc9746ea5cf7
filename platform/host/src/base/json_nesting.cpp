#include "json_nesting_internal.h"

#include <vector>

namespace hostapp {
namespace {

// An open array or object: how it is reached from its parent, and where its scan stands.
struct OpenValue {
  std::string step;  // "[3]" or a key; empty for the root
  bool array = false;
  std::size_t index = 0;  // arrays: the element being read
  std::string key;        // objects: the key of the value being read
  bool awaitingKey = false;
};

// The place of the innermost open value, its first levels only: a place thousands of levels
// deep would not make a readable line.
std::string PlaceOf(const std::vector<OpenValue>& open, const std::string& step) {
  constexpr std::size_t kShownSteps = 8;
  std::string place;
  std::size_t shown = 0;
  auto add = [&](const std::string& s) {
    if (s.empty()) return;
    if (shown++ == kShownSteps) place += "…";
    if (shown > kShownSteps) return;
    if (s.front() != '[' && !place.empty()) place += '.';
    place += s;
  };
  for (const OpenValue& value : open) add(value.step);
  add(step);
  return place.empty() ? std::string("the top level") : place;
}

}  // namespace

std::string JsonNestingError(std::string_view text, std::size_t limit) {
  std::vector<OpenValue> open;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t start = ++i;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      if (!open.empty() && open.back().awaitingKey) {
        open.back().key = std::string(text.substr(start, std::min(i, text.size()) - start));
        open.back().awaitingKey = false;
      }
    } else if (c == '[' || c == '{') {
      std::string step;
      if (!open.empty()) step = open.back().array ? "[" + std::to_string(open.back().index) + "]" : open.back().key;
      if (open.size() >= limit)
        return PlaceOf(open, step) + ": nests deeper than " + std::to_string(limit) + " levels";
      OpenValue value;
      value.step = std::move(step);
      value.array = c == '[';
      value.awaitingKey = c == '{';
      open.push_back(std::move(value));
    } else if (c == ']' || c == '}') {
      if (!open.empty()) open.pop_back();
    } else if (c == ',' && !open.empty()) {
      ++open.back().index;
      open.back().awaitingKey = !open.back().array;
    }
  }
  return std::string();
}

}  // namespace hostapp
