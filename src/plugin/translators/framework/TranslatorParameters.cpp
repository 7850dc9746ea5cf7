// Parameter export: host values onto renderer node parameters, driven by the descriptors
// of the node entry. The GUI kind decides before the renderer type; single values are
// written at key 0, arrays of motion layouts at every key.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/datatypes/OstrelFloatPerChannelData.h"
#include "plugin/datatypes/OstrelSavePathData.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/documents/ObjectSubContainer.h"
#include "plugin/util/documents/ShaderLinkIds.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/translators/framework/TranslatorParamValues.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/core/OxNodeNames.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

// The texture link of a classic standard material's colour channel.
constexpr Int32 kMaterialColorChannel = 0;
// Texture and environment shaders.
constexpr Int32 kTextureShaderBits = 64 | 4;

// The container a value is read from when not through the element.
const BaseContainer* SourceContainer(BaseList2D* element, const BaseContainer* container) {
  // A container given by the caller wins over the element's own, which lets values be exported
  // with no element at all.
  if (container) return container;
  return element ? GetNodeDataContainer(element) : nullptr;
}

// Reads one host value by one of two routes. Through the element, GetParameter is asked and the
// container argument is ignored; otherwise the entry stored under the id is copied out of the
// container. When there is nothing to read from, the result is an empty GeData, so callers need no
// null test of their own.
GeData ReadValue(BaseList2D* element, const BaseContainer* container, Int32 id, bool throughElement) {
  if (throughElement) {
    GeData value;
    if (element) element->GetParameter(DescID(id), value);
    return value;
  }
  const BaseContainer* source = SourceContainer(element, container);
  return source ? source->GetData(id) : GeData();
}

std::string Cut(const std::string& text, size_t length) { return text.size() > length ? text.substr(0, length) : text; }

// Only A to Z are folded, by adding 32, so the result does not depend on the locale and other
// bytes must match exactly. "Lights[2]" starts with "lights[" by this test.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(prefix[i]);
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    if (lower(a) != lower(b)) return false;
  }
  return true;
}

// Every relative entry of a ';'-separated list gets the document folder in front.
std::string MakeSearchPathsAbsolute(const std::string& list, const std::string& folder) {
  std::string result;
  size_t start = 0;
  // Separators and empty entries are kept, so the list has as many entries afterwards as before.
  // With folder "/proj", "tex;/lib;;maps" becomes "/proj/tex;/lib;;/proj/maps". A list that ends
  // in ';' runs one more round with start equal to the length, which substr accepts, and that
  // round adds an empty entry.
  while (true) {
    const size_t end = list.find(';', start);
    std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!entry.empty() && !IsAbsolutePath(entry)) entry = folder + "/" + entry;
    result += entry;
    if (end == std::string::npos) break;
    result += ';';
    start = end + 1;
  }
  return result;
}

}  // namespace

// ---- Values of single parameters. ----

Int32 AbstractTranslator::GetProfileConversionMode() {
  return _context ? _context->GetColorManager().GetProfileConversionMode() : 0;
}

Vector AbstractTranslator::ToRenderingColor(const Vector& color, const C4DOxParam* param) {
  // A null param counts as an ordinary colour and is converted. Without a context there is no
  // colour manager, so the colour goes through unchanged.
  if (!_context || (param && param->noColorTransform)) return color;
  return _context->GetColorManager().ConvertVector(color, GetProfileConversionMode(), true);
}

// Turns a host value into a renderer colour in one of three ways, chosen by the widget:
// per-channel floats as stored, a VCOLOR value by its own mode, or a plain vector by the
// descriptor's rule. managed becomes true only for the plain vector. A false result means that
// color was not filled in, so the caller must skip its write. param must not be null here.
bool AbstractTranslator::ReadColor(OtNode* node, BaseList2D* element, const C4DOxParam* param, const GeData& value,
                                   ColorA& color, bool& managed) {
  managed = false;
  if (param->guiKind == PARAM_GUI_FLOAT_PER_CHANNEL) {
    const auto* data = value.GetCustomDataType<OstrelFloatPerChannelData>(kOstrelFloatPerChannelDataType);
    if (!data) return false;
    color = FloatPerChannelToColorA(*data);  // written as stored
    return true;
  }
  if (param->guiKind == PARAM_GUI_VCOLOR) {
    // A plain colour given by hand is read as a colour: it once exported black.
    OstrelVColorData read;
    // read counts only if ReadVColorValue succeeded. If it did not, a zero vector goes on and the
    // method still returns true, so the parameter is written rather than skipped.
    const OstrelVColorData* data = ReadVColorValue(value, read) ? &read : nullptr;
    const Vector stored = data ? data->color : Vector();
    // Mode 2 keeps the stored numbers whatever the descriptor says; other modes go through
    // ToRenderingColor, where noColorTransform can still stop the conversion.
    const bool keep = data && data->mode == 2;
    const Vector rgb = keep ? stored : ToRenderingColor(stored, param);
    color = ColorA(rgb, 1.0);
    if (data && node && _context && _context->IsShaderGraphExport()) {
      // Shader-graph exports keep the colour's type on the node for the reader.
      const std::string typeName = std::string("c4d.vcolor_type_") + param->name.c_str();
      // The user parameter has to exist before it can be set, and the lookup avoids declaring it
      // twice when the same node is exported again. For a parameter named "base_color" it is
      // "c4d.vcolor_type_base_color".
      if (!OxNodeLookUpUserParameter(node, OtString(typeName))) OxNodeDeclare(node, OtString(typeName), "constant INT");
      OxNodeSetInt(node, OtString(typeName), data->mode);
    }
    (void)element;
    return true;
  }
  color = ColorA(ToRenderingColor(value.GetVector(), param), 1.0);
  managed = true;
  return true;
}

