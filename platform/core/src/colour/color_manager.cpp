// Colour management through OpenColorIO: configurations are read once per file and kept
// with their lists; conversions are built once per (file, working space, space, direction).
// A file that cannot be read is not kept: it is read again on the next call, so a mended file
// takes effect, and its error is logged once until a read succeeds.
#include "ox/color_manager.h"

#include <dlfcn.h>

#include <OpenColorIO/OpenColorIO.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/core_internal.h"
#include "texture_conversion.h"
#include "textures/texture_internal.h"
#include "ox/message.h"
#include "ox/node.h"
#include "ox/node_entry.h"
#include "ox/params.h"
#include "ox/texture.h"

namespace OCIO = OCIO_NAMESPACE;

namespace {

// The two parts of a view's list label, kept so that the label never has to be taken apart again.
struct ViewName {
  std::string display;
  std::string view;
};

// One configuration file as read, with what the list calls answer.
struct LoadedConfig {
  OCIO::ConstConfigRcPtr config;  // null when the file could not be read
  // Each family once, in the order the colour spaces first mention it.
  std::vector<std::string> families;
  std::vector<std::string> spaces;
  // Family to its spaces; spaces without a family appear in `spaces` alone.
  std::map<std::string, std::vector<std::string>> familySpaces;
  std::vector<std::string> views;  // "<view> (<display>)"
  // The labels of `views` mapped back to display and view; BuildProcessor uses it to tell a view
  // from a colour space.
  std::map<std::string, ViewName> viewNames;
  // The spaces behind the colour picking and scene linear roles, empty where the configuration
  // does not define the role. They stand in when a node names no narrow or linear space.
  std::string picking;
  std::string sceneLinear;

  using Key = std::tuple<std::string, std::string, bool>;  // working space, space, output
  // Guards `processors` only. The other members are filled before the object is shared and are
  // just read afterwards, so they need no lock. Being separate from configMutex, it lets other
  // files load while a conversion is built.
  std::mutex processorMutex;
  std::map<Key, OCIO::ConstCPUProcessorRcPtr> processors;  // null: failed (logged once)
};

// Guards `configs` and `failedReads`.
std::mutex configMutex;
// Shared ownership lets a caller go on using its configuration after ResetColorManagement() has
// emptied the map.
std::map<std::string, std::shared_ptr<LoadedConfig>> configs;
std::map<std::string, std::string> failedReads;  // path -> the error last logged for it
// Counted outside the lock, hence atomic.
std::atomic<int> listQueries{0};

// The library does not move while it is loaded: its folder is looked up once.
const std::string& ShippedConfigPath() {
  // Asks the dynamic linker which file holds a function of this library, then goes from that
  // file's folder to its parent: a library in /opt/app/bin leads to /opt/app/ocio/configs. The
  // result is empty when the library's file cannot be found.
  static const std::string path = [] {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OxColorManagerGetNumFamilies), &info) || !info.dli_fname) return std::string();
    const std::filesystem::path library = std::filesystem::absolute(info.dli_fname);
    return (library.parent_path().parent_path() / "ocio" / "configs" / "ostrel" / "config.ocio").string();
  }();
  return path;
}

// False for a null node. It lets the readers below accept nodes whose type lacks the parameter,
// without asking the node for something it does not have.
bool HasParameter(const OtNode* node, const char* name) {
  const OtNodeEntry* entry = node ? OxNodeGetNodeEntry(node) : nullptr;
  return entry && OxNodeEntryLookUpParameter(entry, name) != nullptr;
}

std::string ReadString(const OtNode* node, const char* name) {
  return HasParameter(node, name) ? OxNodeGetStr(node, name).str() : std::string();
}

// What a node asks of the configuration.
struct NodeSettings {
  // Filled by ReadNode: the node's own file, the environment's or the shipped one.
  std::string path;
  // Empty here and in `linear` means that the node makes no choice and the configuration's role
  // decides.
  std::string narrow;
  std::string linear;
};

