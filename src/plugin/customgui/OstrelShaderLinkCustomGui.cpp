/*
 * Edits a parameter that can be a constant, a texture shader or a linked material, chosen by a
 * mode popup. The gadget works on its own copy: _state holds the mode, constant and links, and
 * _ownShader is a private shader cloned from the first edited element or made from a chosen file.
 * SetData loads that copy from the first element; Command and drops change it and then call
 * ApplyToElements, which refreshes the gadgets and writes the copy into each edited element. The
 * layout depends on the mode, the layout mode and the private shader, so changes to the mode or
 * texture lead to a rebuild of the group.
 */
#include "plugin/customgui/OstrelShaderLinkCustomGui.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "c4d_attributemanager.h"
#include "c4d_customgui_linkbox.h"
#include "c4d_messagedata.h"
#include "c4d_userarea_drag.h"
#include "maxon/basearray.h"
#include "maxon/url.h"
#include "ox/texture.h"
#include "ox/types.h"
#include "plugin/customgui/ImgPreviewRegistry.h"
#include "plugin/customgui/OstrelColorSpaceCustomGui.h"
#include "plugin/datatypes/OstrelImgPreviewData.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/documents/ObjectSubContainer.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/files/OutputPaths.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// Settings of the constant's editors (description ids).
constexpr Int32 kMin = 5, kMax = 6, kStep = 9, kFormat = 12, kSliderMin = 27, kSliderMax = 28;
// Marks "no limit" as well as being the default range: HasSliderRange compares the settings with
// exactly this value.
constexpr Float kNoFloatLimit = 1e18;
// The image preview of the thumbnail and its size in pixels.
constexpr Int32 kThumbnailPixels = 48;
// The core message of the image previews and its value for "a picture finished loading".
constexpr Int32 kImgPreviewMessage = 1037731;
// Cursors of a drag over the gadget.
constexpr Int32 kCursorAccept = 19;
// The attribute manager's mode for a shader and its "open" flag.
constexpr Int32 kShowShaderMode = 4;
constexpr Int32 kShowOpen = 1;

bool IsBitmapShader(const BaseList2D* element) { return element && element->GetType() == Xbitmap; }

// Gives an empty file name for null and for shaders of other types, so callers can pass _ownShader
// unchecked.
Filename BitmapFile(const BaseShader* shader) {
  return IsBitmapShader(shader) ? shader->GetDataInstance()->GetFilename(BITMAPSHADER_FILENAME) : Filename();
}

// The state with its shader link replaced.
BaseContainer WithShader(BaseContainer state, BaseShader* shader) {
  // The container was passed by value, so the caller's own one keeps its link.
  state.SetLink(SHADERLINK_SHADER, shader);
  return state;
}

}  // namespace

CustomProperty* OstrelShaderLinkCustomGuiData::GetProperties() {
  // The host takes the table as non-constant; it is never written.
  static CustomProperty properties[] = {
      {CUSTOMTYPE_LONG, SHADERLINK_SETTING_VALUE_TYPE, "VALUE_TYPE"},
      {CUSTOMTYPE_LONG, SHADERLINK_SETTING_LINK_ID, "LINK_ID"},
      {CUSTOMTYPE_END, 0, nullptr},
  };
  return properties;
}

iOstrelShaderLinkCustomGui::iOstrelShaderLinkCustomGui(const BaseContainer& settings, GeDialog* parent,
                                                       Int32 gadgetId)
    : iBaseCustomGui(settings, parent, gadgetId, kShaderLinkCustomGuiId),
      _valueKind(settings.GetInt32(SHADERLINK_SETTING_VALUE_TYPE)),
      _linkId(settings.GetInt32(SHADERLINK_SETTING_LINK_ID)),
      _settings(settings) {
  _state.SetInt32(SHADERLINK_MODE, SHADERLINK_MODE_CONSTANT);
}

iOstrelShaderLinkCustomGui::~iOstrelShaderLinkCustomGui() { FreeOwnShader(); }

// Takes ownership of the shader. The previous one is freed unless it is the same object, so
// pointers to it must not be used after this call; the link in the state follows at once. Null
// leaves the gadget without a texture.
void iOstrelShaderLinkCustomGui::SetOwnShader(BaseShader* shader) {
  if (_ownShader && _ownShader != shader) BaseShader::Free(_ownShader);
  _ownShader = shader;
  _state.SetLink(SHADERLINK_SHADER, shader);
}

std::vector<BaseList2D*> iOstrelShaderLinkCustomGui::GetEditedElements(Int32* paramId, Int32* dataType) {
  const CustomGuiElementQuery answer = QueryElementRecord();
  const DescID& shown = answer.id;
  // Every entry in the container's order; one whose element is gone (freed while shown) is
  // passed over, not taken as the end, so the elements after it are still edited.
  std::vector<BaseList2D*> elements;
  for (Int index = 0; const GeData* entry = answer.elements.GetIndexData(index); ++index) {
    BaseLink* link = entry->GetBaseLink();
    if (BaseList2D* element = link ? link->ForceGetLink() : nullptr) elements.push_back(element);
  }
  // The last level of the id names the parameter itself: for an id of two levels that is shown[1].
  // An empty id gives 0 for both results.
  const Int32 depth = shown.GetDepth();
  if (paramId) *paramId = depth > 0 ? shown[depth - 1].id : 0;
  if (dataType) *dataType = depth > 0 ? shown[depth - 1].dtype : 0;
  return elements;
}

