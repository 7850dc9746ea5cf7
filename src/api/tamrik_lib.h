// The renderer plug-in's extension interface as an external module compiles it: version
// checks, module registration and the translator base class whose objects the plug-in
// adopts into its exports. Every call finds its library through the host (`CheckLib`) and
// falls back to a default when the plug-in is missing or older than the slot.
//
// The records and classes here are a published binary interface (version 1): their layouts
// are pinned by the static_asserts below and must not change.
//
// Calling order of a module:
// 1. While handling plug-in message kModulesRegisterMessage (the libraries are installed),
//    check `IsCompatible`, fill a `ModuleInfo` (name, factory, renderer plug-in folders) and
//    call `RegisterModule`. A later registration is accepted; the module then stands behind
//    the plug-in's own translators.
// 2. During a render the plug-in calls the factory for host elements; a returned translator
//    object belongs to the plug-in from then on (it is deleted through its own virtual
//    destructor, also when the plug-in declines it).
// 3. The translator's operations call the services (`GetElement`, `ConvertMatrix`, ...) and
//    the base implementations (`BaseExport`, ...) with the object itself.
// 4. After kModulesEndMessage no factory is called any more.
//
// Threads: no locks; services run on the thread that runs the translator's operation.
#pragma once
#include <cstddef>

#include "c4d.h"
#include "maxon/basearray.h"
#include "maxon/string.h"
#include "ox/types.h"

class RenderContext;

namespace tamrik_lib {

inline constexpr Int32 kApiVersion = 1;
inline constexpr Int32 kAbiVersion = 1;

// Host library ids.
inline constexpr Int32 kBaseLibraryId = 1059525;
inline constexpr Int32 kTranslatorLibraryId = 1059617;
inline constexpr Int32 kMaterialLibraryId = 1059593;

// Plug-in messages: the libraries are installed (register now); activity ends.
inline constexpr Int32 kModulesRegisterMessage = 1059526;
inline constexpr Int32 kModulesEndMessage = 1059527;

// Kinds of translator objects.
enum TranslatorKind : Int32 {
  kGenericTranslator = 0,
  kGeometryTranslator = 1,
  kInstancerTranslator = 2,
  kObjectGeneratorTranslator = 3,
  kMaterialTranslator = 4,
};

// The version pair that starts every record and object of the interface.
class APIObject {
public:
  Int32 GetApiVersion() const { return _apiVersion; }
  Int32 GetAbiVersion() const { return _abiVersion; }

protected:
  Int32 _apiVersion = kApiVersion;
  Int32 _abiVersion = kAbiVersion;
};
static_assert(sizeof(APIObject) == 8);

class BaseTranslator;
struct ModuleInfo;

// Makes a translator object for a host element, or declines with null. The record is the
// plug-in's kept copy of the module's registration.
using TranslatorFactoryFunction = BaseTranslator* (*)(BaseList2D* element, RenderContext* context,
                                                      const ModuleInfo* info);

// A module's registration.
struct ModuleInfo : APIObject {
  ModuleInfo() = default;
  explicit ModuleInfo(const maxon::String& moduleName) : name(moduleName) {}

  maxon::String name;                         // may be null
  TranslatorFactoryFunction factory = nullptr;  // may be null: the module makes no translators
  maxon::String pluginSearchPath;             // renderer plug-in folders separated by ';'
};

// Per-instance arrays of an instancer for one motion step. Arrays handed over are made with
// the array form of new; the plug-in frees them with the array form of delete.
struct InstanceData : APIObject {
  Matrix* matrices = nullptr;      // one per instance
  UChar* visibility = nullptr;     // one byte per instance
  bool* selfShadows = nullptr;
  bool* opaque = nullptr;
  bool* matte = nullptr;
  Vector* displayColor = nullptr;  // host colours
};

// The base of a module's translators. The plug-in wraps each object in a translator of its
// own that fits the object's kind and hands it the operations below; the non-pure ones
// default to the plug-in's own behaviour (the base implementations).
class BaseTranslator : public APIObject {
public:
  explicit BaseTranslator(const maxon::String& name) : _name(name) {}
  virtual ~BaseTranslator() = default;
  BaseTranslator(const BaseTranslator&) = delete;
  BaseTranslator& operator=(const BaseTranslator&) = delete;

