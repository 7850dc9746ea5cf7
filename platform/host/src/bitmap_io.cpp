// Reading and writing image files through the image library.
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_bitmap.h"
#include "c4d_bitmapsaver.h"
#include "host_testing_app.h"
#include "c4d_string.h"

namespace {

// What the reader and writer need to know of one format. Unused suffix slots are null, so loops
// over them must test for that.
struct FormatInfo {
  Int32 filter;
  const char* suffixes[3];
  const char* libraryName;
  bool floatFormat;  // keeps linear floats; others are written in sRGB
  bool alpha;
  bool deep;         // can hold 16-bit or float channels
};

const FormatInfo kFormats[] = {
    {FILTER_PNG, {"png"}, "png", false, true, true},
    {FILTER_JPG, {"jpg", "jpeg"}, "jpeg", false, false, false},
    {FILTER_TIF, {"tif", "tiff"}, "tiff", false, true, true},
    {FILTER_TGA, {"tga"}, "targa", false, true, false},
    {FILTER_BMP, {"bmp"}, "bmp", false, false, false},
    {FILTER_HDR, {"hdr"}, "hdr", true, false, true},
    {FILTER_EXR, {"exr"}, "openexr", true, true, true},
    {FILTER_DPX, {"dpx"}, "dpx", false, true, true},
    {FILTER_PSD, {"psd"}, "psd", false, true, false},
};

// Returns null for a filter outside the table, which Save reports as a parameter error.
const FormatInfo* FindFormat(Int32 filter) {
  for (const auto& f : kFormats)
    if (f.filter == filter) return &f;
  return nullptr;
}

Float32 LinearToSrgb(Float32 v) {
  // Values outside 0 to 1 are cut off before the curve, so highlights above 1 all end as 1.
  v = std::clamp(v, 0.0f, 1.0f);
  return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

// One image's samples in the channel layout to write (R, G, B[, A]).
std::vector<Float32> Samples(const BaseBitmap& bitmap, bool withAlpha, bool toSrgb) {
  const Int32 w = bitmap.GetBw(), h = bitmap.GetBh();
  const int channels = withAlpha ? 4 : 3;
  std::vector<Float32> out(static_cast<std::size_t>(w) * h * channels);
  std::vector<Float32> row(static_cast<std::size_t>(w) * 4);
  for (Int32 y = 0; y < h; ++y) {
    // Fetches four floats per pixel for each row; the loop below takes red, green, blue and alpha
    // from offsets 0 to 3.
    bitmap.GetPixelCnt(0, y, w, row.data(), COLORMODE_ARGBf);
    for (Int32 x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) {
        Float32 v = row[static_cast<std::size_t>(x) * 4 + c];
        // Alpha is coverage, not colour, so the curve leaves channel 3 alone.
        if (toSrgb && c < 3) v = LinearToSrgb(v);
        out[(static_cast<std::size_t>(y) * w + x) * channels + c] = v;
      }
  }
  return out;
}

}  // namespace

Int32 GetImageFilterForSuffix(const std::string& suffix) {
  std::string lower = suffix;
  // The unsigned char parameter matters, as tolower is undefined for negative values other than
  // EOF. "JPG" and "jpg" both find the JPEG entry; an unknown suffix gives 0.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& f : kFormats)
    for (const char* s : f.suffixes)
      if (s && lower == s) return f.filter;
  return 0;
}

// Reads the whole image as floats, sorts its channels into composite and layers, then initialises
// this bitmap in a matching mode and fills it. Failures up to that point leave the pixels
// untouched. A frame of 0 or below means the first image of the file.
IMAGERESULT BaseBitmap::InitFromFile(const Filename& file, Int32 frame, Bool* isMovie) {
  if (isMovie) *isMovie = false;
  const std::string path = file.GetString().GetUtf8();
  if (path.empty()) return IMAGERESULT_NOTEXISTING;
  // Host bitmaps keep straight (unassociated) colours next to their alpha.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(path, &config);
  if (!in) {
    OIIO::geterror();  // consume the library's message
    // Opening the file plainly tells a missing or unreadable file from one whose format the
    // library does not know.
    FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) return IMAGERESULT_NOTEXISTING;
    std::fclose(probe);
    return IMAGERESULT_WRONGTYPE;
  }
  if (frame > 0 && !in->seek_subimage(frame, 0)) return IMAGERESULT_PARAM_ERROR;
  const OIIO::ImageSpec layout = in->spec_dimensions(frame > 0 ? frame : 0);
  const int channels = layout.nchannels;
  if (layout.width <= 0 || layout.height <= 0 || channels <= 0) return IMAGERESULT_FILESTRUCTURE;
  std::vector<Float32> pixels(static_cast<std::size_t>(layout.width) * layout.height * channels);
  if (!in->read_image(frame > 0 ? frame : 0, 0, 0, channels, OIIO::TypeDesc::FLOAT, pixels.data())) {
    in->geterror();
    return IMAGERESULT_FILESTRUCTURE;
  }
  // The layout above carries no channel names; the full description of the image does.
  const std::vector<std::string> channelNames = in->spec(frame > 0 ? frame : 0, 0).channelnames;
  // Closed only now, because the channel names above still come from the open file.
  in->close();