// One limited end is enough for a slider: an integer with a minimum of 0 and no maximum gets one,
// since 0 differs from the lowest Int32. Colours and vectors have no slider.
bool iOstrelShaderLinkCustomGui::HasSliderRange() const {
  if (_valueKind == SHADERLINK_VALUE_FLOAT)
    return !(_settings.GetFloat(kSliderMin) == -kNoFloatLimit && _settings.GetFloat(kSliderMax) == kNoFloatLimit);
  if (_valueKind == SHADERLINK_VALUE_INT)
    return !(_settings.GetInt32(kSliderMin, std::numeric_limits<Int32>::min()) == std::numeric_limits<Int32>::min() &&
             _settings.GetInt32(kSliderMax, std::numeric_limits<Int32>::max()) == std::numeric_limits<Int32>::max());
  return false;
}

Bool iOstrelShaderLinkCustomGui::CreateLayout() {
  // When the settings name no value type, the data type of the shown parameter decides which
  // editor is laid out and how StoreConstant converts.
  if (_valueKind == 0) GetEditedElements(nullptr, &_valueKind);
  GroupBegin(SHADERLINK_GROUP, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, String(), 0);
  GroupSpace(2, 2);
  LayoutLinkRow();
  GroupEnd();
  // From here on SetData and ApplyToElements may flush and refill the group; before this there is
  // nothing to flush.
  _layoutBuilt = true;
  return true;
}

