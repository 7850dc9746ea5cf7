// Pixel storage of bitmaps, colour profiles and their converter.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "c4d_bitmap.h"
#include "base/srgb_internal.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// A picture's samples, all zero, in the room they had when it suffices. New room for a large
// picture asks the system for large pages before its first touch: a 1080p float picture takes
// a few dozen page faults instead of thousands, and row writes across it fewer address
// translations.
void AllocateSamples(std::vector<Float32>& samples, std::size_t count) {
  if (samples.capacity() < count) {
    std::vector<Float32> fresh;
    // Reserving leaves the elements unwritten, so the advice below comes before the assign at the
    // end touches them.
    fresh.reserve(count);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(fresh.data());
    // The start is rounded up and the end down, so the advice covers only whole large pages inside
    // the buffer. A 12 MiB buffer starting at 3 MiB gives 4 to 14 MiB, which is five pages of 2
    // MiB and enough for the call.
    const std::uintptr_t begin = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + count * sizeof(Float32)) & ~(kLargePage - 1);
    // Below four large pages the faults saved do not pay for the call; a refused hint
    // changes nothing but the page size.
    if (end >= begin + 4 * kLargePage) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
    // The old samples are not carried over; their buffer is released with the local vector.
    samples.swap(fresh);
  }
  // Runs for reused room as well, so no sample of an earlier picture shows through.
  samples.assign(count, 0.0f);
}

// Alpha is not counted in colorChannels because a bitmap keeps it in a separate one-channel
// bitmap. The bytes describe pixel buffers and the precision that is kept; in memory each sample
// is a Float32.
struct ModeInfo {
  Int32 colorChannels;  // 0: not a storable mode
  Bool alpha;           // the mode carries alpha
  Int32 bytesPerChannel;
};

// Inlined: row and sample access ask for it on every call, and a call returning the struct
// through memory costs more than the switch.
[[gnu::always_inline]] inline ModeInfo Describe(COLORMODE mode) {
  switch (mode) {
    case COLORMODE_ALPHA:
    case COLORMODE_GRAY: return {1, false, 1};
    case COLORMODE_RGB: return {3, false, 1};
    case COLORMODE_ARGB: return {3, true, 1};
    case COLORMODE_GRAYw: return {1, false, 2};
    case COLORMODE_RGBw: return {3, false, 2};
    case COLORMODE_ARGBw: return {3, true, 2};
    case COLORMODE_GRAYf: return {1, false, 4};
    case COLORMODE_RGBf: return {3, false, 4};
    case COLORMODE_ARGBf: return {3, true, 4};
    // Zero colour channels is how callers recognise a mode that cannot be stored,
    // COLORMODE_ILLEGAL of an empty bitmap included.
    default: return {0, false, 0};
  }
}

// The stored values of an 8-bit channel, level k as k / 255: a look-up in place of the
// division on every sample written.
constexpr std::array<Float32, 256> kEightBitLevels = [] {
  std::array<Float32, 256> levels{};
  for (int k = 0; k < 256; ++k) levels[static_cast<std::size_t>(k)] = static_cast<Float32>(k) / 255.0f;
  return levels;
}();

