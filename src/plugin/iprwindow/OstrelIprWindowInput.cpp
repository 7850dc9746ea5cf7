// The IPR window's Message slot: mouse, wheel and keys over the image, the cursor readout of
// the status line and pixel page, materials dropped onto the image, the fit on resizing and
// the split weights of the window's groups.
#include <cstdio>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_general.h"
#include "c4d_gui.h"
#include "c4d_hosttypes.h"
#include "plugin/iprwindow/IprViewMath.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/display/IPRBuffer.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/util/ids/IprEvents.h"

namespace {

// Sorts the window's messages: input goes to HandleInputMessage, drops to ReceiveMaterialDrop and
// cursor queries to ReadPixelUnder, which leaves its result in the window's members for the status
// line and the pixel page. Camera moves, object selection and focus picking need a running
// renderer; panning, zooming and the pixel menu do not. LockPixelReadout sends the window one more
// cursor message and then sets pixelInfoLocked, which makes Message skip the later ones. Messages
// that no case consumes go on to AbstractDialog::Message.
constexpr Int32 kHiddenOnShow = 1500;
constexpr Int32 kCursorX = 3;
constexpr Int32 kCursorY = 4;
constexpr Int32 kWheelStep = 200;
constexpr Int32 kKeyC = 67;
constexpr Int32 kStartStopKey = 61728;

Int32 Qualifier(const BaseContainer& msg) { return msg.GetInt32(BFM_INPUT_QUALIFIER); }

bool KeyHeld(GeDialog& dialog, Int32 key) {
  // Asks for the key's state at this moment, since a mouse message does not tell which letter or
  // digit keys are down.
  BaseContainer state;
  return dialog.GetInputState(BFM_INPUT_KEYBOARD, key, state) && state.GetInt32(BFM_INPUT_VALUE) != 0;
}

}  // namespace

