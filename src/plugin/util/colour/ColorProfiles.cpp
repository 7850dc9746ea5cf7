/*
 * Reads a document's colour management settings, moves colours and images between profiles, and
 * puts images into the host's picture viewer. Single colours go through a short-lived converter
 * and come back unchanged when none can be prepared. Whole images travel line by line as 32-bit
 * floats, and the multipass paths restore alpha themselves because the converter handles three
 * channels per pixel. Converters and bitmaps made here are held by owning pointers, while profiles
 * are borrowed from the host. The viewer functions run open, add frame, update, close, in that
 * order.
 */
#include "plugin/util/colour/ColorProfiles.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_bitmap.h"
#include "c4d_pictureviewer.h"
#include "plugin/util/logging/Logging.h"

namespace {

// Host colour profiles are shared; a converter is owned here.
struct ConverterDeleter {
  void operator()(ColorProfileConvert* converter) const { ColorProfileConvert::Free(converter); }
};
using ConverterPtr = std::unique_ptr<ColorProfileConvert, ConverterDeleter>;

// Null stands for both a failed allocation and a profile pair the host refuses, so callers need
// one test. The transform covers three floats per pixel; further channels have to be stepped over
// through the skip arguments of Convert.
ConverterPtr PrepareConverter(const ColorProfile* source, const ColorProfile* target) {
  ConverterPtr converter(ColorProfileConvert::Alloc());
  if (!converter || !converter->PrepareTransform(COLORMODE_RGBf, source, COLORMODE_RGBf, target)) return nullptr;
  return converter;
}

struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};
struct MultipassDeleter {
  void operator()(MultipassBitmap* bitmap) const { MultipassBitmap::Free(bitmap); }
};

// Looks for the colour sub-container and falls back to the document settings; inSubContainer
// reports which one was found. When it is true the result is not null. The pointer belongs to the
// document, and the const_cast serves reading only.
const BaseContainer* ColorSettingsOf(const BaseDocument* doc, bool& inSubContainer) {
  BaseContainer* settings = const_cast<BaseDocument*>(doc)->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  if (!settings) {
    inSubContainer = false;
    return nullptr;
  }
  const BaseContainer* colour = settings->GetContainerInstance(DOCUMENT_COLORMANAGEMENT);
  inSubContainer = colour != nullptr;
  return colour ? colour : settings;
}

bool IsZeroOrOne(Float value) { return value == 0.0 || value == 1.0; }

// Elements of a line of count × channels floats, checked against overflow.
bool LineSize(Int32 width, Int32 channels, std::size_t& size) {
  if (width <= 0 || channels <= 0) return false;
  // Unsigned multiplication wraps silently, so dividing back shows whether it did: the quotient
  // then differs from width. size is written before that test and counts only when the result is
  // true.
  size = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  return size / static_cast<std::size_t>(channels) == static_cast<std::size_t>(width);
}

// Writes one destination pixel from a source pixel with other channel counts; each buffer is
// read at its own stride (groups of four floats mixed the pixels of a wider buffer).
void AdaptPixel(const Float32* in, Int32 sourceChannels, Float32* out, Int32 destinationChannels) {
  // Sources with one or two channels spread their value over red, green and blue, and a
  // two-channel source has its alpha in in[1]. So (0.5, 0.25) becomes (0.5, 0.5, 0.5, 0.25) for
  // four channels, and (0.9, 0.6, 0.3) becomes 0.6 for one.
  const Float32 r = in[0];
  const Float32 g = sourceChannels >= 3 ? in[1] : in[0];
  const Float32 b = sourceChannels >= 3 ? in[2] : in[0];
  const Float32 alpha = sourceChannels >= 4 ? in[3] : 1.0f;
  if (destinationChannels == 1) {
    out[0] = sourceChannels >= 3 ? (r + g + b) / 3.0f : r;
    return;
  }
  // Two destination channels hold the value and its alpha.
  if (destinationChannels == 2) {
    out[0] = sourceChannels >= 3 ? (r + g + b) / 3.0f : r;
    out[1] = sourceChannels == 2 ? in[1] : alpha;
    return;
  }
  out[0] = r;
  out[1] = g;
  out[2] = b;
  if (destinationChannels >= 4) {
    out[3] = sourceChannels == 2 ? in[1] : alpha;
    for (Int32 c = 4; c < destinationChannels; ++c) out[c] = 0.0f;
  }
}

}  // namespace

