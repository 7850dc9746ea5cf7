// Reading and writing image files through the image library.
#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "c4d_basecontainer.h"
#include "c4d_bitmap.h"
#include "base/srgb_internal.h"
#include "bitmap_loaders_internal.h"
#include "c4d_bitmapsaver.h"
#include "host_testing_app.h"
#include "host_testing_bitmaps.h"
#include "hostapp/host.h"
#include "c4d_string.h"
#include "c4d_general.h"
#include "base/file_replacement_internal.h"

namespace {

// One row per built-in format, shared by the suffix lookup, the list of writable suffixes and
// Save. A row does not promise a writer: WritesImageFormat still asks the library for one.
struct FormatInfo {
  Int32 filter;
  // Unused slots are null, so a loop over them has to test for that. The first suffix is the one
  // shown in messages.
  const char* suffixes[3];
  const char* libraryName;
  bool floatFormat;  // keeps linear floats; others are written in sRGB
  bool alpha;
  bool deep;         // can hold 16-bit or float channels
};

// Suffixes must be lower case here, since GetImageFilterForSuffix lowers only its input. Row order
// is also the order of the list that WrittenImageSuffixes builds.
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

// Returns null for an id outside the table, so callers test the result before using it.
const FormatInfo* FindFormat(Int32 filter) {
  for (const auto& f : kFormats)
    if (f.filter == filter) return &f;
  return nullptr;
}

// One image's samples in the channel layout to write (R, G, B[, A]).
std::vector<Float32> Samples(const BaseBitmap& bitmap, bool withAlpha, bool toSrgb) {
  const Int32 w = bitmap.GetBw(), h = bitmap.GetBh();
  const int channels = withAlpha ? 4 : 3;
  std::vector<Float32> out(static_cast<std::size_t>(w) * h * channels);
  // Rows are fetched with four floats per pixel even when only three are written, hence the
  // separate strides for row and out.
  std::vector<Float32> row(static_cast<std::size_t>(w) * 4);
  for (Int32 y = 0; y < h; ++y) {
    bitmap.GetPixelCnt(0, y, w, row.data(), COLORMODE_ARGBf);
    for (Int32 x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) {
        // Components 0 to 2 are taken as red, green and blue, and component 3 as alpha.
        Float32 v = row[static_cast<std::size_t>(x) * 4 + c];
        // Clamping cuts a linear 1.7 to 1.0 before the curve is applied. Alpha is never encoded,
        // and without toSrgb values above 1 pass through unchanged.
        if (toSrgb && c < 3) v = host_srgb::LinearToSrgb(std::clamp(v, 0.0f, 1.0f));
        // With w = 10 and three channels, the red of x = 2, y = 1 lands at (10 + 2) * 3 = 36.
        out[(static_cast<std::size_t>(y) * w + x) * channels + c] = v;
      }
  }
  return out;
}

// Channels named "<layer>.<channel>" become the layers of a multipass bitmap, in the order
// their first channel appears; a layer shows its first three channels (one channel as grey).
void LoadLayers(MultipassBitmap& bitmap, const OIIO::ImageSpec& layout, const std::vector<std::string>& channelNames,
                const std::vector<Float32>& pixels) {
  bitmap.FlushLayers();
  // A vector searched linearly, not a map, because a map would sort the layers by name and lose
  // the file's order.
  std::vector<std::pair<std::string, std::vector<int>>> groups;
  // Bounded by both counts, so a short or empty name list yields fewer groups or none.
  const int count = std::min(layout.nchannels, static_cast<int>(channelNames.size()));
  for (int c = 0; c < count; ++c) {
    const std::string& name = channelNames[static_cast<std::size_t>(c)];
    // The last dot splits the name: "light.key.R" belongs to layer "light.key". Plain "R" and ".R"
    // belong to no layer.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) continue;
    const std::string layer = name.substr(0, dot);
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == layer; });
    if (group == groups.end()) group = groups.insert(groups.end(), {layer, {}});
    group->second.push_back(c);
  }
  MultipassBitmap* last = nullptr;
  for (const auto& [name, channels] : groups) {
    MultipassBitmap* layer = bitmap.AddLayer(last, COLORMODE_RGBf);
    // Layers added so far stay, and InitFromFile still reports success because nothing is returned
    // to it.
    if (!layer) return;
    layer->SetName(String(name.c_str()));
    const std::size_t stride = static_cast<std::size_t>(layout.nchannels);
    for (int y = 0; y < layout.height; ++y)
      for (int x = 0; x < layout.width; ++x) {
        // The samples of all channels of the file are interleaved, so the stride is the file's
        // channel count, not the layer's.
        const Float32* p = &pixels[(static_cast<std::size_t>(y) * layout.width + x) * stride];
        const Float32 r = p[channels[0]];
        // Channels are used in file order, whatever follows the dot. One channel 0.2 gives (0.2,
        // 0.2, 0.2); two channels 0.2 and 0.5 give (0.2, 0.5, 0).
        const Float32 g = channels.size() > 1 ? p[channels[1]] : r;
        const Float32 b = channels.size() > 2 ? p[channels[2]] : channels.size() > 1 ? 0.0f : r;
        layer->SetPixelFloat(x, y, r, g, b);
      }
    last = layer;
  }
}

}  // namespace

