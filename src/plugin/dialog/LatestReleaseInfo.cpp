#include "plugin/dialog/LatestReleaseInfo.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t kMaxVersionLength = 63;

// The numeric parts of a plain version; each part saturates instead of overflowing.
std::vector<unsigned long> VersionParts(const std::string& text) {
  std::vector<unsigned long> parts{0};
  if (!IsPlainVersionText(text)) return parts;
  for (char c : text) {
    if (c == '.') {
      parts.push_back(0);
      continue;
    }
    unsigned long& part = parts.back();
    const unsigned long digit = static_cast<unsigned long>(c - '0');
    part = part > (4000000000UL - digit) / 10 ? 4000000000UL : part * 10 + digit;
  }
  return parts;
}

}  // namespace

LatestReleaseInfo& LatestReleaseInfo::GetInstance() {
  static LatestReleaseInfo info;
  return info;
}

bool LatestReleaseInfo::GetVersion(std::string& version) const {
  std::lock_guard lock(_mutex);
  version = _version;
  return !_failed;
}

void LatestReleaseInfo::StartCheck() {
  {
    std::lock_guard lock(_mutex);
    if (_running) return;
    _running = true;
    _version.clear();
  }
  FinishCheck(std::string());
}

void LatestReleaseInfo::FinishCheck(const std::string& version) {
  std::lock_guard lock(_mutex);
  _running = false;
  _failed = !IsPlainVersionText(version);
  _version = _failed ? std::string() : version;
}

void LatestReleaseInfo::Reset() {
  std::lock_guard lock(_mutex);
  _version.clear();
  _failed = false;
  _running = false;
}

bool IsPlainVersionText(const std::string& text) {
  if (text.empty() || text.size() > kMaxVersionLength) return false;
  for (char c : text)
    if (c != '.' && (c < '0' || c > '9')) return false;
  return true;
}

int CompareVersions(const std::string& a, const std::string& b) {
  const std::vector<unsigned long> left = VersionParts(a);
  const std::vector<unsigned long> right = VersionParts(b);
  const std::size_t count = std::max(left.size(), right.size());
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned long l = i < left.size() ? left[i] : 0;
    const unsigned long r = i < right.size() ? right[i] : 0;
    if (l != r) return l > r ? 1 : -1;
  }
  return 0;
}