// Basic is the answer for a null document, absent settings and an absent entry alike, so the
// caller cannot tell these cases apart.
Int32 GetDocumentColorMode(const BaseDocument* doc) {
  if (!doc) return DOCUMENT_COLOR_MANAGEMENT_BASIC;
  bool inSub = false;
  const BaseContainer* colour = ColorSettingsOf(doc, inSub);
  return colour ? colour->GetInt32(DOCUMENT_COLOR_MANAGEMENT, DOCUMENT_COLOR_MANAGEMENT_BASIC) : DOCUMENT_COLOR_MANAGEMENT_BASIC;
}

bool IsDocumentLinearWorkflow(const BaseDocument* doc) {
  if (!doc) doc = GetActiveDocument();
  if (!doc) return false;
  // OCIO counts as linear whatever the linear workflow entry says; that entry is read from the
  // main document settings, not from the colour sub-container.
  if (GetDocumentColorMode(doc) == DOCUMENT_COLOR_MANAGEMENT_OCIO) return true;
  const BaseContainer* settings = const_cast<BaseDocument*>(doc)->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  return settings && settings->GetInt32(DOCUMENT_LINEARWORKFLOW, 0) == 1;
}

const ColorProfile* GetDocumentWorkingProfile(const BaseDocument* doc) {
  return IsDocumentLinearWorkflow(doc) ? ColorProfile::GetDefaultLinearRGB() : ColorProfile::GetDefaultSRGB();
}

// The colour sub-container holds what a document stored; without it the document's own
// queries answer, with what the host puts in force (the file resolved, the names given).
Filename GetDocumentOcioConfigFile(const BaseDocument* doc) {
  if (!doc) return Filename();
  bool inSub = false;
  const BaseContainer* colour = ColorSettingsOf(doc, inSub);
  // inSub is true only when a sub-container was found, so colour needs no null test here.
  if (inSub) return colour->GetFilename(DOCUMENT_OCIO_CONFIG);
  return doc->GetOcioConfigFile(true);
}

void GetDocumentColorSpaceNames(const BaseDocument* doc, String& renderingSpace, String& display, String& view,
                                String& thumbnailView) {
  bool inSub = false;
  const BaseContainer* colour = doc ? ColorSettingsOf(doc, inSub) : nullptr;
  if (doc && !inSub) {
    doc->GetOcioColorSpaceNames(renderingSpace, display, view, thumbnailView);
    return;
  }
  // Reached without a sub-container only when doc is null; reading from the empty container then
  // overwrites all four outputs instead of leaving the caller's old text.
  const BaseContainer empty;
  const BaseContainer& source = colour ? *colour : empty;
  renderingSpace = source.GetString(DOCUMENT_OCIO_RENDER_COLORSPACE);
  display = source.GetString(DOCUMENT_OCIO_DISPLAY_COLORSPACE);
  view = source.GetString(DOCUMENT_OCIO_VIEW_TRANSFORM);
  thumbnailView = source.GetString(DOCUMENT_OCIO_VIEW_TRANSFORM_THUMBNAILS);
}

void GetDocumentColorSettings(const BaseDocument* doc, DocumentColorSettings& settings) {
  if (!doc) {
    settings.mode = DOCUMENT_COLOR_MANAGEMENT_BASIC;
    return;
  }
  settings.mode = GetDocumentColorMode(doc);
  // Outside OCIO only mode is written, so the other fields keep what the caller had in them and
  // must be read only after checking mode.
  if (settings.mode != DOCUMENT_COLOR_MANAGEMENT_OCIO) return;
  settings.ocioConfig = GetDocumentOcioConfigFile(doc);
  GetDocumentColorSpaceNames(doc, settings.renderingSpace, settings.display, settings.view, settings.thumbnailView);
}