  virtual Int32 GetKind() = 0;
  // The renderer node entry to create.
  virtual const char* GetNodeEntryName() = 0;
  virtual void PrepareMotionKeys(Int32 keyCount);
  virtual void Export(Int32 step);
  virtual bool IsEnabled();
  virtual Matrix GetGlobalMatrix();
  // Lists elements whose translators this one links; handled set skips the base Init.
  virtual void Init(maxon::BaseArray<BaseList2D*>& elements, bool& handled);
  virtual Int32 ComputeDirtyFlags();
  virtual void StoreDirtySnapshot();
  virtual Int32 GetInstanceCount();
  // One host object per instance, made with the array form of new; null for none.
  virtual BaseObject** GetInstanceObjects();
  virtual void GetInstanceData(InstanceData* data, Int32 step);
  virtual bool CanCreateChildren();

  // Services of the render job, through the plug-in.
  BaseList2D* GetElement();
  OtNode* GetNode();
  OtNode* GetElementNode(BaseList2D* element);
  BaseDocument* GetDocument();
  Float GetUnitScale();
  OtVector ConvertVector(const Vector& vector);
  OtMatrix ConvertMatrix(const Matrix& matrix);
  OtRGB ConvertVectorColor(const Vector& color);
  OtRGB ConvertColor(const Vector& color);
  OtRGBA ConvertColorAlpha(const ColorA& color);

  // Base implementations: the plug-in's behaviour for the object's kind.
  bool BaseIsEnabled();
  Matrix BaseGetGlobalMatrix();
  Int32 BaseComputeDirtyFlags();
  void BaseStoreDirtySnapshot();
  void BasePrepareMotionKeys(Int32 keyCount);
  void BaseExport(Int32 step);

  // The plug-in's translator that adopted the object; null until then.
  void* GetTranslator() const { return _translator; }
  void SetTranslator(void* translator) { _translator = translator; }
  maxon::String GetName() const { return _name; }

private:
  friend struct BaseTranslatorLayout;
  void* _translator = nullptr;
  maxon::String _name;
};

// Table pointer at 0, versions at 8 and 12, the adopting translator at 16, the name at 24.
struct BaseTranslatorLayout {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  static_assert(offsetof(BaseTranslator, _apiVersion) == 8);
  static_assert(offsetof(BaseTranslator, _abiVersion) == 12);
  static_assert(offsetof(BaseTranslator, _translator) == 16);
  static_assert(offsetof(BaseTranslator, _name) == 24);
#pragma GCC diagnostic pop
};

// Versions of the interface and of the installed plug-in; 0 or null when it is missing.
Int32 GetApiVersion();
Int32 GetAbiVersion();
// Writes the parts through the non-null pointers; the version text (static) or null.
const char* GetPluginVersion(Int32* major, Int32* minor, Int32* patch, Int32* build);
const char* GetCoreVersion(Int32* major, Int32* minor, Int32* patch, Int32* build);
// The id of a renderer node entry by its name; 0 for a null or empty name or without the
// plug-in.
Int32 HashString(const maxon::String& text);
// Whether the installed plug-in speaks this interface; reports on the console when not.
bool IsCompatible(const maxon::String& moduleName);
void RegisterModule(const ModuleInfo& info);

}  // namespace tamrik_lib

// The published layouts.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(tamrik_lib::ModuleInfo) == 32);
static_assert(offsetof(tamrik_lib::ModuleInfo, name) == 8);
static_assert(offsetof(tamrik_lib::ModuleInfo, factory) == 16);
static_assert(offsetof(tamrik_lib::ModuleInfo, pluginSearchPath) == 24);
static_assert(sizeof(tamrik_lib::InstanceData) == 56);
static_assert(offsetof(tamrik_lib::InstanceData, matrices) == 8);
static_assert(offsetof(tamrik_lib::InstanceData, displayColor) == 48);
static_assert(sizeof(tamrik_lib::BaseTranslator) == 32);
#pragma GCC diagnostic pop
