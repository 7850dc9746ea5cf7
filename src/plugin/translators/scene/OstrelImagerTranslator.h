// Imager video post (1055310) or imager shader (1055723) → the renderer imager entry whose
// name hash its setting 101 holds. Made and owned by a driver translator (one per imager of
// its chain) or by the imager-stack exporter, never by the factory; the owner links the
// chain through SetInput. With the render context's export flag the node also carries the
// host-only settings as "c4d_" user parameters, which ImportImagerNode reads back.
// Dirty state read: the framework's. No motion keys.
#pragma once
#include <string>

#include "plugin/translators/framework/AbstractTranslator.h"

class OstrelColorManager;

class OstrelImagerTranslator : public AbstractTranslator {
public:
  OstrelImagerTranslator(BaseList2D* imager, RenderContext* context);

  // The imager feeding this one (null for the first of a chain); not owned.
  void SetInput(AbstractTranslator* input) { _input = input; }
  AbstractTranslator* GetInput() const { return _input; }

  // Fills a fresh host imager from a renderer imager node of a loaded scene file.
  static void ImportImagerNode(const OtNode* node, BaseList2D* imager, BaseDocument* doc,
                               OstrelColorManager* colorManager, Float unitScale);

  // The imager's own switch goes to "enable"; the translator itself is always on.
  bool IsEnabled() override { return true; }
  TranslatorUtil* GetTranslatorUtil() override;
  // The entry the imager registry holds for setting 101; empty when it holds none.
  const char* GetNodeEntryName() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;

private:
  void ExportKindParameters(OtNode* node, BaseShader* shader, Int32 kind);
  void ExportLightMixer(OtNode* node, BaseShader* shader);
  void ExportUserData(OtNode* node, BaseShader* shader, Int32 kind);

  AbstractTranslator* _input = nullptr;
  std::string _entryName;
};

// A curve of host spline data (custom type 1009060) as the four arrays "<base>_position",
// "_value", "_interpolation" and, with tangents, "_tangent": sampled at samples + 1 points
// from 0 to 1, or its knots as they are when samples is below 1.
void ExportSplineArrays(const BaseContainer* settings, Int32 hostId, OtNode* node, const std::string& base,
                        Int32 samples, bool withTangents);
// The reverse: rebuilds the curve from the "c4d_" arrays, else from the renderer's own.
void ImportSplineArrays(BaseContainer* settings, Int32 hostId, const OtNode* node, const std::string& base);
