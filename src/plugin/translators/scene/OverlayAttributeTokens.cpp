/*
 * Prints host parameters as overlay text. Each Evaluate function cuts the prefix and the component
 * letter off its token and picks the element to ask: renderer settings, camera or named object.
 * FindParameterValue then looks the parameter up in the element's description, by id or by name,
 * and FormatParameterValue turns the value into text according to its type and description. Object
 * user data takes a shorter way, straight from its own description to the formatter. Names with
 * escaped characters pass through Escape before they are split and through Unescape afterwards.
 */
#include "plugin/translators/scene/OverlayAttributeTokens.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_description.h"
#include "c4d_hosttypes.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "plugin/util/documents/ObjectSubContainer.h"
#include "plugin/util/documents/ShaderLinkIds.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/text/StringUtils.h"

namespace {

// Descriptions come from Alloc and must go back through Free, so a plain delete will not do.
struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};

// Group id -> parent group id, group id -> name.
struct DescriptionGroups {
  std::map<Int32, Int32> parents;
  std::map<Int32, std::string> names;
};

// Swaps escaped characters for placeholders, so that the separators still visible afterwards are
// real ones. Doubled backslashes must go first: in a\\.b the pair becomes a placeholder and the
// dot still separates, while in a\.b the dot itself is replaced.
std::string Escape(std::string text) {
  if (text.find('\\') == std::string::npos) return text;
  text = ReplaceAll(text, "\\\\", "$<BS>$");
  text = ReplaceAll(text, "\\/", "$<S>$");
  return ReplaceAll(text, "\\.", "$<D>$");
}

// Undoes Escape on one piece after splitting. The backslash comes last, so that a restored one
// cannot combine with text that is still to be replaced.
std::string Unescape(std::string text) {
  if (text.find('$') == std::string::npos) return text;
  text = ReplaceAll(text, "$<D>$", ".");
  text = ReplaceAll(text, "$<S>$", "/");
  return ReplaceAll(text, "$<BS>$", "\\");
}

// The attribute text of a token after its prefix, and its component letter.
std::string SplitAttribute(const std::string& token, size_t prefixLength, std::string& component) {
  component.clear();
  // Drops the prefix and the closing bracket; a token with nothing between them gives empty text.
  std::string text = token.size() > prefixLength + 1 ? token.substr(prefixLength, token.size() - prefixLength - 1) : "";
  // Only a single known letter after a final dot counts as a component, in either case.
  // "<object:Cube.Size.X>" with prefix length 8 leaves "Cube.Size" and the component "x".
  if (text.size() >= 2 && text[text.size() - 2] == '.') {
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text.back())));
    if (std::string("xyzrgba").find(letter) != std::string::npos) {
      component = std::string(1, letter);
      text.resize(text.size() - 2);
    }
  }
  return text;
}

// "%.03f" without trailing zeros or a trailing point.
std::string Number(double value) {
  char buffer[64];
  // The format always writes a decimal point, which stops the zero stripping before the whole
  // part: 2.5 goes from "2.500" to "2.5", and 10 from "10.000" to "10".
  std::snprintf(buffer, sizeof buffer, "%.03f", value);
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Compares the path from its last name upwards, starting at the parameter's own group. Groups
// without a name are skipped, and the path need not reach the root: {"A", "B"} fits a group B
// whose nearest named ancestor is A, wherever A sits. An empty path fits everything.
bool GroupPathMatches(const DescriptionGroups& groups, Int32 group, const std::vector<std::string>& path) {
  auto parentOf = [&](Int32 id) {
    const auto found = groups.parents.find(id);
    return found == groups.parents.end() ? 0 : found->second;
  };
  auto nameOf = [&](Int32 id) {
    const auto found = groups.names.find(id);
    return found == groups.names.end() ? std::string() : found->second;
  };
  for (auto name = path.rbegin(); name != path.rend(); ++name) {
    std::set<Int32> seen;  // a malformed description must not loop
    while (nameOf(group).empty() && groups.parents.count(group) && seen.insert(group).second) group = parentOf(group);
    // Above the top group the name is empty, so a path longer than the group chain fails here.
    if (nameOf(group) != *name) return false;
    group = parentOf(group);
  }
  return true;
}

std::string LinkedName(const GeData& value, BaseDocument* doc) {
  BaseList2D* linked = value.GetLink(doc);
  return linked ? StringToStdString(linked->GetName()) : std::string();
}

}  // namespace