// True means the input is consumed; false lets Message pass it on to the base class, which also
// happens after panning and zooming.
bool OstrelIprWindow::HandleInputMessage(const BaseContainer& msg, BaseContainer&) {
  IPRImageArea* area = GetImageArea();
  const Int32 device = msg.GetInt32(BFM_INPUT_DEVICE);
  const Int32 channel = msg.GetInt32(BFM_INPUT_CHANNEL);
  const Int32 qualifier = Qualifier(msg);
  if (device == BFM_INPUT_KEYBOARD) {
    if (qualifier == QCTRL && channel == kKeyC) {
      CopyImageToClipboard();
      return true;
    }
    if (qualifier == 0 && channel == kStartStopKey) {
      StartStop();
      return true;
    }
    return false;
  }
  if (device != BFM_INPUT_MOUSE) return false;

  const bool running = IPRenderer::GetInstance()->IsRunning();
  const bool doubleClick = msg.GetBool(BFM_INPUT_DOUBLECLICK);
  const Int32 x = msg.GetInt32(BFM_INPUT_X), y = msg.GetInt32(BFM_INPUT_Y);
  Int32 lx = x, ly = y;
  // x and y stay as delivered for panning and zooming; lx and ly, local to the area, serve picking
  // and the pixel menu.
  area->Global2Local(&lx, &ly);

  if (running && !doubleClick && qualifier == QALT) {
    switch (channel) {
      case BFM_INPUT_MOUSELEFT: OrbitCamera(msg, channel); return true;
      case BFM_INPUT_MOUSERIGHT: DollyCamera(msg, channel, 0.0f); return true;
      case BFM_INPUT_MOUSEMIDDLE: PanCamera(msg, channel); return true;
      case BFM_INPUT_MOUSEWHEEL:
        // Only the wheel's direction counts: values of 120 and 360 both give a step of 200.
        DollyCamera(msg, channel, msg.GetInt32(BFM_INPUT_VALUE) > 0 ? kWheelStep : -kWheelStep);
        return true;
      default: break;
    }
  }
  bool pan = false;
  if (running && !doubleClick && channel == BFM_INPUT_MOUSELEFT) {
    if (qualifier == 0) {
      if (KeyHeld(*this, '1'))
        PanCamera(msg, channel);
      else if (KeyHeld(*this, '2'))
        DollyCamera(msg, channel, 0.0f);
      else if (KeyHeld(*this, '3'))
        OrbitCamera(msg, channel);
      // Also set after a camera drag; the pan loop ends at once if the button is up by then.
      pan = true;
    } else if (qualifier == QCTRL || qualifier == (QCTRL | QSHIFT)) {
      SelectObjectAtPixel(lx, ly, qualifier != QCTRL);
      EventAdd();
      return true;
    } else if (qualifier == (QCTRL | QALT)) {
      PickFocus(lx, ly);
      EventAdd();
      return true;
    }
  }
  if (running && !doubleClick && channel == BFM_INPUT_MOUSEWHEEL && qualifier == (QCTRL | QALT)) return false;
  // Takes the left presses not handled above, such as Shift with a click, or Alt with a click
  // while nothing renders.
  if (!doubleClick && channel == BFM_INPUT_MOUSELEFT) pan = true;

  if (pan) {
    // Each offset is worked out from the start values, so errors cannot add up: with startX 40 and
    // a press at 300, the pointer at 325 gives 65. The loop holds the message until the button is
    // released.
    const Int32 startX = static_cast<Int32>(area->GetOffsetX());
    const Int32 startY = static_cast<Int32>(area->GetOffsetY());
    BaseContainer state;
    while (::GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, state) && state.GetInt32(BFM_INPUT_VALUE) != 0) {
      area->SetOffsetX(static_cast<float>(startX + state.GetInt32(BFM_INPUT_X) - x));
      area->SetOffsetY(static_cast<float>(startY + state.GetInt32(BFM_INPUT_Y) - y));
      area->Redraw(true);
    }
    return false;
  }
  if (doubleClick && channel == BFM_INPUT_MOUSELEFT) {
    // A value of 0 or more is a remembered zoom. It is used once and reset to -1, so a later
    // double click fits the image unless a zoom has been stored again.
    if (previousZoom >= 0.0f) {
      SetZoomAt(-1, -1, previousZoom);
      previousZoom = -1.0f;
    } else if (area->GetImageWidth() != 0) {
      FitImageToWindow();
    }
    return false;
  }
  if (!doubleClick && channel == BFM_INPUT_MOUSEWHEEL && qualifier == 0) {
    Float zoom = 1.0;
    if (!GetFloat(kZoomField, zoom)) zoom = 1.0;
    const Int32 wheel = msg.GetInt32(BFM_INPUT_VALUE);
    if (wheel != 0) SetZoomAt(x, y, IprWheelZoom(static_cast<float>(zoom), wheel));
    return false;
  }
  if (!doubleClick && channel == BFM_INPUT_MOUSERIGHT) {
    ShowPixelMenu(lx, ly);
    return false;
  }
  return false;
}

