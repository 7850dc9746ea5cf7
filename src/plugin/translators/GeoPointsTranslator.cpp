/*
 * Gives the polygon object to the geometry base and keeps just the tag pointer.
 */
#include "plugin/translators/GeoPointsTranslator.h"

#include "c4d_baseobject.h"

GeoPointsTranslator::GeoPointsTranslator(BaseObject* geometry, BaseTag* tag, RenderContext* context)
    : AbstractGeometryTranslator("GeoPointsTranslator", geometry, context), _tag(tag) {}
