// A shape whose texture tags shade its two sides apart: a "two_sided" node with the front
// and back shadings linked into "front" and "back" (the default shader for a missing side).
// Made by a geometry translator, linked to it and kept out of the graph's element map. Dirty
// state: kDirtyData | kDirtyMatrix when a side changed. No motion keys.
#pragma once
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class TwoSidedMatTranslator : public AbstractTranslator {
public:
  TwoSidedMatTranslator(AbstractTranslator* owner, AbstractTranslator* front, AbstractTranslator* back,
                        BaseList2D* element, RenderContext* context);

  String GetElementPath() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return EntryNames::kTwoSided; }
  void PrepareMotionKeys(Int32 keyCount) override { (void)keyCount; }
  void Export(Int32 step) override;

  bool Matches(const AbstractTranslator* front, const AbstractTranslator* back) const {
    return front == _front && back == _back;
  }
  AbstractTranslator* GetFront() const { return _front; }
  AbstractTranslator* GetBack() const { return _back; }

private:
  void LinkSide(AbstractTranslator* side, const char* input);

  AbstractTranslator* _owner;  // not owned; gives the default shader
  AbstractTranslator* _front;  // not owned
  AbstractTranslator* _back;   // not owned
};
