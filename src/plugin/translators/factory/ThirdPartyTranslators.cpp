/*
 * Wraps the object an external module makes for a host element in a framework translator whose
 * base class fits the object's kind. The factory at the end of the file asks the module for the
 * object, tests the element against the kind, constructs the matching wrapper and passes the
 * object in through Adopt. The wrapper's forwarded operations use that object without a null test,
 * so Adopt has to run before any of them.
 */
#include "plugin/translators/factory/ThirdPartyTranslators.h"

#include <string>

#include "plugin/translators/geometry/OstrelInstanceProperties.h"
#include "plugin/util/logging/Logging.h"

// The object pointer stays null until Adopt, and deleting null does nothing, so a wrapper
// destroyed before adoption needs no special case.
ThirdPartyTranslatorImpl::~ThirdPartyTranslatorImpl() {
  // The module's own deleting destructor: the module frees what it allocated.
  delete object;
}

template <class Base>
void ThirdPartyForwarding<Base>::Init() {
  // The module runs first, because its answer decides whether the base's Init runs at all. The
  // elements it listed are linked last and in both cases, so setting handled does not drop them.
  maxon::BaseArray<BaseList2D*> elements;
  bool handled = false;
  _impl.object->Init(elements, handled);
  if (!handled) Base::Init();
  for (BaseList2D* element : elements)
    if (element) this->AcquireLinkedTranslator(element, false);
}

// Owner and object are stored before SetTranslator, so the wrapper already holds the object when
// the module is told about it. The module's name is added last: it becomes the most derived name,
// while IsA still matches the framework names added before it.
template <class Base>
void ThirdPartyForwarding<Base>::Adopt(tamrik_lib::BaseTranslator* object) {
  _impl.owner = this;
  _impl.object = object;
  object->SetTranslator(static_cast<AbstractTranslator*>(this));
  const std::string name = object->GetName().GetUtf8();
  if (!name.empty()) this->AddClassName(name.c_str());
}

ThirdPartyTranslator::ThirdPartyTranslator(BaseList2D* element, RenderContext* context)
    : ThirdPartyForwarding("ThirdPartyTranslator", element, context) {}

ThirdPartyGeometryTranslator::ThirdPartyGeometryTranslator(BaseList2D* element, RenderContext* context)
    : ThirdPartyForwarding("ThirdPartyGeometryTranslator", element, context) {}

ThirdPartyInstancerTranslator::ThirdPartyInstancerTranslator(BaseList2D* element, RenderContext* context)
    : ThirdPartyForwarding("ThirdPartyInstancerTranslator", element, context) {}

// This base's constructor takes no class name, so the name is added in the body, after the base's
// own.
ThirdPartyObjectGeneratorTranslator::ThirdPartyObjectGeneratorTranslator(BaseList2D* element, RenderContext* context)
    : ThirdPartyForwarding(element, context) {
  AddClassName("ThirdPartyObjectGeneratorTranslator");
}

ThirdPartyMaterialTranslator::ThirdPartyMaterialTranslator(BaseList2D* element, RenderContext* context)
    : ThirdPartyForwarding("ThirdPartyMaterialTranslator", element, context) {}

std::unique_ptr<OstrelInstanceProperties> ThirdPartyInstancerTranslator::GetInstanceProperties(Int32 step) {
  const Int32 count = GetInstanceCount();
  tamrik_lib::InstanceData data;
  _impl.object->GetInstanceData(&data, step);
  // A negative count from the module becomes 0, which keeps the unsigned conversion from turning
  // -1 into 4294967295 instances.
  const UInt32 n = count > 0 ? static_cast<UInt32>(count) : 0;
  auto properties = std::make_unique<OstrelInstanceProperties>();
  if (data.matrices)
    properties->SetMatrices(n, data.matrices);
  else
    properties->matrices.Reset();
  // An array the module leaves null adds no property. The others are passed with n as their
  // length, so the module has to supply one value per instance it counted.
  const auto add = [&](const char* name, Int32 type, void* values) {
    if (values) properties->AddArrayWithData(name, n, type, values);
  };
  add("visibility", InstancePropertyType::Byte, data.visibility);
  add("self_shadows", InstancePropertyType::Bool, data.selfShadows);
  add("opaque", InstancePropertyType::Bool, data.opaque);
  add("matte", InstancePropertyType::Bool, data.matte);
  add("display_color", InstancePropertyType::HostColor, data.displayColor);
  return properties;
}

// Init and Adopt are defined in this source file and not in the header, so the template is
// instantiated here for each base the wrappers use.
template class ThirdPartyForwarding<AbstractTranslator>;
template class ThirdPartyForwarding<AbstractGeometryTranslator>;
template class ThirdPartyForwarding<AbstractInstancerTranslator>;
template class ThirdPartyForwarding<ObjectGeneratorTranslator>;
template class ThirdPartyForwarding<AbstractMaterialTranslator>;

namespace {

std::string ElementName(BaseList2D* element) { return element ? element->GetName().GetUtf8() : std::string(); }

// Takes over the module object: once Adopt has stored it, the wrapper's destructor frees it. The
// caller receives the wrapper as an owning raw pointer.
template <class Translator>
AbstractTranslator* Adopted(tamrik_lib::BaseTranslator* object, BaseList2D* element, RenderContext* context) {
  auto translator = std::make_unique<Translator>(element, context);
  translator->Adopt(object);
  return translator.release();
}

}  // namespace

AbstractTranslator* ThirdPartyTranslatorFactory(BaseList2D* element, RenderContext* context, void* userData) {
  const auto* info = static_cast<const tamrik_lib::ModuleInfo*>(userData);
  if (!info || !info->factory) return nullptr;
  // Owned from here on: deleted through its own destructor unless adopted.
  std::unique_ptr<tamrik_lib::BaseTranslator> object(info->factory(element, context, info));
  if (!object) return nullptr;
  const Int32 kind = object->GetKind();
  switch (kind) {
    case tamrik_lib::kGenericTranslator:
      return Adopted<ThirdPartyTranslator>(object.release(), element, context);
    case tamrik_lib::kGeometryTranslator:
    case tamrik_lib::kInstancerTranslator:
    case tamrik_lib::kObjectGeneratorTranslator:
      // The three object kinds share this test. A null element fails it too and is logged with an
      // empty name. The module object is still held by the unique_ptr here, so returning deletes
      // it.
      if (!element || !element->IsInstanceOf(Obase)) {
        LogError("Third-party translator '%s' type is Geometry, but the C4D node '%s' is not an object",
                 object->GetName().GetUtf8().c_str(), ElementName(element).c_str());
        return nullptr;
      }
      switch (object->GetKind()) {
        case tamrik_lib::kGeometryTranslator:
          return Adopted<ThirdPartyGeometryTranslator>(object.release(), element, context);
        case tamrik_lib::kInstancerTranslator:
          return Adopted<ThirdPartyInstancerTranslator>(object.release(), element, context);
        case tamrik_lib::kObjectGeneratorTranslator:
          return Adopted<ThirdPartyObjectGeneratorTranslator>(object.release(), element, context);
        default:
          return nullptr;
      }
    case tamrik_lib::kMaterialTranslator:
      if (!element || !element->IsInstanceOf(Mbase)) {
        LogError("Third-party translator '%s' type is Material, but the C4D node '%s' is not a material",
                 object->GetName().GetUtf8().c_str(), ElementName(element).c_str());
        return nullptr;
      }
      return Adopted<ThirdPartyMaterialTranslator>(object.release(), element, context);
    // A kind outside the known ones is declined without a log entry, and the module object is
    // deleted on return.
    default:
      return nullptr;
  }
}