bool hostapp::WritesImageFormat(Int32 filter) {
  // Plug-in savers are asked first, the same precedence that Save uses.
  if (FindBitmapSaver(filter)) return true;
  const FormatInfo* info = FindFormat(filter);
  if (!info) return false;
  // The library reads some formats it cannot write (psd): the host writes what it can write.
  if (OIIO::ImageOutput::create(info->libraryName)) return true;
  OIIO::geterror();  // consume the library's message
  return false;
}

// Tries each row on every call, giving text such as "png, jpg". Plug-in formats whose id is not in
// the table do not appear.
std::string hostapp::WrittenImageSuffixes() {
  std::string suffixes;
  for (const auto& f : kFormats)
    if (WritesImageFormat(f.filter)) suffixes += (suffixes.empty() ? "" : ", ") + std::string(f.suffixes[0]);
  return suffixes;
}

// Expects the suffix without its dot: "JPEG" finds FILTER_JPG, while ".jpeg" gives 0, the result
// for unknown suffixes.
Int32 GetImageFilterForSuffix(const std::string& suffix) {
  std::string lower = suffix;
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // bytes of UTF-8 text can be.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& f : kFormats)
    for (const char* s : f.suffixes)
      if (s && lower == s) return f.filter;
  return 0;
}

// Plug-in loaders get the first try, then the image library. On the library's path the size, mode
// and pixels of this bitmap change only after the whole image was read, so an unreadable file does
// not reach InitWithMode.
IMAGERESULT BaseBitmap::InitFromFile(const Filename& file, Int32 frame, Bool* isMovie) {
  if (isMovie) *isMovie = false;
  const std::string path = file.GetString().GetUtf8();
  if (path.empty()) return IMAGERESULT_NOTEXISTING;
  // A folder, named pipe, device or socket is no picture: opening a pipe waits for a writer
  // (once for good), so none is opened.
  struct stat status = {};
  // A failing stat is let through; the open below then fails and the probe picks the error code.
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return IMAGERESULT_WRONGTYPE;
  // Formats that plug-ins add come first.
  IMAGERESULT loaded = IMAGERESULT_OK;
  // A true return means a plug-in took the file, and its result stands even if it is an error.
  if (host_bitmap::LoadThroughPlugin(file, this, frame, loaded)) return loaded;
  // Host bitmaps keep straight (unassociated) colours next to their alpha.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(path, &config);
  if (!in) {
    OIIO::geterror();  // consume the library's message
    // Tells two failures apart: a file that opens here is in a format the library cannot read, one
    // that does not is reported as not existing.
    FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) return IMAGERESULT_NOTEXISTING;
    std::fclose(probe);
    return IMAGERESULT_WRONGTYPE;
  }
  // Frames are subimages of the file. Zero and negative frames both read the first one.
  if (frame > 0 && !in->seek_subimage(frame, 0)) return IMAGERESULT_PARAM_ERROR;
  const OIIO::ImageSpec layout = in->spec_dimensions(frame > 0 ? frame : 0);
  const int channels = layout.nchannels;
  if (layout.width <= 0 || layout.height <= 0 || channels <= 0) return IMAGERESULT_FILESTRUCTURE;
  std::vector<Float32> pixels(static_cast<std::size_t>(layout.width) * layout.height * channels);
  // The library converts every sample type to float, so 255 in an 8-bit file arrives as 1.0.
  if (!in->read_image(frame > 0 ? frame : 0, 0, 0, channels, OIIO::TypeDesc::FLOAT, pixels.data())) {
    in->geterror();
    return IMAGERESULT_FILESTRUCTURE;
  }
  // The dimensions leave the channel names out: layers need them.
  const std::vector<std::string> channelNames =
      IsMultipassBitmap() ? in->spec(frame > 0 ? frame : 0, 0).channelnames : std::vector<std::string>();
  in->close();

  const bool floating = layout.format == OIIO::TypeDesc::FLOAT || layout.format == OIIO::TypeDesc::HALF;
  const bool sixteen = layout.format == OIIO::TypeDesc::UINT16;
  const bool gray = channels < 3;
  // One or two channels count as grey. Types other than float, half and unsigned 16-bit get the
  // plain modes, so a 16-bit file with four channels becomes COLORMODE_RGBw.
  COLORMODE mode = floating ? (gray ? COLORMODE_GRAYf : COLORMODE_RGBf)
                            : sixteen ? (gray ? COLORMODE_GRAYw : COLORMODE_RGBw) : (gray ? COLORMODE_GRAY : COLORMODE_RGB);
  const IMAGERESULT result = InitWithMode(layout.width, layout.height, mode);
  if (result != IMAGERESULT_OK) return result;
  // The library's own alpha index wins. Without one, the last of two or four channels is taken
  // (index 1 or 3); other counts get no alpha.
  const int alphaChannel = layout.alpha_channel >= 0 ? layout.alpha_channel : (channels == 4 || channels == 2 ? channels - 1 : -1);
  // Must follow InitWithMode and precede the loop, which writes through alpha_.
  if (alphaChannel >= 0) AddChannel(true, false);
  for (int y = 0; y < layout.height; ++y)
    for (int x = 0; x < layout.width; ++x) {
      const Float32* p = &pixels[(static_cast<std::size_t>(y) * layout.width + x) * channels];
      if (gray)
        SetPixelFloat(x, y, p[0], p[0], p[0]);
      else
        SetPixelFloat(x, y, p[0], p[1], p[2]);
      if (alphaChannel >= 0) alpha_->SetSample(x, y, 0, p[alphaChannel]);
    }
  // Save relies on this profile: a picture loaded from a float file is linear and gets encoded
  // when written as PNG, while one loaded from an 8-bit file is not encoded twice.
  SetColorProfile(!floating ? ColorProfile::GetDefaultSRGB()
                  : gray    ? ColorProfile::GetDefaultLinearGray()
                            : ColorProfile::GetDefaultLinearRGB());
  if (IsMultipassBitmap()) LoadLayers(*static_cast<MultipassBitmap*>(this), layout, channelNames, pixels);
  return IMAGERESULT_OK;
}