// Fills the open or freshly flushed group for the current mode. It gives the gadgets no values
// except the thumbnail's size, so InitValues has to follow.
void iOstrelShaderLinkCustomGui::LayoutLinkRow() {
  // Flushing the group destroyed the old gadgets. The pointers are cleared first because the
  // branches below set just those the new layout contains, and the other methods test them for
  // null.
  _materialLink = nullptr;
  _description = nullptr;
  _thumbnail = nullptr;
  _colorSpaceChooser = nullptr;
  const Int32 mode = GetMode();
  const bool expanded = GetLayoutMode() == LAYOUTMODE_MAXIMIZED;
  GroupBegin(SHADERLINK_ROW, BFH_SCALEFIT | BFV_SCALEFIT, 2, 1, String(), 0);
  GroupSpace(4, 0);
  if (mode == SHADERLINK_MODE_CONSTANT) {
    if (_valueKind == SHADERLINK_VALUE_COLOR && expanded) {
      AddColorChooser(SHADERLINK_CONSTANT, BFH_SCALEFIT | BFV_SCALEFIT, 100, 10, 1, BaseContainer());
    } else if (_valueKind == SHADERLINK_VALUE_COLOR) {
      AddColorField(SHADERLINK_CONSTANT, BFH_LEFT, 50, 12, 1);
    } else if (_valueKind == SHADERLINK_VALUE_INT || _valueKind == SHADERLINK_VALUE_FLOAT) {
      if (HasSliderRange()) AddEditSlider(SHADERLINK_CONSTANT, BFH_SCALEFIT | BFV_SCALEFIT, 100, 10);
      else AddEditNumberArrows(SHADERLINK_CONSTANT, BFH_LEFT | BFV_TOP, 70, 0);
    } else if (_valueKind == SHADERLINK_VALUE_VECTOR) {
      // The group takes the id of the constant, while its fields use three consecutive ids, which
      // Command handles one by one.
      GroupBegin(SHADERLINK_CONSTANT, BFH_SCALEFIT | BFV_FIT, 3, 1, String(), 0);
      for (Int32 i = 0; i < 3; ++i) AddEditNumberArrows(SHADERLINK_VECTOR_X + i, BFH_SCALEFIT | BFV_SCALEFIT, 70, 0);
      GroupEnd();
    }
  } else if (mode == SHADERLINK_MODE_TEXTURE) {
    GroupBegin(SHADERLINK_TEXTURE_ROW, BFH_SCALEFIT | BFV_SCALEFIT, 3, 1, String(), 0);
    GroupSpace(0, 0);
    AddPopupButton(SHADERLINK_CLEAR_POPUP, 0);
    BaseContainer clear;
    clear.SetString(POPUP_SUBMENU_TITLE, String("Clear"));
    SetPopup(SHADERLINK_CLEAR_POPUP, clear);
    // Created without text; UpdateTextureControls puts in the file or shader name.
    AddButton(SHADERLINK_TEXTURE_NAME, BFH_SCALEFIT, 150, 10, String());
    AddButton(SHADERLINK_CHOOSE_FILE, 0, 20, 10, String("..."));
    GroupEnd();
  } else if (mode == SHADERLINK_MODE_MATERIAL) {
    BaseContainer accept;
    // Limits the link box to materials.
    accept.SetBool(Mbase, true);
    BaseContainer settings;
    settings.SetContainer(LINKBOX_ACCEPT_MESSAGE_CONTAINER, accept);
    _materialLink = static_cast<LinkBoxGui*>(AddCustomGui(SHADERLINK_MATERIAL_LINK, CUSTOMGUI_LINKBOX, String(),
                                                          BFH_SCALEFIT | BFV_SCALEFIT, 100, 10, settings));
  }
  AddPopupButton(SHADERLINK_MODE_POPUP, BFH_RIGHT | BFV_TOP, 50, 10);
  BaseContainer modes;
  modes.SetString(SHADERLINK_MODE_CONSTANT, String("constant"));
  modes.SetString(SHADERLINK_MODE_TEXTURE, String("texture"));
  modes.SetString(SHADERLINK_MODE_MATERIAL, String("material"));
  SetPopup(SHADERLINK_MODE_POPUP, modes);
  GroupEnd();

  const bool linked = mode == SHADERLINK_MODE_TEXTURE || mode == SHADERLINK_MODE_MATERIAL;
  // The shader's or material's own parameters are embedded here only if the settings give no link
  // parameter. With one, ShowLinkParameter links the object there instead, so it is not shown
  // twice.
  if (expanded && linked && _linkId == 0) {
    BaseContainer view;
    view.SetBool(DESCRIPTION_ALLOWFOLDING, true);
    view.SetBool(DESCRIPTION_SHOWTITLE, false);
    view.SetBool(DESCRIPTION_NOUNDO, false);
    view.SetBool(DESCRIPTION_ONEELEMENT, true);
    _description = static_cast<DescriptionCustomGui*>(AddCustomGui(
        SHADERLINK_DESCRIPTION, CUSTOMGUI_DESCRIPTION, String(), BFH_SCALEFIT | BFV_SCALEFIT, 200, 300, view));
  } else if (!expanded && mode == SHADERLINK_MODE_TEXTURE) {
    GroupBegin(SHADERLINK_PREVIEW_ROW, BFH_SCALEFIT | BFV_SCALEFIT, 2, 1, String(), 0);
    GroupBorderSpace(0, 4, 0, 0);
    _thumbnail = static_cast<BaseCustomGui*>(
        AddCustomGui(SHADERLINK_THUMBNAIL, kOstrelImgPreviewCustomGui, String(), BFH_LEFT | BFV_TOP, 16, 16,
                     BaseContainer()));
    if (_thumbnail) {
      OstrelImgPreviewData preview;
      // Just the size is known here; the file follows from UpdateTextureControls.
      preview.size = kThumbnailPixels;
      _thumbnail->SetData(GeData(kOstrelImgPreviewDataType, preview));
    }
    GroupBegin(SHADERLINK_INFO_GROUP, BFH_SCALEFIT | BFV_SCALEFIT, 1, 3, String(), 0);
    for (Int32 id = SHADERLINK_INFO_FIRST; id <= SHADERLINK_INFO_LAST; ++id)
      AddStaticText(id, BFH_SCALEFIT | BFV_TOP, 100, 10, String(), 0);
    GroupEnd();
    GroupEnd();
    // The row was created visible, but ShowPreviewRow does nothing when its flag is unchanged, so
    // the remembered state has to be applied to the new row here.
    HideElement(SHADERLINK_PREVIEW_ROW, !_previewShown);
  }
  // The chooser edits an entry of the private shader, so without a shader the row is left out and
  // the pointer stays null.
  if (mode == SHADERLINK_MODE_TEXTURE && _ownShader) {
    GroupBegin(SHADERLINK_COLORSPACE_ROW, BFH_SCALEFIT | BFV_SCALEFIT, 2, 1, String(), 0);
    GroupBorderSpace(0, 2, 0, 0);
    AddStaticText(SHADERLINK_COLORSPACE_LABEL, 0, 100, 10, String("Color space"), 0);
    _colorSpaceChooser = static_cast<iOstrelColorSpaceCustomGui*>(
        AddCustomGui(SHADERLINK_COLORSPACE, kColorSpaceCustomGuiId, String(), BFH_SCALEFIT | BFV_TOP, 100, 10,
                     BaseContainer()));
    GroupEnd();
  }
}

