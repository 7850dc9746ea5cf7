// The end of a split Team Render frame on the server: the assembled frame is written as the
// render settings ask (the regular image with its alpha, the multi-pass image as one layered
// file or a file per layer).
#include <vector>

#include "c4d_bitmap.h"
#include "c4d_colorspace.h"
#include "c4d_customdata.h"
#include "c4d_file.h"
#include "c4d_netrender.h"
#include "c4d_netrenderjob.h"
#include "c4d_renderdata.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/videopost/TeamRenderFrame.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

// Render settings of the outputs.
enum : Int32 {
  // These are keys into the container of the active render data. SaveReceivedImages reads them
  // straight from it, except kImageDepthId, which goes through GetParameter.
  kNameSchemeId = 5035,
  kAlphaId = 5036,
  kStraightAlphaId = 5038,
  kSeparateAlphaId = 5039,
  kImageDepthId = 5077,
  kImageOptionsId = 5702,
  kViewTransformId = 5219,
  kSaveMultipassId = 5200,
  kMultipassFormatId = 5203,
  kMultipassOptionsId = 5204,
  kLayeredFileId = 5201,
  kMultipassDepthId = 5207,
  kNameFirstId = 5210,
  kUnpremultiplyLayersId = 5606,
};
// Layers with this user id or a higher one get a number in their file name. The suffix is worked
// out with a literal 1999, one below this value, so the two must change together.
constexpr Int32 kAlphaLayerUserId = 2000;

// Formats that cannot keep alpha in the file itself.
bool HasNoInlineAlpha(Int32 format) { return format == FILTER_BMP || format == FILTER_IFF || format == FILTER_JPG || format == FILTER_HDR; }

// The profile 8- and 16-bit files are written in; the host's default sRGB profile when the
// settings hold none.
const ColorProfile* OutputProfile(const BaseContainer& rd) {
  // The pointer is later compared by address with GetDefaultSRGB(), so the fallback counts as sRGB
  // there, while a profile from the settings does so only if it is that same object.
  const auto* data = static_cast<const ColorProfileData*>(rd.GetCustomDataType(RDATA_OUTPUT_PROFILE, CUSTOMDATATYPE_COLORPROFILE));
  return data ? data->GetProfile() : ColorProfile::GetDefaultSRGB();
}

// Any depth other than 1 or 2 gives 0, which sets no flag and means 8 bits per channel. Callers OR
// further save flags into the result.
Int32 DepthBits(Int32 depth) { return depth == 1 ? SAVEBIT_16BITCHANNELS : depth == 2 ? SAVEBIT_32BITCHANNELS : 0; }

// Passes every pixel of the image through the document's OCIO converter.
void ApplyOcioTransform(BaseBitmap& image, const OcioConverter& converter, COLORSPACETRANSFORMATION transformation) {
  // Works in place, one row at a time, so the caller hands in a clone when the original pixels are
  // still needed.
  const Int32 w = image.GetBw();
  std::vector<Float32> row(static_cast<size_t>(w) * 4);
  std::vector<Vector32> colors(static_cast<size_t>(w));
  for (Int32 y = 0; y < image.GetBh(); ++y) {
    // Each pixel takes four floats, with the colour in 0 to 2 and the alpha in 3. The alpha stays
    // in the row while the colours pass through the converter, so it is written back unchanged.
    image.GetPixelCnt(0, y, w, row.data(), COLORMODE_ARGBf);
    for (Int32 x = 0; x < w; ++x) colors[static_cast<size_t>(x)] = Vector32(row[x * 4], row[x * 4 + 1], row[x * 4 + 2]);
    converter.TransformColors(colors.data(), w, transformation);
    for (Int32 x = 0; x < w; ++x) {
      row[x * 4] = colors[static_cast<size_t>(x)].x;
      row[x * 4 + 1] = colors[static_cast<size_t>(x)].y;
      row[x * 4 + 2] = colors[static_cast<size_t>(x)].z;
    }
    image.SetPixelCnt(0, y, w, row.data(), COLORMODE_ARGBf);
  }
}

// Returns whether the file was written. The host's own code stays in result, so that the caller
// can log it.
bool SaveTo(const BaseBitmap& bitmap, const std::string& path, Int32 format, const BaseContainer* options, Int32 bits,
            IMAGERESULT& result) {
  const Filename file{String(path)};
  GeFCreateDirRec(file.GetDirectory());
  result = bitmap.Save(file, format, options, bits);
  return result == IMAGERESULT_OK;
}