// Gives the text for a string parameter, with the path handling chosen by the widget. With
// throughElement the text comes from value, otherwise from container, and the other of the two is
// not looked at. A caller that holds only a value must therefore pass true, as WriteArrayElement
// does.
std::string AbstractTranslator::GetParameterString(const BaseContainer* container, const GeData* value,
                                                   const C4DOxParam* param, bool throughElement) {
  if (!param) return std::string();
  GeData read;
  if (throughElement) {
    if (value) read = *value;
  } else if (container) {
    read = container->GetData(param->hostId);
  }
  PathResolver* resolver = _context ? &_context->GetPathResolver() : nullptr;
  const bool search = _context && _context->IsPathSearch();
  const Int32 eye = _context ? _context->GetStereoEye() : RenderContext::kNoEye;
  switch (param->guiKind) {
    case PARAM_GUI_TEXTURE:
      // Textures take the longer route of ResolveFilename, which also treats material previews and
      // search paths and reports texture folders to the context.
      return FilenameToPathString(ResolveFilename(read.GetFilename()));
    case PARAM_GUI_FILENAME: {
      std::string path = read.GetFilename().GetString().GetUtf8();
      // The resolver exists only with a context. Without one the path stays as the user gave it,
      // apart from the relative prefix removed below.
      if (resolver) {
        PathResolveOptions options = PathResolveOptions::ExportFile();
        options.search = search;
        path = resolver->Resolve(path, options);
      }
      return StripRelativePrefix(path.c_str());
    }
    case PARAM_GUI_DIRECTORY:
    case PARAM_GUI_SAVE:
    case PARAM_GUI_SAVEPATH: {
      std::string path;
      if (param->guiKind == PARAM_GUI_SAVEPATH) {
        // If the value holds no save path data, path stays empty and still runs through the steps
        // below. The frame handed to ResolveSavePath is -1 when there is no document.
        const auto* data = read.GetCustomDataType<OstrelSavePathData>(kOstrelSavePathDataType);
        BaseDocument* document = GetJobDocument();
        const BaseContainer* renderSettings =
            document && document->GetActiveRenderData() ? document->GetActiveRenderData()->GetDataInstance() : nullptr;
        // A save path's suffix is the file extension its metadata gives (".exr").
        if (data)
          path = ResolveSavePath(*data, renderSettings, document ? PathResolver::DocumentFrame(document) : -1,
                                 param->fileExtension)
                     .GetString()
                     .GetUtf8();
      } else {
        path = read.GetFilename().GetString().GetUtf8();
      }
      // Stereo tokens are replaced before the resolver sees the path, so one host setting can name
      // a different file for each eye. When no eye is being rendered the tokens are left in the
      // text.
      if (eye != RenderContext::kNoEye) path = ReplaceStereoTokens(path, eye == RenderContext::kLeftEye);
      if (resolver) {
        // A directory is resolved with the same options as an exported file name, while the two
        // save widgets go through ResolveOutputPath with the options for output files.
        if (param->guiKind == PARAM_GUI_DIRECTORY) {
          PathResolveOptions options = PathResolveOptions::ExportFile();
          options.search = search;
          path = resolver->Resolve(path, options);
        } else {
          PathResolveOptions options = PathResolveOptions::OutputFile();
          options.search = search;
          path = resolver->ResolveOutputPath(path, options);
        }
      }
      return StripRelativePrefix(path.c_str());
    }
    case PARAM_GUI_SEARCHPATH: {
      std::string text = read.GetString().GetUtf8();
      if (text.empty()) return text;
      // Growable: an expansion of any length is kept whole.
      text = ExpandDollarVariablesToString(text.c_str());
      BaseDocument* document = GetJobDocument();
      const std::string folder = document ? document->GetDocumentPath().GetString().GetUtf8() : std::string();
      // This must follow the variable expansion: an entry that begins with a variable may turn
      // absolute only once expanded, and would otherwise get the folder in front. A document
      // without a path gives an empty folder, and then the entries stay relative.
      if (search && !folder.empty()) text = MakeSearchPathsAbsolute(text, folder);
      return text;
    }
    case PARAM_GUI_PARAM_NAME: {
      const std::string text = read.GetString().GetUtf8();
      // An empty name is returned before SanitizeNodeName is asked, so an unset name stays empty.
      return text.empty() ? text : SanitizeNodeName(text);
    }
    default:
      // A text parameter may hold a host file name (the "usd" procedural's file, as the scene
      // export's replacement writes it): read as a string it is empty, and the file was lost.
      if (read.GetType() == DA_FILENAME) return StripRelativePrefix(read.GetFilename().GetString().GetUtf8().c_str());
      return read.GetString().GetUtf8();
  }
}

