// Texture queries through OpenImageIO's image cache, as the core's texture system would
// answer them, and the ray caster's texture lookups through the same cache (.tx files: texture_tx.cpp).
#include "ox/texture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <OpenImageIO/imagecache.h>
#include <OpenImageIO/imageio.h>
#include <OpenImageIO/typedesc.h>

#include "raycast/raycast.h"
#include "texture_internal.h"

namespace {

// The texture cache's memory. A file that is not tiled is read whole into one entry, so one
// larger than this cannot be read at all (the image library stops the program at its limit).
constexpr float kCacheMegabytes = 256.0f;

OIIO::ImageCache* Cache() {
  // Shared by every thread; the cache is thread-safe.
  static OIIO::ImageCache* cache = [] {
    OIIO::ImageCache* c = OIIO::ImageCache::create(false);
    c->attribute("max_memory_MB", kCacheMegabytes);
    c->attribute("autotile", 0);
    return c;
  }();
  return cache;
}

// The layout as the cache holds it, for a path already found readable.
bool CachedLayout(const char* path, int mip, OIIO::ImageSpec& layout) {
  if (!path || !*path) return false;
  const bool ok = Cache()->get_imagespec(OIIO::ustring(path), layout, 0, mip);
  if (!ok) (void)Cache()->geterror();  // the failure is the answer; drop the message
  return ok;
}

bool ReadLayout(const char* path, int mip, OIIO::ImageSpec& layout) {
  return path && ox::NotAFile(path).empty() && CachedLayout(path, mip, layout);
}

// Why an untiled file's pixels cannot be read into the cache (empty: they fit). `layout` is
// the file's own (native) layout: the cache shows an untiled file as one tile of its size.
std::string TooLargeForTheCache(const OIIO::ImageSpec& layout) {
  if (layout.tile_width > 0) return std::string();  // read a tile at a time
  const double bytes = static_cast<double>(layout.image_bytes());
  if (bytes <= static_cast<double>(kCacheMegabytes) * 1024.0 * 1024.0) return std::string();
  char text[160];
  std::snprintf(text, sizeof text, "its %d x %d pixels need %.1f GB, more than the texture cache's %.0f MB holds", layout.width,
                layout.height, bytes / (1024.0 * 1024.0 * 1024.0), static_cast<double>(kCacheMegabytes));
  return text;
}

// The first line of the image library's last error, or the fallback.
std::string CacheError(const char* fallback) {
  std::string error = Cache()->geterror();
  error = error.substr(0, error.find('\n'));
  return error.empty() ? fallback : error;
}

// Why the system cannot open a file for reading ("too many levels of symbolic links", "no
// such file or directory"); empty when it can. The image library's own message names the
// file alone.
std::string OpenFailure(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return std::string();
  }
  std::string reason = std::error_code(errno, std::generic_category()).message();
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

// Whether a channel name is one a colour is read from: R, G, B or A, alone or as the last
// part of a layer's name ("diffuse.R"), or a grey picture's Y alone (a layer's "foo.Y" is the
// second part of a vector as often as a grey).
bool IsColourChannel(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  std::string last = dot == std::string::npos ? name : name.substr(dot + 1);
  for (char& c : last) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return last == "R" || last == "G" || last == "B" || last == "A" || (last == "Y" && dot == std::string::npos) ||
         last == "RED" || last == "GREEN" || last == "BLUE" || last == "ALPHA";
}

}  // namespace