// Copies the state into the gadgets of the current mode. The gadgets must already match that mode,
// which is why callers rebuild the layout before calling this.
Bool iOstrelShaderLinkCustomGui::InitValues() {
  const Int32 mode = GetMode();
  SetInt32(SHADERLINK_MODE_POPUP, mode, std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::max(), 1);
  if (mode == SHADERLINK_MODE_CONSTANT) {
    switch (_valueKind) {
      case SHADERLINK_VALUE_COLOR:
        SetColorField(SHADERLINK_CONSTANT, _state.GetVector(SHADERLINK_VALUE), 1.0, 1.0, 0);
        break;
      // The slider range bounds the slider and arrows; the parameter's own limits what the
      // user may type.
      case SHADERLINK_VALUE_INT: {
        constexpr Int32 lowest = std::numeric_limits<Int32>::min(), highest = std::numeric_limits<Int32>::max();
        SetInt32(SHADERLINK_CONSTANT, _state.GetInt32(SHADERLINK_VALUE), _settings.GetInt32(kSliderMin, lowest),
                 _settings.GetInt32(kSliderMax, highest), _settings.GetInt32(kStep), false,
                 _settings.GetInt32(kMin, lowest), _settings.GetInt32(kMax, highest));
        break;
      }
      case SHADERLINK_VALUE_FLOAT:
        SetFloat(SHADERLINK_CONSTANT, _state.GetFloat(SHADERLINK_VALUE), _settings.GetFloat(kSliderMin, -kNoFloatLimit),
                 _settings.GetFloat(kSliderMax, kNoFloatLimit), _settings.GetFloat(kStep), _settings.GetInt32(kFormat),
                 _settings.GetFloat(kMin, -kNoFloatLimit), _settings.GetFloat(kMax, kNoFloatLimit));
        break;
      case SHADERLINK_VALUE_VECTOR: {
        // Each component gets a field of its own with fixed limits and step; the settings' ranges
        // apply to the number types.
        const Vector v = _state.GetVector(SHADERLINK_VALUE);
        const Float components[] = {v.x, v.y, v.z};
        for (Int32 i = 0; i < 3; ++i)
          SetFloat(SHADERLINK_VECTOR_X + i, components[i], -kNoFloatLimit, std::numeric_limits<Float>::max(), 0.01,
                   FORMAT_REAL, 0.0, 0.0);
        break;
      }
      default:
        break;
    }
  } else if (mode == SHADERLINK_MODE_TEXTURE) {
    // The description is given the private shader, not the one in the element.
    if (_description) _description->SetObject(_ownShader);
    UpdateTextureControls();
  } else if (mode == SHADERLINK_MODE_MATERIAL && _materialLink) {
    BaseList2D* material = _state.GetLink(SHADERLINK_MATERIAL, nullptr);
    _materialLink->SetLink(material);
    if (_description) _description->SetObject(material);
  }
  ShowLinkParameter();
  return true;
}

// Keeps the element's separate link parameter in step with the mode. It looks at the first edited
// element alone, and outside the expanded layout, or in constant mode, it writes an empty link and
// hides the parameter.
void iOstrelShaderLinkCustomGui::ShowLinkParameter() {
  if (_linkId == 0) return;
  const std::vector<BaseList2D*> elements = GetEditedElements(nullptr, nullptr);
  if (elements.empty()) return;
  BaseList2D* element = elements.front();
  BaseList2D* linked = nullptr;
  if (GetLayoutMode() == LAYOUTMODE_MAXIMIZED) {
    // This reads the element's shader list, not the private copy, so the result is right only
    // after WriteElement has inserted or removed the shader.
    if (GetMode() == SHADERLINK_MODE_TEXTURE) linked = element->GetFirstShader();
    else if (GetMode() == SHADERLINK_MODE_MATERIAL) linked = _state.GetLink(SHADERLINK_MATERIAL, element->GetDocument());
  }
  const DescID id{DescLevel(_linkId)};
  element->SetParameter(id, GeData(linked));
  // The link parameter shows only what the gadget's expanded layout links.
  element->SetDescIDState(id, linked ? DESCIDSTATE_NONE : DESCIDSTATE_HIDDEN);
}

// Stores the value in the gadget's type, whatever type arrives. Colours, vectors and unknown kinds
// share the vector branch.
void iOstrelShaderLinkCustomGui::StoreConstant(const GeData& value) {
  switch (_valueKind) {
    case SHADERLINK_VALUE_INT:
      _state.SetInt32(SHADERLINK_VALUE, value.GetInt32());
      break;
    case SHADERLINK_VALUE_FLOAT:
      _state.SetFloat(SHADERLINK_VALUE, value.GetFloat());
      break;
    default:
      _state.SetVector(SHADERLINK_VALUE, value.GetVector());
      break;
  }
}

// Takes the constant from the host and the rest from the record of the first edited element. If
// that element has no record yet, just the constant changes and the mode and private shader stay.
Bool iOstrelShaderLinkCustomGui::SetData(const TriState<GeData>& tristate) {
  const GeData& data = tristate.GetValue();
  // Read before the state is replaced below, to tell whether the row needs other gadgets.
  const Int32 oldMode = GetMode();
  Int32 paramId = 0;
  const std::vector<BaseList2D*> elements = GetEditedElements(&paramId, nullptr);
  BaseList2D* first = elements.empty() ? nullptr : elements.front();
  BaseContainer* elementState = first ? GetObjectSubContainer(first->GetDataInstance(), paramId, false) : nullptr;
  StoreConstant(data);
  if (elementState) {
    // The constant goes through the state first to be converted, and then into the record. Copying
    // the record back would otherwise bring its older constant over the value the host just
    // passed.
    const GeData constant = _state.GetData(SHADERLINK_VALUE);
    elementState->SetData(SHADERLINK_VALUE, constant);
    _state = WithShader(*elementState, _ownShader);
    // A private copy: the element keeps its own shader, which ApplyToElements updates.
    BaseShader* linked = GetOwnLinkedShader(*first, *elementState);
    // With no shader in the element this also frees the old private copy and clears the link.
    SetOwnShader(linked ? static_cast<BaseShader*>(linked->GetClone()) : nullptr);
  }
  if (GetMode() != oldMode && _layoutBuilt) {
    LayoutFlushGroup(SHADERLINK_GROUP);
    LayoutLinkRow();
    LayoutChanged(SHADERLINK_GROUP);
  }
  // CoreMessage compares against this link to notice that another element is being shown.
  _element.SetLink(first);
  InitValues();
  return true;
}

