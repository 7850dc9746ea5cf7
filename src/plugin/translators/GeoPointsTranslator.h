// The points of a polygon object that carries a mesh-particles tag (1036721), rendered as
// particles or as instances of shapes: one per tag, made, named ("<mesh>|points") and linked
// by the polygon mesh's translator, which then makes no mesh of its own.
//
// Here only what the polygon mesh relies on: construction on (polygon object, tag), the
// "points in groups of four encode matrices" switch of matrix objects (1018545), and the
// children it does not export itself. The points and instance export itself waits for the
// particle translators; until then the translator makes no node.
#pragma once
#include "plugin/translators/AbstractGeometryTranslator.h"

class GeoPointsTranslator : public AbstractGeometryTranslator {
public:
  GeoPointsTranslator(BaseObject* geometry, BaseTag* tag, RenderContext* context);

  const char* GetNodeEntryName() override { return ""; }
  BaseTag* GetParticlesTag() const { return _tag; }
  void SetPointQuadruples(bool on) { _pointQuadruples = on; }
  bool HasPointQuadruples() const { return _pointQuadruples; }

private:
  BaseTag* _tag;  // not owned
  bool _pointQuadruples = false;
};
