// The three library tables of the extension interface: one function pointer per slot, in
// the published order. The plug-in fills and installs them; modules reach a slot through
// `CheckLib` with the library id and the slot's offset.
#pragma once
#include <cstddef>
#include <type_traits>

#include "api/tamrik_lib.h"
#include "api/tamrik_material_lib.h"

namespace tamrik_lib {

// Slots that need no translator or material. Modules carry the slot offsets compiled in, so
// putting a slot between two others would shift the later ones and make existing modules call the
// wrong function.
struct BaseLibraryTable {
  C4DLibrary header;  // version and size, written by the host
  Int32 (*GetApiVersion)();
  Int32 (*GetAbiVersion)();
  const char* (*GetPluginVersion)(Int32* major, Int32* minor, Int32* patch, Int32* build);
  const char* (*GetCoreVersion)(Int32* major, Int32* minor, Int32* patch, Int32* build);
  // Strings cross the table by pointer; the HashString wrapper takes a reference and passes its
  // address.
  Int32 (*HashString)(const maxon::String* text);
};

// Apart from RegisterModule, each slot takes the module's translator object first, and the
// wrappers fill that argument with `this`. Vectors, matrices and colours go in by pointer and come
// back by value.
struct TranslatorLibraryTable {
  C4DLibrary header;  // version and size, written by the host
  void (*RegisterModule)(const ModuleInfo* info);
  BaseList2D* (*GetElement)(BaseTranslator* object);
  OtNode* (*GetNode)(BaseTranslator* object);
  OtNode* (*GetElementNode)(BaseTranslator* object, BaseList2D* element);
  BaseDocument* (*GetDocument)(BaseTranslator* object);
  Float (*GetUnitScale)(BaseTranslator* object);
  OtVector (*ConvertVector)(BaseTranslator* object, const Vector* vector);
  OtMatrix (*ConvertMatrix)(BaseTranslator* object, const Matrix* matrix);
  OtRGB (*ConvertVectorColor)(BaseTranslator* object, const Vector* color);
  OtRGB (*ConvertColor)(BaseTranslator* object, const Vector* color);
  OtRGBA (*ConvertColorAlpha)(BaseTranslator* object, const ColorA* color);
  // From here on the slots carry the plug-in's own behaviour, reached from the virtual defaults or
  // directly from a module's override.
  bool (*BaseIsEnabled)(BaseTranslator* object);
  Matrix (*BaseGetGlobalMatrix)(BaseTranslator* object);
  Int32 (*BaseComputeDirtyFlags)(BaseTranslator* object);
  void (*BaseStoreDirtySnapshot)(BaseTranslator* object);
  void (*BasePrepareMotionKeys)(BaseTranslator* object, Int32 keyCount);
  void (*BaseExport)(BaseTranslator* object, Int32 step);
};

// Holds the kind tests, then the legacy material slots, then the node material slots and last the
// conversion. Legacy shaders are passed as host node pointers, node material shaders as
// NodesGraphNode values.
struct MaterialLibraryTable {
  C4DLibrary header;  // version and size, written by the host
  bool (*IsOstrelMaterial)(BaseMaterial* material);
  bool (*IsLegacyMaterial)(BaseMaterial* material);
  // The storage is the address of the wrapper object whose constructor is running, so it must be
  // large enough and aligned for that class. The same holds for InitNodeMaterial.
  OstrelLegacyMaterial* (*InitLegacyMaterial)(void* storage, const maxon::String* name);
  // The list slots fill an array owned by the caller instead of returning one.
  void (*GetLegacyShaders)(maxon::BaseArray<GvNode*>* result, BaseMaterial* material);
  void (*GetLegacyConnections)(maxon::BaseArray<LegacyConnection>* result, BaseMaterial* material);
  GvNode* (*GetLegacyRootShader)(BaseMaterial* material, Int32 index);
  GvNode* (*CreateLegacyShader)(BaseMaterial* material, Int32 typeId, const maxon::String* name);
  void (*RemoveLegacyShader)(BaseMaterial* material, GvNode* node);
  void (*ConnectLegacy)(BaseMaterial* material, const LegacyConnection* connection);
  void (*DisconnectLegacy)(BaseMaterial* material, const LegacyConnection* connection);
  void (*ConnectLegacyRoot)(BaseMaterial* material, GvNode* node, Int32 outputPort, Int32 index);
  void (*DisconnectLegacyRoot)(BaseMaterial* material, Int32 index);
  void (*UpdateLegacyMaterial)(BaseMaterial* material);
  bool (*IsNodeMaterial)(BaseMaterial* material);
  OstrelNodeMaterial* (*InitNodeMaterial)(void* storage, const maxon::String* name);
  void (*GetNodeShaders)(maxon::BaseArray<NodesGraphNode>* result, BaseMaterial* material);
  void (*GetNodeConnections)(maxon::BaseArray<NodeConnection>* result, BaseMaterial* material);
  NodesGraphNode (*GetNodeRootShader)(BaseMaterial* material, Int32 index);
  NodesGraphNode (*CreateNodeShader)(BaseMaterial* material, const char* typeName, const maxon::String* name);
  void (*RemoveNodeShader)(BaseMaterial* material, const NodesGraphNode* node);
  void (*ConnectNode)(BaseMaterial* material, const NodeConnection* connection);
  void (*DisconnectNode)(BaseMaterial* material, const NodeConnection* connection);
  void (*ConnectNodeRoot)(BaseMaterial* material, const NodesGraphNode* node, const maxon::Id* outputPort, Int32 index);
  void (*DisconnectNodeRoot)(BaseMaterial* material, Int32 index);
  // The first word of the returned value is a pointer to a host transaction. The caller owns it
  // and has to delete it, which OstrelNodeMaterial::ReleaseTransaction does.
  GraphTransaction (*BeginNodeTransaction)(BaseMaterial* material);
  BaseMaterial* (*ConvertToNodeMaterial)(BaseMaterial* material);
};

// The offset of a slot, as CheckLib takes it.
#define TAMRIK_LIB_SLOT(Table, slot) static_cast<Int>(offsetof(Table, slot))

// The table of a library found by CheckLib (the header is its first member).
template <class Table>
Table* AsTable(C4DLibrary* library) {
  // The cast is valid because the header is the first member of a standard-layout struct and so
  // shares its address. Null stays null, and the slot macros test for it before reading.
  return reinterpret_cast<Table*>(library);
}

}  // namespace tamrik_lib

