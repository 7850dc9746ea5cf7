// The document's colour converter. It follows the document's colour settings: with basic
// colour management the rendering space is linear when the linear workflow is on and sRGB
// otherwise; with OCIO colour management the transformations come from the document's OCIO
// configuration through OpenColorIO.
#include "c4d_colorspace.h"

#include <OpenColorIO/OpenColorIO.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "base/srgb_internal.h"

namespace OCIO = OCIO_NAMESPACE;

namespace {

// The spaces a transformation connects.
enum class Space { Rendering, InputLow, InputHigh, View, Display, SRGB, Linear };

// Every transformation the converter knows, with the spaces it connects.
struct TransformationSpaces {
  COLORSPACETRANSFORMATION transformation;
  Space from, to;
};
// TransformColors reads this table for basic colour management and BuildProcessors for OCIO, so a
// new row needs spaces that both can handle. No row may connect View with View, because a view
// transformation needs a named space on its other side.
constexpr TransformationSpaces kTransformations[] = {
    {COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_INPUT_LOW, Space::Rendering, Space::InputLow},
    {COLORSPACETRANSFORMATION_OCIO_INPUT_LOW_TO_RENDERING, Space::InputLow, Space::Rendering},
    {COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_VIEW, Space::Rendering, Space::View},
    {COLORSPACETRANSFORMATION_OCIO_INPUT_LOW_TO_VIEW, Space::InputLow, Space::View},
    {COLORSPACETRANSFORMATION_OCIO_VIEW_TO_RENDERING, Space::View, Space::Rendering},
    {COLORSPACETRANSFORMATION_OCIO_VIEW_TO_INPUT_LOW, Space::View, Space::InputLow},
    {COLORSPACETRANSFORMATION_OCIO_INPUT_HIGH_TO_RENDERING, Space::InputHigh, Space::Rendering},
    {COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_DISPLAY, Space::Rendering, Space::Display},
    {COLORSPACETRANSFORMATION_OCIO_DISPLAY_TO_RENDERING, Space::Display, Space::Rendering},
    {COLORSPACETRANSFORMATION_OCIO_SRGB_TO_RENDERING, Space::SRGB, Space::Rendering},
    {COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_SRGB, Space::Rendering, Space::SRGB},
    {COLORSPACETRANSFORMATION_OCIO_LINEAR_TO_RENDERING, Space::Linear, Space::Rendering},
    {COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_LINEAR, Space::Rendering, Space::Linear},
};

// Leaves from and to unset when it returns false, so they may be read only after true.
bool SpacesOf(COLORSPACETRANSFORMATION transformation, Space& from, Space& to) {
  for (const TransformationSpaces& row : kTransformations) {
    if (row.transformation != transformation) continue;
    from = row.from;
    to = row.to;
    return true;
  }
  return false;
}

// The part of a document's settings that decides its converter, used as the key of the converter
// cache. Documents with equal settings share one converter.
struct Settings {
  bool ocio = false;
  bool linearWorkflow = true;
  std::string config;
  std::string rendering;
  std::string display;
  std::string view;

  // Every field has to be listed here: two documents that differ only in an unlisted field would
  // compare as equal and get the same converter.
  auto Key() const { return std::tie(ocio, linearWorkflow, config, rendering, display, view); }
  bool operator<(const Settings& other) const { return Key() < other.Key(); }
};

// Prefers the colour management sub-container and falls back to the document settings themselves
// when there is none. Null only when the document has no settings container. The const_cast serves
// the lookup; the settings are only read.
const BaseContainer* ColourSettingsOf(const BaseDocument* doc) {
  const BaseContainer* data = const_cast<BaseDocument*>(doc)->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  if (!data) return nullptr;
  const BaseContainer* colour = data->GetContainerInstance(DOCUMENT_COLORMANAGEMENT);
  return colour ? colour : data;
}

// A configuration, read once per file and change of it; null when it cannot be read.
OCIO::ConstConfigRcPtr ConfigOf(const std::string& file) {
  static std::mutex mutex;
  static std::map<std::string, std::pair<std::filesystem::file_time_type, OCIO::ConstConfigRcPtr>> known;
  std::error_code error;
  const auto stamp = std::filesystem::last_write_time(file, error);
  // A missing file has no time stamp and ends here, even if it was read successfully before.
  if (error) return nullptr;
  // Held while the file is read as well, so a second thread asking for the same file waits for the
  // result instead of reading it again.
  const std::lock_guard lock(mutex);
  if (const auto it = known.find(file); it != known.end() && it->second.first == stamp) return it->second.second;
  try {
    OCIO::ConstConfigRcPtr config = OCIO::Config::CreateFromFile(file.c_str());
    // Replaces the entry of an older stamp. A failed read stores nothing, so the next call tries
    // again.
    known[file] = {stamp, config};
    return config;
  } catch (const OCIO::Exception&) {
    return nullptr;
  }
}

Settings ReadSettings(const BaseDocument* doc) {
  Settings settings;
  const BaseContainer* data = const_cast<BaseDocument*>(doc)->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  const BaseContainer* colour = ColourSettingsOf(doc);
  if (!data || !colour) return settings;
  settings.ocio = colour->GetInt32(DOCUMENT_COLOR_MANAGEMENT) == DOCUMENT_COLOR_MANAGEMENT_OCIO;
  // Read from the document settings, not from the colour container, and taken as on when the value
  // is absent.
  settings.linearWorkflow = data->GetInt32(DOCUMENT_LINEARWORKFLOW, 1) != 0;
  // Without OCIO the names and the file stay empty, so leftover OCIO values cannot split the
  // cache: basic documents need at most two converters, one per linear workflow state.
  if (!settings.ocio) return settings;
  settings.config = doc->GetOcioConfigFile(true).GetString().GetUtf8();
  String rendering, display, view, thumbnailView;
  // Empty names come back as the configuration's defaults where it can be read, so a document that
  // names the default view and one that leaves it empty produce the same key.
  doc->GetOcioColorSpaceNames(rendering, display, view, thumbnailView);
  settings.rendering = rendering.GetUtf8();
  settings.display = display.GetUtf8();
  settings.view = view.GetUtf8();
  return settings;
}

}  // namespace

