// Bitmaps of the host: `BaseBitmap` (pixels in one colour mode, an optional alpha channel,
// a colour profile and bitmap data), `MultipassBitmap` (a float image with layers, as
// renders produce them), colour profiles and their converter. Files are read and written
// by the image library behind the host (PNG, JPEG, TIFF, TGA, BMP, HDR, EXR, ...).
#pragma once
#pragma GCC visibility push(default)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "c4d_types.h"

class String;
class Filename;
class BaseContainer;
class GeData;

// Colour modes: channel layout and bits per channel.
using COLORMODE = Int32;
constexpr COLORMODE COLORMODE_ILLEGAL = 0;
constexpr COLORMODE COLORMODE_ALPHA = 1;   // one 8-bit channel
constexpr COLORMODE COLORMODE_GRAY = 2;    // one 8-bit channel
constexpr COLORMODE COLORMODE_RGB = 4;     // 8 bits per channel
constexpr COLORMODE COLORMODE_ARGB = 5;
constexpr COLORMODE COLORMODE_CMYK = 6;    // names only; no pixel storage in this mode
constexpr COLORMODE COLORMODE_ACMYK = 7;
constexpr COLORMODE COLORMODE_GRAYw = 18;  // 16 bits per channel
constexpr COLORMODE COLORMODE_RGBw = 20;
constexpr COLORMODE COLORMODE_ARGBw = 21;
constexpr COLORMODE COLORMODE_GRAYf = 34;  // 32-bit float per channel
constexpr COLORMODE COLORMODE_RGBf = 36;
constexpr COLORMODE COLORMODE_ARGBf = 37;

// Results of loading and saving.
using IMAGERESULT = Int32;
constexpr IMAGERESULT IMAGERESULT_OK = 1;
constexpr IMAGERESULT IMAGERESULT_NOTEXISTING = -1;
constexpr IMAGERESULT IMAGERESULT_WRONGTYPE = -2;
constexpr IMAGERESULT IMAGERESULT_OUTOFMEMORY = -3;
constexpr IMAGERESULT IMAGERESULT_FILEERROR = -4;
constexpr IMAGERESULT IMAGERESULT_FILESTRUCTURE = 5;
constexpr IMAGERESULT IMAGERESULT_MISC_ERROR = 6;
constexpr IMAGERESULT IMAGERESULT_PARAM_ERROR = 7;

// Image file formats (saver ids), as render settings store them. Where two savers write files
// of one extension, the plain name is the saver the texture writer offers and the _ALT one the
// other saver, which render settings may name as their format all the same.
constexpr Int32 FILTER_B3D_ALT = 1099;  // b3d, layers
constexpr Int32 FILTER_TIF = 1100;      // tif with psd layers
constexpr Int32 FILTER_TGA = 1101;
constexpr Int32 FILTER_BMP = 1102;
constexpr Int32 FILTER_IFF = 1103;
constexpr Int32 FILTER_JPG = 1104;
constexpr Int32 FILTER_PCT = 1105;
constexpr Int32 FILTER_PSD = 1106;
constexpr Int32 FILTER_RLA = 1107;
constexpr Int32 FILTER_RPF = 1108;
constexpr Int32 FILTER_B3D = 1109;      // b3d, layers
constexpr Int32 FILTER_TIF_B3D = 1110;  // tif with b3d layers
constexpr Int32 FILTER_PSB = 1111;
constexpr Int32 FILTER_AVI = 1122;
constexpr Int32 FILTER_MOV = 1125;
constexpr Int32 FILTER_HDR = 1001379;
constexpr Int32 FILTER_EXR_ALT = 1016605;  // exr, layers
constexpr Int32 FILTER_EXR = 1016606;
constexpr Int32 FILTER_DPX = 1023737;
constexpr Int32 FILTER_PNG = 1023671;
constexpr Int32 FILTER_IES = 1024463;
// The saver id for a file suffix ("png", "exr", ...); 0 when the suffix is not known.
Int32 GetImageFilterForSuffix(const std::string& suffix);

// Save options.
constexpr Int32 SAVEBIT_NONE = 0;
constexpr Int32 SAVEBIT_ALPHA = 1;          // write the alpha channel
constexpr Int32 SAVEBIT_MULTILAYER = 2;     // write the layers of a multipass bitmap (EXR)
constexpr Int32 SAVEBIT_16BITCHANNELS = 8;
constexpr Int32 SAVEBIT_32BITCHANNELS = 256;

// Bitmap data ids the host's picture viewer reads.
constexpr Int32 BASEBITMAP_DATA_RENDERTIME = 1004;
constexpr Int32 BASEBITMAP_DATA_STATUSTEXT = 1005;
constexpr Int32 BASEBITMAP_DATA_PROGRESS = 1006;
constexpr Int32 BASEBITMAP_DATA_TIMER = 1012;
constexpr Int32 BASEBITMAP_DATA_STATE = 1013;

