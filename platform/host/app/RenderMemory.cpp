// The memory a render's picture needs (RenderMemory.h).
#include "RenderMemory.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// What each pixel of a final render holds at the peak: the host's picture (four float
// channels), the float samples its save writes from, the renderer's and the display driver's
// buffers. Measured: about 42 bytes a pixel more at the peak for every pixel more.
constexpr std::uint64_t kBytesPerPixel = 48;

// A "Key: N kB" value of a /proc file, in bytes.
std::optional<std::uint64_t> KilobytesOf(const char* file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) != 0) continue;
    std::istringstream value(line.substr(key.size() + 1));
    std::uint64_t kilobytes = 0;
    if (value >> kilobytes) return kilobytes * 1024;
  }
  return std::nullopt;
}

// What a resource limit leaves beside what the process holds already.
std::optional<std::uint64_t> LeftUnder(int resource, std::optional<std::uint64_t> used) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const std::uint64_t held = used.value_or(0);
  return limit.rlim_cur > held ? limit.rlim_cur - held : 0;
}

// What the control group's memory limit leaves (cgroup v2), when it sets one.
std::optional<std::uint64_t> LeftInControlGroup() {
  std::ifstream maxFile("/sys/fs/cgroup/memory.max"), currentFile("/sys/fs/cgroup/memory.current");
  std::uint64_t limit = 0, current = 0;
  if (!(maxFile >> limit) || !(currentFile >> current)) return std::nullopt;  // "max": none
  return limit > current ? limit - current : 0;
}

}  // namespace

std::uint64_t PictureBytes(std::uint64_t width, std::uint64_t height) { return width * height * kBytesPerPixel; }

std::optional<std::uint64_t> UsableMemoryBytes() {
  std::optional<std::uint64_t> usable;
  const auto least = [&](std::optional<std::uint64_t> bytes) {
    if (bytes) usable = usable ? std::min(*usable, *bytes) : *bytes;
  };
  least(LeftUnder(RLIMIT_AS, KilobytesOf("/proc/self/status", "VmSize")));
  least(LeftUnder(RLIMIT_DATA, KilobytesOf("/proc/self/status", "VmData")));
  // Available memory and the swap still free: what the system can give without killing.
  const std::optional<std::uint64_t> available = KilobytesOf("/proc/meminfo", "MemAvailable");
  if (available) least(*available + KilobytesOf("/proc/meminfo", "SwapFree").value_or(0));
  least(LeftInControlGroup());
  return usable;
}

std::string MemoryText(std::uint64_t bytes) {
  char text[32];
  const double megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
  if (megabytes >= 1024.0) std::snprintf(text, sizeof text, "%.1f GB", megabytes / 1024.0);
  else std::snprintf(text, sizeof text, "%.1f MB", megabytes);
  return text;
}