// Works in two stages. The resolver first turns the host path into one for this export, or for the
// current frame in a material preview; then the image search paths are tried for a path that is
// still relative, and for every non-empty path under team render.
Filename AbstractTranslator::ResolveFilename(const Filename& file) {
  if (!_context) return file;
  PathResolver& resolver = _context->GetPathResolver();
  std::string path = file.GetString().GetUtf8();
  if (_context->IsMaterialPreview()) {
    path = resolver.ResolveForFrame(path, PathKind::Other);
  } else {
    PathResolveOptions options = PathResolveOptions::ExportFile();
    options.mode = PathKind::Image;
    // Searching stays off in this call because the lookup further down does it and needs the
    // folder it finds.
    options.search = false;
    path = resolver.Resolve(path, options);
  }
  if (!path.empty() && (_context->IsTeamRender() || !IsAbsolutePath(path))) {
    const std::string found = resolver.FindInSearchPaths(path, PathKind::Image);
    // A different result means the file was located through a search path. Its folder is always
    // reported to the context, but the full location replaces the path only when path search is
    // on. For "wood.png" found as "/lib/wood.png", the folder of the library is recorded, and
    // without path search the node still gets "wood.png".
    if (found != path) {
      _context->AddTexturePath(StripPathTail(found, path));
      if (_context->IsPathSearch()) path = found;
    }
  }
  return Filename(String(path));
}

// ---- Element links. ----

BaseList2D* AbstractTranslator::LinkedElement(BaseList2D* element, const BaseContainer* container, Int32 id,
                                               bool throughElement) {
  // ResolveLink is asked only about a link stored in the element itself. A container from the
  // caller or a read through the element bypasses it, and the link is then looked up in the
  // element's document, or in the job document when there is no element.
  if (element && !container && !throughElement && _context) return _context->ResolveLink(id, element);
  const GeData value = ReadValue(element, container, id, throughElement);
  BaseDocument* document = element ? element->GetDocument() : GetJobDocument();
  return value.GetLink(document);
}

// Connects a link parameter in one of two ways, by renderer type. String and node parameters get
// the source node's name or pointer written straight into them, and the graph is told about it
// here. Other types are passed to LinkTranslatorOutputTo as connections. A link to nothing, or to
// an element without a translator, is still exported, with a null source, so the parameter does
// not silently keep its earlier value in the direct case.
void AbstractTranslator::ExportElementLink(OtNode* node, BaseList2D* element, const C4DOxParam* param, Int32 hostId,
                                           bool throughElement, const BaseContainer* container) {
  TranslationGraph* graph = GetGraph();
  BaseList2D* linked = LinkedElement(element, container, hostId, throughElement);
  AbstractTranslator* source = _context ? _context->FindTranslator(linked) : nullptr;
  const char* name = param->name.c_str();
  const auto recordValue = [&](AbstractTranslator* from) {
    if (!graph) return;
    // The old record is dropped before the new one is added, so that this input does not end up
    // with two sources. from may be null, which records that the link is empty.
    graph->DropConnection(node, name, true);
    graph->RecordConnection(from, "", node, name, false);
  };
  if (param->type == OX_TYPE_STRING || param->type == OX_TYPE_NODE) {
    OtNode* sourceNode = source ? source->GetNode() : nullptr;
    if (param->type == OX_TYPE_STRING)
      OxNodeSetStr(node, param->name, sourceNode ? OxNodeGetName(sourceNode) : OtString(""));
    else
      OxNodeSetPtr(node, param->name, sourceNode);
    recordValue(source);
    return;
  }
  // A required classification of 0 accepts every source. After a mismatch the link call below
  // still runs, with a null source, so the unsuitable shader is not connected.
  if (source && param->requiredClassification != 0 && !source->HasShaderClassification(param->requiredClassification)) {
    // Both names are cut to 127 bytes, which bounds the length of the warning.
    const std::string sourceName = Cut(source->GetElementName().GetUtf8(), 127);
    const std::string ownName = Cut(element ? element->GetName().GetUtf8() : std::string(), 127);
    RendererLogWarning("%s is not valid for %s.%s", sourceName.c_str(), ownName.c_str(), name);
    source = nullptr;
  }
  LinkTranslatorOutputTo(source, "", node, name);
}