// Without a component all three numbers are printed, as in "(1, 0.5, 0)"; "g" or "y" then gives
// "0.5". The letter "a" gives empty text, as a vector has no fourth number.
std::string FormatVectorValue(const Vector& value, const std::string& component) {
  if (component.empty()) return "(" + Number(value.x) + ", " + Number(value.y) + ", " + Number(value.z) + ")";
  if (component == "r" || component == "x") return Number(value.x);
  if (component == "g" || component == "y") return Number(value.y);
  if (component == "b" || component == "z") return Number(value.z);
  return std::string();
}

// Works without a description too, but then cycles print as numbers and percentages as plain
// fractions. Types it does not handle give empty text.
std::string FormatParameterValue(const GeData& value, const BaseContainer* description, BaseList2D* element,
                                 Int32 id, const std::string& component, BaseDocument* doc) {
  const Int32 gui = description ? description->GetInt32(DESC_CUSTOMGUI) : 0;
  // Shader links are handled before the type switch because their content sits in a sub-container
  // of the element under this id, not in the value passed in. Without an element there is nothing
  // to print.
  if (gui == kShaderLinkCustomGuiId) {
    const BaseContainer* link = element ? GetObjectSubContainer(element->GetDataInstance(), id, false) : nullptr;
    if (!link) return std::string();
    switch (link->GetInt32(SHADERLINK_MODE)) {
      case SHADERLINK_MODE_CONSTANT:
        return FormatVectorValue(link->GetVector(SHADERLINK_VALUE), component);
      case SHADERLINK_MODE_TEXTURE: {
        BaseList2D* shader = link->GetLink(SHADERLINK_SHADER, doc);
        // Only a bitmap shader has a file name to show; other shaders give empty text.
        return shader && shader->GetType() == Xbitmap
                   ? StringToStdString(shader->GetDataInstance()->GetFilename(BITMAPSHADER_FILENAME).GetString())
                   : std::string();
      }
      case SHADERLINK_MODE_MATERIAL: {
        BaseList2D* linked = link->GetLink(SHADERLINK_MATERIAL, doc);
        return linked ? StringToStdString(linked->GetName()) : std::string();
      }
      default:
        return std::string();
    }
  }
  const Int32 dtype = description ? description->GetId() : 0;
  switch (value.GetType()) {
    case DA_LONG:
      // A check box is the bool type's own GUI.
      if (gui == DTYPE_BOOL || dtype == DTYPE_BOOL) return value.GetInt32() != 0 ? "on" : "off";
      // A cycle's container maps each value to its label, so the label is printed instead of the
      // number.
      if (const BaseContainer* cycle = description ? description->GetContainerInstance(DESC_CYCLE) : nullptr)
        return StringToStdString(cycle->GetString(value.GetInt32()));
      return std::to_string(value.GetInt32());
    case DA_REAL: {
      // Percentages are stored as fractions: 0.25 prints as "25", without a percent sign.
      const bool percent = description && description->GetInt32(DESC_UNIT) == DESC_UNIT_PERCENT;
      return Number(percent ? value.GetFloat() * 100.0 : value.GetFloat());
    }
    case DA_TIME: return std::to_string(FrameOfTime(value.GetTime(), doc ? doc->GetFps() : 0)) + " F";
    case DA_VECTOR:  // colours and vectors print alike
      return FormatVectorValue(value.GetVector(), component);
    case DA_MATRIX: {
      const Matrix& m = value.GetMatrix();
      char buffer[512];
      std::snprintf(buffer, sizeof buffer,
                    "[(%.3f, %.3f, %.3f, 0), (%.3f, %.3f, %.3f, 0), (%.3f, %.3f, %.3f, 0), (%.3f, %.3f, %.3f, 1)]",
                    m.v1.x, m.v1.y, m.v1.z, m.v2.x, m.v2.y, m.v2.z, m.v3.x, m.v3.y, m.v3.z, m.off.x, m.off.y, m.off.z);
      return buffer;
    }
    case DA_STRING:
      return StringToStdString(value.GetString());
    case DA_FILENAME:
      return StringToStdString(value.GetFilename().GetString());
    case DA_ALIASLINK:
      return LinkedName(value, doc);
    default:
      return std::string();
  }
}

