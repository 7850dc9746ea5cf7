// The base of the translators whose element is a host tag (texture, custom-AOV and
// object-mask tags). It follows its tag when the tag's object is replaced (undo, a rebuilt
// generator cache): the tag is found again on the object now at the owner link, as the n-th
// tag of its type. A change of the owner's cache marks the translator dirty (kDirtyMatrix)
// when the tag lives in a generator cache.
//
// The operations through which a shape feeds a tag translator: an input whose node replaces
// the material's (GetInput / SetInput), the RGBA-output switch and the mask mode.
#pragma once
#include <string>

#include "plugin/translators/framework/AbstractTranslator.h"

class AbstractTagTranslator : public AbstractTranslator {
public:
  AbstractTagTranslator(const char* className, BaseList2D* tag, RenderContext* context);
  ~AbstractTagTranslator() override;

  bool RefreshElement() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;

  // The translator (and its output, empty for the whole output) whose node feeds the tag's
  // translator instead of the material's; none by default.
  virtual void GetInput(AbstractTranslator*& translator, std::string& output) {
    (void)translator;
    (void)output;
  }
  virtual void SetInput(AbstractTranslator* translator, const std::string& output) {
    (void)translator;
    (void)output;
  }
  // False: the texture-tag translator makes its RGBA entry.
  virtual void SetRgbaOutput(bool on) { _rgbaOutput = on; }
  // True: the texture-tag translator outputs white instead of its input (a coverage mask).
  virtual void SetMaskMode(bool on) { _maskMode = on; }
  bool IsRgbaOutput() const { return _rgbaOutput; }
  bool IsMaskMode() const { return _maskMode; }

  BaseObject* GetOwnerObject() const { return _owner; }
  Int32 GetTagIndex() const { return _tagIndex; }
  Int32 GetTagType() const { return _tagType; }

private:
  bool _rgbaOutput = true;
  UInt32 _ownerCacheDirty = 0;
  bool _maskMode = false;
  BaseObject* _owner = nullptr;  // not owned
  BaseLink* _ownerLink = nullptr;  // owned
  Int32 _tagIndex = 0;
  Int32 _tagType = 0;
  bool _noDocument = false;
};