// Settles the file in a fixed order: the node's "config", then the OCIO environment variable, then
// the shipped configuration. It reads parameters afresh on each call, so a changed node takes
// effect at once.
NodeSettings ReadNode(const OtNode* node) {
  NodeSettings settings;
  settings.path = ReadString(node, "config");
  // The environment counts only for a node that has a "config" parameter and left it empty. A null
  // node goes straight to the shipped file.
  if (settings.path.empty() && HasParameter(node, "config")) {
    const bool ignoreEnvironment =
        HasParameter(node, "ignore_environment_variable") && OxNodeGetBool(node, "ignore_environment_variable");
    const char* environment = std::getenv("OCIO");
    if (!ignoreEnvironment && environment && *environment) settings.path = environment;
  }
  if (settings.path.empty()) settings.path = ShippedConfigPath();
  settings.narrow = ReadString(node, "color_space_narrow");
  settings.linear = ReadString(node, "color_space_linear");
  return settings;
}

// getColorSpace() accepts a role name as well as a space name, so this turns the role into the
// name of the real space.
std::string RoleSpace(const OCIO::ConstConfigRcPtr& config, const char* role) {
  const OCIO::ConstColorSpaceRcPtr space = config->getColorSpace(role);
  return space ? space->getName() : std::string();
}

// Fills the lists once, so that later queries by index are plain lookups. It may throw, and Load
// then discards the half-filled object.
void Index(LoadedConfig& loaded) {
  const OCIO::ConstConfigRcPtr& config = loaded.config;
  std::set<std::string> seenFamilies;
  const int count = config->getNumColorSpaces(OCIO::SEARCH_REFERENCE_SPACE_ALL, OCIO::COLORSPACE_ACTIVE);
  for (int i = 0; i < count; ++i) {
    const char* name = config->getColorSpaceNameByIndex(OCIO::SEARCH_REFERENCE_SPACE_ALL, OCIO::COLORSPACE_ACTIVE, i);
    const OCIO::ConstColorSpaceRcPtr space = config->getColorSpace(name);
    if (!space) continue;
    loaded.spaces.emplace_back(name);
    const std::string family = space->getFamily();
    if (family.empty()) continue;
    // insert() reports true for the first space of a family only, which keeps the list free of
    // duplicates.
    if (seenFamilies.insert(family).second) loaded.families.push_back(family);
    loaded.familySpaces[family].emplace_back(name);
  }
  for (int d = 0; d < config->getNumDisplays(); ++d) {
    const std::string display = config->getDisplay(d);
    for (int v = 0; v < config->getNumViews(display.c_str()); ++v) {
      const std::string view = config->getView(display.c_str(), v);
      // The display is part of the label because several displays can offer a view of the same
      // name: "Film" on "sRGB" is listed as "Film (sRGB)".
      const std::string name = view + " (" + display + ")";
      loaded.views.push_back(name);
      loaded.viewNames[name] = {display, view};
    }
  }
  loaded.picking = RoleSpace(config, OCIO::ROLE_COLOR_PICKING);
  loaded.sceneLinear = RoleSpace(config, OCIO::ROLE_SCENE_LINEAR);
}

// The configuration of a file, read on first use; its `config` is null when unreadable.
std::shared_ptr<LoadedConfig> Load(const std::string& path) {
  // Held through the whole read, so two threads asking for the same new file read it once; the
  // second finds it in the map.
  std::lock_guard lock(configMutex);
  if (auto found = configs.find(path); found != configs.end()) return found->second;
  static std::once_flag quiet;
  // Silences the library's own log once per process; read errors are reported through OxMsgError
  // below instead.
  std::call_once(quiet, [] { OCIO::SetLoggingLevel(OCIO::LOGGING_LEVEL_NONE); });
  auto loaded = std::make_shared<LoadedConfig>();
  try {
    // Filled in a local object that enters `configs` only after Index has finished, so other
    // threads cannot see a partial one.
    loaded->config = OCIO::Config::CreateFromFile(path.c_str());
    Index(*loaded);
  } catch (const std::exception& error) {
    const std::string reason = error.what();
    // try_emplace keeps an earlier entry. The message therefore appears for the first failure of a
    // path and again when the reason differs, but not for each repeated call.
    const auto [failed, isNew] = failedReads.try_emplace(path, reason);
    if (isNew || failed->second != reason) {
      failed->second = reason;
      OxMsgError("colour manager: cannot read the configuration '%s': %s", path.c_str(), reason.c_str());
    }
    // A fresh empty object, since `loaded` may already hold a configuration if Index was what
    // threw. Callers get empty lists and a null `config`, never a null pointer.
    return std::make_shared<LoadedConfig>();
  }
  failedReads.erase(path);
  configs[path] = loaded;
  return loaded;
}