// Hands out the constant alone, in each mode; mode, texture and material travel in the elements'
// records. Without a stored constant the result is an empty value.
GeData iOstrelShaderLinkCustomGui::GetData() {
  const GeData* value = _state.GetDataPointer(SHADERLINK_VALUE);
  return value ? *value : GeData();
}

Bool iOstrelShaderLinkCustomGui::CoreMessage(Int32 id, const BaseContainer& msg) {
  if (id == kImgPreviewMessage && msg.GetInt32(BFM_CORE_PAR1) == kImgPreviewRedrawMessage) {
    // The picture may be the one whose placeholder text is showing, so the fact lines are filled
    // again.
    if (IsBitmapShader(_ownShader)) UpdateTextureInfo(BitmapFile(_ownShader));
  } else if (id == kDocumentChangedMessage) {
    Int32 paramId = 0;
    const std::vector<BaseList2D*> elements = GetEditedElements(&paramId, nullptr);
    BaseList2D* first = elements.empty() ? nullptr : elements.front();
    // A document change matters here only if the first edited element is now a different one. Its
    // parameter is then loaded as if the host had called SetData, with an empty value when there
    // is none.
    if (first != _element.ForceGetLink()) {
      const GeData* value = first ? first->GetDataInstance()->GetDataPointer(paramId) : nullptr;
      SetData(value ? *value : GeData());
    }
  }
  return iBaseCustomGui::CoreMessage(id, msg);
}

Int32 iOstrelShaderLinkCustomGui::Message(const BaseContainer& msg, BaseContainer& result) {
  // A drag that has left the gadget is answered with 0 and never reaches HandleDrop.
  if (msg.GetId() == BFM_DRAGRECEIVE) return msg.GetInt32(BFM_DRAG_LOST) != 0 ? 0 : HandleDrop(msg);
  return iBaseCustomGui::Message(msg, result);
}

Bool iOstrelShaderLinkCustomGui::Command(Int32 id, const BaseContainer& msg) {
  // A value still being dragged is taken when the user lets go.
  if (msg.GetBool(BFM_ACTION_INDRAG)) return iBaseCustomGui::Command(id, msg);
  // May be null, so the cases that use the pointer test it first.
  const GeData* value = msg.GetDataPointer(BFM_ACTION_VALUE);
  bool rebuild = false;
  switch (id) {
    case SHADERLINK_MODE_POPUP:
      _state.SetInt32(SHADERLINK_MODE, msg.GetInt32(BFM_ACTION_VALUE));
      // Switching to texture mode with no texture opens the file selector straight away. If the
      // user cancels, the mode stays and the name button is empty.
      if (GetMode() == SHADERLINK_MODE_TEXTURE && !_ownShader) ChooseTextureFile();
      rebuild = true;
      break;
    case SHADERLINK_CONSTANT:
      // The expanded layout's chooser reports its colour inside a container.
      if (_valueKind == SHADERLINK_VALUE_COLOR) StoreConstant(GeData(ColorOfAction(msg)));
      else if (value) StoreConstant(*value);
      break;
    case SHADERLINK_VECTOR_X:
    case SHADERLINK_VECTOR_X + 1:
    case SHADERLINK_VECTOR_X + 2: {
      // One field reports one component, so the others are read from the state: (1, 2, 3) with 5
      // typed into the second field becomes (1, 5, 3).
      Vector v = _state.GetVector(SHADERLINK_VALUE);
      const Float component = msg.GetFloat(BFM_ACTION_VALUE);
      if (id == SHADERLINK_VECTOR_X) v.x = component;
      else if (id == SHADERLINK_VECTOR_X + 1) v.y = component;
      else v.z = component;
      _state.SetVector(SHADERLINK_VALUE, v);
      break;
    }
    case SHADERLINK_CLEAR_POPUP:
      if (msg.GetInt32(BFM_ACTION_VALUE) == 1) {
        // Clearing removes the private shader but leaves texture mode on; WriteElement then takes
        // the shader out of the elements too.
        FreeOwnShader();
        rebuild = true;
      }
      break;
    case SHADERLINK_TEXTURE_NAME:
    case SHADERLINK_THUMBNAIL:
      // With a texture, the name and the thumbnail both open it in the attribute manager. Without
      // one, the name button picks a file and the thumbnail does nothing.
      if (_ownShader) {
        ActiveObjectManager_SetObject(kShowShaderMode, _ownShader, kShowOpen, DescID());
      } else if (id == SHADERLINK_TEXTURE_NAME) {
        ChooseTextureFile();
        rebuild = true;
      }
      break;
    case SHADERLINK_CHOOSE_FILE:
      ChooseTextureFile();
      rebuild = true;
      break;
    case SHADERLINK_MATERIAL_LINK:
      _state.SetLink(SHADERLINK_MATERIAL, value ? value->GetLink(nullptr) : nullptr);
      break;
    case SHADERLINK_COLORSPACE:
      _colorSpace = msg.GetString(BFM_ACTION_VALUE);
      if (_ownShader) {
        // The flag and the name are set together here, as in SetColorSpace and CopyColorSpace.
        _ownShader->GetDataInstance()->SetBool(SHADER_COLORSPACE_AUTO, true);
        _ownShader->GetDataInstance()->SetString(SHADER_COLORSPACE_NAME, _colorSpace);
      }
      break;
    default:
      break;
  }
  // Each action that is not part of a running drag ends here, so the cases above need only change
  // the state or the private shader.
  ApplyToElements(rebuild);
  return iBaseCustomGui::Command(id, msg);
}

