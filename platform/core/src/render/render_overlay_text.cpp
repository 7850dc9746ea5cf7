/*
 * Fills tokens in angle brackets with values and breaks text into lines of limited width.
 * ReadOverlayTokens builds a map from token to value: one part comes from the universe's options
 * and camera, the rest from the machine and the clock. ExpandOverlayTokens works on its own copy
 * of that map and adds the two values that change from pass to pass, so one map can serve many
 * calls. WrapOverlayLines knows nothing of tokens; it has to run on expanded text for its widths
 * to hold. The GPU list is shared core state and is read under the core's mutex.
 */
#include "render_overlay_text.h"

#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <sstream>
#include <thread>

#include "base/core_state.h"
#include "ox/message.h"
#include "ox/node.h"
#include "ox/universe.h"
#include "ox/version.h"
#include "ox_testing_render.h"
#include "shading/render_node_values.h"

namespace ox::render {
namespace {

// Values within 1e-4 of a whole number print without decimals: 24.00001 gives "24", 23.976 gives
// "23.98".
std::string Number(float value) {
  char text[32];
  if (std::fabs(value - std::round(value)) < 1e-4f) std::snprintf(text, sizeof text, "%d", static_cast<int>(std::lround(value)));
  else std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

// The result is cut at 95 characters. The values go straight to a C variadic call, so pass plain
// numbers or C strings that match the format, not std::string.
std::string Printed(const char* format, auto... values) {
  char text[96];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string LocalTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  // strftime returns 0 when the result does not fit and leaves the buffer's contents unspecified,
  // so the buffer must not be read then.
  return std::strftime(text, sizeof text, format, &local) ? text : "";
}

// Hours, minutes, seconds and frames of a frame number at a frame rate; a negative frame
// counts back from zero. Without a frame rate every frame is a frame of second 0.
std::string Timecode(long frame, long fps) {
  // The sign is taken off first; otherwise each field of the divisions below would carry its own
  // minus.
  const char* sign = frame < 0 ? "-" : "";
  frame = std::labs(frame);
  if (fps <= 0) return Printed("%s00:00:00:%02ld", sign, frame);
  // Frame 1500 at 24 fps: s = 62 with 12 frames left, so "00:01:02:12". Hours are not wrapped at
  // 24.
  const long s = frame / fps;
  return Printed("%s%02ld:%02ld:%02ld:%02ld", sign, s / 3600, (s % 3600) / 60, s % 60, frame % fps);
}

// Whole hours, minutes and seconds.
std::string Elapsed(double seconds) {
  // NaN, infinite and negative times count as 0, since converting a value that long cannot hold is
  // undefined. 3725.9 gives "01:02:05".
  const long s = seconds > 0.0 && std::isfinite(seconds) ? static_cast<long>(seconds) : 0;
  return Printed("%02ld:%02ld:%02ld", s / 3600, (s % 3600) / 60, s % 60);
}

// The camera the render looks through: the options' "camera", else the universe's first.
const OtNode* RenderCamera(const OtUniverse* universe, const OtNode* options) {
  if (const OtNode* camera = HasParam(options, "camera") ? NodeParam(options, "camera") : nullptr) return camera;
  OtNodeIterator* it = OxUniverseGetNodeIterator(universe, OX_NODE_CAMERA);
  // The iterator is destroyed on both paths, whether or not it held a camera.
  const OtNode* first = OxNodeIteratorFinished(it) ? nullptr : OxNodeIteratorGetNext(it);
  OxNodeIteratorDestroy(it);
  return first;
}

// The horizontal field of view in degrees, as the render reads it (motion keys at the
// shutter's middle); empty for cameras without one (orthographic, spherical, uv).
std::string FieldOfView(const OtNode* camera) {
  if (!camera) return "";
  const MotionTime time(0.5f * (FltParam(camera, "shutter_start", 0.0f) + FltParam(camera, "shutter_end", 0.0f)));
  if (OxNodeIs(camera, "persp_camera")) return Printed("%.2f", static_cast<double>(time.Float(camera, "fov", 54.43f)));
  if (OxNodeIs(camera, "fisheye_camera")) return Printed("%.2f", static_cast<double>(time.Float(camera, "fov", 180.0f)));
  if (OxNodeIs(camera, "cyl_camera")) return Printed("%.2f", static_cast<double>(FltParam(camera, "horizontal_fov", 60.0f)));
  return "";
}

// The processor's own name (blanks trimmed) and the threads the machine runs at once.
std::string CpuInfo() {
  std::string brand;
#if defined(__x86_64__) || defined(__i386__)
  // One compiler's cpuid.h gives the highest leaf as unsigned, another's as int.
  if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000004u) {
    // Three cpuid leaves give 16 bytes each, 48 in all; the registers must be stored in the order
    // eax, ebx, ecx, edx for the text to read correctly.
    unsigned words[12] = {};
    for (unsigned i = 0; i < 3; ++i)
      __get_cpuid(0x80000002u + i, &words[4 * i], &words[4 * i + 1], &words[4 * i + 2], &words[4 * i + 3]);
    brand.assign(reinterpret_cast<const char*>(words), sizeof words);
    // The name may fill all 48 bytes without a terminator, so it is assigned by length and then
    // cut at the first zero byte, if there is one.
    brand.resize(brand.find('\0') == std::string::npos ? brand.size() : brand.find('\0'));
  }
#endif
  const std::size_t first = brand.find_first_not_of(' ');
  brand = first == std::string::npos ? "" : brand.substr(first, brand.find_last_not_of(' ') + 1 - first);
  // Reached on other processors, or when the name is blank: the machine type from uname stands in.
  if (brand.empty()) {
    utsname system{};
    brand = uname(&system) == 0 ? system.machine : "CPU";
  }
  // hardware_concurrency may return 0 when the count is unknown; at least 1 is shown.
  return brand + " (" + std::to_string(std::max(1u, std::thread::hardware_concurrency())) + " threads)";
}

struct GpuFacts {
  std::string names, drivers, memory;
};

// The GPUs the core reports: names, driver versions and memory in use of the total, each
// joined by ", "; "none" on a machine without one.
GpuFacts Gpus() {
  CoreState& core = Core();
  const std::lock_guard lock(core.mutex);
  if (core.gpus.empty()) return {"none", "none", "none"};
  GpuFacts facts;
  for (const FakeDevice& gpu : core.gpus) {
    // Chosen before the name is appended, so the same separator serves all three strings.
    const char* joint = facts.names.empty() ? "" : ", ";
    facts.names += joint + gpu.name;
    facts.drivers += joint + (gpu.driver.empty() ? std::string("unknown") : gpu.driver);
    // The min keeps the unsigned subtraction from wrapping when more memory is reported free than
    // the total.
    facts.memory += joint + Printed("%u / %u MB", gpu.total_mb - std::min(gpu.free_mb, gpu.total_mb), gpu.total_mb);
  }
  return facts;
}

}  // namespace

OverlayTokens ReadOverlayTokens(const OtUniverse* universe) {
  OverlayTokens values;
  bool gpu_device = false;
  // Without a universe or options these tokens never enter the map, so expansion leaves them as
  // written, and the device counts as the CPU.
  if (const OtNode* options = universe ? OxUniverseGetOptions(universe) : nullptr) {
    const float frame = OxNodeGetFlt(options, "frame"), fps = OxNodeGetFlt(options, "fps");
    values["<frame>"] = Number(frame);
    values["<fps>"] = Number(fps);
    // The timecode needs whole numbers: 23.976 fps counts as 24 frames a second.
    values["<timecode>"] = Timecode(std::lround(frame), std::lround(fps));
    values["<resolution>"] = std::to_string(OxNodeGetInt(options, "xres")) + " x " + std::to_string(OxNodeGetInt(options, "yres"));
    values["<samples>"] = std::to_string(OxNodeGetInt(options, "AA_samples"));
    gpu_device = OxNodeGetInt(options, "render_device") == 1;
    values["<render_device>"] = gpu_device ? "GPU" : "CPU";
    values["<fov>"] = FieldOfView(RenderCamera(universe, options));
  }
  values["<cpu_info>"] = CpuInfo();
  const GpuFacts gpus = Gpus();
  values["<gpu_info>"] = gpus.names;
  values["<gpu_driver>"] = gpus.drivers;
  values["<gpu_memory>"] = gpus.memory;
  values["<render_device_info>"] = gpu_device ? gpus.names : values["<cpu_info>"];
  values["<date>"] = LocalTime("%Y-%m-%d");
  values["<time>"] = LocalTime("%H:%M:%S");
  values["<ostrel_version>"] = OxGetVersionString();
  utsname system{};
  values["<os>"] = uname(&system) == 0 ? std::string(system.sysname) + " " + system.release : "";
  // One byte less is offered than the zeroed buffer holds, so a name cut to fit still ends in a
  // zero.
  char host[256] = {};
  values["<hostname>"] = gethostname(host, sizeof host - 1) == 0 ? host : "";
  return values;
}

std::string ExpandOverlayTokens(const std::string& text, OverlayTokens values, double frame_seconds) {
  if (text.find('<') == std::string::npos) return text;
  values["<frame_time>"] = Elapsed(frame_seconds);
  values["<memory>"] = Printed("%0.2f MB", static_cast<double>(OxMsgUtilGetUsedMemory()) / 1024.0 / 1024.0);
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    // An opening bracket without a closing one ends the loop, and the tail is copied after it.
    const std::size_t open = text.find('<', at);
    const std::size_t close = open == std::string::npos ? open : text.find('>', open);
    if (close == std::string::npos) break;
    out.append(text, at, open - at);
    // Keys include their brackets. Inserted values are not scanned again, because `at` moves on in
    // the source text only.
    const auto found = values.find(text.substr(open, close + 1 - open));
    out += found != values.end() ? found->second : text.substr(open, close + 1 - open);
    at = close + 1;
  }
  if (at < text.size()) out.append(text, at, std::string::npos);
  return out;
}

