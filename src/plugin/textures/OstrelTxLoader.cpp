#include "plugin/textures/OstrelTxLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "ox/ox.h"
#include "plugin/util/core/OxThreadJobs.h"
#include "plugin/util/text/FileNames.h"

namespace {

// How one stored value is written for a bit depth, and the host colour modes of the depth.
struct DepthLayout {
  Int32 depth;
  COLORMODE grey;
  COLORMODE rgb;
};

constexpr DepthLayout kDepthLayouts[] = {
    {8, COLORMODE_GRAY, COLORMODE_RGB},
    {16, COLORMODE_GRAYw, COLORMODE_RGBw},
    {32, COLORMODE_GRAYf, COLORMODE_RGBf},
};

const DepthLayout& LayoutFor(uint32_t bitDepth) {
  for (const DepthLayout& layout : kDepthLayouts)
    if (static_cast<uint32_t>(layout.depth) == bitDepth) return layout;
  return kDepthLayouts[0];  // any other depth is shown in 8 bits
}

// Values outside [0, 1] are cut in every depth; the integer depths keep the integer part.
void StoreValue(Int32 depth, float v, UChar* out) {
  const float clamped = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
  switch (depth) {
    case 16: {
      const auto value = static_cast<std::uint16_t>(clamped * 65535.0f);
      std::memcpy(out, &value, sizeof(value));
      break;
    }
    case 32: std::memcpy(out, &clamped, sizeof(clamped)); break;
    default: *out = static_cast<UChar>(clamped * 255.0f);
  }
}

}  // namespace

Bool OstrelTxLoader::Identify(const Filename& name, UChar*, Int32) { return name.GetSuffix().Compare(String(kTxExtension)) == 0; }

IMAGERESULT OstrelTxLoader::Load(const Filename& name, BaseBitmap* bm, Int32) {
  const String path = name.GetString();
  if (path.IsEmpty()) return IMAGERESULT_FILEERROR;

  TextureQueryJob query;
  query.mode = 0;
  query.path = path.GetUtf8();
  {
    const std::lock_guard lock(mutex_);
    OtThread* thread = OxThreadCreate(TextureQueryThread, &query, 2);
    if (!thread) return IMAGERESULT_FILEERROR;
    OxThreadWait(thread);
    OxThreadClose(thread);
  }
  if (query.failed || !query.pixels) return IMAGERESULT_FILEERROR;
  if (query.channels != 1 && query.channels != 3) return IMAGERESULT_WRONGTYPE;
  if (!bm) return IMAGERESULT_MISC_ERROR;

  // The host's bitmap sizes are 32-bit: a header beyond them cannot be shown.
  constexpr uint32_t kMaxSide = static_cast<uint32_t>(std::numeric_limits<Int32>::max());
  if (query.width == 0 || query.height == 0 || query.width > kMaxSide || query.height > kMaxSide)
    return IMAGERESULT_FILEERROR;
  const auto width = static_cast<Int32>(query.width);
  const auto height = static_cast<Int32>(query.height);
  const auto channels = static_cast<Int32>(query.channels);
  const DepthLayout& layout = LayoutFor(query.bitDepth);
  if (bm->Init(width, height, channels * layout.depth) != IMAGERESULT_OK) return IMAGERESULT_OUTOFMEMORY;

  const Int32 pixelBytes = channels * layout.depth / 8;
  const Int lineBytes = static_cast<Int>(pixelBytes) * width;
  UChar* line = NewMemClear<UChar>(lineBytes);
  if (!line) return IMAGERESULT_OUTOFMEMORY;
  const COLORMODE mode = channels == 1 ? layout.grey : layout.rgb;
  const std::size_t rowValues = std::size_t(width) * channels;
  // The core hands the rows out bottom first and the host's bitmap lines run from the top:
  // row r is line height - 1 - r, so the bitmap shows the texture the way its source shows.
  for (Int32 row = 0; row < height; ++row) {
    const float* values = query.pixels.get() + std::size_t(row) * rowValues;
    for (std::size_t i = 0; i < rowValues; ++i) StoreValue(layout.depth, values[i], line + i * (layout.depth / 8));
    bm->SetPixelCnt(0, height - 1 - row, width, line, pixelBytes, mode, 0);
  }
  DeleteMem(line);

  bm->SetColorProfile(query.format == OX_TYPE_FLOAT ? ColorProfile::GetDefaultLinearRGB() : ColorProfile::GetDefaultSRGB(), 0);
  return IMAGERESULT_OK;
}
