/*
 * Gets instances from any host object that answers three request messages: one for the count, one
 * for the prototypes and one for the data of a motion key. The answers feed the base class, which
 * gathers the prototypes in Init and asks for properties at each exported step. Because the count
 * and the data come from separate requests, the data is checked against the instances already
 * gathered before it is used.
 */
#include "plugin/translators/instances/DefaultInstancerTranslator.h"

#include "c4d_basecontainer.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/translators/geometry/OstrelInstanceProperties.h"
#include "plugin/translators/geometry/OstrelInstancer.h"
#include "plugin/util/logging/Logging.h"

namespace {

enum : Int32 {
  kRequestInstanceCount = 1058,
  kRequestPrototypes = 1059,
  kRequestInstanceData = 1060,
};

// The answered buffers of a kRequestInstanceData request: entry, property name and kind.
struct AnswerBuffer {
  Int32 entry;
  const char* name;
  Int32 type;
};
// Adding a row is enough to read another property; matrices stay out because they go through
// SetMatrices.
constexpr AnswerBuffer kAnswerBuffers[] = {
    {2, "visibility", InstancePropertyType::Byte},     {3, "self_shadows", InstancePropertyType::Bool},
    {4, "opaque", InstancePropertyType::Bool},         {5, "matte", InstancePropertyType::Bool},
    {6, "display_color", InstancePropertyType::HostColor},
};
constexpr Int32 kMatricesEntry = 1;

// A request with the protocol's first argument set.
OstrelRequest MakeRequest(Int32 code) {
  OstrelRequest request(code);
  request.Data().SetInt32(OSTREL_REQUEST_ARG1, 1);
  return request;
}

}  // namespace

DefaultInstancerTranslator::DefaultInstancerTranslator(BaseList2D* element, RenderContext* context)
    : AbstractInstancerTranslator("DefaultInstancerTranslator", element, context) {}

void DefaultInstancerTranslator::PrepareMotionKeys(Int32 keyCount) {
  AbstractInstancerTranslator::PrepareMotionKeys(keyCount);
  // Cleared here so that a short answer is reported once per preparation: three short keys in a
  // row give one warning, not three.
  _shortAnswerWarned = false;
}

Int32 DefaultInstancerTranslator::GetInstanceCount() {
  BaseList2D* element = GetElement();
  if (!element) return 0;
  OstrelRequest request = MakeRequest(kRequestInstanceCount);
  request.Send(element);
  // An object that does not answer leaves the default, 0 instances.
  return request.Data().GetInt32(OSTREL_REQUEST_ANSWER1, 0);
}

BaseObject** DefaultInstancerTranslator::GetInstancePrototypes() {
  BaseList2D* element = GetElement();
  if (!element) return nullptr;
  OstrelRequest request = MakeRequest(kRequestPrototypes);
  request.Send(element);
  // The array passes to the caller, which releases it with delete[], as Init of the base does.
  return static_cast<BaseObject**>(request.Data().GetVoid(OSTREL_REQUEST_ANSWER2));
}

std::unique_ptr<OstrelInstanceProperties> DefaultInstancerTranslator::GetInstanceProperties(Int32 key) {
  auto properties = std::make_unique<OstrelInstanceProperties>();
  BaseList2D* element = GetElement();
  if (!element) return properties;
  OstrelRequest request = MakeRequest(kRequestInstanceData);
  request.Data().SetInt32(OSTREL_REQUEST_ARG2, key);
  request.Send(element);
  const BaseContainer* buffers = request.Data().GetContainerInstance(OSTREL_REQUEST_ANSWER2);
  // An object that answers no container gives an empty set, without a warning.
  if (!buffers) return properties;
  const Int32 answered = request.Data().GetInt32(OSTREL_REQUEST_ANSWER1, 0);
  // A negative answer becomes 0 before the cast, since -1 as unsigned would be 4294967295 values.
  const UInt32 count = answered > 0 ? static_cast<UInt32>(answered) : 0;

  // The set adopts every buffer at once, so that each is freed whatever happens next.
  auto* matrices = static_cast<Matrix*>(buffers->GetVoid(kMatricesEntry));
  if (matrices) properties->SetMatrices(count, matrices);
  for (const AnswerBuffer& buffer : kAnswerBuffers)
    if (void* data = buffers->GetVoid(buffer.entry)) properties->AddArrayWithData(buffer.name, count, buffer.type, data);

  // Values are read by instance index: an answer shorter than the instances gathered would be
  // read past its end.
  const Int32 instances = GetInstancer()->GetInstanceCount();
  // Measured against the instancer's gathered count, not a new request, as that is how many will
  // be read. With 10 instances an answer of 12 passes and one of 8 drops the key.
  if (answered < instances) {
    if (!_shortAnswerWarned) {
      RendererLogWarning("%s: instance data of key %d holds %d values for %d instances, key skipped",
                         GetElementName().GetUtf8().c_str(), key, answered, instances);
      _shortAnswerWarned = true;
    }
    // A fresh empty set replaces the filled one, which is destroyed on return together with the
    // buffers it adopted.
    return std::make_unique<OstrelInstanceProperties>();
  }
  return properties;
}