namespace {
// Armed through hosttest and taken by exchange in Save, so each setting affects one save even when
// several threads are saving.
std::atomic<Int32> nextSaveFailure{0};
std::atomic<bool> breakNextSave{false};

// A save that failed: the console names the file and the reason.
IMAGERESULT NotSaved(const std::string& path, const std::string& reason, IMAGERESULT result = IMAGERESULT_FILEERROR) {
  // Returns the code it was given, so Save can report and leave in one statement.
  GePrint(String("Image \"" + path + "\" not saved: " + (reason.empty() ? std::string("the image library failed") : reason)));
  return result;
}
}  // namespace

namespace hosttest {
void FailNextBitmapSave(Int32 result) { nextSaveFailure = result; }
void BreakNextBitmapSave() { breakNextSave = true; }
}  // namespace hosttest

// Samples are gathered as floats, encoded by the library and then swapped in for the old file.
// Save bits that the format cannot honour are ignored without an error.
IMAGERESULT BaseBitmap::Save(const Filename& file, Int32 format, const BaseContainer* data, Int32 saveBits) const {
  // Tested before anything else, so it also covers plug-in formats; no console message is printed.
  if (const Int32 failure = nextSaveFailure.exchange(0); failure != 0) return failure;
  // A format that a plug-in registered is written by its saver.
  if (BitmapSaverData* saver = FindBitmapSaver(format)) {
    // The saver gets a copy of the options, so the caller's const container is not handed out for
    // writing.
    BaseContainer options = data ? *data : BaseContainer();
    return saver->Save(file, const_cast<BaseBitmap*>(this), &options, saveBits);
  }
  const FormatInfo* info = FindFormat(format);
  const std::string path = file.GetString().GetUtf8();
  if (path.empty()) return NotSaved(path, "the file has no name", IMAGERESULT_PARAM_ERROR);
  if (!info) return NotSaved(path, "no image format " + std::to_string(format) + " is known", IMAGERESULT_PARAM_ERROR);
  if (width_ <= 0 || height_ <= 0) return NotSaved(path, "the image is empty", IMAGERESULT_MISC_ERROR);
  auto out = OIIO::ImageOutput::create(info->libraryName);
  if (!out) {
    OIIO::geterror();  // consume the library's message
    return NotSaved(path, "the host writes no " + std::string(info->suffixes[0]) + " files (it writes " +
                              hostapp::WrittenImageSuffixes() + ")",
                    IMAGERESULT_WRONGTYPE);
  }
  // Alpha needs the save bit, an alpha channel in the bitmap and a format that holds one; a JPEG
  // is written without it.
  const bool withAlpha = (saveBits & SAVEBIT_ALPHA) && alpha_ && info->alpha;
  const bool toSrgb = !info->floatFormat && profile_ && profile_->IsLinear();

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
      // The merge below uses one pixel index for all layers, so a layer of another size has to be
      // left out.
      if (!layer->GetSave() || layer->GetBw() != width_ || layer->GetBh() != height_) continue;
      // The number counts skipped layers too: an unnamed third layer is "layer2" even if the
      // second was not saved.
      const std::string name = layer->GetName().GetUtf8().empty() ? "layer" + std::to_string(i) : layer->GetName().GetUtf8();
      for (const char* c : {".R", ".G", ".B"}) names.push_back(name + c);
      layers.push_back(Samples(*layer, false, false));
    }
    if (!layers.empty()) {
      const int total = static_cast<int>(names.size());
      // Sample order must match names: the base channels, then three per layer. With RGBA and two
      // layers total is 10, and the second layer's green sits at 4 + 1 * 3 + 1 = 8.
      std::vector<Float32> merged(static_cast<std::size_t>(width_) * height_ * total);
      for (std::size_t p = 0; p < static_cast<std::size_t>(width_) * height_; ++p) {
        for (int c = 0; c < channels; ++c) merged[p * total + c] = pixels[p * channels + c];
        for (std::size_t l = 0; l < layers.size(); ++l)
          for (int c = 0; c < 3; ++c) merged[p * total + channels + l * 3 + c] = layers[l][p * 3 + c];
      }
      pixels = std::move(merged);
      // Updated only after the merge, which needs the base count for its offsets.
      channels = total;
    }
  }

  // Without depth bits the integer formats get 8 bits. With the 32-bit flag TIFF gets float, but
  // PNG gets 16-bit integers; EXR is half unless that flag is set, and HDR is always float.
  OIIO::TypeDesc type = OIIO::TypeDesc::UINT8;
  if (info->floatFormat)
    type = (saveBits & SAVEBIT_32BITCHANNELS) || format == FILTER_HDR ? OIIO::TypeDesc::FLOAT : OIIO::TypeDesc::HALF;
  else if (info->deep && (saveBits & SAVEBIT_32BITCHANNELS) && format == FILTER_TIF)
    type = OIIO::TypeDesc::FLOAT;
  else if (info->deep && (saveBits & (SAVEBIT_16BITCHANNELS | SAVEBIT_32BITCHANNELS)))
    type = OIIO::TypeDesc::UINT16;
  OIIO::ImageSpec layout(width_, height_, channels, type);
  layout.channelnames = names;
  // Index 3 holds with layers too, since their channels come after the base ones.
  layout.alpha_channel = withAlpha ? 3 : -1;
  if (withAlpha) layout.attribute("oiio:UnassociatedAlpha", 1);
  // The image is encoded in memory where the format's writer allows it, else into the
  // temporary file by name; either way it replaces the old file only once it is whole.
  hostapp::FileReplacement replacement(path);
  if (replacement.TemporaryPath().empty()) return NotSaved(path, replacement.Reason());
  std::vector<unsigned char> encoded;
  OIIO::Filesystem::IOVecOutput memory(encoded);
  const bool inMemory = out->supports("ioproxy") && out->set_ioproxy(&memory);
  if (!out->open(inMemory ? path : replacement.TemporaryPath(), layout)) return NotSaved(path, out->geterror());
  const bool written = out->write_image(OIIO::TypeDesc::FLOAT, pixels.data());
  // Closed even after a failed write, and before encoded is used, because a writer may finish its
  // output only on closing.
  const bool closed = out->close();
  if (!written || !closed) return NotSaved(path, out->geterror());
  if (breakNextSave.exchange(false)) {
    // A save that writes in place and breaks off: half the file where the whole one belongs.
    if (!inMemory) {
      std::ifstream whole(replacement.TemporaryPath(), std::ios::binary);
      encoded.assign(std::istreambuf_iterator<char>(whole), std::istreambuf_iterator<char>());
    }
    // Writes to the real path, bypassing the replacement; of 1001 encoded bytes, 500 are written.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(encoded.data()),
                                                                 static_cast<std::streamsize>(encoded.size() / 2));
    return NotSaved(path, "the save broke off half way");
  }
  // Without the memory route the writer has already filled the temporary file, so only Commit
  // remains.
  if (inMemory && !replacement.Write(std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size())))
    return NotSaved(path, replacement.Reason());
  if (!replacement.Commit()) return NotSaved(path, replacement.Reason());
  return IMAGERESULT_OK;
}
