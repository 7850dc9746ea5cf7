// Layers: elements of a document's layer tree that switch groups of objects, tags and
// materials on and off in the editor and in rendering.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_baselist.h"
#include "c4d_math.h"

// Element type of layers.
enum : Int32 { Olayer = 100004801 };
// Data-container id of an element's layer link.
enum : Int32 { ID_LAYER_LINK = 8 };

// The switches of a layer.
struct LayerData {
  Bool solo = false;
  Bool view = true;
  Bool render = true;
  Bool manager = true;
  Bool locked = false;
  Bool generators = true;
  Bool deformers = true;
  Bool expressions = true;
  Bool animation = true;
  Vector color{0.5, 0.5, 0.5};
};

class LayerObject : public BaseList2D {
public:
  static LayerObject* Alloc();
  static void Free(LayerObject*& layer);

  LayerObject* GetNext() const { return static_cast<LayerObject*>(_next); }
  LayerObject* GetUp() const { return static_cast<LayerObject*>(_up); }
  LayerObject* GetDown() const { return static_cast<LayerObject*>(_down); }

  const LayerData& GetRawLayerData() const { return _layer; }
  void SetLayerData(const LayerData& data);

  // The switches in force: a parent layer that is off switches its children off too.
  const LayerData& GetEffectiveLayerData() const;

protected:
  explicit LayerObject(Int32 type) : BaseList2D(type, Olayer) {}
  C4DAtom* MakeEmptyCopy() const override;
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  LayerData _layer;
  mutable LayerData _effective;
};

// The layer an element is assigned to, when that layer belongs to the document (or, without
// a document, wherever it lives); null when the element is on no layer.
LayerObject* GetLayerObject(const BaseList2D* element, const BaseDocument* doc);
void SetLayerObject(BaseList2D* element, LayerObject* layer);
// The element's layer switches: the raw ones of its layer, or the effective ones in which a
// parent layer that is switched off switches its child layers off too. Null when the element
// is on no layer.
const LayerData* GetLayerData(const BaseList2D* element, const BaseDocument* doc, Bool rawdata = false);
#pragma GCC visibility pop
