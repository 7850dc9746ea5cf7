#pragma once
// Documents whose pictures a test compares in the renderer's linear values: the renderer
// settings of every render setting leave the colour manager's display view (a tone curve)
// off, so light adds up and ratios hold in the saved picture.
#include <nlohmann/json.hpp>

namespace testsupport {

inline void WithoutDisplayView(nlohmann::json& document) {
  constexpr int kRendererVideoPostId = 1029988;
  for (nlohmann::json& settings : document["renderData"])
    for (nlohmann::json& post : settings["videoPosts"])
      if (post.value("type", 0) == kRendererVideoPostId) post["parameters"]["1150"] = false;
}

}  // namespace testsupport