std::vector<std::string> WrapOverlayLines(const std::vector<std::string>& lines, std::size_t columns) {
  // With 0 columns the cutting loop below would erase nothing and never end.
  if (columns == 0) columns = 1;
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) {
    // Reading by words folds runs of blanks into one and drops leading blanks.
    std::istringstream words(line);
    std::string current;
    for (std::string word; words >> word;) {
      if (!current.empty() && current.size() + 1 + word.size() > columns) {
        wrapped.push_back(current);
        current.clear();
      }
      // At 4 columns "abcdefghij" gives the lines "abcd" and "efgh"; "ij" stays as the start of
      // the next line.
      while (word.size() > columns) {
        if (!current.empty()) {
          wrapped.push_back(current);
          current.clear();
        }
        wrapped.push_back(word.substr(0, columns));
        word.erase(0, columns);
      }
      if (word.empty()) continue;
      current += current.empty() ? word : " " + word;
    }
    // Also runs for an empty input line, which therefore stays as an empty line.
    wrapped.push_back(current);
  }
  return wrapped;
}

}  // namespace ox::render

// Reads the tokens and expands the text in one call, without wrapping.
std::string OxTestingOverlayText(const std::string& text, const OtUniverse* universe, double frame_seconds) {
  return ox::render::ExpandOverlayTokens(text, ox::render::ReadOverlayTokens(universe), frame_seconds);
}
