/*
 * Forwards the extension interface's free functions and translator services to function tables
 * that the host finds by library id. A forwarding call looks its slot up, calls it when found, and
 * otherwise returns a neutral value or does nothing. Some virtual defaults of the translator base
 * go on to the matching Base method and so into the translator table, while others answer on the
 * spot with fixed values. Services pass `this` as the slot's first argument, which tells the
 * plug-in which object is asking. Nothing is remembered here between calls.
 */
#include "api/tamrik_lib.h"

#include "api/tamrik_lib_tables.h"

namespace tamrik_lib {

namespace {

// The slot of a library table, or null when the library is missing or older than the slot.
// Every lookup asks the host afresh (its cache lives for the one call): a library installed
// after a first lookup is found, and threads share no cache to write.
#define TAMRIK_BASE_SLOT(slot)                                                                                       \
  ([]() {                                                                                                             \
    C4DLibrary* cache = nullptr;                                                                                      \
    auto* table = AsTable<BaseLibraryTable>(                                                                           \
        CheckLib(kBaseLibraryId, TAMRIK_LIB_SLOT(BaseLibraryTable, slot), &cache));                           \
    return table ? table->slot : nullptr;                                                                             \
  }())
// The same lookup against the translator table. The slot name serves twice, for the offset that
// CheckLib tests and for the member that is read, which a function parameter could not do. The
// lambda turns the lookup into an expression, so it can initialise a variable inside an `if`.
#define TAMRIK_TRANSLATOR_SLOT(slot)                                                                                 \
  ([]() {                                                                                                             \
    C4DLibrary* cache = nullptr;                                                                                      \
    auto* table = AsTable<TranslatorLibraryTable>(                                                                           \
        CheckLib(kTranslatorLibraryId, TAMRIK_LIB_SLOT(TranslatorLibraryTable, slot), &cache));         \
    return table ? table->slot : nullptr;                                                                             \
  }())

std::string Utf8(const maxon::String& text) { return text.GetUtf8(); }

}  // namespace

Int32 GetApiVersion() {
  auto slot = TAMRIK_BASE_SLOT(GetApiVersion);
  return slot ? slot() : 0;
}

// The 0 for a missing library sorts below kAbiVersion (1), so IsCompatible handles a missing
// plug-in like one that is too old.
Int32 GetAbiVersion() {
  auto slot = TAMRIK_BASE_SLOT(GetAbiVersion);
  return slot ? slot() : 0;
}

// Without the slot none of the four parts is written, so callers that read them must initialise
// them first or test the result for null.
const char* GetPluginVersion(Int32* major, Int32* minor, Int32* patch, Int32* build) {
  auto slot = TAMRIK_BASE_SLOT(GetPluginVersion);
  return slot ? slot(major, minor, patch, build) : nullptr;
}

const char* GetCoreVersion(Int32* major, Int32* minor, Int32* patch, Int32* build) {
  auto slot = TAMRIK_BASE_SLOT(GetCoreVersion);
  return slot ? slot(major, minor, patch, build) : nullptr;
}

Int32 HashString(const maxon::String& text) {
  auto slot = TAMRIK_BASE_SLOT(HashString);
  return slot ? slot(&text) : 0;
}

bool IsCompatible(const maxon::String& moduleName) {
  // Only an equal number passes. With kAbiVersion 1, an answer of 0 leads to the message that asks
  // for a Tamrik update, and an answer of 2 to the one that asks for a module update.
  const Int32 systemAbi = GetAbiVersion();
  if (systemAbi == kAbiVersion) return true;
  // Null part pointers are allowed by the interface; only the text is wanted here.
  const char* versionText = GetPluginVersion(nullptr, nullptr, nullptr, nullptr);
  if (systemAbi < kAbiVersion) {
    ApplicationOutput(
        "[@] ERROR | Module is not compatible with the installed Tamrik plugin. Please update Tamrik. (module ABI "
        "version: @, Tamrik ABI version: @, Tamrik version: @)",
        Utf8(moduleName), kAbiVersion, systemAbi, versionText);
  } else {
    // The name goes in twice because the placeholders are filled in order: first the bracketed
    // prefix, then the thing to update. kAbiVersion is the number compiled into the module,
    // systemAbi the one the installed plug-in reports.
    ApplicationOutput(
        "[@] ERROR | Module is not compatible with the installed Tamrik plugin. Please update @. (module ABI version: "
        "@, Tamrik ABI version: @, Tamrik version: @)",
        Utf8(moduleName), Utf8(moduleName), kAbiVersion, systemAbi, versionText);
  }
  return false;
}

// Nothing is reported back, so a module learns that the plug-in is missing from IsCompatible, not
// from here.
void RegisterModule(const ModuleInfo& info) {
  if (auto slot = TAMRIK_TRANSLATOR_SLOT(RegisterModule)) slot(&info);
}

// ---- BaseTranslator: defaults through the base implementations ----

void BaseTranslator::PrepareMotionKeys(Int32 keyCount) { BasePrepareMotionKeys(keyCount); }
// An override that wants to extend the plug-in's behaviour calls BaseExport; calling its own
// Export again would recurse without end.
void BaseTranslator::Export(Int32 step) { BaseExport(step); }
bool BaseTranslator::IsEnabled() { return BaseIsEnabled(); }
Matrix BaseTranslator::GetGlobalMatrix() { return BaseGetGlobalMatrix(); }

// Lists no elements and clears the flag, so the base Init still runs.
void BaseTranslator::Init(maxon::BaseArray<BaseList2D*>&, bool& handled) { handled = false; }

Int32 BaseTranslator::ComputeDirtyFlags() { return BaseComputeDirtyFlags(); }
void BaseTranslator::StoreDirtySnapshot() { BaseStoreDirtySnapshot(); }
// These three defaults agree with each other: no instances, no objects and an untouched data
// record. An override that returns a count must supply arrays of that length.
Int32 BaseTranslator::GetInstanceCount() { return 0; }
BaseObject** BaseTranslator::GetInstanceObjects() { return nullptr; }
void BaseTranslator::GetInstanceData(InstanceData*, Int32) {}
bool BaseTranslator::CanCreateChildren() { return true; }

// ---- services ----

BaseList2D* BaseTranslator::GetElement() {
  auto slot = TAMRIK_TRANSLATOR_SLOT(GetElement);
  return slot ? slot(this) : nullptr;
}

OtNode* BaseTranslator::GetNode() {
  auto slot = TAMRIK_TRANSLATOR_SLOT(GetNode);
  return slot ? slot(this) : nullptr;
}

OtNode* BaseTranslator::GetElementNode(BaseList2D* element) {
  auto slot = TAMRIK_TRANSLATOR_SLOT(GetElementNode);
  return slot ? slot(this, element) : nullptr;
}

BaseDocument* BaseTranslator::GetDocument() {
  auto slot = TAMRIK_TRANSLATOR_SLOT(GetDocument);
  return slot ? slot(this) : nullptr;
}

// The fallback is 1.0 and not 0, so that lengths multiplied by it keep their value.
Float BaseTranslator::GetUnitScale() {
  auto slot = TAMRIK_TRANSLATOR_SLOT(GetUnitScale);
  return slot ? slot(this) : 1.0;
}

OtVector BaseTranslator::ConvertVector(const Vector& vector) {
  auto slot = TAMRIK_TRANSLATOR_SLOT(ConvertVector);
  return slot ? slot(this, &vector) : OtVector{};
}

OtMatrix BaseTranslator::ConvertMatrix(const Matrix& matrix) {
  auto slot = TAMRIK_TRANSLATOR_SLOT(ConvertMatrix);
  return slot ? slot(this, &matrix) : OtMatrix{};
}

OtRGB BaseTranslator::ConvertVectorColor(const Vector& color) {
  auto slot = TAMRIK_TRANSLATOR_SLOT(ConvertVectorColor);
  return slot ? slot(this, &color) : OtRGB{};
}

OtRGB BaseTranslator::ConvertColor(const Vector& color) {
  auto slot = TAMRIK_TRANSLATOR_SLOT(ConvertColor);
  return slot ? slot(this, &color) : OtRGB{};
}

OtRGBA BaseTranslator::ConvertColorAlpha(const ColorA& color) {
  auto slot = TAMRIK_TRANSLATOR_SLOT(ConvertColorAlpha);
  return slot ? slot(this, &color) : OtRGBA{};
}

// Without the slot the element counts as enabled.
bool BaseTranslator::BaseIsEnabled() {
  auto slot = TAMRIK_TRANSLATOR_SLOT(BaseIsEnabled);
  return slot ? slot(this) : true;
}

// The fallback is the host's default matrix, which is the identity.
Matrix BaseTranslator::BaseGetGlobalMatrix() {
  auto slot = TAMRIK_TRANSLATOR_SLOT(BaseGetGlobalMatrix);
  return slot ? slot(this) : Matrix();
}

// Without the slot no flag is set, so nothing is reported as changed.
Int32 BaseTranslator::BaseComputeDirtyFlags() {
  auto slot = TAMRIK_TRANSLATOR_SLOT(BaseComputeDirtyFlags);
  return slot ? slot(this) : 0;
}

void BaseTranslator::BaseStoreDirtySnapshot() {
  if (auto slot = TAMRIK_TRANSLATOR_SLOT(BaseStoreDirtySnapshot)) slot(this);
}

void BaseTranslator::BasePrepareMotionKeys(Int32 keyCount) {
  if (auto slot = TAMRIK_TRANSLATOR_SLOT(BasePrepareMotionKeys)) slot(this, keyCount);
}

void BaseTranslator::BaseExport(Int32 step) {
  if (auto slot = TAMRIK_TRANSLATOR_SLOT(BaseExport)) slot(this, step);
}

}  // namespace tamrik_lib