// Standard layout is needed twice: for offsetof to be well defined in TAMRIK_LIB_SLOT, and for the
// cast in AsTable.
static_assert(std::is_standard_layout_v<tamrik_lib::BaseLibraryTable>);
static_assert(std::is_standard_layout_v<tamrik_lib::TranslatorLibraryTable>);
static_assert(std::is_standard_layout_v<tamrik_lib::MaterialLibraryTable>);
// The header takes 8 bytes and each pointer 8: five slots give 8 + 5 * 8 = 48, with HashString
// last at 40.
static_assert(sizeof(tamrik_lib::BaseLibraryTable) == 48);
static_assert(offsetof(tamrik_lib::BaseLibraryTable, GetApiVersion) == 8);
static_assert(offsetof(tamrik_lib::BaseLibraryTable, HashString) == 40);
// Seventeen slots: 8 + 17 * 8 = 144. GetUnitScale is the sixth, so it sits at 8 + 5 * 8 = 48.
static_assert(sizeof(tamrik_lib::TranslatorLibraryTable) == 144);
static_assert(offsetof(tamrik_lib::TranslatorLibraryTable, RegisterModule) == 8);
static_assert(offsetof(tamrik_lib::TranslatorLibraryTable, GetUnitScale) == 48);
static_assert(offsetof(tamrik_lib::TranslatorLibraryTable, ConvertColorAlpha) == 88);
static_assert(offsetof(tamrik_lib::TranslatorLibraryTable, BaseExport) == 136);
// Twenty-six slots: 8 + 26 * 8 = 216. The offsets below pin the ends of the groups; the order of
// the slots between them has to be kept by hand.
static_assert(sizeof(tamrik_lib::MaterialLibraryTable) == 216);
static_assert(offsetof(tamrik_lib::MaterialLibraryTable, InitLegacyMaterial) == 24);
static_assert(offsetof(tamrik_lib::MaterialLibraryTable, UpdateLegacyMaterial) == 104);
static_assert(offsetof(tamrik_lib::MaterialLibraryTable, InitNodeMaterial) == 120);
static_assert(offsetof(tamrik_lib::MaterialLibraryTable, BeginNodeTransaction) == 200);
static_assert(offsetof(tamrik_lib::MaterialLibraryTable, ConvertToNodeMaterial) == 208);