// The readout of the pixel under a dialog point into pixelReadout; false when the point lies
// outside the view (the text then stays).
static bool ReadPixelUnder(OstrelIprWindow& window, Int32 x, Int32 y) {
  IPRImageArea* area = window.GetImageArea();
  area->Global2Local(&x, &y);
  Int32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  window.GetVisibleArea(OstrelIprWindow::kViewGroup, &x1, &y1, &x2, &y2);
  // The bounds are moved by 4: for a visible range of 0 to 800, x from -4 to 796 is accepted.
  if (x < x1 - 4 || x > x2 - 4 || y < y1 - 4 || y > y2 - 4) return false;
  BaseContainer keys;
  window.average5x5 = ::GetInputState(BFM_INPUT_KEYBOARD, 0, keys) && keys.GetInt32(BFM_INPUT_QUALIFIER) == QCTRL;
  IPRBuffer* buffer = area->GetCurrentBuffer();
  window.hasAlpha = buffer && buffer->type == OX_TYPE_RGBA;
  Int32 px = 0, py = 0;
  uint16_t colour[4] = {0, 0, 0, 0};
  float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (!area->SamplePixel(x, y, px, py, colour, value, window.average5x5)) {
    // Inside the view but with no pixel to sample the text is emptied, while the stored position
    // and colours keep their last values.
    window.pixelReadout[0] = '\0';
    return true;
  }
  window.pixelX = px;
  window.pixelY = py;
  for (int i = 0; i < 3; ++i) window.displayColour[i] = colour[i];
  for (int i = 0; i < 4; ++i) window.renderValue[i] = value[i];
  char alpha[16] = "";
  if (window.hasAlpha) std::snprintf(alpha, sizeof(alpha), "A: %0.3f ", value[3]);
  // alpha is empty without an alpha channel, so its slot vanishes. snprintf cuts text that is too
  // long for the buffer instead of writing past it.
  std::snprintf(window.pixelReadout, sizeof(window.pixelReadout),
                "Pixel %d,%d%s: (R: %0.3f G: %0.3f B: %0.3f %s- R: %d G: %d B: %d)", px, py,
                window.average5x5 ? " [5x5]" : "", value[0], value[1], value[2], alpha, colour[0], colour[1],
                colour[2]);
  return true;
}

void OstrelIprWindow::LockPixelReadout() {
  // Unlocked first, because Message ignores cursor messages while the lock is set. The direct call
  // finishes the readout before the lock closes again.
  pixelInfoLocked = false;
  BaseContainer mouse;
  ::GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, mouse);
  BaseContainer readout(BFM_GETCURSORINFO);
  readout.SetInt32(kCursorX, mouse.GetInt32(BFM_INPUT_X));
  readout.SetInt32(kCursorY, mouse.GetInt32(BFM_INPUT_Y));
  BaseContainer result;
  Message(readout, result);
  pixelInfoLocked = true;
  UpdateSidebar();
}

// A drop of host materials onto the image: a texture tag per material on the object under
// the pointer, one undo step each.
static Int32 ReceiveMaterialDrop(OstrelIprWindow& window, const BaseContainer& msg, BaseContainer& result) {
  if (msg.GetBool(BFM_DRAG_LOST)) return false;
  if (!window.CheckDropArea(OstrelIprWindow::kImageArea, msg, true, true))
    return window.AbstractDialog::Message(msg, result);
  Int32 type = 0;
  void* object = nullptr;
  if (!window.GetDragObject(msg, &type, &object) || type != DRAGTYPE_ATOMARRAY || !object)
    return window.AbstractDialog::Message(msg, result);
  const auto* elements = static_cast<const AtomArray*>(object);
  std::vector<BaseMaterial*> materials;
  for (Int32 i = 0; i < elements->GetCount(); ++i) {
    C4DAtom* atom = elements->GetIndex(i);
    // Other kinds of object in the drag are skipped, so a mixed drag still applies its materials.
    if (atom && atom->IsInstanceOf(Mbase)) materials.push_back(static_cast<BaseMaterial*>(atom));
  }
  Int32 x = msg.GetInt32(BFM_DRAG_SCREENX), y = msg.GetInt32(BFM_DRAG_SCREENY);
  window.GetImageArea()->Global2Local(&x, &y);
  BaseObject* target = window.GetObjectAtPixel(x, y, nullptr);
  // The message repeats while the drag is under way; until it is finished only the pointer shape
  // is answered and the scene stays untouched.
  const bool finished = msg.GetBool(BFM_DRAG_FINISHED);
  if (materials.empty() || !target) {
    if (finished) return false;
    return window.SetDragDestination(MOUSE_FORBIDDEN);
  }
  if (!finished) return window.SetDragDestination(MOUSE_POINT_HAND);
  BaseDocument* doc = target->GetDocument();
  for (BaseMaterial* material : materials) {
    if (doc) doc->StartUndo();
    // After the object's other tags: the last texture tag is the one the object shows.
    auto* tag = static_cast<TextureTag*>(target->MakeTag(Ttexture, target->GetLastTag()));
    if (tag) {
      tag->SetMaterial(material);
      tag->GetDataInstance()->SetInt32(TEXTURETAG_PROJECTION, TEXTURETAG_PROJECTION_UVW);
      // The tag has to be on the object before the undo step records it as new.
      if (doc) doc->AddUndo(UNDOTYPE_NEWOBJ, tag);
    }
    if (doc) doc->EndUndo();
    EventAdd();
  }
  return true;
}