// Brings one element in line with the gadget: it updates, adds or removes the element's shader,
// stores the state as the record of the parameter, and sets the parameter itself to the constant.
// The undo document may be null.
void iOstrelShaderLinkCustomGui::WriteElement(BaseList2D& element, Int32 paramId, const DescID& paramDescId,
                                              BaseDocument* undo) {
  // A change step has to be recorded before the element is touched, or undo would restore the
  // changed data.
  if (undo) undo->AddUndo(UNDOTYPE_CHANGE_SMALL, &element);
  BaseContainer* data = element.GetDataInstance();
  BaseContainer* elementState = GetObjectSubContainer(data, paramId, false);
  // The element's own shader, or null when it has no record or links none; this decides between
  // updating and inserting.
  BaseShader* shader = elementState ? GetOwnLinkedShader(element, *elementState) : nullptr;
  if (GetMode() == SHADERLINK_MODE_TEXTURE && _ownShader) {
    if (!shader) {
      shader = BaseShader::Alloc(_ownShader->GetType());
      if (shader) {
        element.InsertShader(shader);
        // A new object is recorded after it has been inserted, the reverse of the order for a
        // change.
        if (undo) undo->AddUndo(UNDOTYPE_NEWOBJ, shader);
      }
    }
    // Merging keeps the element's shader object, so links to it stay valid; entries that only the
    // element's shader has are left in place.
    if (shader) shader->GetDataInstance()->MergeContainer(*_ownShader->GetDataInstance());
  } else if (shader) {
    // Undo keeps a removed shader; without an undo step nothing else holds it.
    const bool undoOwns = undo && undo->AddUndo(UNDOTYPE_DELETEOBJ, shader);
    // The delete step above has to be recorded while the shader is still in the element's list.
    shader->Remove();
    if (!undoOwns) BaseShader::Free(shader);
    // Cleared so that the record written below gets an empty link instead of a pointer to the
    // removed shader.
    shader = nullptr;
  }
  // The state links the gadget's private shader; the record must link the element's own one, so
  // the link is replaced in a copy.
  BaseContainer written = WithShader(_state, shader);
  if (shader) shader->GetDataInstance()->SetBool(kTextureManagerSkip, false);
  // An element written for the first time has no container for the records yet, and the next line
  // dereferences it.
  if (!data->GetContainerInstance(kObjectRecordsId)) data->SetContainer(kObjectRecordsId, BaseContainer());
  data->GetContainerInstance(kObjectRecordsId)->SetContainer(paramId, written);
  // The parameter receives the constant in texture and material mode as well, so it keeps a plain
  // value beside the record.
  if (const GeData* constant = written.GetDataPointer(SHADERLINK_VALUE)) element.SetParameter(paramDescId, *constant);
}

// Pushes the gadget's copy out after an edit: layout, gadget values, elements, then the parent
// dialog. Pass true when the mode or the texture changed, since these decide which gadgets exist.
void iOstrelShaderLinkCustomGui::ApplyToElements(bool rebuild) {
  if (rebuild && _layoutBuilt) {
    LayoutFlushGroup(SHADERLINK_GROUP);
    LayoutLinkRow();
    LayoutChanged(SHADERLINK_GROUP);
  }
  InitValues();
  Int32 paramId = 0;
  const std::vector<BaseList2D*> elements = GetEditedElements(&paramId, nullptr);
  if (!elements.empty()) {
    // An element outside a document gives null here: the writes still happen, without undo steps.
    BaseDocument* undo = elements.front()->GetDocument();
    // One pair around the loop makes the edit a single undo step, however many elements are
    // selected.
    if (undo) undo->StartUndo();
    for (BaseList2D* element : elements) WriteElement(*element, paramId, DescID(DescLevel(paramId)), undo);
    if (undo) undo->EndUndo();
    // Init values ran before the write: the link parameter shows the shader written now, never
    // one the write took away.
    ShowLinkParameter();
  }
  BaseContainer action = CustomGuiAction(GetId(), GetData());
  // Marks the value as final; actions in the middle of a drag left Command before reaching this
  // point.
  action.SetBool(BFM_ACTION_INDRAG, false);
  SendParentMessage(action);
  // An edited tag's object rebuilds what it made from the tag's data.
  for (BaseList2D* element : elements)
    if (element->IsInstanceOf(Tbase)) element->SetDirty(DIRTYFLAGS_CACHE);
}

void iOstrelShaderLinkCustomGui::ShowPreviewRow(bool shown) {
  // Skips the relayout when nothing changes, since each texture refresh calls this.
  if (_previewShown == shown) return;
  _previewShown = shown;
  HideElement(SHADERLINK_PREVIEW_ROW, !shown);
  LayoutChanged(SHADERLINK_GROUP);
}

