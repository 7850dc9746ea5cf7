/*
 * Joins two material translators into one node: on export each side's output is linked to its
 * input, or the default shader when that side is absent, and a pending change on either side marks
 * this translator dirty.
 */
#include "plugin/translators/materials/TwoSidedMatTranslator.h"

TwoSidedMatTranslator::TwoSidedMatTranslator(AbstractTranslator* owner, AbstractTranslator* front,
                                             AbstractTranslator* back, BaseList2D* element, RenderContext* context)
    : AbstractTranslator("TwoSidedMatTranslator", element, context), _owner(owner), _front(front), _back(back) {}

String TwoSidedMatTranslator::GetElementPath() { return AbstractTranslator::GetElementPath() + String("_twosided"); }

void TwoSidedMatTranslator::LinkSide(AbstractTranslator* side, const char* input) {
  if (side) {
    LinkTranslatorOutput(side, "", input);
    return;
  }
  LinkNodeOutput(_owner ? _owner->AssignDefaultShader() : AssignDefaultShader(), "", GetNode(), input);
}

void TwoSidedMatTranslator::Export(Int32 step) {
  (void)step;
  if (!GetNode()) return;
  LinkSide(_front, "front");
  LinkSide(_back, "back");
}

void TwoSidedMatTranslator::ComputeDirtyFlags() {
  // Negative flags count as none, since -1 has every bit set and would pass for all changes at
  // once.
  Int32 dirty = GetDirtyFlags() < 0 ? 0 : GetDirtyFlags();
  for (AbstractTranslator* side : {_front, _back})
    if (side && (side->NeedsRebuild() || side->IsDirty())) dirty |= kDirtyData | kDirtySelection;
  SetDirtyFlags(dirty);
}
