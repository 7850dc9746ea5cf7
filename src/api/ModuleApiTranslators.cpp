// Library 1059617: module registration, the render job's services for a module's
// translator objects, and the base implementations of their operations.
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "api/ModuleApi.h"
#include "api/tamrik_lib_tables.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/factory/ThirdPartyTranslators.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

using tamrik_lib::BaseTranslator;

// Registration records, each at a fixed address for the rest of the process.
struct KeptRecords {
  std::mutex mutex;
  // Each record has its own allocation, so growing the container moves only the pointers and the
  // addresses given to factories hold.
  std::deque<std::unique_ptr<tamrik_lib::ModuleInfo>> records;
};

KeptRecords& TheKeptRecords() {
  // Created on first use, so a registration does not depend on the order in which static objects
  // are initialised.
  static KeptRecords kept;
  return kept;
}

const tamrik_lib::ModuleInfo* KeepRecord(const tamrik_lib::ModuleInfo& info) {
  KeptRecords& kept = TheKeptRecords();
  // The lock covers adding and reading back the last record, so two registrations at once cannot
  // get each other's. The pointer stays good after the unlock, as no record is ever removed.
  const std::lock_guard lock(kept.mutex);
  kept.records.push_back(std::make_unique<tamrik_lib::ModuleInfo>(info));
  return kept.records.back().get();
}

// The forwarding translator of a valid object: adopted and of a known kind.
ThirdPartyAdapter* Adapter(BaseTranslator* object) {
  // An object not yet adopted by the render job has no translator and ends here, before its kind
  // is looked at.
  if (!object || !object->GetTranslator()) return nullptr;
  const Int32 kind = object->GetKind();
  if (kind < tamrik_lib::kGenericTranslator || kind > tamrik_lib::kMaterialTranslator) return nullptr;
  // The stored pointer is first taken as the common base type; the dynamic cast then gives null
  // for a translator that is not a forwarding one.
  return dynamic_cast<ThirdPartyAdapter*>(static_cast<AbstractTranslator*>(object->GetTranslator()));
}

AbstractTranslator* Translator(BaseTranslator* object) {
  // The services below start from this null check, which is why they can be called on an object
  // outside a job and answer with a null or neutral value.
  ThirdPartyAdapter* adapter = Adapter(object);
  return adapter ? adapter->AsTranslator() : nullptr;
}

BaseList2D* GetElement(BaseTranslator* object) {
  AbstractTranslator* translator = Translator(object);
  return translator ? translator->GetElement() : nullptr;
}

OtNode* GetNode(BaseTranslator* object) {
  AbstractTranslator* translator = Translator(object);
  return translator ? translator->GetNode() : nullptr;
}

OtNode* GetElementNode(BaseTranslator* object, BaseList2D* element) {
  AbstractTranslator* translator = Translator(object);
  RenderContext* context = translator ? translator->GetRenderContext() : nullptr;
  // The element is looked up among the translators of the same render context, so one without a
  // translator there gives null, as does a null element.
  AbstractTranslator* other = context && element ? context->FindTranslator(element) : nullptr;
  return other ? other->GetNode() : nullptr;
}

BaseDocument* GetDocument(BaseTranslator* object) {
  AbstractTranslator* translator = Translator(object);
  RenderContext* context = translator ? translator->GetRenderContext() : nullptr;
  return context ? context->GetDocument() : nullptr;
}

Float GetUnitScale(BaseTranslator* object) {
  AbstractTranslator* translator = Translator(object);
  RenderContext* context = translator ? translator->GetRenderContext() : nullptr;
  // Without a context the factor is 1.0, which leaves a length multiplied by it unchanged.
  return context ? context->GetUnitScale() : 1.0;
}

OtVector ConvertVector(BaseTranslator* object, const Vector* vector) {
  OtVector out;
  // The object only decides whether the conversion runs. The scale passed is 1.0, not the value
  // GetUnitScale gives; a null vector or an unadopted object returns the initial value of out.
  if (Translator(object) && vector) ConvertVectorToOx(*vector, out, true, 1.0);
  return out;
}

OtMatrix ConvertMatrix(BaseTranslator* object, const Matrix* matrix) {
  OtMatrix out;
  // Same rules as ConvertVector, including the fixed scale of 1.0.
  if (Translator(object) && matrix) ConvertMatrixToOx(*matrix, out, true, 1.0);
  return out;
}