Vector ConvertColor(const Vector& color, const ColorProfileConvert* converter) {
  if (!converter) return color;
  // Black, white and the pure primaries return exactly as given, free of rounding from the float
  // conversion.
  if (IsZeroOrOne(color.x) && IsZeroOrOne(color.y) && IsZeroOrOne(color.z)) return color;
  const Float32 in[3] = {static_cast<Float32>(color.x), static_cast<Float32>(color.y), static_cast<Float32>(color.z)};
  Float32 out[3] = {0, 0, 0};
  converter->Convert(in, out, 1, 0, 0);
  Vector result(out[0], out[1], out[2]);
  // Kept as the host's colour fields expect: a component at (or above) white stays white.
  for (int c = 0; c < 3; ++c) {
    // Tested on the input, not the converted value: 0.99995 becomes exactly 1, and so does 3.0, so
    // brightness above white is not carried through.
    if (1.0 <= color[c] + 0.0001) result[c] = 1.0;
  }
  return result;
}

ColorA ConvertColor(const ColorA& color, const ColorProfileConvert* converter) {
  return ColorA(ConvertColor(color.GetVector3(), converter), color.w);
}

Vector ConvertColorProfiles(const Vector& color, const ColorProfile* source, const ColorProfile* target) {
  // A converter is prepared for each call, so loops over many colours do better with one converter
  // passed to ConvertColor.
  const ConverterPtr converter = PrepareConverter(source, target);
  return converter ? ConvertColor(color, converter.get()) : color;
}

ColorA ConvertColorProfiles(const ColorA& color, const ColorProfile* source, const ColorProfile* target) {
  return ColorA(ConvertColorProfiles(color.GetVector3(), source, target), color.w);
}

Vector ConvertColorFromDocumentProfile(const Vector& color, const BaseDocument* doc) {
  return ConvertColorProfiles(color, GetDocumentWorkingProfile(doc), ColorProfile::GetDefaultLinearRGB());
}

Vector ConvertColorToDocumentProfile(const Vector& color, bool fromLinear, const BaseDocument* doc) {
  const ColorProfile* source = fromLinear ? ColorProfile::GetDefaultLinearRGB() : ColorProfile::GetDefaultSRGB();
  return ConvertColorProfiles(color, source, GetDocumentWorkingProfile(doc));
}

void SetColorInDocumentProfile(BaseContainer& data, Int32 id, const Vector& color, bool fromLinear, const BaseDocument* doc) {
  data.SetVector(id, ConvertColorToDocumentProfile(color, fromLinear, doc));
}

void SetGeDataColorInDocumentProfile(GeData& data, const Vector& color, bool fromLinear, const BaseDocument* doc) {
  data = GeData(ConvertColorToDocumentProfile(color, fromLinear, doc));
}

void HslToRgb(Float32 h, Float32 s, Float32 l, Float32& r, Float32& g, Float32& b) {
  // h counts turns and should not be negative, as fmod keeps the sign. s is clamped, l is not.
  // With h 0.25, s 1 and l 0.75: h6 is 1.5, c 0.5, x 0.25 and m 0.5, giving (0.75, 1, 0.5).
  const Float32 h6 = std::fmod(h, 1.0f) * 6.0f;
  const Float32 c = (1.0f - std::fabs(2.0f * l - 1.0f)) * std::clamp(s, 0.0f, 1.0f);
  // h6 modulo 2 by subtraction. At exactly 2 or 4 it gives 2 rather than 0, which makes x 0 all
  // the same.
  const Float32 hm = h6 > 4.0f ? h6 - 4.0f : (h6 > 2.0f ? h6 - 2.0f : h6);
  const Float32 x = (1.0f - std::fabs(hm - 1.0f)) * c;
  if (h6 < 1.0f) r = c, g = x, b = 0;
  else if (h6 < 2.0f) r = x, g = c, b = 0;
  else if (h6 < 3.0f) r = 0, g = c, b = x;
  else if (h6 < 4.0f) r = 0, g = x, b = c;
  else if (h6 < 5.0f) r = x, g = 0, b = c;
  else r = c, g = 0, b = x;
  const Float32 m = l - c / 2.0f;
  r += m;
  g += m;
  b += m;
}

