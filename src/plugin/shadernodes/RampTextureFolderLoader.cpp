/*
 * Takes the folder set on a ramp node, keeps its image files in sorted order and hands each knot
 * one path. LoadKnot then either points the image or bitmap shader already wired to the knot's
 * colour port at the new file, or makes, names, places and connects a new image node. The gradient
 * is read, and replaced if the user agrees, before the first knot is wired, because the knot count
 * decides how many ports are filled. An invalid node, a missing folder or a gradient without knots
 * ends the run silently; a folder without usable files leaves a status text.
 */
#include "plugin/shadernodes/RampTextureFolderLoader.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "c4d_customdata.h"
#include "c4d_file.h"
#include "c4d_general.h"
#include "c4d_graphview.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelMaterialGraph.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/OstrelShaderPort.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/NodeCommandServices.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/shadernodes/OstrelRampShaders.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/documents/GraphNodeLayout.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

const OstrelShaderParam kImageFilename(ParamIds::kImageFilename, "filename");
// Where a new image node is made before it is placed, and how the nodes stack.
constexpr Int32 kNewNodeX = 250;
constexpr Int32 kNewNodeY = 200;
constexpr Int32 kNodeGap = 20;
constexpr Int32 kNodeStep = 50;
constexpr std::size_t kQuestionBytes = 256;
constexpr Int32 kGradientKnotInterpolation = 2;

// Knots count from 0, and the id and the name must point to the same one: knot 3 gives
// RAMP_VALUE_PORTS + 3 and "gradient/_3/color".
OstrelShaderParam KnotColorPort(Int32 knot) {
  return OstrelShaderParam(RAMP_VALUE_PORTS + knot, ("gradient/_" + std::to_string(knot) + "/color").c_str());
}

// One grey knot per texture, evenly spread from 0 to 1.
void ReplaceGradient(OstrelShaderNode* node, Int32 count) {
  Gradient gradient;
  for (Int32 k = 0; k < count; ++k) {
    // Five knots land at 0, 0.25, 0.5, 0.75 and 1. A single knot takes 0, which avoids dividing by
    // zero.
    const Float t = count > 1 ? static_cast<Float>(k) / static_cast<Float>(count - 1) : 0.0;
    GradientKnot knot;
    knot.col = Vector(t);
    knot.brightness = 1.0;
    knot.pos = t;
    knot.bias = 0.5;
    knot.index = 0;
    knot.interpolation = kGradientKnotInterpolation;
    gradient.InsertKnot(knot);
  }
  node->SetGradient(ShaderParamTable::ramp_rgb::GRADIENT, &gradient);
}

// Puts a new legacy node to the left of the ramp, one row per knot.
void PlaceBesideRamp(OstrelShaderNode* made, Int32 rampX, Int32 rampY, Int32 knot) {
  // Only graph-view nodes have a GvNode to move; a node of another kind keeps the position it was
  // created with.
  auto* gv = made->GetKind() == OSTREL_NODE_KIND_GV ? static_cast<OstrelGvShaderNode*>(made)->GetGvNode() : nullptr;
  if (!gv) return;
  Int32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  GetGraphNodeBounds(gv, x1, y1, x2, y2);
  const Int32 width = x2 - x1;
  const Int32 height = y2 - y1;
  // The node keeps its size and its right edge ends kNodeGap before the ramp: with the ramp at x
  // 400 and a width of 100 it spans 280 to 380. Knot 2 sits 100 below the ramp's top.
  const Int32 x = rampX - width - kNodeGap;
  const Int32 y = rampY + kNodeStep * knot;
  SetGraphNodeBounds(gv, x, y, x + width, y + height);
}