// A value as a channel of the given width stores it (floats unchanged).
[[gnu::always_inline]] inline Float32 QuantiseTo(Int32 bytesPerChannel, Float32 value) {
  switch (bytesPerChannel) {
    case 1: {
      // NaN passes through the clamp, and converting it to an integer index would be undefined, so
      // it is returned as it is.
      if (std::isnan(value)) return value;
      // Rounded half away from zero, as std::round, without the library call: the scaled
      // value lies in [0, 255], where its distance to its integer part is exact.
      const Float32 scaled = std::clamp(value, 0.0f, 1.0f) * 255.0f;
      // The cast cuts off the fraction: 0.5 scales to 127.5, gives level 127 with 0.5 left over,
      // and is stored as 128 / 255.
      auto level = static_cast<std::size_t>(scaled);
      if (scaled - static_cast<Float32>(level) >= 0.5f) ++level;
      return kEightBitLevels[level];
    }
    case 2: return std::round(std::clamp(value, 0.0f, 1.0f) * 65535.0f) / 65535.0f;
    // Float channels are not clamped either, so values below 0 or above 1 survive.
    default: return value;
  }
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Colour profiles

const ColorProfile* ColorProfile::GetDefaultSRGB() {
  // Created on the first call and shared by later ones. The caller gets a pointer to a static
  // object and must not delete it.
  static const ColorProfile profile(false, "sRGB");
  return &profile;
}

const ColorProfile* ColorProfile::GetDefaultLinearRGB() {
  static const ColorProfile profile(true, "Linear RGB");
  return &profile;
}

const ColorProfile* ColorProfile::GetDefaultLinearGray() {
  static const ColorProfile profile(true, "Linear Grey");
  return &profile;
}

ColorProfileConvert* ColorProfileConvert::Alloc() { return new ColorProfileConvert(); }

void ColorProfileConvert::Free(ColorProfileConvert*& converter) {
  delete converter;
  converter = nullptr;
}

// Only float RGB to float RGB is accepted. The profiles are kept as pointers, so they must outlive
// the converter. A refused call leaves an earlier transform in place.
Bool ColorProfileConvert::PrepareTransform(COLORMODE sourceMode, const ColorProfile* source, COLORMODE targetMode,
                                           const ColorProfile* target, Bool) {
  if (!source || !target || sourceMode != COLORMODE_RGBf || targetMode != COLORMODE_RGBf) return false;
  source_ = source;
  target_ = target;
  return true;
}

// Converts count pixels of three floats each, and does nothing until PrepareTransform has
// succeeded. The skips are the floats between pixels: with a skip of 1 on RGBA data, pixel i
// starts at 4 * i and its alpha is passed over.
void ColorProfileConvert::Convert(const Float32* source, Float32* target, Int count, Int skipInput,
                                  Int skipOutput) const {
  if (!source_ || !target_ || !source || !target) return;
  for (Int i = 0; i < count; ++i) {
    const Float32* in = source + i * (3 + skipInput);
    Float32* out = target + i * (3 + skipOutput);
    for (int c = 0; c < 3; ++c) {
      // Read into a local before the output is written, which allows source and target to be the
      // same buffer when both skips are equal, as in GetPixelCnt.
      Float32 v = in[c];
      // Two profiles that are both linear or both not linear make this a plain copy; nothing else
      // about them matters.
      if (source_->IsLinear() != target_->IsLinear())
        v = source_->IsLinear() ? host_srgb::LinearToSrgb(v) : host_srgb::SrgbToLinear(v);
      out[c] = v;
    }
  }
}

// ------------------------------------------------------------------------------------------
// BaseBitmap

BaseBitmap* BaseBitmap::Alloc() { return new BaseBitmap(); }

void BaseBitmap::Free(BaseBitmap*& bitmap) {
  delete bitmap;
  bitmap = nullptr;
}

// The depth counts colour bits only and none of the choices has alpha, so 32 means one float grey
// channel and not four 8-bit ones.
IMAGERESULT BaseBitmap::Init(Int32 width, Int32 height, Int32 depth) {
  switch (depth) {
    // Bits per pixel: one grey channel or three colour channels of 8, 16 or 32 (float) bits.
    case 8: return InitWithMode(width, height, COLORMODE_GRAY);
    case 16: return InitWithMode(width, height, COLORMODE_GRAYw);
    case 32: return InitWithMode(width, height, COLORMODE_GRAYf);
    case 24: return InitWithMode(width, height, COLORMODE_RGB);
    case 48: return InitWithMode(width, height, COLORMODE_RGBw);
    case 96: return InitWithMode(width, height, COLORMODE_RGBf);
    default: return IMAGERESULT_PARAM_ERROR;
  }
}

// The arguments are checked before anything is flushed, so a rejected call leaves the present
// picture intact.
IMAGERESULT BaseBitmap::InitWithMode(Int32 width, Int32 height, COLORMODE mode) {
  const ModeInfo info = Describe(mode);
  if (width <= 0 || height <= 0 || info.colorChannels == 0) return IMAGERESULT_PARAM_ERROR;
  // The product is formed in 64 bits, where two Int32 sizes cannot overflow. 16384 by 16384 is
  // exactly 2^28 pixels and still passes.
  if (static_cast<Int64>(width) * height > (Int64(1) << 28)) return IMAGERESULT_OUTOFMEMORY;
  FlushAll();
  width_ = width;
  height_ = height;
  // A mode with alpha is stored as its plain colour mode, and the alpha goes into its own bitmap.
  // COLORMODE_ARGBw, for instance, becomes COLORMODE_RGBw plus a COLORMODE_GRAYw channel.
  mode_ = info.alpha ? (mode == COLORMODE_ARGB ? COLORMODE_RGB : mode == COLORMODE_ARGBw ? COLORMODE_RGBw : COLORMODE_RGBf)
                     : mode;
  AllocateSamples(samples_, static_cast<std::size_t>(width) * height * info.colorChannels);
  // Has to follow the size and mode assignments, since AddChannel takes the channel's size and
  // precision from them.
  if (info.alpha) AddChannel(true, false);
  return IMAGERESULT_OK;
}

// Clearing the samples keeps their room, which AllocateSamples can use again. The colour profile
// is not reset.
void BaseBitmap::FlushAll() {
  width_ = height_ = 0;
  mode_ = COLORMODE_ILLEGAL;
  samples_.clear();
  alpha_.reset();
  straightAlpha_ = false;
}

Int32 BaseBitmap::ColorChannels() const { return Describe(mode_).colorChannels; }

// Alpha is left out: a float RGB bitmap gives 3 * 4 * 8 = 96 with or without it, and an empty
// bitmap gives 0.
Int32 BaseBitmap::GetBt() const {
  const ModeInfo info = Describe(mode_);
  return info.colorChannels * info.bytesPerChannel * 8;
}

Int32 BaseBitmap::GetChannelCount() const { return ColorChannels() + (alpha_ ? 1 : 0); }

Float32 BaseBitmap::Quantise(Float32 value) const { return QuantiseTo(Describe(mode_).bytesPerChannel, value); }

// The caller must keep x and y inside the picture, as there is no check here. A channel beyond the
// last one reads the last, so a grey bitmap answers red, green and blue with the same sample.
Float32 BaseBitmap::Sample(Int32 x, Int32 y, Int32 channel) const {
  const Int32 channels = ColorChannels();
  return samples_[(static_cast<std::size_t>(y) * width_ + x) * channels + std::min(channel, channels - 1)];
}

void BaseBitmap::SetSample(Int32 x, Int32 y, Int32 channel, Float32 value) {
  const Int32 channels = ColorChannels();
  // Unlike reading, writing to a channel the bitmap does not have is ignored.
  if (channel >= channels) return;
  samples_[(static_cast<std::size_t>(y) * width_ + x) * channels + channel] = Quantise(value);
}

// Pixels outside read as black, and each output pointer may be null.
void BaseBitmap::GetPixelFloat(Int32 x, Int32 y, Float32* r, Float32* g, Float32* b) const {
  const bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
  if (r) *r = inside ? Sample(x, y, 0) : 0.0f;
  if (g) *g = inside ? Sample(x, y, 1) : 0.0f;
  if (b) *b = inside ? Sample(x, y, 2) : 0.0f;
}

Bool BaseBitmap::SetPixelFloat(Int32 x, Int32 y, Float32 r, Float32 g, Float32 b) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  if (ColorChannels() == 1) {
    // Grey takes the unweighted mean: (0.9, 0.3, 0.3) is stored as 0.5, then rounded to the
    // bitmap's precision.
    SetSample(x, y, 0, (r + g + b) / 3.0f);
    return true;
  }
  SetSample(x, y, 0, r);
  SetSample(x, y, 1, g);
  SetSample(x, y, 2, b);
  return true;
}