void RgbToHsl(Float32 r, Float32 g, Float32 b, Float32& h, Float32& s, Float32& l) {
  const Float32 max = std::max({r, g, b});
  const Float32 min = std::min({r, g, b});
  const Float32 d = max - min;
  l = (max + min) / 2.0f;
  // Grey has no hue, and d would be a divisor below. For inputs in 0 to 1, a non-zero d also keeps
  // l strictly between 0 and 1, so the saturation divisor cannot be 0.
  if (d == 0.0f) {
    h = s = 0.0f;
    return;
  }
  Float32 sixths;
  if (r == max) sixths = (g - b) / d;
  else if (g == max) sixths = (b - r) / d + 2.0f;
  else sixths = (r - g) / d + 4.0f;
  h = sixths * 0.16666667f;
  // Hues on the magenta side of red come out negative and wrap by one turn: (1, 0, 0.5) gives -0.5
  // sixths, then -0.083, then 0.917.
  if (h < 0.0f) h += 1.0f;
  s = d / (1.0f - std::fabs(2.0f * l - 1.0f));
}

void ConvertBitmapProfileInPlace(BaseBitmap* bitmap, const ColorProfile* source, const ColorProfile* target,
                                 ColorProfileConvert* converter) {
  if (!bitmap || !source || !target || !converter) return;
  const COLORMODE mode = bitmap->GetColorMode();
  if (mode != COLORMODE_RGB && mode != COLORMODE_ARGB) return;
  // Replaces whatever transform the caller's converter held before. It must come before the loop,
  // where GetPixelCnt converts each line while reading it.
  if (!converter->PrepareTransform(COLORMODE_RGBf, source, COLORMODE_RGBf, target)) return;
  std::size_t size = 0;
  if (!LineSize(bitmap->GetBw(), 4, size)) return;
  std::vector<Float32> line(size);
  for (Int32 y = 0; y < bitmap->GetBh(); ++y) {
    bitmap->GetPixelCnt(0, y, bitmap->GetBw(), line.data(), COLORMODE_ARGBf, converter);
    // A failed write ends the loop with the rows above already converted. The bitmap's profile tag
    // is not touched here.
    if (!bitmap->SetPixelCnt(0, y, bitmap->GetBw(), line.data(), COLORMODE_ARGBf)) break;
  }
}

MultipassBitmap* ConvertBitmapToProfile(const MultipassBitmap* buffer, const ColorProfile* target) {
  if (!buffer) return nullptr;
  const Int32 channels = buffer->GetInfo(MultipassBitmap::INFO_CHANNELS);
  const Int32 width = buffer->GetInfo(MultipassBitmap::INFO_WIDTH);
  const Int32 height = buffer->GetInfo(MultipassBitmap::INFO_HEIGHT);
  const ConverterPtr converter = PrepareConverter(buffer->GetColorProfile(0), target);
  if (!converter || channels < 3) return nullptr;
  std::unique_ptr<MultipassBitmap, MultipassDeleter> result(MultipassBitmap::Alloc(width, height, buffer->GetColorMode()));
  std::size_t size = 0;
  if (!result || !LineSize(width, channels, size)) return nullptr;
  result->AddChannel(true, true);
  std::vector<Float32> read(size), converted(size);
  for (Int32 y = 0; y < height; ++y) {
    buffer->GetLine(0, y, width, read.data(), 32, false);
    // The skips are the floats between one pixel's colour and the next, 2 for five channels.
    // Convert handles only the colour, hence the alpha copy that follows.
    converter->Convert(read.data(), converted.data(), width, channels - 3, channels - 3);
    if (channels > 3) {
      // Alpha at the line's own stride: a fixed stride of four mixed the pixels of wider lines.
      for (Int32 x = 0; x < width; ++x) converted[x * channels + 3] = read[x * channels + 3];
    }
    result->SetLine(0, y, width, converted.data(), 32, false);
  }
  result->SetColorProfile(target, 0);
  return result.release();
}