void iOstrelShaderLinkCustomGui::UpdateTextureControls() {
  // Matches no entry, so the popup shows nothing as selected.
  SetInt32(SHADERLINK_CLEAR_POPUP, -1);
  String label;
  if (_ownShader) {
    // A bitmap is labelled with its file path, another shader with its name. An empty result gets
    // the placeholder text, while no shader at all leaves the button blank.
    label = IsBitmapShader(_ownShader) ? BitmapFile(_ownShader).GetString() : _ownShader->GetName();
    if (label.IsEmpty()) label = String("(No Bitmap)");
  }
  SetString(SHADERLINK_TEXTURE_NAME, label);
  if (_ownShader) {
    // Empty for a shader that is not a bitmap; the thumbnail is then given an empty file and the
    // fact lines stay blank.
    const Filename file = BitmapFile(_ownShader);
    if (_thumbnail) {
      OstrelImgPreviewData preview;
      preview.file = file;
      preview.size = kThumbnailPixels;
      _thumbnail->SetData(GeData(kOstrelImgPreviewDataType, preview));
    }
    UpdateTextureInfo(file);
    ShowPreviewRow(true);
    // The shader is the source of the name, so the member and the chooser follow whichever texture
    // was just loaded or chosen.
    _colorSpace = _ownShader->GetDataInstance()->GetString(SHADER_COLORSPACE_NAME);
  } else {
    ShowPreviewRow(false);
    _colorSpace = String(kColorSpaceAuto);
  }
  SetString(SHADERLINK_COLORSPACE, _colorSpace);
  if (_colorSpaceChooser) _colorSpaceChooser->SetData(GeData(_colorSpace));
}

void iOstrelShaderLinkCustomGui::UpdateTextureInfo(const Filename& file) {
  // Cleared first, so that the early returns below cannot leave facts of the previous texture on
  // screen.
  for (Int32 id = SHADERLINK_INFO_FIRST; id <= SHADERLINK_INFO_LAST; ++id) SetString(id, String());
  // The expanded layout shows no facts: nothing to load for them.
  if (GetLayoutMode() == LAYOUTMODE_MAXIMIZED || file.GetString().IsEmpty()) return;
  // There may be no resolver, in which case the file name is used as it stands.
  const std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(GetActiveDocument());
  const Filename resolved =
      resolver ? resolver->ResolveFilename(file, PathResolveOptions::TexturePreview()) : file;
  // While the file loads this is the cache's placeholder; the cache's reload message brings
  // the file's own facts.
  const ImgPreviewEntryRef entry = GetImgPreviewRegistry().GetPreview(resolved, kThumbnailPixels, true);
  if (!entry) {
    SetString(SHADERLINK_INFO_FIRST, String("Failed to read bitmap"));
    return;
  }
  // The placeholder's picture is not the texture: only its text is shown.
  if (entry->failed || entry == GetImgPreviewRegistry().GetLoadingEntry()) {
    SetString(SHADERLINK_INFO_FIRST, entry->info);
    return;
  }
  char resolution[64];
  // A picture of 2048 by 1024 gives "Resolution: 2048 x 1024". Two Int32 numbers of 11 characters
  // at most need 38 bytes with the terminator, so the buffer is large enough.
  std::snprintf(resolution, sizeof resolution, "Resolution: %d x %d", entry->width, entry->height);
  SetString(SHADERLINK_INFO_FIRST, String(resolution));
  SetString(SHADERLINK_INFO_FIRST + 1, GetColorModeName(entry->colorMode));
  SetString(SHADERLINK_INFO_LAST, entry->profileName);
}

// Changes the gadget and its private shader but not the elements; these receive the name with the
// next ApplyToElements.
void iOstrelShaderLinkCustomGui::SetColorSpace(const String& name) {
  _colorSpace = name;
  SetString(SHADERLINK_COLORSPACE, name);
  if (_colorSpaceChooser) _colorSpaceChooser->SetData(GeData(name));
  if (!_ownShader) return;
  _ownShader->GetDataInstance()->SetBool(SHADER_COLORSPACE_AUTO, true);
  _ownShader->GetDataInstance()->SetString(SHADER_COLORSPACE_NAME, name);
}

// Chooses the colour space for a newly picked file: linear for pictures whose data is floating
// point, automatic for the rest. Needs a private shader to read the file from.
void iOstrelShaderLinkCustomGui::UpdateAutoColorSpace() {
  String name(kColorSpaceAuto);
  const std::string path = BitmapFile(_ownShader).GetString().GetUtf8();
  std::string suffix = GetFileExtension(path);
  // Lower-cased so that the comparison below also matches an extension written in capitals.
  ToLowerStdString(suffix);
  if (!path.empty() && suffix != kTxExtension) {
    // A file of the project is named relative to it: the core reads the file it resolves to.
    const Filename file = BitmapFile(_ownShader);
    const std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(GetActiveDocument());
    const std::string resolved =
        (resolver ? resolver->ResolveFilename(file, PathResolveOptions::TexturePreview()) : file).GetString().GetUtf8();
    // Given a value up front so the comparison below reads a defined number even if the query
    // writes none.
    unsigned format = 255;
    OxTextureGetFormat(resolved.empty() ? path.c_str() : resolved.c_str(), &format);
    if (format == OX_TYPE_FLOAT) name = String("linear sRGB");
  }
  SetColorSpace(name);
}

