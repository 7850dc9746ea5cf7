// The plug-in's view of the renderer's colour management for one source of settings (a
// render-settings video post): the colour-manager kind, the colour-space families and
// spaces the core offers for it, five spaces named by role, and conversions between those
// spaces and the core's working space.
//
// Tables. Every refreshing call (GetKind … GetAlternateView) rebuilds the tables after
// Invalidate. A rebuild fills fresh tables and then publishes them; the tables it replaces
// stay alive with the manager, so references handed out earlier remain valid while another
// thread rebuilds. Queries of the core are shared process-wide by configuration path.
//
// Transforms. Callers bracket conversions with BeginTransforms and EndTransforms, inside a
// renderer session of their own; between them the conversions use the colour-manager node
// of the settings. Conversions take no lock and may run on several threads at once.
//
// Locks: the table mutex before the configuration cache's mutex; a query holds a renderer
// session (not its mutex) while it runs. The transform mutex serialises BeginTransforms and
// EndTransforms.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "c4d.h"
#include "ox/types.h"
#include "plugin/parameters/ColorManagerSettings.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/util/ids/RendererIds.h"

class BaseDocument;
class BaseVideoPost;
class MultipassBitmap;

using ColorSpaceList = std::vector<std::string>;

// One answer of the core's colour manager, and the tables of a manager.
struct ColorConfigState {
  ColorSpaceList families;
  ColorSpaceList colorSpaces;
  std::unordered_map<std::string, ColorSpaceList> familySpaces;
  std::string narrowSpace;
  std::string renderingSpace;
  std::string linearSpace;
  std::string displayView;
  std::string alternateView;
};

// Colour-management settings of the render-settings video post (the chosen manager is
// kColorManagerKindId of ColorManagerSettings.h).
enum ColorManagerSettingId : Int32 {
  kDisplayViewId = 1109,
  kApplyDisplayViewId = 1150,
  kAlternateViewId = 1154,
  kOcioConfigId = ParamIds::kColorManagerOcioConfig,
  kOcioNarrowSpaceId = ParamIds::kColorManagerOcioColorSpaceNarrow,
  kOcioLinearSpaceId = ParamIds::kColorManagerOcioColorSpaceLinear,
  kOcioRenderingSpaceId = POSTREL_OCIO_COLOR_SPACE_RENDERING,
};

inline constexpr const char* kSceneLinearRec709 = "scene-linear Rec.709-sRGB";

// Conversion roles: which space a colour is converted from or into.
enum ColorConversionRole : Int32 {
  kRoleNone = 0,
  kRoleRendering = 1,
  kRoleNarrow = 2,
  kRoleDisplayView = 3,
  // any other value: the linear space
};

class OstrelColorManager {
public:
  OstrelColorManager();
  virtual ~OstrelColorManager();
  OstrelColorManager(const OstrelColorManager&) = delete;
  OstrelColorManager& operator=(const OstrelColorManager&) = delete;

  // The next refreshing call rebuilds the tables.
  virtual void Invalidate();
  virtual BaseVideoPost* GetRenderSettings();
  // The document that owns the settings video post; null without one.
  virtual BaseDocument* GetDocument();
  virtual Int32 GetKind();
  virtual const ColorSpaceList& GetFamilies();
  virtual const ColorSpaceList& GetColorSpaces();
  // An empty family gives every colour space, an unknown one an empty list.
  virtual const ColorSpaceList& GetFamilyColorSpaces(const std::string& family);
  virtual const std::string& GetNarrowSpace();
  virtual const std::string& GetRenderingSpace();
  virtual const std::string& GetLinearSpace();
  virtual const std::string& GetDisplayView();
  virtual const std::string& GetAlternateView();

  virtual void BeginTransforms();
  virtual void EndTransforms();
  // Direction true converts values given in the chosen space into the working space; false
  // converts working-space values into the chosen space. Role 0 and empty names convert
  // nothing.
  virtual OtRGB ConvertRGB(const OtRGB& color, Int32 role, bool direction);
  virtual OtRGB TransformRGB(const OtRGB& color, const std::string& name, bool direction);
  virtual Vector ConvertVector(const Vector& value, Int32 role, bool direction);
  virtual Vector ConvertVectorNamed(const Vector& value, const std::string& name, bool direction);
  virtual Vector ConvertColor(const Vector& color, Int32 role, bool direction);
  virtual Vector ConvertColorNamed(const Vector& color, const std::string& name, bool direction);
  virtual ColorA ConvertColorA(const ColorA& color, Int32 role, bool direction);
  virtual ColorA ConvertColorANamed(const ColorA& color, const std::string& name, bool direction);
  virtual void ConvertImage(OtRGB* pixels, Int count, Int32 role, bool direction);
  virtual void ConvertImageNamed(OtRGB* pixels, Int count, const std::string& name, bool direction);
  virtual void ConvertBitmap(MultipassBitmap* bitmap, Int32 role, bool direction);
  virtual void ConvertBitmapNamed(MultipassBitmap* bitmap, const std::string& name, bool direction);
  virtual void ConvertBitmapChecked(MultipassBitmap* bitmap, Int32 role, bool direction);
  virtual void ConvertBitmapNamedChecked(MultipassBitmap* bitmap, const std::string& name, bool direction);