void CopyBitmapConverted(const BaseBitmap* source, MultipassBitmap* destination, bool convertProfiles) {
  if (!source || !destination) return;
  ConverterPtr converter;
  // Profiles are compared by pointer, so equal profiles in separate objects still go through a
  // conversion. If the converter cannot be prepared, the copy goes on with unconverted pixels.
  if (convertProfiles && source->GetColorProfile(0) != destination->GetColorProfile(0)) {
    converter = PrepareConverter(source->GetColorProfile(0), destination->GetColorProfile(0));
    if (!converter) LogError("Failed to initialize color profile converter");
  }
  const Int32 dc = destination->GetInfo(MultipassBitmap::INFO_CHANNELS);
  const Int32 w = destination->GetInfo(MultipassBitmap::INFO_WIDTH);
  const Int32 h = destination->GetInfo(MultipassBitmap::INFO_HEIGHT);

  std::unique_ptr<MultipassBitmap, MultipassDeleter> scaled;
  const MultipassBitmap* lines = source->IsMultipassBitmap() ? static_cast<const MultipassBitmap*>(source) : nullptr;
  // GetLine needs a multipass bitmap, here of exactly w by h; a source that already is one is read
  // directly, without the extra buffer.
  if (source->GetBw() != w || source->GetBh() != h || !lines) {
    // The source is read by lines through a float render buffer of the destination's size.
    scaled.reset(MultipassBitmap::Alloc(w, h, source->GetChannelCount() >= 4 ? COLORMODE_ARGBf : COLORMODE_RGBf));
    if (!scaled) return;
    scaled->SetColorProfile(source->GetColorProfile(0), 0);
    if (source->GetBw() != w || source->GetBh() != h) source->ScaleIt(scaled.get(), 256, true, true);
    else source->CopyTo(scaled.get());
    lines = scaled.get();
  }
  const Int32 sc = lines->GetInfo(MultipassBitmap::INFO_CHANNELS);
  std::size_t sourceSize = 0, destinationSize = 0;
  // At least four floats per pixel are reserved, but pixels stay packed at stride sc: with w 100
  // and sc 3 the buffer has 400 floats and pixel 10 starts at 30.
  if (!LineSize(w, std::max(sc, 4), sourceSize) || !LineSize(w, std::max(dc, 1), destinationSize)) return;
  std::vector<Float32> read(sourceSize), converted(sourceSize), adapted(destinationSize);
  const bool convert = converter && sc >= 3;
  for (Int32 y = 0; y < h; ++y) {
    lines->GetLine(0, y, w, read.data(), 32, false);
    if (convert) {
      const Int skip = std::max(sc - 3, 0);
      converter->Convert(read.data(), converted.data(), w, skip, skip);
      if (sc > 3) {
        for (Int32 x = 0; x < w; ++x) converted[static_cast<std::size_t>(x) * sc + 3] = read[static_cast<std::size_t>(x) * sc + 3];
      }
      std::copy(converted.begin(), converted.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(w) * sc), read.begin());
    }
    if (sc == dc) {
      destination->SetLine(0, y, w, read.data(), 32, false);
      continue;
    }
    for (Int32 x = 0; x < w; ++x) {
      AdaptPixel(&read[static_cast<std::size_t>(x) * sc], sc, &adapted[static_cast<std::size_t>(x) * dc], dc);
    }
    destination->SetLine(0, y, w, adapted.data(), 32, false);
  }
}