namespace ox {

std::string NotAFile(const std::string& path) {
  struct stat status = {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return std::string();
  if (S_ISDIR(status.st_mode)) return "it is a folder, not a file";
  if (S_ISFIFO(status.st_mode)) return "it is a named pipe, not a file";
  if (S_ISSOCK(status.st_mode)) return "it is a socket, not a file";
  return "it is a device, not a file";
}
}  // namespace ox

bool OxTextureGetResolution(const char* path, unsigned* width, unsigned* height) {
  OIIO::ImageSpec layout;
  if (!ReadLayout(path, 0, layout) || !width || !height) return false;
  *width = static_cast<unsigned>(layout.width);
  *height = static_cast<unsigned>(layout.height);
  return true;
}

bool OxTextureGetNumChannels(const char* path, unsigned* channels) {
  OIIO::ImageSpec layout;
  if (!ReadLayout(path, 0, layout) || !channels) return false;
  *channels = static_cast<unsigned>(layout.nchannels);
  return true;
}

bool OxTextureGetBitDepth(const char* path, unsigned* bitDepth) {
  OIIO::ImageSpec layout;
  if (!ReadLayout(path, 0, layout) || !bitDepth) return false;
  *bitDepth = static_cast<unsigned>(layout.format.size() * 8);
  return true;
}

bool OxTextureGetFormat(const char* path, unsigned* format) {
  OIIO::ImageSpec layout;
  if (!ReadLayout(path, 0, layout) || !format) return false;
  switch (layout.format.basetype) {
    case OIIO::TypeDesc::UINT8:
    case OIIO::TypeDesc::INT8: *format = OX_TYPE_BYTE; break;
    case OIIO::TypeDesc::UINT16:
    case OIIO::TypeDesc::INT16: *format = OX_TYPE_USHORT; break;
    case OIIO::TypeDesc::HALF: *format = OX_TYPE_HALF; break;
    case OIIO::TypeDesc::UINT32:
    case OIIO::TypeDesc::INT32: *format = OX_TYPE_UINT; break;
    default: *format = OX_TYPE_FLOAT; break;
  }
  return true;
}

bool OxTextureLoad(OtString path, bool asFloat, int mipLevel, void* buffer, std::size_t bufferSize) {
  OIIO::ImageSpec layout, native;
  if (!buffer || !ReadLayout(path.data(), mipLevel, layout) ||
      !Cache()->get_imagespec(OIIO::ustring(path.c_str()), native, 0, mipLevel, true) || !TooLargeForTheCache(native).empty())
    return false;
  if (layout.width <= 0 || layout.height <= 0) return false;
  const OIIO::TypeDesc type = asFloat ? OIIO::TypeDesc(OIIO::TypeDesc::FLOAT) : layout.format;
  const std::size_t needed = std::size_t(layout.width) * layout.height * layout.nchannels * type.size();
  if (needed > bufferSize) return false;
  const bool ok = Cache()->get_pixels(OIIO::ustring(path.c_str()), 0, mipLevel, layout.x, layout.x + layout.width, layout.y,
                                      layout.y + layout.height, layout.z, layout.z + 1, 0, layout.nchannels, type, buffer);
  if (!ok) {
    (void)Cache()->geterror();
    return false;
  }
  // The core's images run bottom up: its first row is the picture's bottom row.
  const auto height = static_cast<std::size_t>(layout.height);
  const std::size_t rowBytes = needed / height;
  auto* rows = static_cast<unsigned char*>(buffer);
  for (std::size_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(rows + top * rowBytes, rows + (top + 1) * rowBytes, rows + bottom * rowBytes);
  return true;
}

namespace ox {
void FlushTextureCache() { Cache()->invalidate_all(true); }
}  // namespace ox

void OxTextureInvalidate(const char* path) {
  if (path && *path) Cache()->invalidate(OIIO::ustring(path));
}

namespace ox::raycast {
namespace {

// A coordinate in [0, 1): periodic repeats, clamp holds the edge texel.
float Wrap(float x, bool clamp) {
  if (clamp) return std::clamp(x, 0.0f, std::nextafter(1.0f, 0.0f));
  const float wrapped = x - std::floor(x);
  return wrapped >= 1.0f ? 0.0f : wrapped;
}

}  // namespace

std::string TextureUnreadable(const std::string& path) {
  if (path.empty()) return "no file name";
  if (std::string notAFile = ox::NotAFile(path); !notAFile.empty()) return notAFile;
  OIIO::ImageSpec layout;
  if (!Cache()->get_imagespec(OIIO::ustring(path), layout, 0, 0, true)) {
    const std::string library = CacheError("the file cannot be read");
    const std::string system = OpenFailure(path);
    return system.empty() ? library : "the file cannot be opened: " + system;
  }
  if (layout.width <= 0 || layout.height <= 0 || layout.nchannels <= 0) return "the file holds no pixels";
  if (std::string tooLarge = TooLargeForTheCache(layout); !tooLarge.empty()) return tooLarge;
  // One texel of the last row: a file that is not tiled is read whole for it, so a damaged
  // one (a download cut short) fails here with the reader's reason, not on every sample.
  std::vector<float> texel(static_cast<std::size_t>(layout.nchannels));
  const int x = layout.x + layout.width - 1, y = layout.y + layout.height - 1;
  if (!Cache()->get_pixels(OIIO::ustring(path), 0, 0, x, x + 1, y, y + 1, layout.z, layout.z + 1, OIIO::TypeDesc::FLOAT,
                           texel.data()))
    return CacheError("its pixels cannot be read");
  return std::string();
}

std::string TextureChannelsWithoutColour(const std::string& path) {
  OIIO::ImageSpec layout;
  if (!ReadLayout(path.c_str(), 0, layout) || layout.channelnames.empty()) return std::string();
  std::string names;
  for (const std::string& name : layout.channelnames) {
    if (IsColourChannel(name)) return std::string();
    names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

Vec3 SampleTexture(const Texture& texture, Uv uv) {
  if (texture.missing) return texture.missing_color;
  OIIO::ImageSpec layout;
  if (!CachedLayout(texture.path.c_str(), 0, layout) || layout.width <= 0 || layout.height <= 0 || layout.nchannels <= 0)
    return texture.missing_color;
  float s = uv.u, t = uv.v;
  if (texture.swap_st) std::swap(s, t);
  s = s * texture.sscale + texture.soffset;
  t = t * texture.tscale + texture.toffset;
  if (texture.sflip) s = 1.0f - s;
  if (texture.tflip) t = 1.0f - t;
  s = Wrap(s, texture.sclamp);
  t = Wrap(t, texture.tclamp);
  // Nearest texel; t = 0 is the bottom row, files store the top row first.
  const int x = std::min(layout.width - 1, static_cast<int>(s * static_cast<float>(layout.width)));
  const int y = layout.height - 1 - std::min(layout.height - 1, static_cast<int>(t * static_cast<float>(layout.height)));
  std::vector<float> texel(static_cast<std::size_t>(layout.nchannels));
  if (!Cache()->get_pixels(OIIO::ustring(texture.path), 0, 0, x, x + 1, y, y + 1, 0, 1, OIIO::TypeDesc::FLOAT,
                           texel.data())) {
    (void)Cache()->geterror();
    return texture.missing_color;
  }
  const auto channel = [&](int c) {
    const int index = std::clamp(texture.start_channel + c, 0, layout.nchannels - 1);
    return texel[static_cast<std::size_t>(index)];
  };
  Vec3 color;
  if (texture.single_channel || layout.nchannels < 3) {
    const float grey = channel(0);
    color = {grey, grey, grey};
  } else {
    color = {channel(0), channel(1), channel(2)};
  }
  if (texture.to_rendering) color = texture.to_rendering->Apply(color);
  color = color * texture.multiply + texture.offset;
  if (texture.component >= 0) {
    const float alpha = layout.nchannels > 3 && !texture.single_channel ? channel(3) : 1.0f;
    const float value = texture.component == 0 ? color.x : texture.component == 1 ? color.y
                        : texture.component == 2 ? color.z : alpha;
    color = {value, value, value};
  }
  return color;
}

}  // namespace ox::raycast