  // Points the manager at a video post; does not invalidate.
  void SetRenderSettings(BaseVideoPost* videoPost) { settingsVideoPost_.store(videoPost); }
  // Rebuilds the tables when they are stale.
  void Update();
  // Forgets the configuration queries every manager shares: the next rebuild of each
  // configuration path asks the core again (a configuration file may have changed on disk).
  static void ClearConfigCache();
  // A new universe whose options carry the colour-manager node of the settings (null for
  // the default kind). The caller destroys the universe.
  void CreateCoreColorManager(OtUniverse*& universe, OtNode*& node);
  std::string GetOcioConfigPath();
  bool IsDisplayViewEnabled();

  // Cached with the transform universe: 0 for documents that work linearly, else 2.
  Int32 GetProfileConversionMode() const { return profileConversionMode_.load(); }
  // 0 for documents in the host's OCIO colour management, else 1.
  Int32 GetHostOcioFlag() const { return hostOcioFlag_.load(); }
  // The node of the current transforms; null outside them and for the default kind.
  OtNode* GetColorManagerNode() const { return colorManagerNode_.load(); }
  std::string GetSpaceForRole(Int32 role);
  // Converts every line of a 3- or 4-channel bitmap in place.
  void TransformBitmapLines(MultipassBitmap* bitmap, const std::string& name, bool direction);

  // Colour-space keywords and labels (ColorSpaceKeywords.cpp).
  std::string ColorSpaceNameFromId(Int32 id);
  Int32 ColorSpaceIdFromName(const std::string& name);
  std::string ResolveColorSpaceKeyword(const std::string& setting);
  std::string ResolveBitmapColorSpace(const std::string& setting, const BaseBitmap* bitmap);
  std::string ResolveTextureColorSpace(const std::string& setting, const std::string& path);

private:
  // The current tables after a refresh; they stay alive as long as the manager.
  const ColorConfigState& Refreshed();
  void Publish(std::shared_ptr<const ColorConfigState> tables);

  std::mutex tableMutex_;  // serialises rebuilds
  std::atomic<bool> valid_{false};
  std::atomic<BaseVideoPost*> settingsVideoPost_{nullptr};
  std::atomic<Int32> kind_{EntryIds::kColorManagerDefault};
  // Published tables, the current one last; guarded by publishMutex_.
  std::vector<std::shared_ptr<const ColorConfigState>> tables_;
  std::atomic<const ColorConfigState*> current_{nullptr};
  std::mutex publishMutex_;

  OtUniverse* transformUniverse_ = nullptr;
  std::atomic<OtNode*> colorManagerNode_{nullptr};
  std::atomic<Int32> profileConversionMode_{0};
  std::atomic<Int32> hostOcioFlag_{0};
  std::mutex transformMutex_;
  Int32 transformUsers_ = 0;
};

// Reads the core's lists and defaults for the manager's settings.
ColorConfigState QueryCoreColorManager(OstrelColorManager& manager);
// Makes the colour-manager node of render settings of a kind that is not the default one in the
// universe, as a render's options get it (the colour manager translator's export; the
// renderer's video post sets it when it registers). While unset such settings get no node.
using ColorManagerNodeMaker = OtNode* (*)(BaseVideoPost* settings, BaseDocument* doc, OtUniverse* universe);
void SetColorManagerNodeMaker(ColorManagerNodeMaker maker);
// The OCIO configuration path of a kind for the manager's settings; the key under which
// query results are shared.
std::string GetOcioConfigPathForKind(OstrelColorManager& manager, Int32 kind);
// The environment variable OCIO as read on the first call; null when unset or empty.
const String* GetOcioEnvironmentConfig();
bool HasOcioEnvironmentConfig();
// A copy of the display view when the manager applies one to the output; else empty.
std::string GetActiveDisplayView(OstrelColorManager& manager);

bool IsBuiltinColorManagerKind(Int32 kind);
bool IsDefaultColorManagerKind(Int32 kind);
bool IsOcioColorManagerKind(Int32 kind);
bool IsHostColorManagerKind(Int32 kind);
bool UsesHostBasicColorManagement(Int32 kind, const BaseDocument* doc);
bool UsesHostOcioColorManagement(Int32 kind, const BaseDocument* doc);
bool IsPlainColorManagerKind(Int32 kind);
bool IsCustomColorManagerKind(Int32 kind);
// Builtin, default, host, or a registered colour-manager entry (builds the registry).
bool IsKnownColorManagerKind(Int32 kind);
bool IsNonHostColorManagerKind(Int32 kind);
bool HasRendererDisplayViews(Int32 kind);
// The host is version 2024 or later (its colour management then owns the display views).
bool IsHost2024OrLater();

// "name (detail)", and back: the name before the last "(" and the detail inside the last
// parentheses; without both, name = text and detail is left as it was.
std::string AppendInParentheses(const std::string& name, const std::string& detail);
void SplitParentheses(const std::string& text, std::string& name, std::string& detail);