void DrawBitmapBorder(BaseBitmap* bitmap, const Vector& color) {
  if (!bitmap) return;
  // Components are cut to integers without scaling, so the colour is expected in 0 to 255.
  const Int32 r = static_cast<Int32>(color.x), g = static_cast<Int32>(color.y), b = static_cast<Int32>(color.z);
  const Int32 w = bitmap->GetBw(), h = bitmap->GetBh();
  auto set = [&](Int32 x, Int32 y) {
    // Bounds are checked for each pixel, because on a bitmap under three pixels high or wide the
    // fixed rows and columns fall outside.
    if (x >= 0 && y >= 0 && x < w && y < h) bitmap->SetPixel(x, y, r, g, b);
  };
  for (Int32 row : {0, 1, 2, h - 3, h - 2, h - 1}) {
    for (Int32 x = 0; x < w; ++x) set(x, row);
  }
  for (Int32 column : {0, 1, 2, w - 3, w - 2, w - 1}) {
    // The corners were drawn with the rows, so columns cover the rest: with h 10, rows 0 to 2 and
    // 7 to 9 are done and y runs from 3 to 6.
    for (Int32 y = 3; y <= h - 4; ++y) set(column, y);
  }
}

bool IsHighBitDepthFormat(Int32 saverId) {
  switch (saverId) {
    case FILTER_B3D_ALT:
    case FILTER_TIF:
    case FILTER_PSD:
    case FILTER_B3D:
    case FILTER_TIF_B3D:
    case FILTER_PSB:
    case FILTER_EXR_ALT:
    case FILTER_EXR: return true;
    default: return false;
  }
}

String GetColorModeName(Int32 mode) {
  switch (mode) {
    case 4: return String("RGB (8-bit)");
    case 5: return String("ARGB (8-bit)");
    case 6: return String("CMYK");
    case 7: return String("ACMYK");
    case 20: return String("RGB (16 bit)");
    case 21: return String("ARGB (16 bit)");
    case 36: return String("RGB (32 bit)");
    case 37: return String("ARGB (32 bit)");
    default: return String();
  }
}

void TransformLineColors(const OcioConverter* converter, Float32* line, Int32 channels, Int32 count, Vector32* scratch,
                         COLORSPACETRANSFORMATION transformation) {
  // scratch must have room for count entries. Colours are packed there because the transform takes
  // a gapless array; channels past the third stay as they are in line.
  if (!converter || !line || !scratch || channels < 3 || count <= 0) return;
  for (Int32 i = 0; i < count; ++i) {
    const Float32* pixel = line + static_cast<std::size_t>(i) * channels;
    scratch[i] = Vector32(pixel[0], pixel[1], pixel[2]);
  }
  converter->TransformColors(scratch, count, transformation);
  for (Int32 i = 0; i < count; ++i) {
    Float32* pixel = line + static_cast<std::size_t>(i) * channels;
    pixel[0] = scratch[i].x;
    pixel[1] = scratch[i].y;
    pixel[2] = scratch[i].z;
  }
}

void ApplyColorSpaceTransformation(const OcioConverter* converter, MultipassBitmap* buffer,
                                   COLORSPACETRANSFORMATION transformation) {
  if (!converter || !buffer) return;
  const Int32 channels = buffer->GetInfo(MultipassBitmap::INFO_CHANNELS);
  const Int32 width = buffer->GetInfo(MultipassBitmap::INFO_WIDTH);
  const Int32 height = buffer->GetInfo(MultipassBitmap::INFO_HEIGHT);
  std::size_t size = 0;
  // Buffers with fewer than three channels have no colour to transform.
  if (channels < 3 || !LineSize(width, channels, size)) return;
  std::vector<Float32> line(size);
  std::vector<Vector32> scratch(static_cast<std::size_t>(width));
  for (Int32 y = 0; y < height; ++y) {
    // A line that cannot be read is left alone; writing it could store pixels still in the buffer
    // from the row before.
    if (!buffer->GetLine(0, y, width, line.data(), 32, false)) continue;
    TransformLineColors(converter, line.data(), channels, width, scratch.data(), transformation);
    buffer->SetLine(0, y, width, line.data(), 32, false);
  }
}