// The frame's alpha channel as a grey image of its own.
std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)> AlphaImage(const BaseBitmap& frame) {
  // The host allocates the bitmap, so it has to go back through BaseBitmap::Free; a plain delete
  // would be wrong.
  std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)> alpha(BaseBitmap::Alloc(), [](BaseBitmap* b) { BaseBitmap::Free(b); });
  const Int32 w = frame.GetBw(), h = frame.GetBh();
  if (alpha->InitWithMode(w, h, COLORMODE_RGBf) != IMAGERESULT_OK) return alpha;
  std::vector<Float32> rgba(static_cast<size_t>(w) * 4), rgb(static_cast<size_t>(w) * 3);
  for (Int32 y = 0; y < h; ++y) {
    frame.GetPixelCnt(0, y, w, rgba.data(), COLORMODE_ARGBf);
    // The alpha is repeated in all three channels: 0.25 becomes the grey (0.25, 0.25, 0.25).
    for (Int32 x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) rgb[static_cast<size_t>(x) * 3 + c] = rgba[static_cast<size_t>(x) * 4 + 3];
    alpha->SetPixelCnt(0, y, w, rgb.data(), COLORMODE_RGBf);
  }
  return alpha;
}

}  // namespace

// Divides premultiplied colours by the frame's alpha, in place. The first pass handles the frame
// and notes its alphas, the second uses those for the layers. Either can be asked for alone, and a
// frame without exactly four channels is left as it is.
void OstrelRenderer::UnpremultiplyFrameBitmap(MultipassBitmap* bitmap, bool straight, bool layers) {
  if (!bitmap || (!straight && !layers) || bitmap->GetChannelCount() != 4) return;
  const Int32 w = bitmap->GetBw(), h = bitmap->GetBh();
  // Starting at 1 means "leave this pixel alone", so the first pass stores only the alphas that
  // need a division. It stays empty when no layers are wanted.
  std::vector<Float32> alphas(layers ? static_cast<size_t>(w) * h : 0, 1.0f);
  std::vector<Float32> row(static_cast<size_t>(w) * 4);
  for (Int32 y = 0; y < h; ++y) {
    bitmap->GetPixelCnt(0, y, w, row.data(), COLORMODE_ARGBf);
    for (Int32 x = 0; x < w; ++x) {
      Float32* pixel = &row[static_cast<size_t>(x) * 4];
      const Float32 a = pixel[3];
      // Alpha 0 would divide by zero and alpha 1 changes nothing. Skipping here also keeps the
      // stored 1, so the layers leave fully transparent pixels untouched too.
      if (a == 0.0f || a == 1.0f) continue;
      // A colour of 0.2 under alpha 0.5 becomes 0.4; the alpha itself is not changed.
      if (straight)
        for (int c = 0; c < 3; ++c) pixel[c] /= a;
      if (layers) alphas[static_cast<size_t>(y) * w + x] = a;
    }
    if (straight) bitmap->SetPixelCnt(0, y, w, row.data(), COLORMODE_ARGBf);
  }
  if (!layers) return;
  for (Int32 i = 0; i < bitmap->GetLayerCount(); ++i) {
    MultipassBitmap* layer = bitmap->GetLayerNum(i);
    // The alpha layer is left out because coverage divided by itself would turn every partly
    // covered pixel into 1.
    if (!layer || !layer->GetSave() || layer->GetName().GetUtf8() == AovNames::kAlpha) continue;
    const Int32 channels = layer->GetInfo(MultipassBitmap::INFO_CHANNELS);
    // Layers with fewer than three channels hold no RGB colour to divide. With more than three,
    // the channel count is the stride, and the channels after the third are kept.
    if (channels < 3) continue;
    std::vector<Float32> line(static_cast<size_t>(w) * channels);
    for (Int32 y = 0; y < h; ++y) {
      // A row that cannot be read is skipped, so its pixels stay as they were.
      if (!layer->GetLine(0, y, w, line.data())) continue;
      for (Int32 x = 0; x < w; ++x) {
        const Float32 a = alphas[static_cast<size_t>(y) * w + x];
        if (a == 0.0f || a == 1.0f) continue;
        for (int c = 0; c < 3; ++c) line[static_cast<size_t>(x) * channels + c] /= a;
      }
      layer->SetLine(0, y, w, line.data());
    }
  }
}