std::shared_ptr<LoadedConfig> LoadForNode(const OtNode* node) { return Load(ReadNode(node).path); }

// The pointer leads into `loaded`, so the caller must hold its shared pointer for as long as it
// uses the list. An empty family means all spaces, the views' family name means the view labels,
// and an unknown family gives null.
const std::vector<std::string>* FamilyList(const LoadedConfig& loaded, OtString family) {
  if (family.empty()) return &loaded.spaces;
  if (family.str() == OX_COLOR_FAMILY_VIEWS) return &loaded.views;
  const auto found = loaded.familySpaces.find(family.str());
  return found == loaded.familySpaces.end() ? nullptr : &found->second;
}

// Throws when the conversion cannot be made; Processor catches it and logs.
OCIO::ConstCPUProcessorRcPtr BuildProcessor(const LoadedConfig& loaded, const std::string& working,
                                            const std::string& space, bool output) {
  const OCIO::ConstConfigRcPtr& config = loaded.config;
  // Views are looked up first, so a view label wins over a colour space of the same name.
  if (const auto view = loaded.viewNames.find(space); view != loaded.viewNames.end()) {
    OCIO::DisplayViewTransformRcPtr transform = OCIO::DisplayViewTransform::Create();
    transform->setSrc(working.c_str());
    transform->setDisplay(view->second.display.c_str());
    transform->setView(view->second.view.c_str());
    // The transform is described from the working space to the display. Output runs it forward;
    // input runs it backward, from display values to the working space.
    return config
        ->getProcessor(transform, output ? OCIO::TRANSFORM_DIR_FORWARD : OCIO::TRANSFORM_DIR_INVERSE)
        ->getDefaultCPUProcessor();
  }
  // Checked here so that an unknown name gets a clear message, logged by Processor like any other
  // failure.
  if (!config->getColorSpace(space.c_str())) throw OCIO::Exception("no such colour space or view");
  // Output goes from the working space to the named one, input the other way round.
  const std::string& source = output ? working : space;
  const std::string& target = output ? space : working;
  return config->getProcessor(source.c_str(), target.c_str())->getDefaultCPUProcessor();
}

// The conversion, built on first use; null (logged once) when it cannot be built.
OCIO::ConstCPUProcessorRcPtr Processor(LoadedConfig& loaded, const std::string& path, const std::string& working,
                                       const std::string& space, bool output) {
  // Held while building, so threads that want the same conversion wait for one build and share its
  // result.
  std::lock_guard lock(loaded.processorMutex);
  const LoadedConfig::Key key{working, space, output};
  // A stored null is returned too, which keeps a failed conversion from being tried and logged
  // again.
  if (auto found = loaded.processors.find(key); found != loaded.processors.end()) return found->second;
  OCIO::ConstCPUProcessorRcPtr processor;
  try {
    processor = BuildProcessor(loaded, working, space, output);
  } catch (const std::exception& error) {
    OxMsgError("colour manager: cannot convert %s '%s' in '%s': %s", output ? "into" : "from", space.c_str(),
               path.c_str(), error.what());
  }
  // Stored even when null, to remember the failure for as long as this configuration is kept.
  loaded.processors[key] = processor;
  return processor;
}