void ApplyDocumentColorSpaceTransformation(const BaseDocument* doc, MultipassBitmap* buffer,
                                           COLORSPACETRANSFORMATION transformation) {
  if (!doc || !buffer) return;
  ApplyColorSpaceTransformation(GetDocumentOcioConverter(doc, -1), buffer, transformation);
}

namespace {

// Filled by OpenViewer and usable only after it returned true. Nothing closes the viewer by
// itself, so each user must call Close at the end.
struct ViewerSession {
  PictureViewer* viewer;
  Int32 sequence;
};

bool OpenViewer(const String& name, Int32 first, Int32 last, Float fps, ViewerSession& session) {
  session.viewer = PictureViewer::Open(PICTUREVIEWER_NEW_ENTRY);
  if (!session.viewer) return false;
  session.viewer->BeginUpdate();
  session.sequence = session.viewer->AddSequence(name, first, last, BaseContainer(), fps);
  return true;
}

void ShowFrame(ViewerSession& session, BaseBitmap* bitmap, const String& name, Int32 value, Int32 index) {
  session.viewer->AddFrame(session.sequence, bitmap, name, 0.0, 1.0, index, Filename(), 0, Filename(String()), 0, 0);
  bitmap->SetData(1015, GeData(value));
  session.viewer->UpdateFrame(session.sequence, index, 1, 0, 0, 0);
}

}  // namespace

bool ShowBitmapInPictureViewer(BaseBitmap* bitmap, const String& name, Int32 value, Int32 index) {
  if (!bitmap) return false;
  ViewerSession session{};
  if (!OpenViewer(String(), index, index, 25.0, session)) return false;
  ShowFrame(session, bitmap, name, value, index);
  PictureViewer::Close(session.viewer, session.sequence);
  return true;
}

bool ShowImageFileInPictureViewer(const Filename& file, Int32 value, Int32 index) {
  // An empty name counts as success with nothing shown.
  if (file.IsEmpty()) return true;
  std::unique_ptr<BaseBitmap, BitmapDeleter> bitmap(BaseBitmap::Alloc());
  if (!bitmap) return false;
  bitmap->InitFromFile(file, -1);  // a failed load still shows the empty bitmap
  return ShowBitmapInPictureViewer(bitmap.get(), file.GetFileString(), value, index);
}

bool ShowImagesInPictureViewer(const std::vector<std::string>& paths, const String& name, Int32 frameRate, Int32 first) {
  ViewerSession session{};
  // last is inclusive: three paths from 10 give 12, and an empty list gives first - 1.
  const Int32 last = first + static_cast<Int32>(paths.size()) - 1;
  if (!OpenViewer(name, first, last, static_cast<Float>(frameRate), session)) return false;
  Int32 index = first;
  for (const std::string& path : paths) {
    const Filename file = path.empty() ? Filename() : Filename(String(path));
    std::unique_ptr<BaseBitmap, BitmapDeleter> bitmap(BaseBitmap::Alloc());
    if (bitmap) {
      bitmap->InitFromFile(file, -1);
      ShowFrame(session, bitmap.get(), file.GetFileString(), 0, index);
    }
    // Advances even if no bitmap could be allocated, so later images keep the frame that matches
    // their place in paths.
    ++index;
  }
  PictureViewer::Close(session.viewer, session.sequence);
  return true;
}

void ApplyHostTransformToRow(const DisplayColorTransform* transform, float* row, Int32 channels, Int32 count,
                             float* temporary, Int32 pixelFormat) {
  // temporary must hold 3 * count floats. row changes only after TransformPixels has succeeded, so
  // a failure leaves it as it was; channels past the third are not touched.
  if (!transform || !row || !temporary || channels < 3 || count <= 0) return;
  for (Int32 i = 0; i < count; ++i)
    for (Int32 c = 0; c < 3; ++c) temporary[3 * i + c] = row[channels * i + c];
  if (!transform->TransformPixels(temporary, count, pixelFormat)) return;
  for (Int32 i = 0; i < count; ++i)
    for (Int32 c = 0; c < 3; ++c) row[channels * i + c] = temporary[3 * i + c];
}