// What a converter works with: the processors under OCIO, or the linearRendering flag alone under
// basic colour management.
struct OcioConverter::Spaces {
  bool ocio = false;
  bool linearRendering = true;  // basic colour management
  std::map<Int32, OCIO::ConstCPUProcessorRcPtr> processors;  // OCIO: one per transformation
};

namespace {

// The processors of every transformation between the configuration's spaces; throws
// OCIO::Exception when the configuration or a named space cannot be used.
void BuildProcessors(const Settings& settings, OcioConverter::Spaces& spaces) {
  const OCIO::ConstConfigRcPtr config = OCIO::Config::CreateFromFile(settings.config.c_str());
  // Resolves a role to the name of its colour space. A configuration without the role makes the
  // whole build fail through the exception.
  const auto roleSpace = [&](const char* role) {
    const OCIO::ConstColorSpaceRcPtr space = config->getColorSpace(role);
    if (!space) throw OCIO::Exception((std::string("no colour space for the role ") + role).c_str());
    return std::string(space->getName());
  };
  const std::string display = settings.display.empty() ? config->getDefaultDisplay() : settings.display;
  // The default view depends on the display, so the display has to be settled first.
  const std::string view = settings.view.empty() ? config->getDefaultView(display.c_str()) : settings.view;
  const std::string rendering = settings.rendering.empty() ? roleSpace(OCIO::ROLE_SCENE_LINEAR) : settings.rendering;
  const auto nameOf = [&](Space space) -> std::string {
    switch (space) {
      case Space::Rendering: return rendering;
      case Space::InputLow:
      case Space::SRGB: return roleSpace(OCIO::ROLE_COLOR_PICKING);
      case Space::InputHigh:
      case Space::Linear: return roleSpace(OCIO::ROLE_SCENE_LINEAR);
      case Space::Display: return config->getDisplayViewColorSpaceName(display.c_str(), view.c_str());
      // A view is not a colour space with a name of its own; viewProcessor handles it through the
      // display and view pair.
      case Space::View: break;
    }
    return {};
  };
  // Forward goes from the other space to the display and view, inverse goes back. For example,
  // RENDERING_TO_VIEW is forward with the rendering space as source, and VIEW_TO_RENDERING is the
  // inverse of that same transform.
  const auto viewProcessor = [&](Space other, OCIO::TransformDirection direction) {
    const OCIO::DisplayViewTransformRcPtr transform = OCIO::DisplayViewTransform::Create();
    transform->setSrc(nameOf(other).c_str());
    transform->setDisplay(display.c_str());
    transform->setView(view.c_str());
    return config->getProcessor(transform, direction);
  };
  for (const auto& [transformation, from, to] : kTransformations) {
    OCIO::ConstProcessorRcPtr processor;
    if (to == Space::View)
      processor = viewProcessor(from, OCIO::TRANSFORM_DIR_FORWARD);
    else if (from == Space::View)
      processor = viewProcessor(to, OCIO::TRANSFORM_DIR_INVERSE);
    else
      processor = config->getProcessor(nameOf(from).c_str(), nameOf(to).c_str());
    // Built for all rows at once, so a converter under OCIO either has every transformation or is
    // not created at all.
    spaces.processors[static_cast<Int32>(transformation)] = processor->getDefaultCPUProcessor();
  }
}

// Owns the converters handed out as plain pointers. Entries are not erased here, which keeps those
// pointers valid; any eviction would have to deal with the callers that still hold one.
struct ConverterCache {
  std::mutex mutex;
  std::map<Settings, std::unique_ptr<const OcioConverter>> converters;
};

ConverterCache& Cache() {
  static ConverterCache cache;
  return cache;
}

}  // namespace

