/*
 * Brings settings of the scene in line with what shader nodes need. For AOV writers, the node's
 * type id gives the name parameter and the type code, and EnsureAovObject does the work in the
 * document. The node itself remembers the name last passed on, which is how a rename is
 * recognised. The contour functions switch the document's pixel filter and write only when it has
 * to change.
 */
#include "plugin/shadernodes/AovWriteCommands.h"

#include <string>

#include "plugin/parameters/OstrelFilterData.h"
#include "plugin/parameters/RenderFilterType.h"
#include "plugin/objects/DocumentAovSync.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The "aov_name" key and the renderer type code of the AOV an AOV-write shader writes.
struct AovWriter {
  OstrelShaderParam aovName;
  Int32 typeCode = -1;
};

// Finds the row whose hashed entry name equals the node's type id. The parameter id is then the
// hash of "<entry>.aov_name", so it differs from one writer type to the next.
AovWriter AovWriterOf(const OstrelShaderNode& node) {
  struct Row {
    const char* entry;
    Int32 typeCode;
  };
  static constexpr Row kRows[] = {
      {EntryNames::kAovWriteInt, 1}, {EntryNames::kAovWriteFloat, 4}, {EntryNames::kAovWriteRgb, 5}, {EntryNames::kAovWriteRgba, 6}, {EntryNames::kAovWriteVector, 7},
  };
  const Int32 type = node.GetTypeId();
  for (const Row& row : kRows) {
    if (static_cast<Int32>(HashName(row.entry)) != type) continue;
    const std::string id = std::string(row.entry) + ".aov_name";
    return {OstrelShaderParam(static_cast<Int32>(HashName(id.c_str())), "aov_name"), row.typeCode};
  }
  // A node of another type gets parameter id 0 and type code -1.
  return {OstrelShaderParam(0, "aov_name"), -1};
}

const OstrelShaderParam kLastAovName(9998, "last_aov_name");

}  // namespace

void RegisterAovWriteShaderAov(OstrelShaderNode& node) {
  const AovWriter writer = AovWriterOf(node);
  EnsureAovObject(node.GetDocument(), node.GetString(writer.aovName), String(), writer.typeCode, nullptr);
}

void UpdateAovName(OstrelShaderNode& node) {
  const AovWriter writer = AovWriterOf(node);
  const String name = node.GetString(writer.aovName);
  const String last = node.GetString(kLastAovName);
  // An edit that leaves the name as it was touches nothing in the document.
  if (name == last) return;
  // Both names go along: after a change from "a" to "b" the call gets "b" as the name and "a" as
  // the former one. The new name is stored only afterwards, ready to be the former name of the
  // next edit.
  EnsureAovObject(node.GetDocument(), name, last, writer.typeCode, nullptr);
  node.SetString(kLastAovName, name);
}

void AddContourFilter(BaseDocument* doc) {
  if (GetRenderFilterType(doc) != kContourFilterId) SetRenderFilterType(doc, kContourFilterId);
}

void RemoveContourFilter(BaseDocument* doc) {
  // Another filter chosen in the meantime is left alone. The filter set before the contours is not
  // remembered, so the way back leads to Gaussian.
  if (GetRenderFilterType(doc) == kContourFilterId) SetRenderFilterType(doc, kGaussianFilterId);
}
