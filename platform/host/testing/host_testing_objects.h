// Test controls of host objects.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_types.h"

class BaseDocument;
class BaseObject;

namespace hosttest {
// The host's material marking (MSG_MARK_MATERIALS with null data), as before a render: sent to every
// object of the document and to every tag of each, depth first, then to every material and
// everything below it (the nodes of a material's network).
void MarkDocumentMaterials(BaseDocument* doc);
// How many messages asked Alembic objects to prepare a copy for rendering.
Int32 AlembicPrepareMessageCount();
void ResetAlembicPrepareMessages();
// The camera's stereoscopic eye query fails for that eye until ResetStereoEyes.
void FailStereoEye(const BaseObject* camera, Int32 index);
void ResetStereoEyes();
}  // namespace hosttest
#pragma GCC visibility pop