void LoadKnot(OstrelShaderNode* ramp, const OstrelMaterialGraph& network, Int32 knot, const std::string& file,
              BaseDocument* doc, Int32 rampX, Int32 rampY) {
  const std::string path = ActivePathResolver::Get(doc)->MakeProjectRelativePath(file);
  const Filename filename = StdStringToFilename(path);
  // The node is named after the bare file, so "tex/wood.png" shows as "wood".
  Filename bare = filename.GetFile();
  bare.ClearSuffix();
  const String name = bare.GetString();
  const OstrelShaderParam port = KnotColorPort(knot);

  OstrelShaderPort connected = OstrelShaderNetwork::GetInputConnection(ramp, port, false);
  if (connected.node && connected.node->IsValid()) {
    const Int32 type = connected.node->GetTypeId();
    if (type == EntryIds::kImage) {
      connected.node->SetName(name);
      connected.node->SetParameter(kImageFilename, GeData(filename));
      return;
    }
    if (type == Xbitmap) {
      connected.node->SetName(name);
      // A bitmap shader keeps its path in the shader linked from the node's operator container,
      // not in a port. Without that link only the name changes, and the connection stays as it is.
      if (connected.node->GetKind() == OSTREL_NODE_KIND_GV) {
        GvNode* gv = static_cast<OstrelGvShaderNode*>(connected.node)->GetGvNode();
        if (BaseList2D* shader = gv->GetOpContainerInstance()->GetLink(C4D_SHADER_NODE_SHADER, doc))
          shader->GetDataInstance()->SetFilename(BITMAPSHADER_FILENAME, filename);
      }
      return;
    }
    // Any other shader type cannot take the file, so its connection is removed to free the port
    // for a new image node.
    OstrelShaderNetwork::RemoveInputConnection(ramp, port);
  }
  // The wrapper is owned here and deleted on return, so Connect has to run before the end of this
  // function.
  std::unique_ptr<OstrelShaderNode> made(
      OstrelShaderNetwork::CreateShaderNode(network, kOstrelShaderNodeId, EntryIds::kImage, kNewNodeX, kNewNodeY, nullptr));
  if (!made || !made->IsValid()) return;
  made->SetName(name);
  made->SetParameter(kImageFilename, GeData(filename));
  PlaceBesideRamp(made.get(), rampX, rampY, knot);
  OstrelShaderNetwork::Connect(made.get(), ShaderParamTable::OUTPUT, ramp, port);
}

}  // namespace

void LoadTexturesIntoRamp(OstrelShaderNode* node) {
  if (!node || !node->IsValid()) return;
  BaseDocument* doc = GetActiveDocument();

  const std::string folder = FilenameToStdString(node->GetFilename(ShaderParamTable::ramp_rgb::TEXTURE_FOLDER));
  // The second argument makes GeFExist look for a directory, so a path to a plain file is refused.
  if (folder.empty() || !GeFExist(StdStringToFilename(folder), true)) return;
  OwnedGradient gradient = node->GetGradient(ShaderParamTable::ramp_rgb::GRADIENT);
  if (!gradient.data || gradient.data->GetKnotCount() < 1) return;
  Int32 knots = gradient.data->GetKnotCount();

  const std::vector<std::string> files = ListFiles(folder, false);
  if (files.empty()) {
    StatusSetText(String("[WARNING] The selected folder is empty"));
    return;
  }
  std::vector<std::string> textures;
  for (const std::string& file : files)
    if (IsImageFile(file)) textures.push_back(file);
  if (textures.empty()) {
    StatusSetText(String("[WARNING] The selected folder does not contain any textures"));
    return;
  }
  // The comparison is by bytes, not by number: "tex10.png" comes before "tex2.png".
  std::sort(textures.begin(), textures.end());
  const Int32 count = static_cast<Int32>(textures.size());

  // If the user declines, the gradient stays and only the first textures, one per existing knot,
  // are loaded. With enough knots no question is asked.
  if (knots < count) {
    char question[kQuestionBytes];
    std::snprintf(question, sizeof question,
                  "Available color inputs (%d) do not match the number of textures in the folder (%d).\n\n"
                  "Do you want to load all textures?",
                  knots, count);
    if (QuestionDialog(String(question))) {
      // Only knots with ports can take a texture.
      knots = std::min(count, kMaxRampKnotPorts);
      ReplaceGradient(node, knots);
    }
  }
  // Knot 100's colour id would be the first knot's interpolation port: a texture would be
  // connected into the wrong input.
  knots = std::min(knots, kMaxRampKnotPorts);

  Int32 rampX = 0, rampY = 0;
  if (node->GetKind() == OSTREL_NODE_KIND_GV) {
    Int32 right = 0, bottom = 0;
    GetGraphNodeBounds(static_cast<OstrelGvShaderNode*>(node)->GetGvNode(), rampX, rampY, right, bottom);
  }
  const OstrelMaterialGraph network(*node);
  // Three textures on five knots are used as 0, 1, 2, 0, 1. The modulo relies on the return for an
  // empty texture list above, which keeps count at 1 or more.
  for (Int32 knot = 0; knot < knots; ++knot)
    LoadKnot(node, network, knot, textures[static_cast<std::size_t>(knot % count)], doc, rampX, rampY);
}

void LoadTexturesIntoRamp(OstrelGraphShaderNode& node) { LoadTexturesIntoRamp(static_cast<OstrelShaderNode*>(&node)); }