// Follows the link state kept in a sub-container under hostId. Its mode picks the shader link or
// the material link, and in other modes linked stays null. A material is then narrowed down to
// something that can serve as a texture before it is connected, so the final call may well run
// with a null source.
void AbstractTranslator::ExportShaderLinkRecord(OtNode* node, BaseList2D* element, const C4DOxParam* param,
                                                Int32 hostId, const BaseContainer* container) {
  // The const is cast away for the lookup alone; this method writes nothing into the container.
  BaseContainer* settings =
      const_cast<BaseContainer*>(container ? container : (element ? GetNodeDataContainer(element) : nullptr));
  const BaseContainer* record = GetObjectSubContainer(settings, hostId, false);
  // Without a state (a host light's colour) what feeds it stays: unlinking lost the texture the light's tag linked.
  if (!record) return;
  BaseDocument* document = GetJobDocument();
  BaseList2D* linked = nullptr;
  const Int32 mode = record->GetInt32(SHADERLINK_MODE);
  if (mode == SHADERLINK_MODE_TEXTURE) linked = record->GetLink(SHADERLINK_SHADER, document);
  if (mode == SHADERLINK_MODE_MATERIAL) linked = record->GetLink(SHADERLINK_MATERIAL, document);
  if (mode == SHADERLINK_MODE_MATERIAL && linked) {
    if (linked->IsInstanceOf(Mbase) && IsClassicStandardMaterial(static_cast<BaseMaterial*>(linked))) {
      // A classic material stands for the texture of its colour channel.
      auto* material = static_cast<Material*>(linked);
      // A colour channel that is switched off counts as having no texture, even if a shader is
      // still linked in it.
      linked = material->GetChannelState(kMaterialColorChannel)
                   ? material->GetDataInstance()->GetLink(MATERIAL_COLOR_SHADER, document)
                   : nullptr;
    } else if (AbstractTranslator* source = _context ? _context->FindTranslator(linked) : nullptr) {
      // Only a non-classic element that has a translator is tested here. One without a translator
      // raises no warning, and the lookup at the end finds none for it either, so its source is
      // null.
      if (!source->HasShaderClassification(kTextureShaderBits)) {
        const std::string sourceName = source->GetElementName().GetUtf8();
        const std::string ownName = element ? element->GetName().GetUtf8() : std::string();
        RendererLogWarning("%s is not valid for %s.%s, only texture (T) type shaders are allowed", sourceName.c_str(),
                           ownName.c_str(), param->name.c_str());
        linked = nullptr;
      }
    }
  }
  if (node) LinkTranslatorOutputTo(_context ? _context->FindTranslator(linked) : nullptr, "", node, param->name.c_str());
}

// ---- Node lists. ----

void AbstractTranslator::ExportNodeList(OtNode* node, BaseList2D* element, const C4DOxParam* param, Int32 hostId,
                                        const BaseContainer* container) {
  const BaseContainer* source = SourceContainer(element, container);
  const auto* list =
      source ? static_cast<const InExcludeData*>(source->GetCustomDataType(hostId, CUSTOMDATATYPE_INEXCLUDE_LIST))
             : nullptr;
  BaseDocument* document = GetJobDocument();
  // found supplies the graph records and nodes the value that is written. A translator that has no
  // renderer node goes into the first only.
  TranslatorList found;
  std::vector<OtNode*> nodes;
  // A missing list is handled by the loop condition instead of an early return. The steps below
  // still run with no entries, so old records are removed and an empty array or string replaces
  // the earlier value.
  for (Int32 i = 0; list && i < list->GetObjectCount(); ++i) {
    AbstractTranslator* translator = _context ? _context->FindTranslator(list->ObjectFromIndex(document, i)) : nullptr;
    if (!translator) continue;
    found.push_back(translator);
    if (translator->GetNode()) nodes.push_back(translator->GetNode());
  }
  const std::string name = param->name.c_str();
  if (TranslationGraph* graph = GetGraph()) {
    // Old element records go first: a list shortened from three entries to one would otherwise
    // keep "name[1]" and "name[2]". The bracket belongs to the prefix so that "light" does not
    // match the records of "lights".
    for (NodeConnection* record : graph->ConnectionsInto(node))
      if (StartsWithNoCase(record->input, name + "[")) graph->EraseConnection(record);
    for (size_t i = 0; i < found.size(); ++i)
      graph->RecordConnection(found[i], "", node, (name + "[" + std::to_string(i) + "]").c_str(), false);
  }
  if (param->type == OX_TYPE_ARRAY) {
    const Int32 elementType = param->GetType();
    // The size is that of nodes, so entries that have no renderer node leave no gaps, and a single
    // key is allocated because lists are not sampled over time.
    OtArray* array = CreateZeroedOxArray(static_cast<uint32_t>(nodes.size()), 1, static_cast<uint8_t>(elementType));
    for (size_t i = 0; array && i < nodes.size(); ++i) {
      // The element type decides between pointer and name. Another type is warned about once per
      // entry and leaves the zeroed element in place.
      if (elementType == OX_TYPE_NODE)
        OxArraySetPtr(array, static_cast<uint32_t>(i), nodes[i]);
      else if (elementType == OX_TYPE_STRING)
        OxArraySetStr(array, static_cast<uint32_t>(i), OxNodeGetName(nodes[i]));
      else
        RendererLogWarning("invalid parameter for node list gui: %s", name.c_str());
    }
    OxNodeSetArray(node, param->name, array);
  } else if (param->type == OX_TYPE_STRING) {
    std::string joined;
    // The separator is put in front of every name but the first, so nodes a, b and c give "a;b;c"
    // with no ';' at the end.
    for (size_t i = 0; i < nodes.size(); ++i) joined += (i ? ";" : "") + std::string(OxNodeGetName(nodes[i]).c_str());
    OxNodeSetStr(node, param->name, OtString(joined));
  } else {
    RendererLogWarning("invalid parameter for node list gui: %s", name.c_str());
  }
}

