// Images in HyperFiles: a memory block holding the image file's bytes, written and read
// through the image library.
#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <cstring>
#include <vector>

#include "c4d_bitmap.h"
#include "c4d_hyperfile_image.h"
#include "c4d_memory.h"

namespace {

// Stores a bitmap in a HyperFile as a single memory record holding a TIFF, and turns such a record
// back into a bitmap. Both ways pass through a packed buffer of three 8-bit channels per pixel,
// and the image library works on byte vectors through a proxy, so no file on disk is involved. The
// side limit applies to reading, where the dimensions come from the stored data.
constexpr Int32 kMaxSide = 65536;

}  // namespace

Bool HyperFileWriteImage(HyperFile* hf, const BaseBitmap* bitmap, Int32 format, const BaseContainer*) {
  if (!hf || !bitmap || format != FILTER_TIF) return false;
  const Int32 w = bitmap->GetBw(), h = bitmap->GetBh();
  if (w <= 0 || h <= 0) return false;
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
  for (Int32 y = 0; y < h; ++y)
    for (Int32 x = 0; x < w; ++x) {
      std::uint16_t r = 0, g = 0, b = 0;
      bitmap->GetPixel(x, y, &r, &g, &b);
      // Rows follow each other without padding: with w = 4, pixel x = 1, y = 2 starts at (2 * 4 +
      // 1) * 3 = 27.
      unsigned char* p = &pixels[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<unsigned char>(r);
      p[1] = static_cast<unsigned char>(g);
      p[2] = static_cast<unsigned char>(b);
    }
  std::vector<unsigned char> bytes;
  OIIO::Filesystem::IOVecOutput proxy(bytes);
  auto out = OIIO::ImageOutput::create("tiff");
  if (!out) {
    OIIO::geterror();
    return false;
  }
  OIIO::ImageSpec spec(w, h, 3, OIIO::TypeDesc::UINT8);
  out->threads(1);  // a swatch-sized image: no worker pool
  // The proxy must be set before open, and close must succeed before the bytes are used, since the
  // encoder may still write until then.
  if (!out->set_ioproxy(&proxy) || !out->open("image.tif", spec) ||
      !out->write_image(OIIO::TypeDesc::UINT8, pixels.data()) || !out->close()) {
    out->geterror();
    return false;
  }
  return hf->WriteMemory(bytes.data(), static_cast<Int>(bytes.size()));
}

Bool HyperFileReadImage(HyperFile* hf, BaseBitmap* bitmap) {
  if (!hf || !bitmap) return false;
  void* block = nullptr;
  Int size = 0;
  if (!hf->ReadMemory(&block, &size)) return false;
  // Copied so that the block can be freed at once and no later return has to do it.
  std::vector<unsigned char> bytes(static_cast<unsigned char*>(block), static_cast<unsigned char*>(block) + size);
  char* raw = static_cast<char*>(block);
  DeleteMem(raw);
  // The reader refers to the vector without copying it, so bytes must outlive the input.
  OIIO::Filesystem::IOMemReader proxy(bytes.data(), bytes.size());
  auto in = OIIO::ImageInput::open("image.tif", nullptr, &proxy);
  if (!in) {
    OIIO::geterror();
    return false;
  }
  in->threads(1);
  const OIIO::ImageSpec& spec = in->spec();
  if (spec.width <= 0 || spec.height <= 0 || spec.width > kMaxSide || spec.height > kMaxSide || spec.nchannels < 1)
    return false;
  std::vector<unsigned char> pixels(static_cast<size_t>(spec.width) * spec.height * 3);
  if (!in->read_image(0, 0, 0, 3, OIIO::TypeDesc::UINT8, pixels.data())) {
    in->geterror();
    return false;
  }
  // Done only after decoding has succeeded, so an unreadable image leaves the bitmap as it was.
  if (bitmap->Init(spec.width, spec.height, 24) != IMAGERESULT_OK) return false;
  for (Int32 y = 0; y < spec.height; ++y)
    for (Int32 x = 0; x < spec.width; ++x) {
      const unsigned char* p = &pixels[(static_cast<size_t>(y) * spec.width + x) * 3];
      bitmap->SetPixel(x, y, p[0], p[1], p[2]);
    }
  return true;
}