// Accepts float RGB or RGBA whose pixels do not overlap: a stride of at least 12 or 16 bytes. A
// larger stride is fine, so RGB values 16 bytes apart pass.
bool LayoutSupported(const OtPixelLayout& layout) {
  if (layout.component_type != OX_TYPE_FLOAT) return false;
  if (layout.pixel_type == OX_TYPE_RGB) return layout.pixel_stride >= 3 * sizeof(float);
  if (layout.pixel_type == OX_TYPE_RGBA) return layout.pixel_stride >= 4 * sizeof(float);
  return false;
}

}  // namespace

namespace ox {

// Forgets configurations, logged errors and the query count. Objects still held by callers live on
// until released; the next Load reads its file again.
void ResetColorManagement() {
  std::lock_guard lock(configMutex);
  configs.clear();
  failedReads.clear();
  listQueries = 0;
  // OpenColorIO keeps caches of its own, which would otherwise outlast the maps cleared above.
  OCIO::ClearAllCaches();
}

// Counts the four list calls below; asking for defaults or transforming pixels does not add to it.
int ColorManagerListQueries() { return listQueries; }

}  // namespace ox

// 0 when the configuration cannot be read, because Load then returns empty lists.
unsigned OxColorManagerGetNumFamilies(const OtNode* colorManager) {
  ++listQueries;
  return static_cast<unsigned>(LoadForNode(colorManager)->families.size());
}

// An index past the end gives an empty string, as it does in the colour space list.
OtString OxColorManagerGetFamilyNameByIndex(const OtNode* colorManager, unsigned index) {
  ++listQueries;
  const auto loaded = LoadForNode(colorManager);
  return index < loaded->families.size() ? OtString(loaded->families[index]) : OtString();
}

unsigned OxColorManagerGetNumColorSpaces(const OtNode* colorManager, OtString family) {
  ++listQueries;
  const auto loaded = LoadForNode(colorManager);
  const std::vector<std::string>* list = FamilyList(*loaded, family);
  return list ? static_cast<unsigned>(list->size()) : 0;
}

// The index runs over the list that OxColorManagerGetNumColorSpaces counts for the same family, so
// both calls must be given the same one.
OtString OxColorManagerGetColorSpaceNameByIndex(const OtNode* colorManager, unsigned index, OtString family) {
  ++listQueries;
  const auto loaded = LoadForNode(colorManager);
  const std::vector<std::string>* list = FamilyList(*loaded, family);
  return list && index < list->size() ? OtString((*list)[index]) : OtString();
}

namespace ox {
const std::string& ShippedColorConfigPath() { return ShippedConfigPath(); }
std::string ColorConfigPathOf(const OtNode* colorManager) { return ReadNode(colorManager).path; }
}  // namespace ox

// Gives the node's own names as they stand, without checking that the configuration knows them,
// and fills the gaps from the roles. With an unreadable configuration both come back empty, even
// if the node names spaces.
void OxColorManagerGetDefaults(const OtNode* colorManager, OtString& narrow, OtString& linear) {
  const NodeSettings settings = ReadNode(colorManager);
  const auto loaded = Load(settings.path);
  if (!loaded->config) {
    narrow = OtString();
    linear = OtString();
    return;
  }
  narrow = OtString(settings.narrow.empty() ? loaded->picking : settings.narrow);
  linear = OtString(settings.linear.empty() ? loaded->sceneLinear : settings.linear);
}