// ---- Visibility. ----

Int32 AbstractTranslator::GetEnumValue(BaseList2D* element, const C4DOxParam* param, const BaseContainer* container) {
  // A result of -1 means that the descriptor has no ray ids at all, which callers must tell apart
  // from 0, where every ray is switched off.
  const auto* rays = param ? dynamic_cast<const C4DOxParamVisibilityExtension*>(param->extension.get()) : nullptr;
  if (!rays) return -1;
  const BaseContainer* source = SourceContainer(element, container);
  // Only the SSS widget has the eighth ray; for the others that bit is never set.
  const int rayCount = param->guiKind == PARAM_GUI_VISIBILITY_SSS ? 8 : 7;
  Int32 mask = 0;
  // Each checked ray adds its bit, so two checked rays with bits 1 and 4 give 5. A missing source
  // container leaves the mask at 0.
  for (int i = 0; i < rayCount; ++i)
    if (source && source->GetBool(rays->rayIds[i])) mask |= C4DOxParamVisibilityExtension::kRayBits[i];
  return mask;
}

void AbstractTranslator::ExportEnumParameter(OtNode* node, BaseList2D* element, const C4DOxParam* param, Int32 key,
                                             const BaseContainer* container) {
  (void)key;
  if (!node || !param) return;
  const Int32 mask = GetEnumValue(element, param, container);
  // Without ray ids the byte becomes 255, all bits set, so the node is not hidden from any ray by
  // a descriptor that says nothing about rays.
  OxNodeSetByte(node, param->name, static_cast<uint8_t>(mask == -1 ? 255 : (mask & 0xff)));
}

// ---- Arrays. ----

bool AbstractTranslator::WriteArrayElement(OtArray* array, uint32_t index, BaseList2D* element,
                                           const C4DOxParam* param, Int32 elementType, const GeData& value) {
  // Mirrors the type switch in ExportParameter, so a conversion changed in one has to be changed
  // in the other. index is absolute and already includes the offset of the key. False means that
  // the element was not written. Bytes keep the low eight bits: 300 is stored as 44.
  switch (elementType) {
    case OX_TYPE_BYTE: return OxArraySetByte(array, index, static_cast<uint8_t>(value.GetInt32() & 0xff));
    case OX_TYPE_INT:
    case OX_TYPE_ENUM: return OxArraySetInt(array, index, value.GetInt32());
    case OX_TYPE_UINT: return OxArraySetUInt(array, index, static_cast<unsigned>(value.GetInt32()));
    case OX_TYPE_BOOLEAN: return OxArraySetBool(array, index, value.GetBool());
    case OX_TYPE_FLOAT: return OxArraySetFlt(array, index, static_cast<float>(ScaledFloat(param, value.GetFloat())));
    case OX_TYPE_RGB:
    case OX_TYPE_RGBA: {
      ColorA color;
      bool managed = false;
      // The null node keeps ReadColor from declaring its colour type parameter, which describes a
      // whole parameter and not a single element.
      if (!ReadColor(nullptr, element, param, value, color, managed)) return false;
      if (elementType == OX_TYPE_RGB)
        return OxArraySetRGB(array, index, {float(color.x), float(color.y), float(color.z)});
      return OxArraySetRGBA(array, index, {float(color.x), float(color.y), float(color.z), float(color.w)});
    }
    case OX_TYPE_VECTOR:
    case OX_TYPE_VECTOR2: {
      // A copy is needed because ToRendererUnits changes the three components in place, by the
      // rules of the descriptor.
      Vector v = value.GetVector();
      C4DOxParam::ToRendererUnits(v.x, v.y, v.z, *param, _context ? _context->GetUnitScale() : 1.0);
      if (elementType == OX_TYPE_VECTOR) return OxArraySetVec(array, index, {float(v.x), float(v.y), float(v.z)});
      return OxArraySetVec2(array, index, {float(v.x), float(v.y)});
    }
    case OX_TYPE_STRING: {
      // The final true makes GetParameterString read from value. With false it would turn to the
      // null container and every element would be empty.
      const std::string text = GetParameterString(nullptr, &value, param, true);
      return OxArraySetStr(array, index, OtString(text));
    }
    case OX_TYPE_NODE: {
      BaseList2D* linked = value.GetLink(element ? element->GetDocument() : GetJobDocument());
      AbstractTranslator* translator = _context ? _context->FindTranslator(linked) : nullptr;
      // An element can only point at a node that already exists. A link without one is left
      // unwritten and reported as false.
      if (translator && translator->GetNode()) return OxArraySetPtr(array, index, translator->GetNode());
      return false;
    }
    case OX_TYPE_MATRIX: {
      // Axes as the first three rows with the offset in their fourth components; no scale
      // and no mirroring.
      const Matrix& m = value.GetMatrix();
      OtMatrix out;
      const Vector* axes[3] = {&m.v1, &m.v2, &m.v3};
      const double offset[3] = {m.off.x, m.off.y, m.off.z};
      for (int row = 0; row < 3; ++row) {
        out[row][0] = float(axes[row]->x);
        out[row][1] = float(axes[row]->y);
        out[row][2] = float(axes[row]->z);
        out[row][3] = float(offset[row]);
      }
      out[3][3] = 1.0f;
      return OxArraySetMtx(array, index, out);
    }
    default: return false;
  }
}