// Takes levels from 0 to 255 whatever the bitmap's precision, and leaves an alpha channel as it
// was.
void BaseBitmap::Clear(Int32 r, Int32 g, Int32 b) {
  for (Int32 y = 0; y < height_; ++y)
    for (Int32 x = 0; x < width_; ++x)
      SetPixelFloat(x, y, static_cast<Float32>(r) / 255.0f, static_cast<Float32>(g) / 255.0f,
                    static_cast<Float32>(b) / 255.0f);
}

// The outputs are 16 bits wide but carry 8-bit levels; float samples outside 0 to 1 are clamped to
// 0 or 255.
void BaseBitmap::GetPixel(Int32 x, Int32 y, std::uint16_t* r, std::uint16_t* g, std::uint16_t* b) const {
  Float32 fr, fg, fb;
  GetPixelFloat(x, y, &fr, &fg, &fb);
  auto to8 = [](Float32 v) { return static_cast<std::uint16_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  if (r) *r = to8(fr);
  if (g) *g = to8(fg);
  if (b) *b = to8(fb);
}

// The level is divided without a clamp. For 8- and 16-bit bitmaps the storage step limits it,
// while a float bitmap keeps 510 as 2.0.
Bool BaseBitmap::SetPixel(Int32 x, Int32 y, Int32 r, Int32 g, Int32 b) {
  return SetPixelFloat(x, y, static_cast<Float32>(r) / 255.0f, static_cast<Float32>(g) / 255.0f,
                       static_cast<Float32>(b) / 255.0f);
}

// Copies part of one row into a packed buffer of the requested mode. The row is first gathered as
// RGBA floats, then converted, then written at the target precision. A range that leaves the row
// is refused as a whole.
Bool BaseBitmap::GetPixelCnt(Int32 x, Int32 y, Int32 count, void* buffer, COLORMODE mode,
                             const ColorProfileConvert* converter) const {
  const ModeInfo info = Describe(mode);
  if (!buffer || info.colorChannels == 0 || y < 0 || y >= height_ || x < 0 || count < 0 || x + count > width_)
    return false;
  const Int32 outChannels = info.colorChannels + (info.alpha ? 1 : 0);
  // Four floats per pixel whatever the output mode, so the converter sees one fixed layout.
  std::vector<Float32> pixel(static_cast<std::size_t>(count) * 4);
  for (Int32 i = 0; i < count; ++i) {
    Float32* p = &pixel[static_cast<std::size_t>(i) * 4];
    GetPixelFloat(x + i, y, &p[0], &p[1], &p[2]);
    // A bitmap without alpha counts as opaque.
    p[3] = alpha_ ? alpha_->Sample(x + i, y, 0) : 1.0f;
  }
  // The skips of 1 step over the alpha value, which is therefore not converted.
  if (converter) converter->Convert(pixel.data(), pixel.data(), count, 1, 1);
  auto* bytes = static_cast<UChar*>(buffer);
  for (Int32 i = 0; i < count; ++i) {
    const Float32* p = &pixel[static_cast<std::size_t>(i) * 4];
    Float32 values[4];
    Int32 n = 0;
    // Alpha is placed first here and moved behind the colours by the rotate below: A, R, G, B
    // becomes R, G, B, A.
    if (info.alpha) values[n++] = p[3];
    if (info.colorChannels == 1)
      values[n++] = (p[0] + p[1] + p[2]) / 3.0f;
    else
      values[n++] = p[0], values[n++] = p[1], values[n++] = p[2];
    // Alpha-carrying modes put alpha last in memory (R, G, B, A).
    if (info.alpha) std::rotate(values, values + 1, values + n);
    for (Int32 c = 0; c < outChannels; ++c) {
      // This is a channel index, which the wider cases multiply by their size. For the third RGBw
      // pixel, green is at 2 * 3 + 1 = 7, so byte 14.
      const std::size_t at = static_cast<std::size_t>(i) * outChannels + c;
      switch (info.bytesPerChannel) {
        case 1: bytes[at] = static_cast<UChar>(std::lround(std::clamp(values[c], 0.0f, 1.0f) * 255.0f)); break;
        case 2: {
          const auto v = static_cast<std::uint16_t>(std::lround(std::clamp(values[c], 0.0f, 1.0f) * 65535.0f));
          // Copied bytewise because the caller's buffer need not be aligned for 16-bit access.
          std::memcpy(bytes + at * 2, &v, 2);
          break;
        }
        default: std::memcpy(bytes + at * 4, &values[c], 4);
      }
    }
  }
  return true;
}

Bool BaseBitmap::SetPixelCnt(Int32 x, Int32 y, Int32 count, const void* buffer, COLORMODE mode) {
  const ModeInfo info = Describe(mode);
  // Treats the pixels as tightly packed: for COLORMODE_ARGBw the increment is (3 + 1) * 2 = 8
  // bytes.
  return SetPixelCnt(x, y, count, buffer, (info.colorChannels + (info.alpha ? 1 : 0)) * info.bytesPerChannel, mode, 0);
}

// The increment is the distance in bytes from one source pixel to the next. It may exceed the
// pixel size to skip padding, but a smaller one is refused because pixels would overlap. The
// profile of the bitmap plays no part.
Bool BaseBitmap::SetPixelCnt(Int32 x, Int32 y, Int32 count, const void* buffer, Int32 increment, COLORMODE mode, Int32) {
  const ModeInfo info = Describe(mode);
  const Int32 inChannels = info.colorChannels + (info.alpha ? 1 : 0);
  if (!buffer || info.colorChannels == 0 || y < 0 || y >= height_ || x < 0 || count < 0 || x + count > width_ ||
      increment < inChannels * info.bytesPerChannel)
    return false;
  // A row at a time, as SetPixelFloat would store each pixel: the bitmap's own layout and
  // precision are read once, not per sample.
  const Int32 channels = ColorChannels();
  if (channels == 0) return true;
  const Int32 stored = Describe(mode_).bytesPerChannel;
  Float32* out = &samples_[(static_cast<std::size_t>(y) * width_ + x) * channels];
  // The alpha channel is a one-channel picture of the same size (a row that does not fit it
  // leaves it alone rather than writing past it).
  BaseBitmap* alpha = info.alpha ? alpha_.get() : nullptr;
  const bool alphaFits = alpha && alpha->ColorChannels() == 1 && y < alpha->height_ && x + count <= alpha->width_;
  // Null when the source mode has no alpha or the channel does not fit; the existing alpha values
  // then stay unchanged.
  Float32* alphaOut = alphaFits ? &alpha->samples_[static_cast<std::size_t>(y) * alpha->width_ + x] : nullptr;
  const Int32 alphaStored = alphaFits ? Describe(alpha->mode_).bytesPerChannel : 0;
  const auto* bytes = static_cast<const UChar*>(buffer);
  for (Int32 i = 0; i < count; ++i, out += channels) {
    Float32 values[4] = {0, 0, 0, 1};
    const UChar* pixel = bytes + static_cast<std::size_t>(i) * increment;
    for (Int32 c = 0; c < inChannels; ++c) {
      switch (info.bytesPerChannel) {
        case 1: values[c] = static_cast<Float32>(pixel[c]) / 255.0f; break;
        case 2: {
          std::uint16_t v;
          std::memcpy(&v, pixel + c * 2, 2);
          values[c] = static_cast<Float32>(v) / 65535.0f;
          break;
        }
        default: std::memcpy(&values[c], pixel + c * 4, 4);
      }
    }
    const Float32 r = values[0];
    // A grey source spreads its one value over all three colours, so the mean taken for a grey
    // target gives that value again, apart from float rounding.
    const Float32 g = info.colorChannels == 1 ? values[0] : values[1];
    const Float32 b = info.colorChannels == 1 ? values[0] : values[2];
    if (channels == 1) {
      out[0] = QuantiseTo(stored, (r + g + b) / 3.0f);
    } else {
      out[0] = QuantiseTo(stored, r);
      out[1] = QuantiseTo(stored, g);
      out[2] = QuantiseTo(stored, b);
    }
    // Alpha follows the colours in the source pixel, at index 3 for the RGB modes, and is rounded
    // to the alpha bitmap's own precision.
    if (alphaOut) alphaOut[i] = QuantiseTo(alphaStored, values[info.colorChannels]);
  }
  return true;
}

// Creates the alpha channel at most once: a later call returns the existing one with its values
// and changes only the straight flag. The bitmap owns the result, so the caller must not free it.
// An empty bitmap gives null.
BaseBitmap* BaseBitmap::AddChannel(Bool, Bool straight) {
  if (width_ <= 0) return nullptr;
  if (!alpha_) {
    alpha_ = std::make_unique<BaseBitmap>();
    const Int32 bytes = Describe(mode_).bytesPerChannel;
    // Alpha gets the same precision as the colours.
    alpha_->InitWithMode(width_, height_, bytes == 1 ? COLORMODE_GRAY : bytes == 2 ? COLORMODE_GRAYw : COLORMODE_GRAYf);
    // Initialising leaves zeros, which would mean fully transparent, so the new channel is set to
    // opaque.
    std::fill(alpha_->samples_.begin(), alpha_->samples_.end(), 1.0f);
  }
  straightAlpha_ = straight;
  return alpha_.get();
}

Int32 BaseBitmap::GetAlphaPixel(Int32 x, Int32 y) const {
  // No alpha channel and a position outside the picture both read as opaque.
  if (!alpha_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 255;
  return static_cast<Int32>(std::lround(std::clamp(alpha_->Sample(x, y, 0), 0.0f, 1.0f) * 255.0f));
}

void BaseBitmap::SetAlphaPixel(Int32 x, Int32 y, Int32 value) {
  if (!alpha_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  alpha_->SetSample(x, y, 0, static_cast<Float32>(value) / 255.0f);
}

// Fills the destination at its existing size and mode, so it must be initialised beforehand. The
// sample flag chooses bilinear filtering over the nearest pixel. Unless nonProportional is set,
// the image keeps its proportions and is centred.
void BaseBitmap::ScaleIt(BaseBitmap* destination, Int32 intensity, Bool sample, Bool nonProportional) const {
  if (!destination || destination == this || width_ <= 0 || height_ <= 0 || destination->width_ <= 0 ||
      destination->height_ <= 0)
    return;
  // An intensity of 256 leaves the brightness unchanged and 128 halves it.
  const Float32 gain = static_cast<Float32>(intensity) / 256.0f;
  const Int32 dw = destination->width_, dh = destination->height_;
  // The part of the destination the image covers.
  Int32 offsetX = 0, offsetY = 0, coveredW = dw, coveredH = dh;
  if (!nonProportional) {
    // The smaller ratio makes both sides fit. 200 by 100 into 100 by 100 gives a scale of 0.5, a
    // covered area of 100 by 50 and an offsetY of 25.
    const Float64 scale = std::min(static_cast<Float64>(dw) / width_, static_cast<Float64>(dh) / height_);
    // At least one pixel stays covered, even when a very thin image rounds to 0.
    coveredW = std::clamp(static_cast<Int32>(std::lround(width_ * scale)), 1, dw);
    coveredH = std::clamp(static_cast<Int32>(std::lround(height_ * scale)), 1, dh);
    offsetX = (dw - coveredW) / 2;
    offsetY = (dh - coveredH) / 2;
  }
  // The source is a parameter so that the alpha channel can be read at the same coordinates as the
  // colours.
  auto read = [&](const BaseBitmap& source, Float32 fx, Float32 fy, Int32 channel) {
    if (!sample) {
      const Int32 sx = std::clamp(static_cast<Int32>(fx), 0, source.width_ - 1);
      const Int32 sy = std::clamp(static_cast<Int32>(fy), 0, source.height_ - 1);
      return source.Sample(sx, sy, channel);
    }
    // Bilinear between the four nearest pixel centres.
    const Float32 cx = std::clamp(fx - 0.5f, 0.0f, static_cast<Float32>(source.width_ - 1));
    const Float32 cy = std::clamp(fy - 0.5f, 0.0f, static_cast<Float32>(source.height_ - 1));
    const Int32 x0 = static_cast<Int32>(cx), y0 = static_cast<Int32>(cy);
    // In the last column or row both neighbours are the same pixel, which keeps the read inside
    // the picture.
    const Int32 x1 = std::min(x0 + 1, source.width_ - 1), y1 = std::min(y0 + 1, source.height_ - 1);
    const Float32 tx = cx - x0, ty = cy - y0;
    const Float32 top = source.Sample(x0, y0, channel) * (1 - tx) + source.Sample(x1, y0, channel) * tx;
    const Float32 bottom = source.Sample(x0, y1, channel) * (1 - tx) + source.Sample(x1, y1, channel) * tx;
    return top * (1 - ty) + bottom * ty;
  };
  for (Int32 y = 0; y < dh; ++y) {
    // Maps pixel centres rather than corners. With 2 source rows over 4, the positions are 0.25,
    // 0.75, 1.25 and 1.75, so nearest reading takes rows 0, 0, 1, 1.
    const Float32 fy = (static_cast<Float32>(y - offsetY) + 0.5f) * static_cast<Float32>(height_) / static_cast<Float32>(coveredH);
    for (Int32 x = 0; x < dw; ++x) {
      if (x < offsetX || x >= offsetX + coveredW || y < offsetY || y >= offsetY + coveredH) {
        // The border around a centred image turns black; its alpha values are left as they were.
        destination->SetPixelFloat(x, y, 0.0f, 0.0f, 0.0f);
        continue;
      }
      const Float32 fx = (static_cast<Float32>(x - offsetX) + 0.5f) * static_cast<Float32>(width_) / static_cast<Float32>(coveredW);
      destination->SetPixelFloat(x, y, read(*this, fx, fy, 0) * gain, read(*this, fx, fy, 1) * gain,
                                 read(*this, fx, fy, 2) * gain);
      // Alpha is scaled without the gain, and only when both bitmaps have the channel.
      if (alpha_ && destination->alpha_) destination->alpha_->SetSample(x, y, 0, read(*alpha_, fx, fy, 0));
    }
  }
}

// Replaces the destination's size, mode and samples and gives it an alpha bitmap of its own. The
// colour profile is shared by pointer. Copying onto itself is refused, since resetting the
// destination's alpha would destroy the source's.
Bool BaseBitmap::CopyTo(BaseBitmap* destination) const {
  if (!destination || destination == this) return false;
  destination->width_ = width_;
  destination->height_ = height_;
  destination->mode_ = mode_;
  destination->samples_ = samples_;
  destination->straightAlpha_ = straightAlpha_;
  destination->profile_ = profile_;
  destination->alpha_.reset();
  if (alpha_) {
    destination->alpha_ = std::make_unique<BaseBitmap>();
    alpha_->CopyTo(destination->alpha_.get());
  }
  return true;
}

// The caller owns the clone and releases it with Free. It is a plain BaseBitmap, so the layers of
// a MultipassBitmap are not part of it.
BaseBitmap* BaseBitmap::GetClone() const {
  BaseBitmap* clone = Alloc();
  CopyTo(clone);
  return clone;
}

const ColorProfile* BaseBitmap::GetColorProfile(Int32 index) const { return index == 0 ? profile_ : nullptr; }

// Index 0 is the only slot. The pointer is stored, not a copy, so the profile must outlive the
// bitmap.
Bool BaseBitmap::SetColorProfile(const ColorProfile* profile, Int32 index) {
  if (index != 0 || !profile) return false;
  profile_ = profile;
  return true;
}

namespace {

// RGBA floats into a row of RGB floats and a row of alpha floats. Four pixels at a time go
// through registers as whole vectors (four loads, four stores), so a row costs about what its
// bytes cost; a pixel at a time took a store per pixel that crossed into the next pixel.
void SplitRgba(const Float32* in, Int32 count, Float32* rgb, Float32* alpha) {
  Int32 i = 0;
#if defined(__SSE__)
  // Ten pixels take two rounds here and leave two for the loop at the end. The loads and stores
  // used accept unaligned addresses, so a row may start at any x.
  for (; i + 4 <= count; i += 4, in += 16, rgb += 12, alpha += 4) {
    const __m128 p0 = _mm_loadu_ps(in), p1 = _mm_loadu_ps(in + 4), p2 = _mm_loadu_ps(in + 8),
                 p3 = _mm_loadu_ps(in + 12);
    const __m128 b0r1 = _mm_shuffle_ps(p0, p1, _MM_SHUFFLE(0, 0, 2, 2));  // b0 b0 r1 r1
    const __m128 b2r3 = _mm_shuffle_ps(p2, p3, _MM_SHUFFLE(0, 0, 2, 2));  // b2 b2 r3 r3
    // The three stores write exactly 12 floats for four pixels, so nothing past the end of the row
    // is touched.
    _mm_storeu_ps(rgb, _mm_shuffle_ps(p0, b0r1, _MM_SHUFFLE(2, 0, 1, 0)));      // r0 g0 b0 r1
    _mm_storeu_ps(rgb + 4, _mm_shuffle_ps(p1, p2, _MM_SHUFFLE(1, 0, 2, 1)));    // g1 b1 r2 g2
    _mm_storeu_ps(rgb + 8, _mm_shuffle_ps(b2r3, p3, _MM_SHUFFLE(2, 1, 2, 0)));  // b2 r3 g3 b3
    // The unpacks give b2 b3 a2 a3 and b0 b1 a0 a1. The move takes the upper half of its second
    // operand first, which puts the alphas in order.
    _mm_storeu_ps(alpha, _mm_movehl_ps(_mm_unpackhi_ps(p2, p3), _mm_unpackhi_ps(p0, p1)));  // a0 a1 a2 a3
  }
#endif
  for (; i < count; ++i, in += 4, rgb += 3, ++alpha) {
    std::memcpy(rgb, in, sizeof(Float32) * 3);
    *alpha = in[3];
  }
}

}  // namespace

// ------------------------------------------------------------------------------------------
// MultipassBitmap

MultipassBitmap* MultipassBitmap::Alloc(Int32 width, Int32 height, COLORMODE mode) {
  // The smart pointer frees the bitmap on the failure path; after release the caller owns it and
  // hands it back through Free.
  auto bitmap = std::make_unique<MultipassBitmap>();
  if (bitmap->InitWithMode(width, height, mode) != IMAGERESULT_OK) return nullptr;
  bitmap->SetColorProfile(ColorProfile::GetDefaultLinearRGB());
  return bitmap.release();
}

// Deleting the bitmap also destroys the layers it owns, so pointers obtained from AddLayer,
// GetLayerNum or FindUserID end with it.
void MultipassBitmap::Free(MultipassBitmap*& bitmap) {
  delete bitmap;
  bitmap = nullptr;
}

// The new layer takes its size and profile from this bitmap, which keeps ownership of it. With
// layers A and B, inserting after A gives A, new, B. A null or unknown insertAfter appends at the
// end.
MultipassBitmap* MultipassBitmap::AddLayer(MultipassBitmap* insertAfter, COLORMODE mode, Bool hidden) {
  auto layer = std::make_unique<MultipassBitmap>();
  if (layer->InitWithMode(GetBw(), GetBh(), mode) != IMAGERESULT_OK) return nullptr;
  layer->SetColorProfile(GetColorProfile());
  layer->hidden_ = hidden;
  auto position = layers_.end();
  if (insertAfter) {
    position = std::find_if(layers_.begin(), layers_.end(), [&](const auto& l) { return l.get() == insertAfter; });
    if (position != layers_.end()) ++position;
  }
  return layers_.insert(position, std::move(layer))->get();
}

MultipassBitmap* MultipassBitmap::GetLayerNum(Int32 index) const {
  if (index < 0 || index >= GetLayerCount()) return nullptr;
  return layers_[static_cast<std::size_t>(index)].get();
}

// If several layers share an id, the first in layer order is returned.
MultipassBitmap* MultipassBitmap::FindUserID(Int32 id) const {
  for (const auto& layer : layers_)
    if (layer->userId_ == id) return layer.get();
  return nullptr;
}

// Compares pointers only, so null or a layer of another bitmap returns false. A layer that is
// found is destroyed, and the caller's pointer is no longer valid.
Bool MultipassBitmap::DeleteLayer(MultipassBitmap* layer) {
  const auto it = std::find_if(layers_.begin(), layers_.end(), [&](const auto& l) { return l.get() == layer; });
  if (it == layers_.end()) return false;
  layers_.erase(it);
  return true;
}

Int32 MultipassBitmap::GetInfo(Int32 what) const {
  switch (what) {
    case INFO_WIDTH: return GetBw();
    case INFO_HEIGHT: return GetBh();
    case INFO_CHANNELS: return GetChannelCount();
    default: return 0;
  }
}

// Copies stored samples without converting them. The buffer needs room for count times the channel
// number: with RGB and alpha, pixel i begins at 4 * i and its alpha is at 4 * i + 3.
Bool MultipassBitmap::GetLine(Int32 x, Int32 y, Int32 count, Float32* data, Int32 bitDepth, Bool) const {
  if (bitDepth != 32 || !data) return false;
  if (y < 0 || y >= GetBh() || x < 0 || count < 0 || x + count > GetBw()) return false;
  const Int32 colour = Describe(mode_).colorChannels;
  const BaseBitmap* alpha = GetInternalChannel();
  const Int32 channels = colour + (alpha ? 1 : 0);
  // Samples are stored as floats: a row is a plain copy, interleaved with the alpha channel.
  const Float32* row = samples_.data() + (static_cast<std::size_t>(y) * width_ + x) * colour;
  const Float32* alphaRow = alpha ? alpha->samples_.data() + static_cast<std::size_t>(y) * alpha->width_ + x : nullptr;
  if (!alpha && channels == colour) {
    std::memcpy(data, row, sizeof(Float32) * static_cast<std::size_t>(count) * colour);
    return true;
  }
  for (Int32 i = 0; i < count; ++i) {
    Float32* out = data + static_cast<std::size_t>(i) * channels;
    std::memcpy(out, row + static_cast<std::size_t>(i) * colour, sizeof(Float32) * colour);
    if (alphaRow) out[colour] = alphaRow[i];
  }
  return true;
}

// The expected layout follows the bitmap, not a parameter: RGB data needs four floats per pixel if
// there is an alpha channel and three if not. It matches what GetLine returns.
Bool MultipassBitmap::SetLine(Int32 x, Int32 y, Int32 count, const Float32* data, Int32 bitDepth, Bool) {
  if (bitDepth != 32 || !data) return false;
  if (y < 0 || y >= GetBh() || x < 0 || count < 0 || x + count > GetBw()) return false;
  // The layout is looked up once per row.
  const ModeInfo info = Describe(mode_);
  const Int32 colour = info.colorChannels;
  BaseBitmap* alpha = GetInternalChannel();
  const Int32 channels = colour + (alpha ? 1 : 0);
  // 8- and 16-bit layers keep their samples rounded to their steps; float layers take a
  // plain copy, the alpha channel split off into its own bitmap.
  const bool exact = info.bytesPerChannel == 4 && (!alpha || Describe(alpha->mode_).bytesPerChannel == 4);
  if (!exact) {
    for (Int32 i = 0; i < count; ++i) {
      const Float32* in = data + static_cast<std::size_t>(i) * channels;
      // SetSample does the rounding, so GetLine may return slightly different values from those
      // written.
      for (Int32 c = 0; c < colour; ++c) SetSample(x + i, y, c, in[c]);
      if (alpha) alpha->SetSample(x + i, y, 0, in[colour]);
    }
    return true;
  }
  Float32* row = samples_.data() + (static_cast<std::size_t>(y) * width_ + x) * colour;
  if (!alpha && channels == colour) {
    std::memcpy(row, data, sizeof(Float32) * static_cast<std::size_t>(count) * colour);
    return true;
  }
  Float32* alphaRow = alpha ? alpha->samples_.data() + static_cast<std::size_t>(y) * alpha->width_ + x : nullptr;
  if (colour == 3 && alphaRow) {
    // RGBA rows, the common case: split into colour and alpha.
    SplitRgba(data, count, row, alphaRow);
    return true;
  }
  // Reached by float layers with alpha that do not have three colours, such as grey with alpha at
  // two floats per pixel.
  for (Int32 i = 0; i < count; ++i) {
    const Float32* in = data + static_cast<std::size_t>(i) * channels;
    Float32* out = row + static_cast<std::size_t>(i) * colour;
    for (Int32 c = 0; c < colour; ++c) out[c] = in[c];
    if (alphaRow) alphaRow[i] = in[colour];
  }
  return true;
}
