/*
 * Reads and writes the box of a graph-view node in a layout container nested inside a group
 * container of the node's data. Reading a node that has no layout gives zeros and creates nothing,
 * whereas the writing path first calls EnsureGraphNodeLayout to build the missing levels with
 * default entries. Positions are stored with a width and height, and callers see right and bottom
 * edges instead. ParseGraphNodeCoords stands apart and turns a text of four numbers into integers.
 */
#include "plugin/util/documents/GraphNodeLayout.h"

#include <utility>

#include "c4d_basecontainer.h"
#include "c4d_baselist.h"
#include "c4d_graphview.h"

namespace {

const BaseContainer* GraphLayoutOf(const BaseList2D* node) {
  if (!node) return nullptr;
  const BaseContainer* group = node->GetDataInstance()->GetContainerInstance(GV_NODE_LAYOUT_GROUP);
  return group ? group->GetContainerInstance(GV_NODE_LAYOUT) : nullptr;
}

}  // namespace

void GetGraphNodePosition(const BaseList2D* node, Int32& x, Int32& y) {
  x = y = 0;
  if (const BaseContainer* layout = GraphLayoutOf(node)) {
    x = layout->GetInt32(GV_NODE_LAYOUT_X);
    y = layout->GetInt32(GV_NODE_LAYOUT_Y);
  }
}

void GetGraphNodeBounds(const BaseList2D* node, Int32& x, Int32& y, Int32& right, Int32& bottom) {
  x = y = right = bottom = 0;
  if (const BaseContainer* layout = GraphLayoutOf(node)) {
    x = layout->GetInt32(GV_NODE_LAYOUT_X);
    y = layout->GetInt32(GV_NODE_LAYOUT_Y);
    // The edge is derived from the stored size: x 20 with width 100 gives right 120.
    right = x + layout->GetInt32(GV_NODE_LAYOUT_WIDTH);
    bottom = y + layout->GetInt32(GV_NODE_LAYOUT_HEIGHT);
  }
}

void EnsureGraphNodeLayout(BaseContainer& data, Float32 width, Float32 height) {
  if (!data.GetContainerInstance(GV_NODE_LAYOUT_GROUP)) data.SetContainer(GV_NODE_LAYOUT_GROUP, BaseContainer());
  BaseContainer* group = data.GetContainerInstance(GV_NODE_LAYOUT_GROUP);
  // An existing layout is left untouched, so width and height matter only when the layout is
  // created.
  if (!group || group->GetContainerInstance(GV_NODE_LAYOUT)) return;
  BaseContainer layout;
  // The host's defaults of a new node's layout, the editor's own entries among them.
  const std::pair<Int32, Float> floats[] = {
      {GV_NODE_LAYOUT_X, 0.0},        {GV_NODE_LAYOUT_Y, 0.0},          {102, 0.0},   {103, 0.0},
      {104, 1.0},                     {106, width},                     {107, 16.0},  {GV_NODE_LAYOUT_WIDTH, width},
      {GV_NODE_LAYOUT_HEIGHT, height}, {GV_NODE_LAYOUT_WIDTH_COPY, width}, {GV_NODE_LAYOUT_HEIGHT_COPY, height},
      {112, 16.0},                    {113, 12.0},                      {114, 28.0},  {115, 30.0},
      {116, 28.0},                    {117, 30.0}};
  for (const auto& [id, value] : floats) layout.SetFloat(id, value);
  // These entries are integers, so they are kept out of the table, whose values are all stored as
  // floats.
  layout.SetInt32(105, 1);
  layout.SetInt32(118, 0);
  layout.SetInt32(119, 1);
  // The group receives a copy, so the layout must be complete before this call.
  group->SetContainer(GV_NODE_LAYOUT, layout);
}

BaseContainer* GetGraphNodePositionContainer(BaseContainer& data, Float32 width, Float32 height) {
  EnsureGraphNodeLayout(data, width, height);
  BaseContainer* group = data.GetContainerInstance(GV_NODE_LAYOUT_GROUP);
  return group ? group->GetContainerInstance(GV_NODE_LAYOUT) : nullptr;
}

void SetGraphNodeBounds(BaseList2D* node, Int32 x, Int32 y, Int32 right, Int32 bottom) {
  if (!node) return;
  // The subtraction is done in 64 bits because the difference can exceed 32: right 2147483647 and
  // x -1 give 2147483648.
  const Float width = static_cast<Float>(static_cast<Int64>(right) - x);
  const Float height = static_cast<Float>(static_cast<Int64>(bottom) - y);
  BaseContainer* data = node->GetDataInstance();
  // The height passed here is only a placeholder for a new layout; the real one is written to both
  // height entries below.
  EnsureGraphNodeLayout(*data, static_cast<Float32>(width), 40.0f);
  BaseContainer* layout = data->GetContainerInstance(GV_NODE_LAYOUT_GROUP)->GetContainerInstance(GV_NODE_LAYOUT);
  layout->SetFloat(GV_NODE_LAYOUT_X, x);
  layout->SetFloat(GV_NODE_LAYOUT_Y, y);
  layout->SetFloat(GV_NODE_LAYOUT_WIDTH, width);
  layout->SetFloat(GV_NODE_LAYOUT_HEIGHT, height);
  // The size is held in two pairs of entries, and both are written so that they stay equal.
  layout->SetFloat(GV_NODE_LAYOUT_WIDTH_COPY, width);
  layout->SetFloat(GV_NODE_LAYOUT_HEIGHT_COPY, height);
}

bool ParseGraphNodeCoords(const char* text, Int32 values[4]) {
  if (!text) return false;
  Int32 parsed[4] = {};
  const char* at = text;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      // The separator must follow the number directly: "1; 2;3;4" is accepted, but "1 ;2;3;4" is
      // not.
      if (*at != ';') return false;
      ++at;
    }
    while (*at == ' ' || *at == '\t') ++at;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    if (*at < '0' || *at > '9') return false;
    Int64 value = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
      value = value * 10 + (*at - '0');
      // Checking after each digit keeps the Int64 from overflowing on long input. The limit is one
      // above the largest Int32 so that -2147483648 can still be read.
      if (value > Int64(2147483648)) return false;
    }
    if (negative) value = -value;
    // Without a minus sign 2147483648 passes the digit check and is rejected here.
    if (value > Int64(2147483647)) return false;
    parsed[i] = static_cast<Int32>(value);
  }
  // Results are copied only after all four were read, so a failure partway leaves the caller's
  // array unchanged.
  for (int i = 0; i < 4; ++i) values[i] = parsed[i];
  return true;
}