  const bool floating = layout.format == OIIO::TypeDesc::FLOAT || layout.format == OIIO::TypeDesc::HALF;
  const bool sixteen = layout.format == OIIO::TypeDesc::UINT16;
  // A multipass bitmap keeps float samples and reads channels named "<layer>.<channel>" as
  // layers of that name; the other channels make the composite image.
  const bool multipass = IsMultipassBitmap();
  std::vector<int> composite;
  std::vector<std::pair<std::string, std::vector<int>>> layers;
  for (int c = 0; c < channels; ++c) {
    const std::string name = c < static_cast<int>(channelNames.size()) ? channelNames[c] : std::string();
    // Splits at the last dot, so "key.left.R" belongs to layer "key.left". Names without a dot, or
    // with the only one in front, go to the composite, as does every channel of a bitmap that is
    // not multipass.
    const std::size_t dot = multipass ? name.rfind('.') : std::string::npos;
    if (dot == std::string::npos || dot == 0) {
      composite.push_back(c);
      continue;
    }
    const std::string layerName = name.substr(0, dot);
    auto layer = std::find_if(layers.begin(), layers.end(), [&](const auto& l) { return l.first == layerName; });
    // Layers keep the order in which their first channel appears in the file.
    if (layer == layers.end()) layer = layers.insert(layers.end(), {layerName, {}});
    layer->second.push_back(c);
  }
  // A file holding nothing but layer channels has no composite image to show and is refused.
  if (composite.empty()) return IMAGERESULT_FILESTRUCTURE;
  const int compositeCount = static_cast<int>(composite.size());
  // One or two channels are read as gray, the second being alpha; three or more as RGB.
  const bool gray = compositeCount < 3;
  COLORMODE mode = floating || multipass ? (gray ? COLORMODE_GRAYf : COLORMODE_RGBf)
                   : sixteen ? (gray ? COLORMODE_GRAYw : COLORMODE_RGBw) : (gray ? COLORMODE_GRAY : COLORMODE_RGB);
  const IMAGERESULT result = InitWithMode(layout.width, layout.height, mode);
  if (result != IMAGERESULT_OK) return result;
  int alphaChannel = -1;
  // The library's alpha index counts all channels of the file, so it is used only if that channel
  // is in the composite and not in a layer. Without it, the last of two or four composite channels
  // is taken as alpha.
  if (layout.alpha_channel >= 0 && std::count(composite.begin(), composite.end(), layout.alpha_channel))
    alphaChannel = layout.alpha_channel;
  else if (compositeCount == 4 || compositeCount == 2)
    alphaChannel = composite.back();
  // The channel has to exist before the pixel loop, which writes into it through alpha_.
  if (alphaChannel >= 0) AddChannel(true, false);
  // These are channel indices in the file, not positions in the composite list, so they index the
  // interleaved pixels directly. Gray uses one index three times.
  const int r = composite[0], g = gray ? r : composite[1], b = gray ? r : composite[2];
  for (int y = 0; y < layout.height; ++y)
    for (int x = 0; x < layout.width; ++x) {
      const Float32* p = &pixels[(static_cast<std::size_t>(y) * layout.width + x) * channels];
      SetPixelFloat(x, y, p[r], p[g], p[b]);
      if (alphaChannel >= 0) alpha_->SetSample(x, y, 0, p[alphaChannel]);
    }
  // Float and half files are taken as linear, integer files as sRGB. This follows the file's
  // format, so an 8-bit image in a multipass bitmap keeps sRGB although its samples are floats.
  const ColorProfile* profile = floating ? ColorProfile::GetDefaultLinearRGB() : ColorProfile::GetDefaultSRGB();
  SetColorProfile(profile);
  if (multipass) {
    // The cast relies on the IsMultipassBitmap test behind multipass.
    auto* self = static_cast<MultipassBitmap*>(this);
    self->FlushLayers();
    for (const auto& [name, members] : layers) {
      // A layer with fewer than three channels becomes gray and shows its first channel only;
      // channels past the third are not read.
      const bool grayLayer = members.size() < 3;
      MultipassBitmap* layer = self->AddLayer(nullptr, grayLayer ? COLORMODE_GRAYf : COLORMODE_RGBf);
      if (!layer) return IMAGERESULT_OUTOFMEMORY;
      layer->SetName(String(name.c_str()));
      layer->SetColorProfile(profile);
      const int lr = members[0], lg = grayLayer ? lr : members[1], lb = grayLayer ? lr : members[2];
      for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x) {
          const Float32* p = &pixels[(static_cast<std::size_t>(y) * layout.width + x) * channels];
          layer->SetPixelFloat(x, y, p[lr], p[lg], p[lb]);
        }
    }
  }
  return IMAGERESULT_OK;
}

