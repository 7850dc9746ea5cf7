/*
 * Makes random 16-byte identifiers and hashes them. Hashes queued by a test are used up by
 * CreateId, one per new identifier, and GetHashCode returns the one recorded for those bytes
 * before it falls back to FNV-1a. The queue and the record share one mutex.
 */
#include "c4d_uuid.h"

#include <array>
#include <deque>
#include <map>
#include <mutex>
#include <random>

#include "host_testing_uuid.h"

namespace {

// Hashes a test chose for the next identifiers, and those it gave to identifiers made.
struct ChosenHashes {
  std::mutex mutex;
  std::deque<UInt64> queued;
  std::map<std::array<UChar, 16>, UInt64> given;
};

ChosenHashes& Chosen() {
  static ChosenHashes chosen;
  return chosen;
}

}  // namespace

void host_testing::QueueUuidHashes(const std::vector<UInt64>& hashes) {
  ChosenHashes& chosen = Chosen();
  std::lock_guard<std::mutex> lock(chosen.mutex);
  // Replaces whatever is still queued; hashes already given out stay recorded.
  chosen.queued.assign(hashes.begin(), hashes.end());
}

void C4DUuid::CreateId() {
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  std::lock_guard<std::mutex> lock(mutex);
  for (std::size_t i = 0; i < _bytes.size(); i += 8) {
    const UInt64 bits = generator();
    // Two 64-bit draws fill the 16 bytes, low byte first.
    for (std::size_t b = 0; b < 8; ++b) _bytes[i + b] = static_cast<UChar>(bits >> (8 * b));
  }
  // Sets the version 4 and variant bits of a random UUID: 0xA7 becomes 0x47 here, and 0xFF becomes
  // 0xBF below. A created identifier is therefore never all zero.
  _bytes[6] = static_cast<UChar>((_bytes[6] & 0x0F) | 0x40);
  _bytes[8] = static_cast<UChar>((_bytes[8] & 0x3F) | 0x80);
  ChosenHashes& chosen = Chosen();
  std::lock_guard<std::mutex> chosenLock(chosen.mutex);
  if (chosen.queued.empty()) return;
  chosen.given[_bytes] = chosen.queued.front();
  chosen.queued.pop_front();
}

Bool C4DUuid::Content() const {
  for (UChar b : _bytes) {
    if (b) return true;
  }
  return false;
}

UInt64 C4DUuid::GetHashCode() const {
  // An identifier without content hashes to 0, ahead of the lookup.
  if (!Content()) return 0;
  {
    ChosenHashes& chosen = Chosen();
    std::lock_guard<std::mutex> lock(chosen.mutex);
    if (const auto it = chosen.given.find(_bytes); it != chosen.given.end()) return it->second;
  }
  UInt64 hash = 14695981039346656037ull;  // FNV-1a
  for (UChar b : _bytes) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  return hash;
}
