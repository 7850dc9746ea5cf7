// Texture queries through OpenImageIO's image cache, as the core's texture system would
// answer them.
#include "ox/texture.h"

#include <OpenImageIO/imagecache.h>
#include <OpenImageIO/typedesc.h>

namespace {

OIIO::ImageCache* Cache() {
  // Shared by every thread; the cache is thread-safe.
  static OIIO::ImageCache* cache = [] {
    OIIO::ImageCache* c = OIIO::ImageCache::create(false);
    c->attribute("max_memory_MB", 256.0f);
    c->attribute("autotile", 0);
    return c;
  }();
  return cache;
}

bool Spec(const char* path, int mip, OIIO::ImageSpec& spec) {
  if (!path || !*path) return false;
  const bool ok = Cache()->get_imagespec(OIIO::ustring(path), spec, 0, mip);
  if (!ok) (void)Cache()->geterror();  // the failure is the answer; drop the message
  return ok;
}

}  // namespace

bool OxTextureGetResolution(const char* path, unsigned* width, unsigned* height) {
  OIIO::ImageSpec spec;
  if (!Spec(path, 0, spec) || !width || !height) return false;
  *width = static_cast<unsigned>(spec.width);
  *height = static_cast<unsigned>(spec.height);
  return true;
}

bool OxTextureGetNumChannels(const char* path, unsigned* channels) {
  OIIO::ImageSpec spec;
  if (!Spec(path, 0, spec) || !channels) return false;
  *channels = static_cast<unsigned>(spec.nchannels);
  return true;
}

bool OxTextureGetBitDepth(const char* path, unsigned* bitDepth) {
  OIIO::ImageSpec spec;
  if (!Spec(path, 0, spec) || !bitDepth) return false;
  *bitDepth = static_cast<unsigned>(spec.format.size() * 8);
  return true;
}

bool OxTextureGetFormat(const char* path, unsigned* format) {
  OIIO::ImageSpec spec;
  if (!Spec(path, 0, spec) || !format) return false;
  switch (spec.format.basetype) {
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
  OIIO::ImageSpec spec;
  if (!buffer || !Spec(path.data(), mipLevel, spec)) return false;
  const OIIO::TypeDesc type = asFloat ? OIIO::TypeDesc(OIIO::TypeDesc::FLOAT) : spec.format;
  const std::size_t needed = std::size_t(spec.width) * spec.height * spec.nchannels * type.size();
  if (needed > bufferSize) return false;
  const bool ok = Cache()->get_pixels(OIIO::ustring(path.c_str()), 0, mipLevel, spec.x, spec.x + spec.width, spec.y,
                                      spec.y + spec.height, spec.z, spec.z + 1, 0, spec.nchannels, type, buffer);
  if (!ok) (void)Cache()->geterror();
  return ok;
}

void OxTextureInvalidate(const char* path) {
  if (path && *path) Cache()->invalidate(OIIO::ustring(path));
}