namespace {
std::atomic<Int32> nextSaveFailure{0};
}  // namespace

namespace hosttest {
// Makes the next Save return this result; 0 withdraws the request.
void FailNextBitmapSave(Int32 result) { nextSaveFailure = result; }
}  // namespace hosttest

// Writes the bitmap through a registered saver if the format has one, else through the image
// library. Channels are gathered as floats, with layers appended for EXR, and the library converts
// them to the chosen sample type.
IMAGERESULT BaseBitmap::Save(const Filename& file, Int32 format, const BaseContainer* data, Int32 saveBits) const {
  // exchange takes the request and clears it in one step, so only one Save fails even if several
  // run at once.
  if (const Int32 failure = nextSaveFailure.exchange(0); failure != 0) return failure;
  // A format that a plug-in registered is written by its saver.
  if (BitmapSaverData* saver = FindBitmapSaver(format)) {
    // Without data the saver still gets a valid pointer, to an empty container.
    BaseContainer options = data ? *data : BaseContainer();
    return saver->Save(file, const_cast<BaseBitmap*>(this), &options, saveBits);
  }
  const FormatInfo* info = FindFormat(format);
  const std::string path = file.GetString().GetUtf8();
  if (!info || path.empty()) return IMAGERESULT_PARAM_ERROR;
  if (width_ <= 0 || height_ <= 0) return IMAGERESULT_MISC_ERROR;
  auto out = OIIO::ImageOutput::create(info->libraryName);
  if (!out) {
    OIIO::geterror();
    return IMAGERESULT_WRONGTYPE;
  }
  // Alpha is written only if the caller asks for it, the bitmap has it and the format can hold it.
  const bool withAlpha = (saveBits & SAVEBIT_ALPHA) && alpha_ && info->alpha;
  // Only a bitmap in the default linear profile goes through the curve; under any other profile
  // the samples are written as they stand.
  const bool toSrgb = !info->floatFormat && profile_ == ColorProfile::GetDefaultLinearRGB();

  std::vector<std::string> names = {"R", "G", "B"};
  if (withAlpha) names.push_back("A");
  std::vector<Float32> pixels = Samples(*this, withAlpha, toSrgb);
  int channels = static_cast<int>(names.size());

  // Layers of a multipass bitmap become further channels "<layer>.R", ... (EXR only).
  if ((saveBits & SAVEBIT_MULTILAYER) && IsMultipassBitmap() && format == FILTER_EXR) {
    const auto* multipass = static_cast<const MultipassBitmap*>(this);
    std::vector<std::vector<Float32>> layers;
    for (Int32 i = 0; i < multipass->GetLayerCount(); ++i) {
      const MultipassBitmap* layer = multipass->GetLayerNum(i);
      // Merging pairs pixels by index, so a layer of another size cannot take part.
      if (!layer->GetSave() || layer->GetBw() != width_ || layer->GetBh() != height_) continue;
      // An unnamed layer is called after its index among all layers, skipped ones included, so the
      // third becomes "layer2".
      const std::string name = layer->GetName().GetUtf8().empty() ? "layer" + std::to_string(i) : layer->GetName().GetUtf8();
      for (const char* c : {".R", ".G", ".B"}) names.push_back(name + c);
      layers.push_back(Samples(*layer, false, false));
    }
    if (!layers.empty()) {
      const int total = static_cast<int>(names.size());
      std::vector<Float32> merged(static_cast<std::size_t>(width_) * height_ * total);
      for (std::size_t p = 0; p < static_cast<std::size_t>(width_) * height_; ++p) {
        for (int c = 0; c < channels; ++c) merged[p * total + c] = pixels[p * channels + c];
        // Layer l starts at channels + l * 3. With RGBA and two layers, total is 10 and the second
        // layer's red sits at offset 7, in the same order as names.
        for (std::size_t l = 0; l < layers.size(); ++l)
          for (int c = 0; c < 3; ++c) merged[p * total + channels + l * 3 + c] = layers[l][p * 3 + c];
      }
      pixels = std::move(merged);
      // Updated last, since the merge above still needs the composite's own channel count.
      channels = total;
    }
  }

  // Picks the sample type from format and save bits. With 32-bit channels asked for, EXR and TIFF
  // get float and PNG gets 16 bits, while JPEG stays at 8. Without that bit EXR uses half floats,
  // and HDR is float in either case.
  OIIO::TypeDesc type = OIIO::TypeDesc::UINT8;
  if (info->floatFormat)
    type = (saveBits & SAVEBIT_32BITCHANNELS) || format == FILTER_HDR ? OIIO::TypeDesc::FLOAT : OIIO::TypeDesc::HALF;
  else if (info->deep && (saveBits & SAVEBIT_32BITCHANNELS) && format == FILTER_TIF)
    type = OIIO::TypeDesc::FLOAT;
  else if (info->deep && (saveBits & (SAVEBIT_16BITCHANNELS | SAVEBIT_32BITCHANNELS)))
    type = OIIO::TypeDesc::UINT16;
  OIIO::ImageSpec layout(width_, height_, channels, type);
  layout.channelnames = names;
  // Alpha follows directly after R, G and B, so its index is 3 even when layer channels come
  // behind it.
  layout.alpha_channel = withAlpha ? 3 : -1;
  if (withAlpha) layout.attribute("oiio:UnassociatedAlpha", 1);
  if (!out->open(path, layout)) {
    out->geterror();
    return IMAGERESULT_FILEERROR;
  }
  const bool written = out->write_image(OIIO::TypeDesc::FLOAT, pixels.data());
  // The file is closed even after a failed write, and the result of closing counts too, since an
  // encoder may finish its output only then.
  const bool closed = out->close();
  if (!written || !closed) {
    out->geterror();
    return IMAGERESULT_FILEERROR;
  }
  return IMAGERESULT_OK;
}