// Carries the colour space of the current texture over to its replacement. It must run before
// SetOwnShader, which frees the shader it reads from; with no name to copy, the automatic one is
// used.
void iOstrelShaderLinkCustomGui::CopyColorSpace(BaseShader& made) const {
  const String own = _ownShader ? _ownShader->GetDataInstance()->GetString(SHADER_COLORSPACE_NAME) : String();
  made.GetDataInstance()->SetBool(SHADER_COLORSPACE_AUTO, true);
  made.GetDataInstance()->SetString(SHADER_COLORSPACE_NAME, own.IsEmpty() ? String(kColorSpaceAuto) : own);
}

// Replaces the private shader with a bitmap for a file the user picks. It neither sets the mode
// nor writes to the elements: Command does both around it. Each early return keeps the previous
// texture.
void iOstrelShaderLinkCustomGui::ChooseTextureFile() {
  const Filename file = SelectTextureFile(GetActiveDocument());
  if (file.GetString().IsEmpty()) return;
  // With nothing edited there is no element to receive the texture, so the choice is dropped.
  if (GetEditedElements(nullptr, nullptr).empty()) return;
  BaseShader* shader = BaseShader::Alloc(Xbitmap);
  if (!shader) return;
  shader->SetName(file.GetFileString());
  shader->GetDataInstance()->SetFilename(BITMAPSHADER_FILENAME, file);
  CopyColorSpace(*shader);
  // The gadget owns the new shader from here on; it is never inserted into an element, as
  // WriteElement allocates one for each.
  SetOwnShader(shader);
  // Replaces the colour space copied above with the one that suits the new file, so it needs the
  // new shader in place.
  UpdateAutoColorSpace();
}

// Unlike ChooseTextureFile this sets the mode and applies the result itself, and it keeps the
// previous texture's colour space.
void iOstrelShaderLinkCustomGui::SetTextureFile(const Filename& file) {
  BaseShader* shader = BaseShader::Alloc(Xbitmap);
  if (!shader) return;
  shader->GetDataInstance()->SetFilename(BITMAPSHADER_FILENAME, file);
  CopyColorSpace(*shader);
  _state.SetInt32(SHADERLINK_MODE, SHADERLINK_MODE_TEXTURE);
  SetOwnShader(shader);
  ApplyToElements(true);
}

// Called repeatedly while something is dragged over the gadget and once more on release. Until the
// release it just sets the cursor and answers whether the object would be taken; the state changes
// on release alone.
Int32 iOstrelShaderLinkCustomGui::HandleDrop(const BaseContainer& msg) {
  Int32 type = 0;
  void* object = nullptr;
  if (!GetDragObject(msg, &type, &object) || !object) return 0;
  const bool finished = msg.GetBool(BFM_DRAG_FINISHED);
  if (type == DRAGTYPE_ATOMARRAY) {
    const auto* dragged = static_cast<const AtomArray*>(object);
    BaseList2D* found = nullptr;
    // The first suitable object wins and the rest of the selection is ignored; entries that are no
    // BaseList2D give null in the cast and are passed over.
    for (Int32 i = 0; i < dragged->GetCount() && !found; ++i) {
      auto* element = dynamic_cast<BaseList2D*>(dragged->GetIndex(i));
      if (element && (element->GetType() == kOstrelShaderNetworkMaterialId || element->GetType() == Xbitmap)) found = element;
    }
    if (!finished) {
      SetDragDestination(found ? kCursorAccept : MOUSE_FORBIDDEN);
      return found ? 1 : 0;
    }
    if (!found) return 0;
    if (found->GetType() == kOstrelShaderNetworkMaterialId) {
      _state.SetInt32(SHADERLINK_MODE, SHADERLINK_MODE_MATERIAL);
      _state.SetLink(SHADERLINK_MATERIAL, found);
    } else {
      // The dragged shader still belongs to its own element, so the gadget takes a clone it may
      // own and free.
      auto* clone = static_cast<BaseShader*>(found->GetClone());
      if (!clone) return 0;
      CopyColorSpace(*clone);
      _state.SetInt32(SHADERLINK_MODE, SHADERLINK_MODE_TEXTURE);
      SetOwnShader(clone);
    }
    ApplyToElements(true);
    return 1;
  }
  Filename file;
  if (type == kDragTypeFile) {
    file = *static_cast<const Filename*>(object);
  } else if (type == DRAGTYPE_FILE_REFERENCES) {
    // Of several files the first image is used: a text file followed by two pictures gives the
    // first picture. With no image among them the drop is refused.
    for (const maxon::Url& url : *static_cast<const maxon::BaseArray<maxon::Url>*>(object)) {
      const Filename candidate = UrlToFilename(url);
      if (IsImageFile(candidate.GetString().GetUtf8())) {
        file = candidate;
        break;
      }
    }
    if (file.GetString().IsEmpty()) return 0;
  } else {
    return 0;
  }
  // Both kinds of file drag meet here with a file name already chosen, so the cursor can promise
  // what the release will do.
  if (!finished) {
    SetDragDestination(kCursorAccept);
    return 1;
  }
  SetTextureFile(file);
  return 1;
}
