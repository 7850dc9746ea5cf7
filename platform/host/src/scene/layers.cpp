/*
 * Creates, copies and frees layers, works out a layer's switches together with those of the layers
 * above it, and ties elements to layers. The tie is a link in the element's own container, so
 * GetLayerData resolves that link first and then hands out either the raw or the combined data of
 * the layer it finds.
 */
#include "c4d_layers.h"

#include "c4d_basedocument.h"

LayerObject* LayerObject::Alloc() { return new LayerObject(Olayer); }

void LayerObject::Free(LayerObject*& layer) {
  if (!layer) return;
  layer->Remove();
  delete layer;
  layer = nullptr;
}

void LayerObject::SetLayerData(const LayerData& data) {
  _layer = data;
  SetDirty(DIRTYFLAGS_DATA);
}

// A switch such as view stays on only if it is on in this layer and in each one above it, while
// locked is on as soon as one of them is locked. The result is kept in _effective, so the returned
// reference changes with the next call on the same layer.
const LayerData& LayerObject::GetEffectiveLayerData() const {
  _effective = _layer;
  for (const LayerObject* up = GetUp(); up; up = up->GetUp()) {
    const LayerData& parent = up->_layer;
    _effective.view = _effective.view && parent.view;
    _effective.render = _effective.render && parent.render;
    _effective.manager = _effective.manager && parent.manager;
    _effective.locked = _effective.locked || parent.locked;
    _effective.generators = _effective.generators && parent.generators;
    _effective.deformers = _effective.deformers && parent.deformers;
    _effective.expressions = _effective.expressions && parent.expressions;
    _effective.animation = _effective.animation && parent.animation;
  }
  return _effective;
}

C4DAtom* LayerObject::MakeEmptyCopy() const { return new LayerObject(_type); }

Bool LayerObject::CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const {
  if (!BaseList2D::CopyInto(dest, flags, trans)) return false;
  static_cast<LayerObject*>(dest)->_layer = _layer;
  return true;
}

LayerObject* GetLayerObject(const BaseList2D* element, const BaseDocument* doc) {
  if (!element) return nullptr;
  BaseList2D* layer = element->GetDataInstance()->GetLink(ID_LAYER_LINK, doc, Olayer);
  return static_cast<LayerObject*>(layer);
}

void SetLayerObject(BaseList2D* element, LayerObject* layer) {
  if (!element) return;
  // A null layer removes the entry rather than storing an empty link.
  if (layer) element->GetDataInstance()->SetLink(ID_LAYER_LINK, layer);
  else element->GetDataInstance()->RemoveData(ID_LAYER_LINK);
  element->SetDirty(DIRTYFLAGS_DATA);
}

const LayerData* GetLayerData(const BaseList2D* element, const BaseDocument* doc, Bool rawdata) {
  const LayerObject* layer = GetLayerObject(element, doc);
  if (!layer) return nullptr;
  return rawdata ? &layer->GetRawLayerData() : &layer->GetEffectiveLayerData();
}
