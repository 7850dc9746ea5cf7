// Layout and pasting of graph-view networks from snapshots.
#include <map>
#include <set>

#include "c4d_graphview.h"
#include "plugin/shader/OstrelGvShaderNetwork.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/documents/GraphNodeLayout.h"

namespace {

// Arranges graph-view nodes in columns and pastes copies of a recorded network into a master. The
// layout runs in passes over one shared map of records: first each node's column and size, then
// the height of the sources stacked behind it, then the column widths, and finally the positions.
// Each pass needs the results of the one before. Pasting first copies all nodes and remembers
// which copy stands for which original, then rebuilds the connections between the copies and to
// the root.
constexpr Int32 kStackGap = 20;
// Horizontal space between neighbouring columns; kStackGap is the vertical space between stacked
// nodes.
constexpr Int32 kColumnGap = 50;

struct GvLayoutRecord {
  Int32 column = 0;
  // An output may feed several nodes, but only this destination reserves room for the node and
  // places it.
  GvNode* columnParent = nullptr;
  // -1 means not computed yet, while 0 means that no sources are stacked behind the node.
  Int32 stackHeight = -1;
  Int32 width = 0;
  Int32 height = 0;
};

// Holds the snapshot by reference, so the snapshot must outlive the layout object. Column 0 is the
// rightmost; sources go to higher columns further left.
class GvLayout {
public:
  GvLayout(const OstrelGvShaderNetwork& snapshot) : _snapshot(snapshot) {
    _root = snapshot.master ? snapshot.master->GetRoot() : nullptr;
  }

  // The point x, y becomes the centre of the first start node. Further start nodes follow below it
  // with their left edges aligned.
  void Run(const std::vector<GvNode*>& nodes, GvNode* startNode, Int32 x, Int32 y) {
    for (GvNode* n : nodes)
      if (!_records.count(n)) ComputeColumn(n);
    for (GvNode* n : nodes)
      if (_records[n].stackHeight < 0) ComputeStack(n);
    Int32 maxColumn = 0;
    for (const auto& [node, record] : _records) maxColumn = std::max(maxColumn, record.column);
    // Columns count from 0, so a highest column of 2 needs three widths.
    _columnWidths.assign(static_cast<size_t>(maxColumn) + 1, 0);
    for (const auto& [node, record] : _records) {
      Int32& width = _columnWidths[static_cast<size_t>(record.column)];
      width = std::max(width, record.width);
    }
    std::vector<GvNode*> starts;
    if (startNode) starts.push_back(startNode);
    // Column 0 holds the nodes that feed nothing but the root. Those not already given as the
    // start node become starts of their own.
    for (GvNode* n : nodes)
      if (_records[n].column == 0 && std::find(starts.begin(), starts.end(), n) == starts.end()) starts.push_back(n);
    if (starts.empty()) return;
    // With x at 0 and a first width of 100 the common left edge is -50, so a second start of width
    // 60 is centred at -20.
    const Int32 left0 = x - _records[starts.front()].width / 2;
    Int32 top = y - Extent(starts.front()) / 2;
    for (GvNode* s : starts) {
      const Int32 extent = Extent(s);
      Place(s, left0 + _records[s].width / 2, top + extent / 2);
      // With y at 0 and extents of 200 and 100, the first start begins at -100 and is centred at
      // 0; the second begins at 120 and is centred at 170.
      top += extent + kStackGap;
    }
  }

private:
  // The record is stored before the destinations are looked at, so a cyclic network ends.
  void ComputeColumn(GvNode* n) {
    Int32 left = 0, top = 0, right = 0, bottom = 0;
    GetGraphNodeBounds(n, left, top, right, bottom);
    // References into a std::map stay valid while the recursion below adds further records.
    GvLayoutRecord& record = _records[n];
    // Bounds include both edges, so 10 to 109 is a width of 100. Place subtracts the 1 again when
    // it sets the bounds.
    record.width = right - left + 1;
    record.height = bottom - top + 1;
    std::vector<OstrelGvConnection> outputs;
    _snapshot.GetOutputConnections(n, outputs);
    Int32 column = 0;
    GvNode* parent = nullptr;
    for (const OstrelGvConnection& c : outputs) {
      GvNode* d = c.destination;
      // The root isn't part of the layout, so a connection to it doesn't push the node out of
      // column 0.
      if (!d || d == _root) continue;
      if (!_records.count(d)) ComputeColumn(d);
      // The farthest destination decides: a node that feeds one in column 0 and one in column 2
      // lands in column 3, with the latter as its parent. On a tie the first destination stays the
      // parent.
      const Int32 candidate = _records[d].column + 1;
      if (candidate > column) {
        column = candidate;
        parent = d;
      }
    }
    GvLayoutRecord& stored = _records[n];
    stored.column = column;
    stored.columnParent = parent;
    stored.stackHeight = -1;
  }

