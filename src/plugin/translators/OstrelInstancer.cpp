/*
 * Writes the owner's instanced objects into one instancer node. CollectInstanceNodes turns the
 * object list into distinct records plus one record index per instance, and Export writes both out
 * with the matrices and named properties. Step 0 creates the arrays and later steps only fill
 * further matrix keys, so the node, the instance list and the key count must be in place before
 * step 0. ComputeDirtyFlags tells the owner when the gathered list no longer fits.
 */
#include "plugin/translators/OstrelInstancer.h"

#include <algorithm>
#include <map>
#include <string>

#include "plugin/render/RenderContext.h"
#include "plugin/translators/AbstractTranslator.h"
#include "plugin/translators/OstrelInstanceProperties.h"
#include "plugin/translators/TranslationGraph.h"
#include "plugin/util/OxValueTypes.h"
#include "plugin/util/ValueConversions.h"

OstrelInstancer::~OstrelInstancer() = default;

// Does nothing when a node exists, so it can be called before each export. Without an owner or a
// context the node stays null and Export returns at once.
void OstrelInstancer::EnsureNode() {
  if (_node || !_owner) return;
  RenderContext* context = _owner->GetRenderContext();
  if (!context) return;
  _node = OxNode(context->GetUniverse(), OtString("instancer"));
  if (_node) OxNodeSetStr(_node, OtString("name"), OtString(_owner->DefaultNodeName().c_str()));
}

// Numbers the distinct objects in order of first appearance: objects A, B, A give the records A, B
// and the entries 0, 1, 0. A negative count is taken as 0.
void OstrelInstancer::CollectInstanceNodes(Int32 count, const std::vector<BaseObject*>& objects) {
  _records.clear();
  _entries.clear();
  _hidden = false;
  _instanceCount = std::max<Int32>(count, 0);
  RenderContext* context = _owner ? _owner->GetRenderContext() : nullptr;
  TranslationGraph* graph = _owner ? _owner->GetGraph() : nullptr;
  std::map<BaseObject*, uint32_t> recordOf;
  // Stops at the shorter of the two: a count of 5 with 3 objects gives 3 entries, while
  // _instanceCount stays 5 for the comparison in ComputeDirtyFlags.
  for (Int32 i = 0; i < _instanceCount && i < static_cast<Int32>(objects.size()); ++i) {
    BaseObject* object = objects[static_cast<size_t>(i)];
    auto it = recordOf.find(object);
    if (it == recordOf.end()) {
      AbstractTranslator* translator = object && context ? context->FindTranslator(object) : nullptr;
      it = recordOf.emplace(object, static_cast<uint32_t>(_records.size())).first;
      // An object without a translator still gets a record, a null one, so that the indices in
      // _entries keep matching _records.
      _records.push_back(translator);
      if (translator && graph) graph->AddDependencyPair(translator, _owner);
    }
    _entries.push_back(it->second);
  }
}

void OstrelInstancer::RelinkInstances() {
  for (AbstractTranslator* translator : _records)
    if (translator && _owner) _owner->AddLink(translator, false);
}

// Adds to the bits already in dirty, with a negative value counting as none. A changed instance
// count or a translator needing a rebuild settles the result at once; otherwise the records are
// checked one after another.
void OstrelInstancer::ComputeDirtyFlags(Int32& dirty, Int32 currentCount) {
  if (dirty < 0) dirty = 0;
  if (currentCount != _instanceCount) {
    dirty |= kRebuildInstances;
    return;
  }
  for (AbstractTranslator* translator : _records) {
    if (!translator) continue;
    if (translator->NeedsRebuild()) {
      dirty |= kRebuildInstances;
      return;
    }
    if (!translator->IsDirty()) continue;
    // This is a comparison, not a bit test: a translator that moved and also changed in another
    // way asks for a rebuild.
    if (translator->GetDirtyFlags() == kDirtyMatrix)
      dirty |= kDirtyMatrix;
    else
      dirty |= kRebuildInstances;
  }
}