Int32 OstrelIprWindow::Message(const BaseContainer& msg, BaseContainer& result) {
  IPRImageArea* area = GetImageArea();
  switch (msg.GetId()) {
    case BFM_VISIBLE_ON:
      HideElement(kHiddenOnShow, true);
      LayoutChanged(kMainGroup);
      // Both events are only queued here and handled after this message.
      SpecialEventAdd(kIprWindowId, kIprEventToolbarRelayout, 0);
      SpecialEventAdd(kIprWindowId, kIprEventViewSizeChanged, 0);
      break;
    case BFM_SIZED:
      if ((resolutionMode == kFitScaled || resolutionMode == kFitView) && layoutReady) UpdateFitDisplay();
      if (resolutionMode == kFitScaled && layoutReady) {
        Int32 viewWidth = 0, viewHeight = 0, imageWidth = 0, imageHeight = 0;
        GetViewSize(viewWidth, viewHeight);
        IPRenderer::GetInstance()->GetResolution(imageWidth, imageHeight);
        float fit = 0.0f;
        if (imageWidth > 0 && imageHeight > 0)
          fit = std::min(static_cast<float>(viewWidth) / imageWidth, static_cast<float>(viewHeight) / imageHeight);
        Float factor = 1.0;
        if (!GetFloat(kZoomField, factor)) factor = 1.0;
        // The zoom field is a factor on the fit: an 800x600 view and a 1600x900 image give
        // min(0.5, 0.667) = 0.5, and a field of 1.5 makes 0.75 before clamping. Without a render
        // resolution fit stays 0 and the zoom is left alone.
        if (fit > 0.0f) area->SetZoom(-1, -1, ClampIprZoom(fit * static_cast<float>(factor)));
      }
      SpecialEventAdd(kIprWindowId, kIprEventToolbarRelayout, 0);
      break;
    case BFM_SCROLLGROUP_SCROLLED:
      area->Redraw(false);
      break;
    case BFM_WEIGHTS_CHANGED: {
      // The message id is also the key under which the group's id is stored.
      const Int32 group = msg.GetInt32(BFM_WEIGHTS_CHANGED);
      BaseContainer* weights = group == 1201 ? weights1201.get()
                               : group == 1202 ? weights1202.get()
                               : group == kPostPage ? weights1143.get()
                                                    : nullptr;
      if (weights) GroupWeightsSave(group, *weights);
      break;
    }
    case BFM_DRAGRECEIVE:
      return ReceiveMaterialDrop(*this, msg, result);
    case BFM_GETCURSORINFO:
      // Nothing is sampled while the readout is locked or shown nowhere.
      if (pixelInfoLocked || (!showPixelInfo && !pixelInfoPanel)) break;
      ReadPixelUnder(*this, msg.GetInt32(kCursorX), msg.GetInt32(kCursorY));
      if (showPixelInfo) RefreshStatusLine();
      if (pixelInfoPanel) {
        // The object under the pointer is looked up from the current mouse state, not from the
        // message's coordinates.
        BaseContainer mouse;
        ::GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, mouse);
        Int32 mx = mouse.GetInt32(BFM_INPUT_X), my = mouse.GetInt32(BFM_INPUT_Y);
        area->Global2Local(&mx, &my);
        BaseObject* object = GetObjectAtPixel(mx, my, nullptr);
        objectName = object ? object->GetName() : String("-");
        UpdatePixelInfo();
      }
      break;
    case BFM_INPUT:
      if (HandleInputMessage(msg, result)) return true;
      break;
    default:
      break;
  }
  return AbstractDialog::Message(msg, result);
}
