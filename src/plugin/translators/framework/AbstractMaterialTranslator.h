// Base of every translator that stands for a host material. A material translator stands
// for a graph of renderer shader nodes and presents two of them to the rest of the render:
// - GetNode: the surface node that shapes link as their "shader";
// - GetRootShaderTranslator: the translator of the displacement shader, whose node shapes
//   take as "disp_map" (null: no displacement from this material).
// Users recognise a material translator by IsA("AbstractMaterialTranslator").
//
// Init of a concrete class does its own work first and ends with this base's Init, so that
// FindRootShader runs once the shader translators exist; Relink repeats the whole Init.
// The root shader translator is not owned: it lives in the render's translation graph.
#pragma once
#include "plugin/translators/framework/AbstractTranslator.h"

class BaseMaterial;

class AbstractMaterialTranslator : public AbstractTranslator {
public:
  AbstractMaterialTranslator(const char* className, BaseList2D* material, RenderContext* context);

  // The base Init, then FindRootShader.
  void Init() override;
  // The shader translators' util: materials read node-entry metadata as shaders do.
  TranslatorUtil* GetTranslatorUtil() override;
  void PrepareMotionKeys(Int32 keyCount) override;
  void Export(Int32 step) override;

  // Finds the material's displacement shader translator and stores it; none here.
  virtual void FindRootShader() {}

  BaseMaterial* GetMaterial() const;
  // Relinks first when the links are stale (so the root shader is found anew).
  AbstractTranslator* GetRootShaderTranslator();

protected:
  AbstractTranslator* _rootShaderTranslator = nullptr;
};

// The translator of a host material in the job when it is a material translator; null
// otherwise.
AbstractMaterialTranslator* FindMaterialTranslator(RenderContext* context, BaseList2D* material);
