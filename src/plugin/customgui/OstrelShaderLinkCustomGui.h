// The shader-link GUI (1033977): edits a parameter that a constant, a texture or a material
// can drive. A popup chooses the source; below it the constant's editor, the texture row
// (a "Clear" popup, the texture's name, a file button, a thumbnail with the file's facts and
// the texture's colour space) or a link box for a material. The gadget keeps its own copy of
// the parameter's shader-link state with a private copy of the texture shader; every edit is
// written into each edited element (its state and its own texture shader) under one undo
// step and then reported to the dialog as the parameter's new constant. Textures, bitmap
// shaders and shader-network materials can be dropped onto it. The expanded layout edits a
// colour with the colour chooser and shows the linked texture or material in a description
// view in place of the thumbnail. Main thread only.
#pragma once
#include <vector>

#include "c4d.h"
#include "c4d_customguiplugin.h"
#include "plugin/customgui/OstrelCustomGuiData.h"
#include "plugin/datatypes/ShaderLinks.h"
#include "plugin/util/ids/PluginSharedIds.h"

class DescriptionCustomGui;
class LinkBoxGui;
class iOstrelColorSpaceCustomGui;

// Settings of the GUI: the constant's value kind and the id of the parameter's link
// parameter (0: none).
enum : Int32 { SHADERLINK_SETTING_VALUE_TYPE = 900001, SHADERLINK_SETTING_LINK_ID = 900002 };

// Gadgets of the GUI.
enum : Int32 {
  SHADERLINK_GROUP = 1000,
  SHADERLINK_ROW = 1001,
  SHADERLINK_TEXTURE_ROW = 1002,
  SHADERLINK_PREVIEW_ROW = 1003,
  SHADERLINK_INFO_GROUP = 1004,
  SHADERLINK_COLORSPACE_ROW = 1005,
  SHADERLINK_MODE_POPUP = 1100,
  SHADERLINK_CONSTANT = 1101,
  SHADERLINK_CLEAR_POPUP = 1103,
  SHADERLINK_TEXTURE_NAME = 1104,
  SHADERLINK_CHOOSE_FILE = 1105,
  SHADERLINK_THUMBNAIL = 1106,
  SHADERLINK_INFO_FIRST = 1107,
  SHADERLINK_INFO_LAST = 1109,
  SHADERLINK_MATERIAL_LINK = 1110,
  SHADERLINK_DESCRIPTION = 1111,  // the expanded layout's view of the linked texture or material
  SHADERLINK_COLORSPACE = 1112,
  SHADERLINK_COLORSPACE_LABEL = 4994,
  SHADERLINK_VECTOR_X = 300000,  // y and z follow
};

// The state's entry on a texture shader that the texture manager reads: true skips the shader.
inline constexpr Int32 kTextureManagerSkip = 99887765;
// Drag types of a file and of a list of file references.
inline constexpr Int32 kDragTypeFile = 202;

class iOstrelShaderLinkCustomGui : public iBaseCustomGui {
public:
  iOstrelShaderLinkCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId);
  ~iOstrelShaderLinkCustomGui() override;

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;
  // The parameter's value from the host: the constant of the first edited element's state,
  // whose state (with a private copy of its texture shader) the gadget takes over.
  Bool SetData(const TriState<GeData>& tristate) override;
  // The constant.
  GeData GetData() override;
  // The row is laid out anew for the layout and written to the elements.
  void LayoutModeChanged() override { ApplyToElements(true); }

  // Writes the state into every edited element under one undo step, then reports the
  // constant to the dialog; with rebuild the row is laid out again first.
  void ApplyToElements(bool rebuild);
  // The elements the dialog shows, with the parameter's id and data type (0 when unknown).
  std::vector<BaseList2D*> GetEditedElements(Int32* paramId, Int32* dataType);

  Int32 GetMode() const { return _state.GetInt32(SHADERLINK_MODE, SHADERLINK_MODE_CONSTANT); }
  const BaseContainer& GetState() const { return _state; }
  BaseShader* GetOwnShader() const { return _ownShader; }
  Int32 GetValueKind() const { return _valueKind; }
  const String& GetColorSpace() const { return _colorSpace; }
  bool IsPreviewShown() const { return _previewShown; }
  // Whether a Float or Int32 constant gets a slider (its settings give a slider range).
  bool HasSliderRange() const;

private:
  void LayoutLinkRow();
  void UpdateTextureControls();
  // The texture's facts from the image-preview cache, without waiting for the file.
  void UpdateTextureInfo(const Filename& file);
  void UpdateAutoColorSpace();
  void SetColorSpace(const String& name);
  void ChooseTextureFile();
  void SetTextureFile(const Filename& file);
  Int32 HandleDrop(const BaseContainer& msg);
  // Makes shader the own shader (freeing the one before); null clears it.
  void SetOwnShader(BaseShader* shader);
  void FreeOwnShader() { SetOwnShader(nullptr); }
  void CopyColorSpace(BaseShader& made) const;
  void StoreConstant(const GeData& value);
  void ShowPreviewRow(bool shown);
  // The link parameter beside the gadget shows what the expanded layout links.
  void ShowLinkParameter();
  void WriteElement(BaseList2D& element, Int32 paramId, const DescID& paramDescId, BaseDocument* undo);

  BaseContainer _state;
  BaseShader* _ownShader = nullptr;  // owned; never part of a document
  Int32 _valueKind;
  Int32 _linkId;
  BaseContainer _settings;
  LinkBoxGui* _materialLink = nullptr;
  DescriptionCustomGui* _description = nullptr;
  BaseCustomGui* _thumbnail = nullptr;
  iOstrelColorSpaceCustomGui* _colorSpaceChooser = nullptr;
  String _colorSpace;
  bool _previewShown = false;
  bool _layoutBuilt = false;
  BaseLink _element;  // the first edited element at the last set data
};

class OstrelShaderLinkCustomGuiData : public OstrelCustomGuiDataOf<iOstrelShaderLinkCustomGui> {
public:
  Int32 GetId() override { return kShaderLinkCustomGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_SHADERLINK"; }
  CustomProperty* GetProperties() override;
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {SHADERLINK_VALUE_INT, SHADERLINK_VALUE_FLOAT, SHADERLINK_VALUE_VECTOR,
                                       SHADERLINK_VALUE_COLOR};
    return ResourceDataTypes(kTypes, table);
  }
};