  void ComputeStack(GvNode* n) {
    // Marks the node as started before its sources are visited, so the recursion doesn't enter it
    // again.
    _records[n].stackHeight = 0;
    std::set<GvNode*> counted;
    for (const OstrelGvConnection& c : _snapshot.connections) {
      if (c.destination != n) continue;
      GvNode* s = c.source;
      // A source wired to several inputs of this node takes up room only once.
      if (!counted.insert(s).second) continue;
      const auto it = _records.find(s);
      if (it == _records.end() || it->second.columnParent != n) continue;
      if (it->second.stackHeight == -1) ComputeStack(s);
      const Int32 extent = Extent(s);
      if (extent > 0) {
        Int32& stack = _records[n].stackHeight;
        // The gap goes only between entries: extents of 100 and 60 give 100 first, then 60 + 100 +
        // 20 = 180.
        stack = extent + (stack > 0 ? stack + kStackGap : stack);
      }
    }
  }

  // The vertical room a node claims: its stack of sources if there is one, otherwise its own
  // height.
  Int32 Extent(GvNode* n) {
    const GvLayoutRecord& record = _records[n];
    return record.stackHeight > 0 ? record.stackHeight : record.height;
  }

  void Place(GvNode* n, Int32 cx, Int32 cy) {
    const GvLayoutRecord record = _records[n];
    const Int32 left = cx - (record.width - 1) / 2;
    const Int32 top = cy - (record.height - 1) / 2;
    SetGraphNodeBounds(n, left, top, left + record.width - 1, top + record.height - 1);
    // Measured from the column's width, not the node's, so that a narrow node doesn't pull its
    // sources closer.
    const Int32 columnLeft = cx - _columnWidths[static_cast<size_t>(record.column)] / 2;
    Int32 y = cy - Extent(n) / 2;
    std::set<GvNode*> placed;
    for (const OstrelGvConnection& c : _snapshot.connections) {
      if (c.destination != n) continue;
      GvNode* s = c.source;
      const auto it = _records.find(s);
      // The same conditions as in ComputeStack. They must stay in step, or the placed sources
      // wouldn't match the height reserved for them.
      if (it == _records.end() || it->second.columnParent != n || !placed.insert(s).second) continue;
      const GvLayoutRecord& sr = it->second;
      const Int32 extent = Extent(s);
      // Left-aligns the source in its column. With columnLeft at -50, a column width of 80 and the
      // gap of 50, the column starts at -180; a source 60 wide gets the centre -151 and so the
      // left edge -180.
      Place(s, (sr.width - 1) / 2 + columnLeft - _columnWidths[static_cast<size_t>(sr.column)] - kColumnGap, y + extent / 2);
      y += extent + kStackGap;
    }
  }

  const OstrelGvShaderNetwork& _snapshot;
  GvNode* _root = nullptr;
  std::map<GvNode*, GvLayoutRecord> _records;
  std::vector<Int32> _columnWidths;
};

}  // namespace

