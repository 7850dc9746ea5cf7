#include "PictureSave.h"

#include "c4d_general.h"
#include "c4d_string.h"
#include "hostapp/host.h"

namespace {

// What a save's result means, for the line that says the picture was not saved (the save
// itself names the system's reason on the line before when it has one).
const char* SaveFailureText(IMAGERESULT result) {
  switch (result) {
    case IMAGERESULT_NOTEXISTING: return "the file or its folder does not exist";
    case IMAGERESULT_WRONGTYPE: return "the host writes no image of that format";
    case IMAGERESULT_OUTOFMEMORY: return "out of memory";
    case IMAGERESULT_FILEERROR: return "the file could not be written";
    case IMAGERESULT_FILESTRUCTURE: return "the image could not be encoded";
    case IMAGERESULT_MISC_ERROR: return "the picture is empty";
    case IMAGERESULT_PARAM_ERROR: return "no file name or no image format";
    default: return "the save failed";
  }
}

}  // namespace

bool SavePictureFile(const BaseBitmap& picture, const std::string& file, Int32 saveBits) {
  const std::size_t dot = file.find_last_of('.');
  const Int32 format = dot == std::string::npos ? 0 : GetImageFilterForSuffix(file.substr(dot + 1));
  if (!format || !hostapp::WritesImageFormat(format)) {
    ApplicationOutput("host: cannot save \"@\": the host writes no image of that format (it writes @)", file,
                      hostapp::WrittenImageSuffixes());
    return false;
  }
  const IMAGERESULT saved = picture.Save(Filename(String(file)), format, nullptr, saveBits);
  if (saved == IMAGERESULT_OK) return true;
  ApplicationOutput("host: cannot save \"@\": @", file, SaveFailureText(saved));
  return false;
}
