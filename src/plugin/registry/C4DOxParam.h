// The descriptor of one renderer parameter or output as the host side stores and shows it:
// host id, renderer type, GUI kind, flags from metadata, default value and unit rules.
// Descriptors are filled once by the translator framework and only read afterwards; they
// take no lock of their own.
#pragma once
#include <memory>
#include <string>

#include "c4d.h"
#include "ox/ox.h"

class AbstractGuiProperties;
class C4DOxParamExtension;

// GUI kinds of a parameter (the "c4d_widget" words and the kinds given by units).
enum : Int32 {
  PARAM_GUI_NONE = -1,
  PARAM_GUI_FILENAME = 0,
  PARAM_GUI_DIRECTORY = 1,
  PARAM_GUI_SAVE = 2,
  PARAM_GUI_TEXTURE = 3,
  PARAM_GUI_SHADER_LINK = 4,
  PARAM_GUI_ADDITIONAL_MATERIAL_LINK = 5,
  PARAM_GUI_PERCENT = 7,
  PARAM_GUI_CURVE_EDITOR = 8,
  PARAM_GUI_VISIBILITY = 9,
  PARAM_GUI_METER = 10,
  PARAM_GUI_MATERIAL_LINK = 11,
  PARAM_GUI_SEARCHPATH = 12,
  PARAM_GUI_OBJECT_LINK = 13,
  PARAM_GUI_CAMERA_LINK = 14,
  PARAM_GUI_VCOLOR = 15,
  PARAM_GUI_SAVEPATH = 16,
  PARAM_GUI_RADIAN = 17,
  PARAM_GUI_DEGREE = 18,
  PARAM_GUI_COLOR_SPACE = 19,
  PARAM_GUI_COLOR_SPACE_NO_OPTIONS = 20,
  PARAM_GUI_FILTER_LIST = 21,
  PARAM_GUI_MATERIAL_LIST = 22,
  PARAM_GUI_OBJECT_LIST = 23,
  PARAM_GUI_CAMERA_LIST = 24,
  PARAM_GUI_MULTILINE = 25,
  PARAM_GUI_PARAM_NAME = 26,
  PARAM_GUI_COLOR_SPACE_AUTO = 27,
  PARAM_GUI_FLOAT_PER_CHANNEL = 28,
  PARAM_GUI_CHECKBOX = 29,
  PARAM_GUI_COMBOBOX = 30,
  PARAM_GUI_VISIBILITY_SSS = 31,
  PARAM_GUI_PRESET = 32,
  PARAM_GUI_OSTREL_SHADER_LINK = 100,
};

// Array layouts (metadata "c4d_array_type").
enum : Int32 {
  PARAM_LAYOUT_STANDARD = 0,
  PARAM_LAYOUT_MOTION_BLUR = 1,
  PARAM_LAYOUT_MOTION_BLUR_ARRAY = 2,
  PARAM_LAYOUT_STANDARD_WITH_CHECKBOX = 3,
};

// Longest full name ("<entry>.<parameter>") a descriptor keeps; longer names are cut, and
// every lookup cuts the same way so that the cut name's id finds the descriptor.
inline constexpr std::size_t kParamFullNameMax = 127;
std::string ComposeParamFullName(const char* entryName, const char* paramName);

class C4DOxParam {
public:
  C4DOxParam();
  virtual ~C4DOxParam();
  C4DOxParam& operator=(const C4DOxParam&) = delete;

  // Whether the parameter can receive a shader connection.
  virtual bool IsLinkable() const;
  // The renderer type; for arrays the element type.
  virtual Int32 GetType() const { return type; }
  virtual std::unique_ptr<C4DOxParam> Clone() const;
  virtual bool IsColor() const;
  virtual bool IsObjectLink() const;
  virtual bool IsObjectList() const;
  virtual bool IsVisibility() const;

  // Sets the host id and the one-level description id.
  void SetHostId(Int32 id);
  // Stores the full name (cut to kParamFullNameMax) and sets the host id from it.
  void SetFullName(const char* entryName, const char* paramName);

  static Int32 ParseParamGuiKind(OtString word);
  static Int32 ParseParamLayoutKind(OtString word);
  // Only metre and degree kinds convert; distances have z negated both ways (the axes differ).
  static void ToHostUnits(double& x, double& y, double& z, const C4DOxParam& param, double scale);
  static void ToRendererUnits(double& x, double& y, double& z, const C4DOxParam& param, double scale);

  Int32 hostId = -1;
  std::string fullName;
  OtString name;
  Int32 type = OX_TYPE_UNDEFINED;
  Int32 entryType = -1;
  Int32 hostDataType = 0;
  DescID descId;
  BaseContainer cycle;
  GeData defaultValue;
  bool visible = true;
  bool visibleInTag = true;
  bool exportable = true;
  bool noColorTransform = false;
  Int32 guiKind = PARAM_GUI_NONE;
  std::string label;
  bool linkable = false;
  bool linkableSet = false;
  std::string fileExtension;
  // Accepted file extensions of a string parameter (metadata "extensions").
  std::string fileExtensions;
  Int32 materialLinkContext = 0;
  std::unique_ptr<C4DOxParamExtension> extension;
  std::unique_ptr<AbstractGuiProperties> guiProperties;
  bool portVisibleOnNewNode = false;
  bool mainPort = false;
  // Shader classification bits a linked shader must have (0: any).
  Int32 requiredClassification = 0;
  // Texts of a combobox's choices by value.
  BaseContainer choices;
  // Appended to a save path before its tokens are expanded.
  std::string savePathSuffix;

protected:
  // Deep copy (extension and GUI properties cloned); used by Clone.
  C4DOxParam(const C4DOxParam& other);
};

class C4DOxParamArray : public C4DOxParam {
public:
  C4DOxParamArray();
  ~C4DOxParamArray() override;

  Int32 GetType() const override { return elementType; }
  std::unique_ptr<C4DOxParam> Clone() const override;

  // Replaces the default element values by `count` empty values (none for 0).
  void SetDefaultCount(Int32 count);

  Int32 elementType = OX_TYPE_INT;
  Int32 elementHostDataType = 15;
  Int32 arrayLayout = PARAM_LAYOUT_STANDARD;
  Int32 defaultCount = 0;
  std::unique_ptr<GeData[]> defaultValues;

protected:
  C4DOxParamArray(const C4DOxParamArray& other);
};