// Sets found as soon as the parameter is identified, so an empty result with found true means that
// it exists but has no printable value. Callers use the difference to decide whether to search
// elsewhere or log an error.
std::string FindParameterValue(BaseList2D* element, const std::string& path, const std::string& component,
                               BaseDocument* doc, bool& found) {
  found = false;
  if (!element || path.empty()) return std::string();
  const std::string escaped = Escape(path);
  std::vector<std::string> groupPath;
  std::string name = path;
  // The last slash parts the groups from the name: "Group/Sub/Width" gives the groups "Group" and
  // "Sub" and the name "Width".
  if (const size_t slash = escaped.rfind('/'); slash != std::string::npos) {
    SplitByChar(escaped.substr(0, slash).c_str(), '/', groupPath);
    for (std::string& piece : groupPath) piece = Unescape(piece);
    name = Unescape(escaped.substr(slash + 1));
  }
  std::unique_ptr<Description, DescriptionDeleter> description(Description::Alloc());
  if (!element->GetDescription(description.get(), DESCFLAGS_DESC_NONE)) return std::string();

  DescriptionGroups groups;
  // The whole group tree is collected before the search, so a parent can be looked up wherever the
  // description lists it. Without group names in the path this pass is not needed.
  if (!groupPath.empty()) {
    void* handle = description->BrowseInit();
    const BaseContainer* settings = nullptr;
    DescID id, group;
    while (description->GetNext(handle, &settings, id, group))
      if (id.GetDepth() > 0 && id[0].dtype == DTYPE_GROUP) {
        // Parent 0 marks a top-level group.
        groups.parents[id[0].id] = group.GetDepth() > 0 ? group[0].id : 0;
        groups.names[id[0].id] = StringToStdString(settings->GetString(DESC_NAME));
      }
    description->BrowseFree(handle);
  }

  Int32 parameter = 0;
  const BaseContainer* parameterDescription = nullptr;
  Bool error = false;
  const Int32 number = String(name.c_str()).ParseToInt32(&error);
  BaseContainer* data = GetNodeDataContainer(element);
  // A number counts as an id only if the element's data holds a value under it; otherwise the text
  // is searched as a name, so parameters named with digits can still be found. Group names are
  // ignored for an id.
  if (!error && number != 0 && data && data->GetType(number) != DA_NIL) {
    parameter = number;
    parameterDescription = description->GetParameterI(DescID(number));
  } else {
    void* handle = description->BrowseInit();
    const BaseContainer* settings = nullptr;
    DescID id, group;
    while (description->GetNext(handle, &settings, id, group)) {
      // The first match in description order wins; a name used in several groups needs its group
      // path to reach a later one.
      if (id.GetDepth() == 0 || StringToStdString(settings->GetString(DESC_NAME)) != name) continue;
      if (!groupPath.empty() && !GroupPathMatches(groups, group.GetDepth() > 0 ? group[0].id : 0, groupPath)) continue;
      parameter = id[0].id;
      parameterDescription = settings;
      break;
    }
    description->BrowseFree(handle);
  }
  // Id 0 stands for no match, which is why a typed 0 is not accepted as an id above.
  if (parameter == 0) return std::string();
  found = true;
  GeData value;
  if (!element->GetParameter(DescID(parameter), value, DESCFLAGS_GET_NONE)) return std::string();
  return FormatParameterValue(value, parameterDescription, element, parameter, component, doc);
}

std::string EvaluateRenderSettingsToken(const std::string& token, BaseDocument* doc) {
  std::string component;
  // 17 is the length of "<render_settings:".
  const std::string attribute = Unescape(Escape(SplitAttribute(token, 17, component)));
  bool found = false;
  // The renderer's own settings are asked first, so they win when the general render data has a
  // parameter of the same name. An error is logged only after both have failed.
  if (BaseVideoPost* renderer = FindVideoPost(kRendererVideoPostId, doc)) {
    std::string value = FindParameterValue(renderer, attribute, component, doc, found);
    if (found) return value;
  }
  if (RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr) {
    std::string value = FindParameterValue(renderData, attribute, component, doc, found);
    if (found) return value;
  }
  LogError("Text overlay - could not find attribute: %s", token.c_str());
  return std::string();
}

