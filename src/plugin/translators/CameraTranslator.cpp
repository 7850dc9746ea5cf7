/*
 * Keeps no state beyond the base translator's and reports a null node entry.
 */
#include "plugin/translators/CameraTranslator.h"

CameraTranslator::CameraTranslator(BaseList2D* element, RenderContext* context) : AbstractTranslator("CameraTranslator", element, context) {}

const char* CameraTranslator::GetNodeEntryName() { return nullptr; }
