// Texture queries through OpenImageIO's image cache, as the core's texture system would
// answer them.
#include "ox/texture.h"

#include <OpenImageIO/imagecache.h>
#include <OpenImageIO/typedesc.h>

namespace {

// Gives the one image cache behind the layout queries, pixel loads and invalidation below. The
// static's initializer runs once, even when several threads make the first call.
OIIO::ImageCache* Cache() {
  // Shared by every thread; the cache is thread-safe.
  static OIIO::ImageCache* cache = [] {
    // False asks for a private cache, so the attributes set here don't affect other OpenImageIO
    // users in the process.
    OIIO::ImageCache* c = OIIO::ImageCache::create(false);
    c->attribute("max_memory_MB", 256.0f);
    c->attribute("autotile", 0);
    return c;
  }();
  return cache;
}

// Fills the layout of subimage 0 at the given mip level. A null or empty path fails before the
// cache is touched.
bool ReadLayout(const char* path, int mip, OIIO::ImageSpec& layout) {
  if (!path || !*path) return false;
  const bool ok = Cache()->get_imagespec(OIIO::ustring(path), layout, 0, mip);
  if (!ok) (void)Cache()->geterror();  // the failure is the answer; drop the message
  return ok;
}

}  // namespace

// Reports the stored pixel window of mip level 0, not the display window. On failure the outputs
// are left unwritten.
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

// Counts bits per channel, not per pixel: a half image has 2-byte channels and gives 16, whatever
// its channel count.
bool OxTextureGetBitDepth(const char* path, unsigned* bitDepth) {
  OIIO::ImageSpec layout;
  if (!ReadLayout(path, 0, layout) || !bitDepth) return false;
  *bitDepth = static_cast<unsigned>(layout.format.size() * 8);
  return true;
}

bool OxTextureGetFormat(const char* path, unsigned* format) {
  OIIO::ImageSpec layout;
  if (!ReadLayout(path, 0, layout) || !format) return false;
  // Signed and unsigned integers of one width share a code, so INT16 reports OX_TYPE_USHORT. Types
  // not listed, double among them, report OX_TYPE_FLOAT.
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

// Copies one whole mip level into the caller's buffer, as float or in the layout's own format.
// bufferSize is in bytes and may exceed what is needed.
bool OxTextureLoad(OtString path, bool asFloat, int mipLevel, void* buffer, std::size_t bufferSize) {
  OIIO::ImageSpec layout;
  if (!buffer || !ReadLayout(path.data(), mipLevel, layout)) return false;
  const OIIO::TypeDesc type = asFloat ? OIIO::TypeDesc(OIIO::TypeDesc::FLOAT) : layout.format;
  // The cast comes first so the product is computed in size_t rather than int. A 1024 x 512 image
  // with 4 channels needs 8388608 bytes as float and 2097152 as 8-bit.
  const std::size_t needed = std::size_t(layout.width) * layout.height * layout.nchannels * type.size();
  // get_pixels is given no buffer size, so this check is what prevents a write past the end.
  if (needed > bufferSize) return false;
  // Ranges start at the window's own origin, which need not be 0, and their ends are exclusive;
  // layout.z + 1 selects a single slice.
  const bool ok = Cache()->get_pixels(OIIO::ustring(path.c_str()), 0, mipLevel, layout.x, layout.x + layout.width, layout.y,
                                      layout.y + layout.height, layout.z, layout.z + 1, 0, layout.nchannels, type, buffer);
  if (!ok) (void)Cache()->geterror();
  return ok;
}

// Makes the cache forget the file, so later queries read it again after it changes on disk.
void OxTextureInvalidate(const char* path) {
  if (path && *path) Cache()->invalidate(OIIO::ustring(path));
}

// Only the path shapes the result; the other three arguments are ignored.
OtString OxTextureGetTxFileName(OtString path, OtString, OtString, const OtNode*) {
  if (path.empty()) return OtString();
  const std::string text = path.str();
  const std::size_t slash = text.find_last_of('/');
  const std::size_t dot = text.find_last_of('.');
  // A dot counts only after the last slash: "tex/wood.png" becomes "tex/wood.tx", while
  // "v1.2/wood" keeps its folder's dot and becomes "v1.2/wood.tx".
  const bool hasSuffix = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return OtString((hasSuffix ? text.substr(0, dot) : text) + ".tx");
}