// Fills the array that the node already holds instead of building one, so the translator must have
// allocated it with its final element and key counts beforehand. key must lie below that key
// count. A missing array, a negative key or an array without elements ends the export quietly.
void AbstractTranslator::ExportArrayParameter(OtNode* node, BaseList2D* element, const C4DOxParam* param,
                                              Int32 hostId, bool throughElement, Int32 key,
                                              const BaseContainer* container) {
  if (!node || !param) return;
  OtArray* array = OxNodeGetArray(node, param->name);
  if (!array || key < 0) return;
  const uint32_t perKey = OxArrayGetNumElements(array);
  if (perKey == 0) return;
  // Keys lie one after another in the array: with 4 elements per key, key 2 starts at index 8.
  const uint32_t base = static_cast<uint32_t>(key) * perKey;
  const Int32 elementType = param->GetType();
  const auto* arrayParam = dynamic_cast<const C4DOxParamArray*>(param);
  // A descriptor that is not a C4DOxParamArray is treated as having the standard layout.
  const Int32 layout = arrayParam ? arrayParam->arrayLayout : PARAM_LAYOUT_STANDARD;
  const GeData value = ReadValue(element, container, hostId, throughElement);
  // The array's size is the node's: values beyond one key's elements would land in the
  // next key, so they are left out with one warning.
  const auto warnExtra = [&](size_t count) {
    if (count > perKey)
      RendererLogWarning("%s holds %zu values but the renderer array has %u per key; the rest are ignored",
                         param->name.c_str(), count, perKey);
  };
  if (param->guiKind == PARAM_GUI_CURVE_EDITOR) {
    const auto* spline = value.GetCustomDataType<SplineData>(CUSTOMDATATYPE_SPLINE);
    if (!spline) return;
    const uint32_t knots = static_cast<uint32_t>(spline->GetKnotCount());
    warnExtra(knots);
    // Only knot positions are exported, not tangents. With 10 knots and 8 elements per key the
    // first 8 are written; with 5 knots the last 3 elements keep what they held.
    for (uint32_t i = 0; i < knots && i < perKey; ++i) {
      const Vector& p = spline->GetKnot(static_cast<Int32>(i))->position;
      OxArraySetVec2(array, base + i, {float(p.x), float(p.y)});
    }
    return;
  }
  // In this layout the host holds one plain value, not a list, and it goes into the first element
  // of the key. With one element per key, keys 0, 1 and 2 fill indices 0, 1 and 2.
  if (layout == PARAM_LAYOUT_MOTION_BLUR) {
    WriteArrayElement(array, base, element, param, elementType, value);
    return;
  }
  const auto* data = value.GetCustomDataType<OstrelArrayData>(kOstrelArrayDataType);
  // A missing or empty list leaves the elements of the node's array as they are.
  if (!data || data->values.empty()) return;
  warnExtra(data->values.size());
  for (uint32_t i = 0; i < data->values.size() && i < perKey; ++i)
    WriteArrayElement(array, base + i, element, param, elementType, data->values[i]);
}

// The widget, not the renderer type, tells what a float means. A METER value is multiplied by the
// unit scale, so 250 at a scale of 0.01 becomes 2.5. A DEGREE value is held in radians by the host
// and written in degrees, so pi/2 becomes 90. Anything else passes unchanged.
Float AbstractTranslator::ScaledFloat(const C4DOxParam* param, Float value) const {
  if (param->guiKind == PARAM_GUI_METER) return value * (_context ? _context->GetUnitScale() : 1.0);
  if (param->guiKind == PARAM_GUI_DEGREE) return RadToDeg(value);
  return value;
}

// ---- One parameter. ----

