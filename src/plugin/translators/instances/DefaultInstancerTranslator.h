// Objects of other plug-ins marked as instancers (Int32 128974629 under 900000000) → one
// renderer "instancer" node. The object answers three requests (host message 9): 1058 the
// instance count, 1059 the prototype of each instance, 1060 the per-instance data of a
// motion key (matrices, visibility, self_shadows, opaque, matte, display colours). The
// arrays it answers with are made with the array form of new and pass to this translator.
// A key whose answer holds fewer values than there are instances is skipped (its buffers
// freed) with one warning per export.
#pragma once
#include "plugin/translators/instances/AbstractInstancerTranslator.h"

class DefaultInstancerTranslator : public AbstractInstancerTranslator {
public:
  DefaultInstancerTranslator(BaseList2D* element, RenderContext* context);

  void PrepareMotionKeys(Int32 keyCount) override;
  Int32 GetInstanceCount() override;
  BaseObject** GetInstancePrototypes() override;
  std::unique_ptr<OstrelInstanceProperties> GetInstanceProperties(Int32 key) override;

private:
  bool _shortAnswerWarned = false;
};