// A colour profile. The host has three: sRGB, linear RGB and linear grey (the one of grey
// floating-point pictures); profiles compare by identity, their description is the name.
class ColorProfile {
 public:
  static const ColorProfile* GetDefaultSRGB();
  static const ColorProfile* GetDefaultLinearRGB();
  static const ColorProfile* GetDefaultLinearGray();
  Bool IsLinear() const { return linear_; }
  const char* GetName() const { return name_; }

 private:
  ColorProfile(Bool linear, const char* name) : linear_(linear), name_(name) {}
  Bool linear_;
  const char* name_;
};

// Converts pixels between two colour profiles (float RGB).
class ColorProfileConvert {
 public:
  static ColorProfileConvert* Alloc();
  static void Free(ColorProfileConvert*& converter);

  // Only float RGB (COLORMODE_RGBf) is converted. False when a profile is missing.
  Bool PrepareTransform(COLORMODE sourceMode, const ColorProfile* source, COLORMODE targetMode,
                        const ColorProfile* target, Bool bgr = false);
  // Converts count RGB pixels (three floats each); skips the given number of floats after
  // each pixel of the input and of the output (an alpha channel, say).
  void Convert(const Float32* source, Float32* target, Int count, Int skipInput = 0, Int skipOutput = 0) const;

 private:
  const ColorProfile* source_ = nullptr;
  const ColorProfile* target_ = nullptr;
};

class MultipassBitmap;

class BaseBitmap {
 public:
  static BaseBitmap* Alloc();
  static void Free(BaseBitmap*& bitmap);

  BaseBitmap();
  BaseBitmap(const BaseBitmap&) = delete;
  BaseBitmap& operator=(const BaseBitmap&) = delete;
  virtual ~BaseBitmap();

  // Allocates width x height pixels. Depth is bits per pixel: 8 gray, 24 RGB (8 bits per
  // channel), 32 or 96 RGB with 32-bit floats, 48 RGB with 16 bits per channel.
  IMAGERESULT Init(Int32 width, Int32 height, Int32 depth = 24);
  IMAGERESULT InitWithMode(Int32 width, Int32 height, COLORMODE mode);
  // Loads an image file (frame -1: the file's only or first frame).
  IMAGERESULT InitFromFile(const Filename& file, Int32 frame = -1, Bool* isMovie = nullptr);
  // Writes the image (with SAVEBIT_ALPHA its alpha channel, with SAVEBIT_MULTILAYER the
  // layers of a multipass bitmap) in the given format.
  IMAGERESULT Save(const Filename& file, Int32 format, const BaseContainer* data = nullptr,
                   Int32 saveBits = SAVEBIT_NONE) const;
  void FlushAll();

  Int32 GetBw() const { return width_; }
  Int32 GetBh() const { return height_; }
  // Bits per pixel of the colour channels.
  Int32 GetBt() const;
  COLORMODE GetColorMode() const { return mode_; }
  Int32 GetChannelCount() const;  // colour channels, plus one with an alpha channel
  virtual Bool IsMultipassBitmap() const { return false; }

  // Pixel access in 0..255 (8-bit scale) for any colour mode.
  void GetPixel(Int32 x, Int32 y, std::uint16_t* r, std::uint16_t* g, std::uint16_t* b) const;
  Bool SetPixel(Int32 x, Int32 y, Int32 r, Int32 g, Int32 b);
  // Float access (0..1 for normal images; renders may exceed 1).
  void GetPixelFloat(Int32 x, Int32 y, Float32* r, Float32* g, Float32* b) const;
  Bool SetPixelFloat(Int32 x, Int32 y, Float32 r, Float32 g, Float32 b);
  // Every pixel to one colour, in 0..255 (8-bit scale); the alpha channel stays.
  void Clear(Int32 r, Int32 g, Int32 b);
  // Reads count pixels of row y from column x into buffer in the given colour mode (8-bit
  // modes: bytes; 16-bit: std::uint16_t; f modes: Float32), converting through the converter when
  // given. With an A mode the alpha comes from the alpha channel (1 without one).
  Bool GetPixelCnt(Int32 x, Int32 y, Int32 count, void* buffer, COLORMODE mode,
                   const ColorProfileConvert* converter = nullptr) const;
  Bool SetPixelCnt(Int32 x, Int32 y, Int32 count, const void* buffer, COLORMODE mode);
  // The same with increment bytes from one pixel of buffer to the next (at least the mode's
  // pixel size); flags are reserved (0).
  Bool SetPixelCnt(Int32 x, Int32 y, Int32 count, const void* buffer, Int32 increment, COLORMODE mode, Int32 flags);