// The constructor and destructor are defined in this file because Spaces is complete only here,
// and the unique_ptr needs the complete type to delete it.
OcioConverter::OcioConverter(std::unique_ptr<const Spaces> spaces) : spaces_(std::move(spaces)) {}
OcioConverter::~OcioConverter() = default;

// Converts the colours in place. Null colours, a count below 1 or an unknown transformation leave
// them unchanged without any report.
void OcioConverter::TransformColors(Vector32* colors, Int count, COLORSPACETRANSFORMATION transformation) const {
  Space from, to;
  if (!colors || count <= 0 || !SpacesOf(transformation, from, to)) return;
  if (spaces_->ocio) {
    const auto it = spaces_->processors.find(static_cast<Int32>(transformation));
    if (it == spaces_->processors.end()) return;
    // OpenColorIO sees the array as an image of count by 1 pixels with three packed floats each,
    // so any padding in Vector32 would shift the channels.
    static_assert(sizeof(Vector32) == 3 * sizeof(Float32));
    OCIO::PackedImageDesc image(&colors[0].x, static_cast<long>(count), 1, 3);
    it->second->apply(image);
    return;
  }
  // Under basic colour management a space is either linear or sRGB encoded. View, Display,
  // InputLow and SRGB fall into the default, encoded case.
  const auto isLinear = [&](Space space) {
    switch (space) {
      case Space::Rendering: return spaces_->linearRendering;
      case Space::InputHigh:
      case Space::Linear: return true;
      default: return false;
    }
  };
  // With the linear workflow on, RENDERING_TO_VIEW goes from linear to encoded and applies the
  // sRGB curve. With it off both sides are encoded and the colours stay as they are, while
  // INPUT_HIGH_TO_RENDERING then encodes.
  if (isLinear(from) == isLinear(to)) return;
  const bool encode = isLinear(from);
  for (Int i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c)
      colors[i][c] = encode ? host_srgb::LinearToSrgb(colors[i][c]) : host_srgb::SrgbToLinear(colors[i][c]);
}

// Returns the cached converter for the document's current settings or builds it. The cache owns
// the result, so callers must not delete it. Changed settings lead to another converter, and one
// fetched earlier does not follow the change.
maxon::Result<const OcioConverter*> QueryDocumentOcioConverter(const BaseDocument* doc, Int32) {
  if (!doc) return maxon::Error(maxon::String("no document to convert the colours of"));
  const Settings settings = ReadSettings(doc);
  ConverterCache& cache = Cache();
  // Stays locked during the build, so two threads with the same new settings do not both build a
  // converter.
  const std::lock_guard lock(cache.mutex);
  if (const auto it = cache.converters.find(settings); it != cache.converters.end()) return it->second.get();
  auto spaces = std::make_unique<OcioConverter::Spaces>();
  spaces->ocio = settings.ocio;
  spaces->linearRendering = settings.linearWorkflow;
  if (settings.ocio) {
    // A failure leaves before the emplace, so nothing is cached and the next query tries again.
    try {
      BuildProcessors(settings, *spaces);
    } catch (const OCIO::Exception& e) {
      // The document's OCIO settings cannot be used: no converter.
      return maxon::Error(maxon::String("the OCIO configuration \"" + settings.config + "\" cannot be used: " + e.what()));
    }
  }
  const auto [it, inserted] =
      cache.converters.emplace(settings, std::make_unique<const OcioConverter>(std::move(spaces)));
  return it->second.get();
}

// Drops the error message: a null document and unusable OCIO settings both give null.
const OcioConverter* GetDocumentOcioConverter(const BaseDocument* doc, Int32 flags) {
  return QueryDocumentOcioConverter(doc, flags).GetValueOr(nullptr);
}

// Inverse of GetColorSpaceIdFromName: numbers run from 1 to the number of spaces, and anything
// else gives an empty name, as does a document without OCIO.
std::string GetDocumentOcioColorSpaceName(const BaseDocument* doc, Int32, Int32 number) {
  // 0 is no colour space: the first space of the configuration is 1.
  if (!doc || number < 1) return {};
  const Settings settings = ReadSettings(doc);
  if (!settings.ocio || settings.config.empty()) return {};
  try {
    const OCIO::ConstConfigRcPtr config = OCIO::Config::CreateFromFile(settings.config.c_str());
    if (number > config->getNumColorSpaces()) return {};
    // Back to the configuration's index, which starts at 0: number 3 reads index 2.
    const char* name = config->getColorSpaceNameByIndex(number - 1);
    return name ? name : "";
  } catch (const OCIO::Exception&) {
    return {};
  }
}