// Finishes the frame in a fixed order: close the diagnosis and clear the layer tables, check that
// the frame may be saved, unpremultiply, write the regular image, then write the multi-pass
// output. A failed write does not stop the later ones; it is remembered and fails the job at the
// end.
void OstrelRenderer::SaveReceivedImages(BaseVideoPost* node) {
  MultipassBitmap* frame = teamRender_.frame;
  if (frame)
    frame->SetData(BASEBITMAP_DATA_RENDERTIME,
                   GeData(String(FormatDuration(true, false, static_cast<double>(GeGetTimer()) - teamRender_.startTime))));
  // This comes before the early returns, so the diagnosis ends and the layer tables are emptied
  // even when nothing gets saved.
  clientDiagnose_.RequestStop();
  clientDiagnose_.End(true);
  teamRender_.layerUserIds.clear();
  teamRender_.layerOrder.clear();

  BaseDocument* doc = node ? node->GetDocument() : nullptr;
  if (!frame || !doc) return;
  // A frame a client failed is no finished render: saved, its files stood for one.
  if (teamRender_.clientFailed) {
    LogError("Team Render: a client failed, so the frame is not saved");
    return;
  }
  frame->SetData(BASEBITMAP_DATA_STATE, GeData(Int32(2)));
  RenderData* renderData = doc->GetActiveRenderData();
  if (!renderData) return;
  const BaseContainer& rd = renderData->GetData();
  // Runs before both outputs, so the regular image and the layers share the result. It changes the
  // frame itself and must run just once per frame, as a second call would divide the colours
  // again.
  UnpremultiplyFrameBitmap(frame, rd.GetBool(kStraightAlphaId), rd.GetBool(kUnpremultiplyLayersId));

  // Frame 0 is handed to the resolver as -1 when the sequence setting is 1. Any other frame keeps
  // its number: 12 stays 12.
  const Int32 frameForNames = teamRender_.frameNumber == 0 && rd.GetInt32(RDATA_FRAMESEQUENCE) == 1 ? -1 : teamRender_.frameNumber;
  PathResolver resolver;
  resolver.InitWithFolders(doc, false, frameForNames, {}, {});
  const std::uint32_t scheme = static_cast<std::uint32_t>(rd.GetInt32(kNameSchemeId));
  bool allWritten = true;

  if (rd.GetBool(RDATA_SAVEIMAGE)) {
    const Int32 format = rd.GetInt32(RDATA_FORMAT);
    const std::string path = resolver.ResolveOutputPathForFormat(rd.GetFilename(RDATA_PATH).GetString().GetUtf8(),
                                                                  format, scheme, PathResolveOptions::OutputFile());
    // An empty path means there is nothing to write and does not count as a failure.
    if (!path.empty()) {
      const bool alpha = rd.GetBool(kAlphaId);
      // A JPG with alpha switched on gets a separate alpha file even if the separate setting is
      // off, since the format has no room for it. SAVEBIT_ALPHA is then left out below.
      const bool separateAlpha = alpha && (rd.GetBool(kSeparateAlphaId) || HasNoInlineAlpha(format));
      GeData depthValue;
      renderData->GetParameter(DescID(kImageDepthId), depthValue, DESCFLAGS_GET_NONE);
      // A value that is not an integer falls back to 0, so the file is written with 8 bits.
      const Int32 depth = depthValue.GetType() == DA_LONG ? depthValue.GetInt32() : 0;
      Int32 bits = DepthBits(depth);
      if (alpha && !separateAlpha) bits |= SAVEBIT_ALPHA;
      const std::string fileName = Filename(String(path)).GetFileString().GetUtf8();
      frame->SetName(String(fileName));

      // Colour of the file: through the document's view transform, or into the output profile
      // (linear for 32 bits). A frame the clients drew through the display view is written as
      // drawn, as a final render writes its picture: transformed again it came out washed out.
      const ColorProfile* target = depth == 2 ? ColorProfile::GetDefaultLinearRGB() : OutputProfile(rd);
      // Colour changes go into a copy, because the frame is still needed unchanged for the alpha
      // file and the multi-pass output. While this stays null, the frame itself is written.
      std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)> copy(nullptr, [](BaseBitmap* b) { BaseBitmap::Free(b); });
      const bool linear = !teamRender_.viewApplied;
      if (linear && teamRender_.ocio) {
        // At 32 bits the setting decides; at lower depths the view transform applies only when the
        // target is the default sRGB profile. With OCIO on and no transform chosen, the frame is
        // written as it is, since the profile conversion below belongs to frames without OCIO.
        const bool viewTransform =
            depth == 2 ? rd.GetBool(kViewTransformId) : target == ColorProfile::GetDefaultSRGB();
        if (viewTransform && teamRender_.ocioConverter) {
          copy.reset(frame->GetClone());
          ApplyOcioTransform(*copy, *teamRender_.ocioConverter, COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_VIEW);
          copy->SetColorProfile(target);
        }
      } else if (linear && frame->GetColorProfile() != target) {
        copy.reset(ConvertBitmapToProfile(frame, target));
      }
      const BaseBitmap& image = copy ? *copy : *frame;
      const BaseContainer options = rd.GetContainer(kImageOptionsId);
      IMAGERESULT result = IMAGERESULT_OK;
      if (!SaveTo(image, path, format, &options, bits, result)) {
        LogError("Failed to save image: %s (%d)", path.c_str(), static_cast<int>(result));
        allWritten = false;
      } else if (separateAlpha) {
        // For /out/shot.jpg the alpha goes to /out/A_shot.jpg. It is written only after the image
        // itself succeeded, and taken from the frame, so no colour conversion touches it.
        const std::string alphaPath = Filename(String(path)).GetDirectory().GetString().GetUtf8() + "/A_" + fileName;
        if (!SaveTo(*AlphaImage(*frame), alphaPath, format, &options, DepthBits(depth), result)) {
          LogError("Failed to save image: %s (%d)", alphaPath.c_str(), static_cast<int>(result));
          allWritten = false;
        }
      }
    }
  }

  const std::string multipass = rd.GetFilename(RDATA_MULTIPASS_FILENAME).GetString().GetUtf8();
  if (rd.GetBool(kSaveMultipassId) && !multipass.empty()) {
    const Int32 format = rd.GetInt32(kMultipassFormatId);
    const Int32 depth = rd.GetInt32(kMultipassDepthId);
    const BaseContainer options = rd.GetContainer(kMultipassOptionsId);
    IMAGERESULT result = IMAGERESULT_OK;
    // One layered file needs both a suitable format and the setting; otherwise each layer gets a
    // file of its own.
    if (IsHighBitDepthFormat(format) && rd.GetBool(kLayeredFileId)) {
      const std::string path = resolver.ResolveOutputPathForFormat(multipass, format, scheme, PathResolveOptions::OutputFile());
      const Int32 bits = SAVEBIT_MULTILAYER | DepthBits(depth) | (rd.GetBool(kAlphaId) ? SAVEBIT_ALPHA : 0);
      if (!path.empty() && !SaveTo(*frame, path, format, &options, bits, result)) {
        LogError("Failed to save multi-layer image: %s (%d)", path.c_str(), static_cast<int>(result));
        allWritten = false;
      }
    } else {
      const Filename multipassFile{String(multipass)};
      // Folder and base name are split so that the layer's text joins the file name and not the
      // whole path.
      const std::string base = GetFileBaseName(multipass);
      const std::string folder = multipassFile.GetDirectory().GetString().GetUtf8();
      for (Int32 i = 0; i < frame->GetLayerCount(); ++i) {
        MultipassBitmap* layer = frame->GetLayerNum(i);
        if (!layer || !layer->GetSave()) continue;
        // Without this, a slash in a layer name would be read as a folder: "a/b" becomes "a_b".
        std::string text = SafeFileNamePart(layer->GetName().GetUtf8());
        // User id 2000 gives "_1" and 2003 gives "_4", which keeps layers of the same name from
        // overwriting each other.
        if (layer->GetUserID() >= kAlphaLayerUserId) text += "_" + std::to_string(layer->GetUserID() - 1999);
        // With base "shot" and layer "depth" this gives "shot_depth" or "depth_shot".
        const std::string part = rd.GetBool(kNameFirstId) ? base + "_" + text : text + "_" + base;
        // Without a folder the name stands alone, as a leading slash would point it at the root.
        const std::string path = resolver.ResolveOutputPathForFormat(folder.empty() ? part : folder + "/" + part, format,
                                                                      scheme, PathResolveOptions::OutputFile());
        if (path.empty()) continue;
        if (!SaveTo(*layer, path, format, &options, DepthBits(depth), result)) {
          LogError("Failed to save layer %s: %s (%d)", layer->GetName().GetUtf8().c_str(), path.c_str(),
                   static_cast<int>(result));
          allWritten = false;
        }
      }
    }
  }
  // A frame whose files were not all written is not a finished frame.
  if (!allWritten && teamRender_.job) NetRenderSetJobState(teamRender_.job, NETRENDER_JOBSTATE_FAILED, true);
}
