// Forwarding translators of external modules: a framework translator of the base class
// that fits a module object's kind, handing the module's operations to the object and
// keeping the framework's behaviour for everything else.
//
// | kind | class | base |
// | 0 generic | ThirdPartyTranslator | AbstractTranslator |
// | 1 geometry | ThirdPartyGeometryTranslator | AbstractGeometryTranslator |
// | 2 instancer | ThirdPartyInstancerTranslator | AbstractInstancerTranslator |
// | 3 object generator | ThirdPartyObjectGeneratorTranslator | ObjectGeneratorTranslator |
// | 4 material | ThirdPartyMaterialTranslator | AbstractMaterialTranslator |
//
// Handed to the module: IsEnabled, Init (the module lists elements to link; unless it says
// it handled Init the base's Init runs too), GetGlobalMatrix, StoreDirtySnapshot,
// ComputeDirtyFlags (a non-zero answer is added to the dirty flags), GetNodeEntryName,
// PrepareMotionKeys, Export; for instancers also the instance count, objects and data; for
// generators CanCreateChildren. The base implementations (ThirdPartyAdapter) let the module
// run the base class's own operation.
//
// Ownership: the translator owns its module object and deletes it, through the object's own
// virtual destructor, before the base class is destroyed.
#pragma once
#include <memory>
#include <utility>

#include "api/tamrik_lib.h"
#include "plugin/translators/instances/AbstractInstancerTranslator.h"
#include "plugin/translators/framework/AbstractMaterialTranslator.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"

// The module object of a forwarding translator and the translator that contains it.
class ThirdPartyTranslatorImpl {
public:
  ThirdPartyTranslatorImpl() = default;
  virtual ~ThirdPartyTranslatorImpl();
  ThirdPartyTranslatorImpl(const ThirdPartyTranslatorImpl&) = delete;
  ThirdPartyTranslatorImpl& operator=(const ThirdPartyTranslatorImpl&) = delete;

  AbstractTranslator* owner = nullptr;
  tamrik_lib::BaseTranslator* object = nullptr;  // owned
};

// What the interface's services reach of a forwarding translator: the base class's own
// operations, called directly.
class ThirdPartyAdapter {
public:
  virtual ~ThirdPartyAdapter() = default;
  virtual AbstractTranslator* AsTranslator() = 0;
  virtual bool BaseIsEnabled() = 0;
  virtual Matrix BaseGetGlobalMatrix() = 0;
  // Merges the base's dirty bits into the dirty flags and returns the flags.
  virtual Int32 BaseComputeDirtyFlags() = 0;
  virtual void BaseStoreDirtySnapshot() = 0;
  virtual void BasePrepareMotionKeys(Int32 keyCount) = 0;
  virtual void BaseExport(Int32 step) = 0;
  // Takes the module object: it learns its translator, and its name (when it has one)
  // becomes the translator's most derived class name.
  virtual void Adopt(tamrik_lib::BaseTranslator* object) = 0;
};

template <class Base>
class ThirdPartyForwarding : public Base, public ThirdPartyAdapter {
public:
  template <class... Args>
  explicit ThirdPartyForwarding(Args&&... args) : Base(std::forward<Args>(args)...) {}

  bool IsEnabled() override { return _impl.object->IsEnabled(); }
  void Init() override;
  Matrix GetGlobalMatrix() override { return _impl.object->GetGlobalMatrix(); }
  void StoreDirtySnapshot() override { _impl.object->StoreDirtySnapshot(); }
  void ComputeDirtyFlags() override {
    const Int32 bits = _impl.object->ComputeDirtyFlags();
    if (bits != 0) this->SetDirtyFlags(this->GetDirtyFlags() | bits);
  }
  const char* GetNodeEntryName() override { return _impl.object->GetNodeEntryName(); }
  void PrepareMotionKeys(Int32 keyCount) override { _impl.object->PrepareMotionKeys(keyCount); }
  void Export(Int32 step) override { _impl.object->Export(step); }

  AbstractTranslator* AsTranslator() override { return this; }
  bool BaseIsEnabled() override { return Base::IsEnabled(); }
  Matrix BaseGetGlobalMatrix() override { return Base::GetGlobalMatrix(); }
  Int32 BaseComputeDirtyFlags() override {
    Base::ComputeDirtyFlags();
    return this->GetDirtyFlags();
  }
  void BaseStoreDirtySnapshot() override { Base::StoreDirtySnapshot(); }
  void BasePrepareMotionKeys(Int32 keyCount) override { Base::PrepareMotionKeys(keyCount); }
  void BaseExport(Int32 step) override { Base::Export(step); }
  void Adopt(tamrik_lib::BaseTranslator* object) override;

  tamrik_lib::BaseTranslator* GetModuleObject() const { return _impl.object; }

protected:
  // Last member: destroyed (and the module object with it) before the base.
  ThirdPartyTranslatorImpl _impl;
};

class ThirdPartyTranslator : public ThirdPartyForwarding<AbstractTranslator> {
public:
  ThirdPartyTranslator(BaseList2D* element, RenderContext* context);
};

class ThirdPartyGeometryTranslator : public ThirdPartyForwarding<AbstractGeometryTranslator> {
public:
  ThirdPartyGeometryTranslator(BaseList2D* element, RenderContext* context);
};

class ThirdPartyInstancerTranslator : public ThirdPartyForwarding<AbstractInstancerTranslator> {
public:
  ThirdPartyInstancerTranslator(BaseList2D* element, RenderContext* context);
  Int32 GetInstanceCount() override { return _impl.object->GetInstanceCount(); }
  BaseObject** GetInstancePrototypes() override { return _impl.object->GetInstanceObjects(); }
  // The module's instance data for the step as instance properties: the matrices, then
  // "visibility", "self_shadows", "opaque", "matte" and "display_color" when given.
  std::unique_ptr<OstrelInstanceProperties> GetInstanceProperties(Int32 step) override;
};

class ThirdPartyObjectGeneratorTranslator : public ThirdPartyForwarding<ObjectGeneratorTranslator> {
public:
  ThirdPartyObjectGeneratorTranslator(BaseList2D* element, RenderContext* context);
  bool CanCreateChildren() override { return _impl.object->CanCreateChildren(); }
};

class ThirdPartyMaterialTranslator : public ThirdPartyForwarding<AbstractMaterialTranslator> {
public:
  ThirdPartyMaterialTranslator(BaseList2D* element, RenderContext* context);
};

// The translator factory of every external module; the user data is the kept copy of the
// module's registration. Makes the module's object for the element and wraps it by its
// kind; null when the module declines, the kind is unknown or the element is not of the
// kind's host type (an error is logged for the last). A module object that is not adopted
// is deleted through its own virtual destructor.
AbstractTranslator* ThirdPartyTranslatorFactory(BaseList2D* element, RenderContext* context, void* userData);