// Unresolved, this is the path exactly as stored. Resolved, a relative path is taken from the
// document's folder: "../shared/a.ocio" in "/work/scene" becomes "/work/shared/a.ocio".
Filename BaseDocument::GetOcioConfigFile(Bool resolved) const {
  const BaseContainer* colour = ColourSettingsOf(this);
  const Filename stored = colour ? colour->GetFilename(DOCUMENT_OCIO_CONFIG) : Filename();
  if (!resolved || stored.IsEmpty()) return stored;
  std::filesystem::path file(stored.GetString().GetUtf8());
  const std::string folder = GetDocumentPath().GetString().GetUtf8();
  // A document without a folder, such as an unsaved one, keeps its relative path.
  if (file.is_relative() && !folder.empty()) file = std::filesystem::path(folder) / file;
  // Normalising works on the text alone, so the file does not have to exist.
  return Filename(String(file.lexically_normal().string()));
}

// Returns the stored names and replaces the empty ones with the configuration's defaults. When the
// configuration cannot be read, the names stay as stored, possibly empty.
void BaseDocument::GetOcioColorSpaceNames(String& renderingSpace, String& display, String& view,
                                          String& thumbnailView) const {
  const BaseContainer* colour = ColourSettingsOf(this);
  const BaseContainer none;
  const BaseContainer& stored = colour ? *colour : none;
  renderingSpace = stored.GetString(DOCUMENT_OCIO_RENDER_COLORSPACE);
  display = stored.GetString(DOCUMENT_OCIO_DISPLAY_COLORSPACE);
  view = stored.GetString(DOCUMENT_OCIO_VIEW_TRANSFORM);
  thumbnailView = stored.GetString(DOCUMENT_OCIO_VIEW_TRANSFORM_THUMBNAILS);
  // Must not go through ReadSettings, which itself calls this method.
  const std::string file = GetOcioConfigFile(true).GetString().GetUtf8();
  const OCIO::ConstConfigRcPtr config = file.empty() ? nullptr : ConfigOf(file);
  if (!config) return;
  try {
    if (renderingSpace.IsEmpty())
      if (const OCIO::ConstColorSpaceRcPtr linear = config->getColorSpace(OCIO::ROLE_SCENE_LINEAR))
        renderingSpace = String(linear->getName());
    if (display.IsEmpty()) display = String(config->getDefaultDisplay());
    // The default view of the display in force, which may not be the default display.
    const String defaultView(config->getDefaultView(display.GetUtf8().c_str()));
    if (view.IsEmpty()) view = defaultView;
    if (thumbnailView.IsEmpty()) thumbnailView = defaultView;
  } catch (const OCIO::Exception&) {
  }
}

// Lists the names in configuration order; GetColorSpaceIdFromName depends on that order. Empty
// without OCIO or when the file cannot be read.
maxon::BaseArray<String> BaseDocument::GetColorSpaceNames() const {
  maxon::BaseArray<String> names;
  const Settings settings = ReadSettings(this);
  if (!settings.ocio || settings.config.empty()) return names;
  try {
    const OCIO::ConstConfigRcPtr config = OCIO::Config::CreateFromFile(settings.config.c_str());
    for (int i = 0; i < config->getNumColorSpaces(); ++i) names.Append(String(config->getColorSpaceNameByIndex(i)));
  } catch (const OCIO::Exception&) {
  }
  return names;
}

Int32 BaseDocument::GetColorSpaceIdFromName(Int32, const String& name) const {
  const maxon::BaseArray<String> names = GetColorSpaceNames();
  // The id is the index plus 1, because 0 stands for no colour space: a match at index 0 gives 1.
  for (Int i = 0; i < names.GetCount(); ++i)
    if (names[i].GetUtf8() == name.GetUtf8()) return static_cast<Int32>(i + 1);
  return -1;
}

// The transform only borrows the converter, which stays with the cache. Null when the document has
// no usable converter.
std::unique_ptr<DisplayColorTransform> DisplayColorTransform::Create(const BaseDocument* doc) {
  const OcioConverter* converter = GetDocumentOcioConverter(doc);
  if (!converter) return nullptr;
  return std::unique_ptr<DisplayColorTransform>(new DisplayColorTransform(converter));
}

// Accepts tightly packed 32-bit float RGB only, since the buffer is treated as an array of
// Vector32. Other formats return false with the pixels untouched.
Bool DisplayColorTransform::TransformPixels(void* pixels, Int count, Int32 pixelFormat) const {
  if (pixelFormat != PIXELFORMAT_RGB_F32 || !pixels) return false;
  converter_->TransformColors(static_cast<Vector32*>(pixels), count, COLORSPACETRANSFORMATION_OCIO_RENDERING_TO_VIEW);
  return true;
}
