// The record a material translator fills for the layered material of an object
// (FillMaterialInfo): which element's node mixes the layer in, and how its mask is taken.
// The layered material clears the record, hands it to the layer's material translator and
// then reads it; a translator that has nothing to say leaves it cleared, so the layer's
// mask input stays unlinked.
#pragma once
#include <string>

class AbstractTranslator;
class BaseList2D;

struct MaterialInfoRecord {
  BaseList2D* element = nullptr;  // whose node feeds the layer's mask; the layered material acquires its translator
  bool useAlpha = false;          // the mask is the "a" component of that node's RGBA output
  bool translatorGiven = false;   // use `translator` as filled in, instead of the element's translator
  AbstractTranslator* translator = nullptr;
  std::string component;          // output component of the mask when useAlpha does not apply; empty: the whole output
};