  // The alpha channel. AddChannel makes one (all opaque) when there is none.
  BaseBitmap* AddChannel(Bool internal = true, Bool straight = false);
  BaseBitmap* GetInternalChannel() const { return alpha_.get(); }
  Bool IsAlphaStraight() const { return straightAlpha_; }
  Int32 GetAlphaPixel(Int32 x, Int32 y) const;  // 0..255; 255 without an alpha channel
  void SetAlphaPixel(Int32 x, Int32 y, Int32 value);

  // Scales this image into destination (bilinear when sample is set). Intensity 256 keeps
  // the brightness. Non-proportional scaling stretches the image over the whole destination;
  // otherwise it keeps its aspect, as large as fits, centred, and the destination's pixels
  // around it become black.
  void ScaleIt(BaseBitmap* destination, Int32 intensity = 256, Bool sample = true, Bool nonProportional = false) const;
  Bool CopyTo(BaseBitmap* destination) const;
  BaseBitmap* GetClone() const;

  const ColorProfile* GetColorProfile(Int32 index = 0) const;
  Bool SetColorProfile(const ColorProfile* profile, Int32 index = 0);

  // The dirty mark: whoever fills a bitmap that the host shows (a viewport texture, say)
  // marks it changed, and the host draws it anew when the count moved.
  void SetDirty() { ++dirty_; }
  UInt32 GetDirty() const { return dirty_; }

  // Values the host's picture viewer reads (BASEBITMAP_DATA_...).
  Bool SetData(Int32 id, const GeData& data);
  GeData GetData(Int32 id, const GeData& preset) const;

 protected:
  // Raw sample access for the whole image (channels side by side, row after row).
  Float32 Sample(Int32 x, Int32 y, Int32 channel) const;
  void SetSample(Int32 x, Int32 y, Int32 channel, Float32 value);
  Int32 ColorChannels() const;

 private:
  friend class MultipassBitmap;
  Float32 Quantise(Float32 value) const;

  Int32 width_ = 0;
  Int32 height_ = 0;
  COLORMODE mode_ = COLORMODE_ILLEGAL;
  // Samples kept as floats; 8- and 16-bit modes hold values rounded to their steps.
  std::vector<Float32> samples_;
  std::unique_ptr<BaseBitmap> alpha_;
  Bool straightAlpha_ = false;
  const ColorProfile* profile_ = nullptr;
  UInt32 dirty_ = 0;
  struct DataStore;
  std::unique_ptr<DataStore> data_;
};

// Layer data ids of a multipass bitmap.
constexpr Int32 MPBTYPE_NAME = 1003;

// A float image with layers, the form renders produce. The bitmap's own pixels are the
// composite image; layers hold further passes, each with a name, a user id and a save flag.
// Loading a file into one (InitFromFile) makes a layer of each channel group "<layer>.R",
// "<layer>.G", ... of the file.
class MultipassBitmap : public BaseBitmap {
 public:
  static MultipassBitmap* Alloc(Int32 width, Int32 height, COLORMODE mode);
  static void Free(MultipassBitmap*& bitmap);
  Bool IsMultipassBitmap() const override { return true; }

  MultipassBitmap* AddLayer(MultipassBitmap* insertAfter, COLORMODE mode, Bool hidden = false);
  Int32 GetLayerCount() const { return static_cast<Int32>(layers_.size()); }
  MultipassBitmap* GetLayerNum(Int32 index) const;
  // The first layer with that user id; null when there is none.
  MultipassBitmap* FindUserID(Int32 id) const;
  Bool DeleteLayer(MultipassBitmap* layer);
  void FlushLayers() { layers_.clear(); }

  void SetName(const String& name);
  String GetName() const;
  // Layer data by id (MPBTYPE_NAME: the name as a String); an empty value for other ids.
  GeData GetParameter(Int32 id) const;
  void SetUserID(Int32 id) { userId_ = id; }
  Int32 GetUserID() const { return userId_; }
  void SetSave(Bool save) { save_ = save; }
  Bool GetSave() const { return save_; }
  Bool IsHidden() const { return hidden_; }

  // Line interface of render buffers.
  static constexpr Int32 INFO_WIDTH = 0;
  static constexpr Int32 INFO_HEIGHT = 1;
  static constexpr Int32 INFO_CHANNELS = 3;
  Int32 GetInfo(Int32 what) const;
  // Reads or writes count pixels of row y from column x as 32-bit floats (bit depth 32;
  // other depths are refused), channels side by side.
  Bool GetLine(Int32 x, Int32 y, Int32 count, Float32* data, Int32 bitDepth = 32, Bool dithering = false) const;
  Bool SetLine(Int32 x, Int32 y, Int32 count, const Float32* data, Int32 bitDepth = 32, Bool dithering = false);

 private:
  std::vector<std::unique_ptr<MultipassBitmap>> layers_;
  std::string name_;
  Int32 userId_ = 0;
  Bool save_ = true;
  Bool hidden_ = false;
};
#pragma GCC visibility pop
