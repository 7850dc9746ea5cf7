#include "plugin/datatypes/OstrelSavePathData.h"

#include "c4d_basecontainer.h"
#include "c4d_renderdata.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/host/HostConversions.h"

namespace {

// Render-settings entries read here beside the host's RDATA_ ones.
constexpr Int32 kNamingScheme = 5035;
constexpr Int32 kNetworkImagePath = 900001;      // copies the final render keeps for network rendering
constexpr Int32 kNetworkMultipassPath = 900002;

Float64 Seconds(const BaseTime& time) {
  return time.GetDenominator() == 0.0 ? 0.0 : time.GetNumerator() / time.GetDenominator();
}

std::string WithExtension(const std::string& text, const std::string& extension) {
  return extension.empty() ? text : ReplaceFileExtension(text, extension.c_str());
}

// A custom path is a sequence's whenever the settings keep a range whose end lies after its
// start, whatever frames a render takes of it: the path names the frames of that range.
bool RendersSequence(const BaseContainer& settings) {
  return Seconds(settings.GetTime(RDATA_FRAMETO)) > Seconds(settings.GetTime(RDATA_FRAMEFROM));
}

}  // namespace

Filename ResolveSavePath(const OstrelSavePathData& value, const BaseContainer* renderSettings, Int32 frame,
                         const std::string& extension) {
  const Int32 scheme = renderSettings ? renderSettings->GetInt32(kNamingScheme) : 0;
  const Int32 rangeMode = renderSettings ? renderSettings->GetInt32(RDATA_FRAMESEQUENCE) : 0;
  std::string text;
  switch (value.mode) {
    case kSavePathCustom:
      text = WithExtension(value.path.GetString().GetUtf8(), extension);
      if (renderSettings && RendersSequence(*renderSettings) && !HasFramePattern(text))
        text = InsertFramePattern(text, ".", 4);
      break;
    case kSavePathCustomNamed:
      text = WithExtension(value.path.GetString().GetUtf8(), extension);
      text = MakeOutputFileName(text, -1, static_cast<std::uint32_t>(scheme), frame, false);
      break;
    case kSavePathRenderImage:
    case kSavePathRenderMultipass: {
      const bool image = value.mode == kSavePathRenderImage;
      Filename file;
      if (renderSettings) {
        file = renderSettings->GetFilename(image ? RDATA_PATH : RDATA_MULTIPASS_FILENAME);
        if (file.GetString().IsEmpty())
          file = renderSettings->GetFilename(image ? kNetworkImagePath : kNetworkMultipassPath);
      }
      text = WithExtension(file.GetString().GetUtf8(), extension);
      if (frame == 0 && rangeMode == RDATA_FRAMESEQUENCE_CURRENTFRAME) frame = -1;
      const bool stereo = renderSettings && renderSettings->GetBool(RDATA_STEREO);
      text = MakeOutputFileName(text, -1, static_cast<std::uint32_t>(scheme), frame, stereo);
      break;
    }
    default:
      break;
  }
  return StdStringToFilename(text);
}