// Runs once per motion step. Nothing is written until there is a node and at least one gathered
// entry.
void OstrelInstancer::Export(Int32 step, OstrelInstanceProperties& properties) {
  if (!_node || !_owner || _instanceCount == 0 || _entries.empty()) return;
  RenderContext* context = _owner->GetRenderContext();
  const Float scale = context ? context->GetUnitScale() : 1.0;
  const uint32_t entryCount = static_cast<uint32_t>(_entries.size());
  const auto writeMatrices = [&](OtArray* array, Int32 key) {
    if (!array) return;
    const std::vector<Matrix>& placed = properties.matrices.matrices;
    for (uint32_t k = 0; k < entryCount; ++k) {
      // Instances beyond the supplied matrices get an identity placement.
      const Matrix m = k < placed.size() ? placed[k] : Matrix();
      OtMatrix out;
      ConvertMatrixToOx(m, out, true, scale);
      // Keys lie one after another, each entryCount long: with 3 entries, instance 2 of key 1 is
      // element 5.
      const uint32_t at = static_cast<uint32_t>(key) * entryCount + k;
      // Keeps a step beyond the allocated keys from writing past the end of the array.
      if (at < OxArrayGetNumElements(array) * OxArrayGetNumKeys(array)) OxArraySetMtx(array, at, out);
    }
  };
  static const OtString kInstanceMatrix("instance_matrix");
  // Later steps write into the array that step 0 attached to the node, so step 0 has to be
  // exported first.
  if (step > 0) {
    writeMatrices(OxNodeGetArray(_node, kInstanceMatrix), step);
    return;
  }
  OtArray* nodes = CreateZeroedOxArray(static_cast<uint32_t>(_records.size()), 1, OX_TYPE_NODE);
  // Keeps one slot per record, null ones included, because node_idxs refers to these positions.
  for (size_t r = 0; r < _records.size(); ++r)
    OxArraySetPtr(nodes, static_cast<uint32_t>(r), _records[r] ? _records[r]->GetNode() : nullptr);
  OxNodeSetArray(_node, OtString("nodes"), nodes);
  // The instanced nodes themselves are not rendered: only their instances.
  if (!_hidden) {
    // Runs once per gathered list, since CollectInstanceNodes clears _hidden. Only shape nodes
    // have their visibility set to 0; nodes of other types are left alone.
    for (AbstractTranslator* translator : _records) {
      OtNode* node = translator ? translator->GetNode() : nullptr;
      if (node && OxNodeEntryGetType(OxNodeGetNodeEntry(node)) == OX_NODE_SHAPE)
        OxNodeSetByte(node, OtString("visibility"), 0);
    }
    _hidden = true;
  }
  // With a single record there is no choice of node to make, so no indices are written.
  if (_records.size() >= 2) {
    OtArray* indices = CreateZeroedOxArray(entryCount, 1, OX_TYPE_UINT);
    for (uint32_t k = 0; k < entryCount; ++k) OxArraySetUInt(indices, k, _entries[k]);
    OxNodeSetArray(_node, OtString("node_idxs"), indices);
  }
  // The number of keys is fixed here for all steps, so SetKeyCount must be called before step 0.
  OtArray* matrices = CreateZeroedOxArray(entryCount, static_cast<uint8_t>(_keyCount), OX_TYPE_MATRIX);
  writeMatrices(matrices, 0);
  OxNodeSetArray(_node, kInstanceMatrix, matrices);
  for (const InstancePropertyArray& property : properties.properties) {
    if (property.name.empty() || property.count == 0) continue;
    const std::string param = "instance_" + property.name;
    // A count of 1 makes a constant; any other count is written as one value per entry. With 2
    // values for 3 entries, the loops below leave the third element as it was created.
    const uint32_t n = property.count == 1 ? 1 : entryCount;
    OtArray* array = nullptr;
    const char* declaration = nullptr;
    switch (property.type) {
      case kInstancePropertyHostColor: {
        array = CreateZeroedOxArray(n, 1, OX_TYPE_RGB);
        for (uint32_t k = 0; k < n && k < property.colors.size(); ++k) {
          Vector c = property.colors[k];
          // Colours go through the context's colour manager using the owner's profile mode;
          // without a context they are written unconverted.
          if (context) c = context->GetColorManager().ConvertVector(c, _owner->GetProfileConversionMode(), true);
          OxArraySetRGB(array, k, OtRGB{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)});
        }
        declaration = "constant ARRAY RGB";
        break;
      }
      case kInstancePropertyByte:
      case kInstancePropertyBool: {
        const bool isBool = property.type == kInstancePropertyBool;
        array = CreateZeroedOxArray(n, 1, isBool ? OX_TYPE_BOOLEAN : OX_TYPE_BYTE);
        for (uint32_t k = 0; k < n && k < property.bytes.size(); ++k) {
          if (isBool)
            OxArraySetBool(array, k, property.bytes[k] != 0);
          else
            OxArraySetByte(array, k, property.bytes[k]);
        }
        declaration = isBool ? "constant ARRAY BOOL" : "constant ARRAY BYTE";
        break;
      }
      // Trace sets per instance are lists of strings: they wait for arrays of arrays in the
      // core's array interface.
      default: break;
    }
    // Kinds that made no array above are passed over, leaving the node without that parameter.
    if (!array) continue;
    const OtString name(param.c_str());
    const bool builtIn = property.name == "matrix" || property.name == "visibility";
    const bool interactive = context && context->IsIpr();
    // In an interactive render the node may still carry the parameter from an earlier export, in
    // which case it is not declared again and only its array is replaced.
    if (!builtIn && declaration && !(interactive && OxNodeLookUpUserParameter(_node, name)))
      OxNodeDeclare(_node, name, declaration);
    OxNodeSetArray(_node, name, array);
  }
}

// Forgets the gathered translators without touching them. With destroyNode false the instancer
// node is kept, and a new CollectInstanceNodes can fill it again.
void OstrelInstancer::ReleaseInstances(bool destroyNode) {
  _records.clear();
  _entries.clear();
  _instanceCount = 0;
  _hidden = false;
  if (destroyNode && _node) {
    OxNodeDestroy(_node);
    _node = nullptr;
  }
}

void OstrelInstancer::CollectNodeIds(std::set<Int32>& ids) {
  for (AbstractTranslator* translator : _records)
    if (translator) translator->CollectNodeIds(ids);
}

// Adds the instancer node itself as well as the nodes of the gathered translators; the set removes
// duplicates.
void OstrelInstancer::CollectNodes(std::set<OtNode*>* nodes) {
  if (!nodes) return;
  if (_node) nodes->insert(_node);
  for (AbstractTranslator* translator : _records)
    if (translator) translator->CollectNodes(nodes);
}