void AbstractTranslator::ExportParameter(OtNode* node, BaseList2D* element, const C4DOxParam* param, Int32 hostId,
                                         bool throughElement, Int32 key, const BaseContainer* container) {
  // Everything goes through this dispatch, and the order of its tests matters. Lists and arrays
  // come first because they have their own treatment of keys, then the widgets that decide what
  // the host value means, and the plain renderer type last. A widget tested after the type switch
  // would have its value written as if it were an ordinary number or text.
  if (!node || !param) return;
  const Int32 gui = param->guiKind;
  // Node lists are taken ahead of the key test below, so they are written whichever key is passed.
  if (gui == PARAM_GUI_MATERIAL_LIST || gui == PARAM_GUI_OBJECT_LIST || gui == PARAM_GUI_CAMERA_LIST) {
    ExportNodeList(node, element, param, hostId, container);
    return;
  }
  if (param->type == OX_TYPE_ARRAY) {
    const auto* arrayParam = dynamic_cast<const C4DOxParamArray*>(param);
    const Int32 layout = arrayParam ? arrayParam->arrayLayout : PARAM_LAYOUT_STANDARD;
    // Only the motion layouts have values for later keys. A standard array is written once, at key
    // 0, since key 1 would address the elements after its only set.
    if (layout == PARAM_LAYOUT_MOTION_BLUR || layout == PARAM_LAYOUT_MOTION_BLUR_ARRAY || key == 0)
      ExportArrayParameter(node, element, param, hostId, throughElement, key, container);
    return;
  }
  // A single value has one slot, so a later motion key must not overwrite what key 0 stored.
  if (key != 0) return;
  if (param->IsVisibility()) {
    ExportEnumParameter(node, element, param, key, container);
    return;
  }
  if (gui == PARAM_GUI_SHADER_LINK || gui == PARAM_GUI_MATERIAL_LINK || gui == PARAM_GUI_OBJECT_LINK ||
      gui == PARAM_GUI_CAMERA_LINK) {
    ExportElementLink(node, element, param, hostId, throughElement, container);
    return;
  }
  if (gui == PARAM_GUI_ADDITIONAL_MATERIAL_LINK) {
    const auto* extra = dynamic_cast<const C4DOxParamAdditionalLinkExtension*>(param->extension.get());
    // A linked element feeds the parameter through its translator and the plain value is then
    // skipped, even if no translator is found. With no link the flow goes on past this block, and
    // the value under hostId is written by its type.
    BaseList2D* linked = extra ? LinkedElement(element, container, extra->linkId, throughElement) : nullptr;
    if (linked) {
      LinkTranslatorOutputTo(_context ? _context->FindTranslator(linked) : nullptr, "", node, param->name.c_str());
      return;
    }
  }
  // Read only now because the link widgets above fetch their links themselves; everything below
  // works on this one value.
  const GeData value = ReadValue(element, container, hostId, throughElement);
  if (gui == PARAM_GUI_COLOR_SPACE || gui == PARAM_GUI_COLOR_SPACE_NO_OPTIONS || gui == PARAM_GUI_COLOR_SPACE_AUTO) {
    SetColorSpaceString(node, param, value.GetString().GetUtf8(), _context);
    return;
  }
  // Checkbox and combobox come before the type switch because the host value and the parameter may
  // differ in kind: a checkbox on a float parameter has to write 1.0, and a combobox on a string
  // parameter needs the text of the choice, not its number.
  if (gui == PARAM_GUI_CHECKBOX) {
    SetCheckboxValue(node, param, value.GetBool());
    return;
  }
  if (gui == PARAM_GUI_COMBOBOX) {
    SetComboboxValue(node, param, value.GetInt32());
    return;
  }
  switch (param->type) {
    case OX_TYPE_BYTE: OxNodeSetByte(node, param->name, static_cast<uint8_t>(value.GetInt32() & 0xff)); break;
    case OX_TYPE_INT:
    case OX_TYPE_ENUM: OxNodeSetInt(node, param->name, value.GetInt32()); break;
    case OX_TYPE_UINT: OxNodeSetUInt(node, param->name, static_cast<unsigned>(value.GetInt32())); break;
    case OX_TYPE_BOOLEAN: OxNodeSetBool(node, param->name, value.GetBool()); break;
    case OX_TYPE_FLOAT:
      OxNodeSetFlt(node, param->name, static_cast<float>(ScaledFloat(param, value.GetFloat())));
      break;
    case OX_TYPE_RGB:
    case OX_TYPE_RGBA: {
      ColorA color;
      bool managed = false;
      // When no colour can be read, the parameter keeps the value it already has on the node.
      if (!ReadColor(node, element, param, value, color, managed)) break;
      if (param->type == OX_TYPE_RGB)
        OxNodeSetRGB(node, param->name, float(color.x), float(color.y), float(color.z));
      else
        OxNodeSetRGBA(node, param->name, float(color.x), float(color.y), float(color.z), float(color.w));
      break;
    }
    case OX_TYPE_VECTOR:
    case OX_TYPE_VECTOR2: {
      // ToRendererUnits works in place, so it gets a local copy. All three components are
      // converted even for a two-component parameter, which then drops z.
      Vector v = value.GetVector();
      C4DOxParam::ToRendererUnits(v.x, v.y, v.z, *param, _context ? _context->GetUnitScale() : 1.0);
      if (param->type == OX_TYPE_VECTOR)
        OxNodeSetVec(node, param->name, float(v.x), float(v.y), float(v.z));
      else
        OxNodeSetVec2(node, param->name, float(v.x), float(v.y));
      break;
    }
    case OX_TYPE_STRING: {
      // Both sources are passed, and throughElement decides which is used: value when it is set,
      // the container when it is not.
      const std::string text = GetParameterString(SourceContainer(element, container), &value, param, throughElement);
      OxNodeSetStr(node, param->name, OtString(text));
      break;
    }
    // Node parameters with one of the link widgets never get here, as ExportElementLink has
    // handled them; this case serves the remaining widgets.
    case OX_TYPE_NODE: SetNodePointerOfElement(LinkedElement(element, container, hostId, throughElement), node,
                                               param->name.c_str());
      break;
    case OX_TYPE_MATRIX: {
      OtMatrix m;
      ConvertMatrixToOx(value.GetMatrix(), m, false, 1.0);
      OxNodeSetMatrix(node, param->name, m);
      break;
    }
    default: break;
  }
  // A shader link's constant is written too: without it a light's colour never reached the renderer.
  if (gui == PARAM_GUI_OSTREL_SHADER_LINK) ExportShaderLinkRecord(node, element, param, hostId, container);
}

