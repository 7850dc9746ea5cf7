/*
 * Links a list of shader translators into one layering node and gives each layer's mix a mask.
 * Init asks every non-null input for its layer record, settles which translator supplies the mask,
 * and wraps that mask in a private tag translator where the input stands for a texture tag. Export
 * then reads the records by position and writes inputs, mix values and mask links.
 * ComputeDirtyFlags asks the inputs for fresh records and compares them with the stored ones, so
 * its comparison depends on Init having run.
 */
#include "plugin/translators/materials/MaterialStackTranslator.h"

#include <string>

#include "c4d_basetag.h"
#include "ox/types.h"
#include "plugin/translators/tags/AbstractTagTranslator.h"
#include "plugin/translators/framework/CreateTranslator.h"

namespace {

std::string Numbered(const char* base, size_t n) { return base + std::to_string(n); }

}  // namespace

MaterialStackTranslator::MaterialStackTranslator(const std::vector<AbstractTranslator*>& inputs, BaseList2D* element,
                                                 RenderContext* context)
    : AbstractTranslator("MaterialStackTranslator", element, context), _inputs(inputs) {}

String MaterialStackTranslator::GetElementPath() { return AbstractTranslator::GetElementPath() + String("_layers"); }

MaterialInfoRecord MaterialStackTranslator::FillLayerInfo(AbstractTranslator* input) {
  MaterialInfoRecord info;
  if (input) input->FillMaterialInfo(&info);
  return info;
}

void MaterialStackTranslator::Init() {
  for (MaterialInfoRecord& info : _layerInfos)
    if (info.translator) info.translator->RefreshElement();
  _layerInfos.clear();
  for (AbstractTranslator* input : _inputs) {
    // The record is added before the null test, so _layerInfos[i] belongs to _inputs[i] even when
    // an input is null. Export and ComputeDirtyFlags index both lists together.
    _layerInfos.emplace_back();
    if (!input) continue;
    MaterialInfoRecord& info = _layerInfos.back();
    info = FillLayerInfo(input);
    AbstractTranslator* acquired = info.element ? AcquireLinkedTranslator(info.element, false) : nullptr;
    // A translator filled in by the material wins over the acquired one. This holds for null too:
    // with translatorGiven set and no translator, the acquired one is not used as the mask.
    if (!info.translatorGiven) info.translator = acquired;
    BaseList2D* inputElement = input->GetElement();
    if (!inputElement || inputElement->GetType() != Ttexture) continue;
    // A texture tag's layer is masked by the tag's own projection and tiling: a private
    // tag translator passes the material's mask through (or outputs white as coverage).
    AbstractTranslator* created = CreateTranslator(inputElement, GetRenderContext(), true);
    if (!created) continue;
    if (!created->IsA("AbstractTagTranslator")) {
      created->ReleaseLinks(false);
      delete created;
      continue;
    }
    auto* tagTranslator = static_cast<AbstractTagTranslator*>(created);
    tagTranslator->SetRegistered(false);
    if (info.translator)
      tagTranslator->SetInput(info.translator, info.component);
    else
      tagTranslator->SetMaskMode(true);
    tagTranslator->SetRgbaOutput(false);
    AddLink(tagTranslator, true);
    info.translator = tagTranslator;
    info.translatorGiven = true;
    // The component was handed to the tag translator together with its input. If it stayed here,
    // Export would apply it a second time, to the tag's own output.
    info.component.clear();
  }
}

void MaterialStackTranslator::Export(Int32 step) {
  (void)step;
  OtNode* node = GetNode();
  if (!node) return;
  // Runs over all eight slots, not just the used ones: with three inputs, slots 4 to 8 are
  // unlinked and get mix 0.
  for (size_t n = 1; n <= kMaxLayers; ++n) {
    const std::string input = Numbered("input", n);
    const std::string mix = Numbered("mix", n);
    if (n <= _inputs.size()) {
      AbstractTranslator* source = _inputs[n - 1];
      LinkTranslatorOutput(source, "", input.c_str());
      OxNodeSetFlt(node, OtString(mix.c_str()), source ? 1.0f : 0.0f);
    } else {
      LinkNodeOutput(nullptr, "", node, input.c_str());
      OxNodeSetFlt(node, OtString(mix.c_str()), 0.0f);
    }
    if (n <= _layerInfos.size()) {
      const MaterialInfoRecord& info = _layerInfos[n - 1];
      AbstractTranslator* mask = info.translator;
      if (!mask) {
        LinkNodeOutput(nullptr, "", node, mix.c_str());
      } else {
        OtNode* maskNode = mask->GetNode();
        // A record with useAlpha falls back to its named component when the mask node's output is
        // not RGBA. A mask that has no node counts as RGBA.
        const bool rgba = !maskNode || OxNodeEntryGetOutputType(OxNodeGetNodeEntry(maskNode)) == OX_TYPE_RGBA;
        const std::string output = info.useAlpha && rgba ? std::string("a") : info.component;
        LinkTranslatorOutput(mask, output.c_str(), mix.c_str());
      }
    }
    if (!_shaderMode) {
      OxNodeSetInt(node, OtString(Numbered("operation", n).c_str()), 0);
      OxNodeSetInt(node, OtString(Numbered("alpha_operation", n).c_str()), 0);
    }
  }
}

void MaterialStackTranslator::ComputeDirtyFlags() {
  // Data and shading, as a shader reports an edit: the shapes that use the stack test it for
  // kDirtySelection.
  constexpr Int32 kChanged = kDirtyData | kDirtySelection;
  Int32 dirty = GetDirtyFlags() < 0 ? 0 : GetDirtyFlags();
  for (AbstractTranslator* input : _inputs)
    if (input && (input->NeedsRebuild() || input->IsDirty())) dirty |= kChanged;
  if (!(dirty & kDirtyData)) {
    for (size_t i = 0; i < _inputs.size() && i < _layerInfos.size(); ++i) {
      const MaterialInfoRecord fresh = FillLayerInfo(_inputs[i]);
      // Works on a copy, because unwrapping the tag mask below must not alter the record Export
      // reads. For a mask wrapped with component "r" the stored component is empty, and the tag's
      // input gives "r" back for the comparison.
      MaterialInfoRecord stored = _layerInfos[i];
      // A private texture-tag mask stands for what it was given.
      if (stored.translator && stored.translator->IsA("AbstractTagTranslator")) {
        AbstractTranslator* given = nullptr;
        std::string output;
        static_cast<AbstractTagTranslator*>(stored.translator)->GetInput(given, output);
        stored.translator = given;
        stored.component = output;
      }
      if (fresh.element != stored.element || fresh.useAlpha != stored.useAlpha || fresh.component != stored.component) {
        dirty |= kChanged;
        break;
      }
    }
  }
  if (!(dirty & kDirtyData))
    for (const MaterialInfoRecord& info : _layerInfos)
      if (info.translator && (info.translator->NeedsRebuild() || info.translator->IsDirty())) dirty |= kChanged;
  SetDirtyFlags(dirty);
}
