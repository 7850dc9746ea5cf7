// Matrices and motion keys: the host global matrix of the translator's object, written
// key by key into the node's "matrix" array (z mirrored, offsets in renderer units).
#include "c4d_baseobject.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"

bool AbstractTranslator::IsMotionBlurred() { return _context && _context->IsMotionBlurEnabledAt(); }

bool AbstractTranslator::GetRenderSetting(Int32 id) { return _context && _context->GetVideoPostSettingAt(id); }

Matrix AbstractTranslator::GetGlobalMatrix() {
  BaseList2D* object = _overrideObject ? _overrideObject : _element;
  if (!object || !object->IsInstanceOf(Obase)) return Matrix();
  Matrix m = static_cast<BaseObject*>(object)->GetMg();
  // Objects with a scale of their own (instances, procedurals, volumes) scale the axes;
  // the position stays in document units.
  const Float scale = GetUnitScale();
  if (scale != 1.0) {
    m.v1 *= scale;
    m.v2 *= scale;
    m.v3 *= scale;
  }
  return m;
}

void AbstractTranslator::ExportMatrix(const Matrix& hostMatrix, Int32 key) {
  if (_node) ExportMatrixKey(hostMatrix, key);
}

void AbstractTranslator::GetStepMatrix(Int32 key) { ExportMatrix(GetGlobalMatrix(), key); }

void AbstractTranslator::ExportMatrixKey(const Matrix& hostMatrix, Int32 key) {
  static const OtString kMatrix(ParamNames::kMatrix);
  OtMatrix m;
  ConvertMatrixToOx(hostMatrix, m, true, _context ? _context->GetUnitScale() : 1.0);
  OtArray* array = OxNodeGetArray(_node, kMatrix);
  if (array && key >= 0) {
    OxArraySetMtx(array, static_cast<uint32_t>(key), m);
    // Later keys get this key's position with zero axes until their own step writes them.
    if (_context && _context->HasMotionSteps()) {
      OtMatrix later;
      later[3][0] = m[3][0];
      later[3][1] = m[3][1];
      later[3][2] = m[3][2];
      later[3][3] = 1.0f;
      const uint32_t keys = OxArrayGetNumKeys(array);
      for (uint32_t k = static_cast<uint32_t>(key) + 1; k < keys; ++k) OxArraySetMtx(array, k, later);
    }
  }
  _snapshotMatrix = hostMatrix;
}