// Converts the pixels in place: from the working space into `colorSpace` for output, from it into
// the working space otherwise. `pixels` points at the region's first pixel. False means that
// nothing could be converted.
bool OxColorManagerTransform(const OtNode* colorManager, OtString colorSpace, bool output, bool /*dither*/,
                             const OtBBox2& region, void* pixels, const OtPixelLayout& layout,
                             const void* /*reservedA*/, void* /*reservedB*/) {
  // The region's bounds are inclusive, so equal bounds are one pixel and only a maximum below its
  // minimum is refused.
  if (!pixels || region.maxx < region.minx || region.maxy < region.miny || !LayoutSupported(layout)) {
    OxMsgError("OxColorManagerTransform: unsupported pixel layout or region");
    return false;
  }
  if (colorSpace.empty()) {
    OxMsgError("OxColorManagerTransform: no colour space");
    return false;
  }
  const NodeSettings settings = ReadNode(colorManager);
  const auto loaded = Load(settings.path);
  if (!loaded->config) return false;  // reported when the file was read
  const std::string working = settings.linear.empty() ? loaded->sceneLinear : settings.linear;
  const OCIO::ConstCPUProcessorRcPtr processor =
      Processor(*loaded, settings.path, working, colorSpace.str(), output);
  if (!processor) return false;
  if (processor->isNoOp()) return true;  // into the working space itself: nothing to do
  // Widened to long before the subtraction so that extreme bounds do not overflow an int; bounds 0
  // and 63 give 64.
  const long width = long(region.maxx) - region.minx + 1;
  const long height = long(region.maxy) - region.miny + 1;
  const long channels = layout.pixel_type == OX_TYPE_RGBA ? 4 : 3;
  const auto pixelStride = static_cast<std::ptrdiff_t>(layout.pixel_stride);
  // A line stride of 0 means tightly packed lines: 64 RGBA pixels of 16 bytes make 1024.
  const auto lineStride =
      static_cast<std::ptrdiff_t>(layout.line_stride ? layout.line_stride : layout.pixel_stride * width);
  try {
    OCIO::PackedImageDesc image(pixels, width, height, channels, OCIO::BIT_DEPTH_F32, sizeof(float), pixelStride,
                                lineStride);
    processor->apply(image);
  } catch (const std::exception& error) {
    OxMsgError("OxColorManagerTransform: %s", error.what());
    return false;
  }
  return true;
}

namespace ox::colour {
namespace {

// One texel at a time through the configuration's processor (its CPU processors are safe to
// share between threads).
class OcioConversion final : public raycast::ColourConversion {
 public:
  explicit OcioConversion(OCIO::ConstCPUProcessorRcPtr processor) : processor_(std::move(processor)) {}
  // applyRGB works in place on three floats, so the colour is copied out and back; a texture's
  // alpha plays no part.
  raycast::Vec3 Apply(raycast::Vec3 rgb) const override {
    float values[3] = {rgb.x, rgb.y, rgb.z};
    processor_->applyRGB(values);
    return {values[0], values[1], values[2]};
  }

 private:
  // Shares ownership, so the conversion stays usable after the colour manager is reset.
  OCIO::ConstCPUProcessorRcPtr processor_;
};

}  // namespace

// An explicit setting, empty included, is returned before any configuration is loaded.
std::string TextureColourSpace(const OtNode* colorManager, const std::string& setting, const std::string& path) {
  if (setting != "auto") return setting;
  OtString narrow, linear;
  OxColorManagerGetDefaults(colorManager, narrow, linear);
  unsigned format = 0;
  const bool known = OxTextureGetFormat(path.c_str(), &format);
  // An unknown format leaves `known` false and so falls to the narrow space.
  const bool floating = known && (format == OX_TYPE_FLOAT || format == OX_TYPE_HALF);
  return (floating ? linear : narrow).str();
}

// The working space is chosen as in OxColorManagerTransform, so textures and images meet in the
// same one.
std::shared_ptr<const raycast::ColourConversion> ToRenderingSpace(const OtNode* colorManager, const std::string& space) {
  if (space.empty()) return nullptr;
  const NodeSettings settings = ReadNode(colorManager);
  const auto loaded = Load(settings.path);
  if (!loaded->config) return nullptr;
  const std::string working = settings.linear.empty() ? loaded->sceneLinear : settings.linear;
  // A cheap test by name that avoids building a processor. The no-op test below catches what names
  // cannot show, such as two spaces with equal definitions.
  if (space == working) return nullptr;
  OCIO::ConstCPUProcessorRcPtr processor = Processor(*loaded, settings.path, working, space, false);
  if (!processor || processor->isNoOp()) return nullptr;
  return std::make_shared<OcioConversion>(std::move(processor));
}

}  // namespace ox::colour