void OstrelShaderNetwork::LayoutGvNodes(const OstrelGvShaderNetwork& snapshot, const std::vector<GvNode*>& nodes,
                                        GvNode* startNode, Int32 x, Int32 y) {
  GvLayout(snapshot).Run(nodes, startNode, x, y);
}

void OstrelShaderNetwork::PasteGvNodes(GvNodeMaster* master, const OstrelGvShaderNetwork& snapshot,
                                       bool keepRelativePositions, Int32 x, Int32 y, std::vector<GvNode*>& newNodes) {
  if (!master || snapshot.nodes.empty()) return;
  // Positions are taken relative to this node: the first one connected to the root, or else the
  // first in the snapshot, which is known not to be empty.
  GvNode* reference = snapshot.rootConnections.empty() ? snapshot.nodes.front() : snapshot.rootConnections.front().source;
  Int32 refX = 0, refY = 0;
  GetGraphNodePosition(reference, refX, refY);

  std::map<GvNode*, GvNode*> copies;
  for (GvNode* q : snapshot.nodes) {
    GvNode* copy = master->CreateNode(master->GetRoot(), q->GetOperatorID(), nullptr, keepRelativePositions ? x : 0,
                                      keepRelativePositions ? y : 0);
    // A node that can't be created gets no entry in the map, so its connections are left out
    // further down.
    if (!copy) continue;
    Int32 qx = 0, qy = 0, nx = 0, ny = 0;
    GetGraphNodePosition(q, qx, qy);
    // The new node's position has to be read before SetData, which replaces the data that holds it
    // with the original's.
    GetGraphNodePosition(copy, nx, ny);
    copy->SetData(q->GetData(), true);
    // The operator's settings travel with the node's data.
    copy->SetOperatorContainer(q->GetOperatorContainer());
    if (keepRelativePositions) {
      // The offset position goes into the copy; the source node keeps its place.
      if (BaseContainer* position = GetGraphNodePositionContainer(*copy->GetDataInstance(), GV_DEFAULT_NODE_WIDTH,
                                                                  GV_DEFAULT_NODE_HEIGHT)) {
        // Keeps the distance to the reference node: with the reference at 300, the original at 360
        // and the copy created at 100, the result is 160.
        position->SetFloat(100, qx + nx - refX);
        position->SetFloat(101, qy + ny - refY);
      }
    }
    copy->SetName(q->GetName());
    GeData color;
    if (q->GetParameter(DescID(GV_NODE_COLOR), color)) copy->SetParameter(DescID(GV_NODE_COLOR), color);
    BaseShader* last = nullptr;
    for (BaseShader* shader = q->GetFirstShader(); shader; shader = shader->GetNext()) {
      auto* clone = static_cast<BaseShader*>(shader->GetClone());
      if (!clone) continue;
      // Inserting after the previous clone keeps the shaders in their original order. The copy
      // gets clones because a shader can be in only one list.
      copy->InsertShader(clone, last);
      last = clone;
    }
    OstrelRequest request(OSTREL_REQUEST_COPY_NODE);
    request.Data().SetVoid(OSTREL_REQUEST_ARG1, q);
    // Sent to the copy with the original as argument, after data, name, colour and shaders are in
    // place.
    request.Send(copy);
    copies[q] = copy;
    newNodes.push_back(copy);
  }
  // Gives null for nodes that weren't copied, so connections leading outside the snapshot are
  // dropped.
  auto copyOf = [&copies](GvNode* node) {
    const auto it = copies.find(node);
    return it == copies.end() ? nullptr : it->second;
  };
  // Needs a second pass, since a connection may refer to a node that comes later in the list.
  for (const OstrelGvConnection& c : snapshot.connections) {
    GvNode* source = copyOf(c.source);
    GvNode* destination = copyOf(c.destination);
    if (source && destination) ConnectGvNodePorts(source, c.sourcePortId, destination, c.destinationPortId);
  }
  for (const OstrelGvConnection& c : snapshot.rootConnections)
    if (GvNode* source = copyOf(c.source)) ConnectToGvRoot(source, c.sourcePortId, c.destinationPortId);
}