// Uses the host id that the descriptor itself names, for callers that have no other id to read
// from.
void AbstractTranslator::ExportParameterWithId(OtNode* node, BaseList2D* element, const C4DOxParam* param,
                                               bool throughElement, Int32 key, const BaseContainer* container) {
  if (param) ExportParameter(node, element, param, param->hostId, throughElement, key, container);
}

// Looks the descriptor up from the node's own entry and the renderer name, so the caller needs to
// know neither. The descriptor still decides widget, type and units, while hostId comes from the
// caller and may differ from the descriptor's. If the entry, the util or the name is not known,
// nothing is written and no warning is given.
void AbstractTranslator::ExportNamedParameter(OtNode* node, const char* name, BaseList2D* element, Int32 hostId,
                                              bool throughElement, Int32 key, const BaseContainer* container) {
  if (!node || !name) return;
  const OtNodeEntry* entry = OxNodeGetNodeEntry(node);
  if (!entry) return;
  TranslatorUtil* util = GetTranslatorUtil();
  C4DOxParamSet* params = util ? util->GetEntryParameters(OxNodeEntryGetName(entry).c_str()) : nullptr;
  const C4DOxParam* param = params ? params->GetParamByEntry(entry, OtString(name)) : nullptr;
  if (param) ExportParameter(node, element, param, hostId, throughElement, key, container);
}

// Insists on an element, unlike ExportNamedParameter, which also works from a container alone.
void AbstractTranslator::ExportParameterByNameTo(OtNode* node, const char* name, BaseList2D* element, Int32 hostId,
                                                 bool throughElement, Int32 key, const BaseContainer* container) {
  if (node && element) ExportNamedParameter(node, name, element, hostId, throughElement, key, container);
}

// Shortcut for the translator's own element and node. It writes at key 0, so a motion array gets
// its first key only.
void AbstractTranslator::ExportParameterByName(const char* name, Int32 hostId, bool throughElement) {
  ExportParameterByNameTo(_node, name, _element, hostId, throughElement, 0, nullptr);
}

// ---- Every parameter of an entry. ----

void AbstractTranslator::ExportEntryParameters(TranslatorUtil* util, const char* entry, BaseList2D* element,
                                               Int32 key) {
  // An unknown entry exports nothing. Parameters that the util does not show are skipped, so they
  // keep what the node already holds. Values are read from the element's stored data, as no
  // container is passed and throughElement is false, and they are written to _node, which must
  // therefore be of the named entry.
  C4DOxParamSet* params = util && entry ? util->GetEntryParameters(entry) : nullptr;
  if (!params) return;
  for (const C4DOxParam* param : params->GetParams())
    if (util->IsParameterShown(param)) ExportParameterWithId(_node, element, param, false, key, nullptr);
}

// The variant for settings that exist only as a container. As no element is passed, links are
// looked up in the job document and every value comes from the container. The descriptors follow
// the entry of the given node, which is also the one written to.
void AbstractTranslator::ExportEntryParametersTo(TranslatorUtil* util, OtNode* node, const BaseContainer* container,
                                                 Int32 key) {
  if (!container || !node || !util) return;
  const OtNodeEntry* entry = OxNodeGetNodeEntry(node);
  C4DOxParamSet* params = entry ? util->GetEntryParameters(OxNodeEntryGetName(entry).c_str()) : nullptr;
  if (!params) return;
  for (const C4DOxParam* param : params->GetParams())
    if (util->IsParameterShown(param)) ExportParameter(node, nullptr, param, param->hostId, false, key, container);
}

void AbstractTranslator::ExportNodeParameters(TranslatorUtil* util, OtNode* node, BaseList2D* element, Int32 key) {
  const OtNodeEntry* entry = node ? OxNodeGetNodeEntry(node) : nullptr;
  if (entry) ExportEntryParameters(util, OxNodeEntryGetName(entry).c_str(), element, key);
}

// With key 0 each shown parameter is considered; with a later key ExportParameter lets only node
// lists and arrays with a motion layout through.
void AbstractTranslator::ExportAllParameters(OtNode* node, BaseList2D* element, Int32 key) {
  ExportNodeParameters(GetTranslatorUtil(), node, element, key);
}