std::string EvaluateActiveCameraToken(const std::string& token, BaseDocument* doc) {
  BaseObject* camera = doc ? GetRenderViewCamera(doc) : nullptr;
  if (!camera) {
    LogError("Text overlay - could not find active camera: %s", token.c_str());
    return std::string();
  }
  std::string component;
  // 15 is the length of "<active_camera:".
  const std::string attribute = Unescape(Escape(SplitAttribute(token, 15, component)));
  bool found = false;
  std::string value = FindParameterValue(camera, attribute, component, doc, found);
  if (!found) LogError("Text overlay - could not find attribute: %s", token.c_str());
  return value;
}

std::string EvaluateObjectToken(const std::string& token, BaseDocument* doc) {
  std::string component;
  // 8 is the length of "<object:". The component is already gone here, so the last dot left
  // unescaped parts object from attribute: Cube\.1.Size means the attribute "Size" of the object
  // "Cube.1".
  const std::string escaped = Escape(SplitAttribute(token, 8, component));
  const size_t dot = escaped.rfind('.');
  if (dot == std::string::npos) {
    LogError("Text overlay - could not find attribute: %s", token.c_str());
    return std::string();
  }
  const std::string objectPath = escaped.substr(0, dot);
  const std::string attribute = Unescape(escaped.substr(dot + 1));
  if (Unescape(objectPath).empty() || attribute.empty() || !doc) return std::string();

  BaseObject* object = nullptr;
  // A bare name is searched in the whole document. With a slash the path is followed from the top
  // level, so "/Cube" finds only a top-level object.
  if (objectPath.find('/') == std::string::npos) {
    object = doc->SearchObject(String(Unescape(objectPath).c_str()));
  } else {
    std::vector<std::string> pieces;
    SplitByChar((objectPath[0] == '/' ? objectPath.substr(1) : objectPath).c_str(), '/', pieces);
    BaseObject* level = doc->GetFirstObject();
    for (size_t i = 0; i < pieces.size(); ++i) {
      const std::string piece = Unescape(pieces[i]);
      // Cleared for each piece, so that a failed piece leaves null and not the parent found before
      // it.
      object = nullptr;
      for (BaseObject* candidate = level; candidate; candidate = candidate->GetNext())
        if (StringToStdString(candidate->GetName()) == piece) {
          object = candidate;
          break;
        }
      if (!object) break;
      // The next piece is searched among the children of this match only; of siblings with the
      // same name the first is taken, with no return to the others.
      level = object->GetDown();
    }
  }
  if (!object) {
    LogError("Text overlay - could not find object: %s", token.c_str());
    return std::string();
  }
  // User data first.
  if (DynamicDescription* userData = object->GetDynamicDescription()) {
    void* handle = userData->BrowseInit();
    DescID id;
    const BaseContainer* settings = nullptr;
    Int32 userId = 0;
    const BaseContainer* userDescription = nullptr;
    while (userData->BrowseGetNext(handle, &id, &settings))
      if (settings && StringToStdString(settings->GetString(DESC_NAME)) == attribute) {
        // The last level of the id is the user data entry's own number, the key under which its
        // value is stored.
        userId = id[id.GetDepth() - 1].id;
        userDescription = settings;
        break;
      }
    userData->BrowseFree(handle);
    // User data wins over a built-in parameter of the same name. With no match, or no stored user
    // data, the search goes on in the object's normal description.
    const BaseContainer* values = userId != 0 ? object->GetDataInstance()->GetContainerInstance(ID_USERDATA) : nullptr;
    if (values) return FormatParameterValue(values->GetData(userId), userDescription, object, userId, component, doc);
  }
  bool found = false;
  std::string value = FindParameterValue(object, attribute, component, doc, found);
  if (!found) LogError("Text overlay - could not find attribute: %s", token.c_str());
  return value;
}
