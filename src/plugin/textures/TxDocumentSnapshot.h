// What the texture manager's last listing saw of the document, to tell whether the costly
// .tx up-to-date check must run again: the change count of the renderer video post, the
// change count of each host element behind a listed texture, the modification stamp of
// each node graph holding a listed texture, and which textures were out of date.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>

#include "c4d.h"
#include "plugin/textures/TextureCollection.h"

struct TxDocumentSnapshot {
  // Replaces the contents with the state of the document and its listed assets.
  void Build(BaseDocument* document, const AssetList& assets);
  // Equal stamps; the out-of-date paths take no part.
  bool Equals(const TxDocumentSnapshot& other) const;

  const BaseList2D* videoPost = nullptr;
  UInt32 videoPostDirty = 0;
  std::map<const BaseList2D*, UInt32> elementStamps;
  std::map<const BaseList2D*, Int64> graphStamps;  // by the material that owns the graph
  std::set<std::string> outOfDatePaths;
};