OtRGB ToRGB(const Vector& v) {
  return OtRGB{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// Colours into the job's rendering space, from the space the translator's profile mode names.
OtRGB ConvertVectorColor(BaseTranslator* object, const Vector* color) {
  AbstractTranslator* translator = Translator(object);
  RenderContext* context = translator ? translator->GetRenderContext() : nullptr;
  if (!context || !color) return OtRGB{};
  // Differs from ConvertColor below only in the colour manager's method; both take the source
  // space from this translator's profile mode, so the same colour can convert differently for two
  // translators.
  return ToRGB(context->GetColorManager().ConvertVector(*color, translator->GetProfileConversionMode(), true));
}

OtRGB ConvertColor(BaseTranslator* object, const Vector* color) {
  AbstractTranslator* translator = Translator(object);
  RenderContext* context = translator ? translator->GetRenderContext() : nullptr;
  if (!context || !color) return OtRGB{};
  return ToRGB(context->GetColorManager().ConvertColor(*color, translator->GetProfileConversionMode(), true));
}

OtRGBA ConvertColorAlpha(BaseTranslator* object, const ColorA* color) {
  AbstractTranslator* translator = Translator(object);
  RenderContext* context = translator ? translator->GetRenderContext() : nullptr;
  if (!context || !color) return OtRGBA{};
  // Alpha goes through the same call as the colour and is read back from its fourth component.
  const ColorA c = context->GetColorManager().ConvertColorA(*color, translator->GetProfileConversionMode(), true);
  return OtRGBA{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z), static_cast<float>(c.w)};
}

bool BaseIsEnabled(BaseTranslator* object) {
  ThirdPartyAdapter* adapter = Adapter(object);
  // The Base operations reach the adapter's own Base methods, so a module can run the default
  // behaviour from its version of an operation. With no adapter the answer is true, so the object
  // counts as enabled.
  return adapter ? adapter->BaseIsEnabled() : true;
}

Matrix BaseGetGlobalMatrix(BaseTranslator* object) {
  ThirdPartyAdapter* adapter = Adapter(object);
  // Without an adapter this is the identity matrix.
  return adapter ? adapter->BaseGetGlobalMatrix() : Matrix();
}

Int32 BaseComputeDirtyFlags(BaseTranslator* object) {
  ThirdPartyAdapter* adapter = Adapter(object);
  // Zero, no flag set, when there is no adapter.
  return adapter ? adapter->BaseComputeDirtyFlags() : 0;
}

void BaseStoreDirtySnapshot(BaseTranslator* object) {
  if (ThirdPartyAdapter* adapter = Adapter(object)) adapter->BaseStoreDirtySnapshot();
}

void BasePrepareMotionKeys(BaseTranslator* object, Int32 keyCount) {
  if (ThirdPartyAdapter* adapter = Adapter(object)) adapter->BasePrepareMotionKeys(keyCount);
}

void BaseExport(BaseTranslator* object, Int32 step) {
  if (ThirdPartyAdapter* adapter = Adapter(object)) adapter->BaseExport(step);
}

tamrik_lib::TranslatorLibraryTable g_translatorLibrary;

}  // namespace

void RegisterModuleRecord(const tamrik_lib::ModuleInfo* info) {
  if (!info) return;
  const std::string name = info->name.GetUtf8();
  const Int32 abi = info->GetAbiVersion();
  // The ABI versions must be equal. The two directions are told apart only for the message: an
  // older module is the one to update, while a newer one calls for a newer Tamrik. Either way
  // nothing is kept and the module list is unchanged.
  if (abi < tamrik_lib::kAbiVersion) {
    LogError("Module '%s' is not compatible, ignoring. Please update %s. (module ABI version: %d, Tamrik ABI version: "
             "%d, Tamrik version: %s)",
             name.c_str(), name.c_str(), abi, tamrik_lib::kAbiVersion, kTamrikVersion);
    return;
  }
  if (abi > tamrik_lib::kAbiVersion) {
    LogError("Module '%s' is not compatible, ignoring. Please update Tamrik. (module ABI version: %d, Tamrik ABI "
             "version: %d, Tamrik version: %s)",
             name.c_str(), abi, tamrik_lib::kAbiVersion, kTamrikVersion);
    return;
  }
  // Kept only after the version checks, so refused modules do not count in KeptModuleRecordCount.
  // From here on the copy is used instead of info, which the module may discard after this call.
  const tamrik_lib::ModuleInfo* kept = KeepRecord(*info);
  auto module = std::make_unique<Module>(kept->name);
  // The factory is handed the address of the kept record, so it must not be given info; the
  // const_cast is there because the parameter is not const.
  if (kept->factory) module->SetTranslatorFactory(ThirdPartyTranslatorFactory, const_cast<tamrik_lib::ModuleInfo*>(kept));
  if (!kept->pluginSearchPath.IsEmpty()) module->SetPluginSearchPath(kept->pluginSearchPath.GetUtf8().c_str());
  // release gives up ownership here, so the module passes to the manager and is not destroyed when
  // this function ends.
  ModuleManager::GetInstance().Add(module.release());
}

size_t KeptModuleRecordCount() {
  KeptRecords& kept = TheKeptRecords();
  // Takes the same lock as KeepRecord, since a late registration may be adding a record while the
  // count is read.
  const std::lock_guard lock(kept.mutex);
  return kept.records.size();
}

bool InstallModuleApiTranslators() {
  // Every entry is set before the install on the last line, because modules can call through the
  // table once the host has it.
  g_translatorLibrary.RegisterModule = RegisterModuleRecord;
  g_translatorLibrary.GetElement = GetElement;
  g_translatorLibrary.GetNode = GetNode;
  g_translatorLibrary.GetElementNode = GetElementNode;
  g_translatorLibrary.GetDocument = GetDocument;
  g_translatorLibrary.GetUnitScale = GetUnitScale;
  g_translatorLibrary.ConvertVector = ConvertVector;
  g_translatorLibrary.ConvertMatrix = ConvertMatrix;
  g_translatorLibrary.ConvertVectorColor = ConvertVectorColor;
  g_translatorLibrary.ConvertColor = ConvertColor;
  g_translatorLibrary.ConvertColorAlpha = ConvertColorAlpha;
  g_translatorLibrary.BaseIsEnabled = BaseIsEnabled;
  g_translatorLibrary.BaseGetGlobalMatrix = BaseGetGlobalMatrix;
  g_translatorLibrary.BaseComputeDirtyFlags = BaseComputeDirtyFlags;
  g_translatorLibrary.BaseStoreDirtySnapshot = BaseStoreDirtySnapshot;
  g_translatorLibrary.BasePrepareMotionKeys = BasePrepareMotionKeys;
  g_translatorLibrary.BaseExport = BaseExport;
  return InstallLibrary(tamrik_lib::kTranslatorLibraryId, &g_translatorLibrary.header, 1, sizeof g_translatorLibrary);
}
