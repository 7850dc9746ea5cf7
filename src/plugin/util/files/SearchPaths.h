// The renderer's search folders from the render settings, and the host's render-path
// tokens. The search lookup itself is a part of PathResolver.
#pragma once

#include "c4d.h"

#include <cstdint>
#include <string>
#include <vector>
#include "plugin/util/ids/RendererIds.h"

// Ids of the search-path parameters in the data container of the renderer's video post.
inline constexpr std::int32_t kTextureSearchPathId = ParamIds::kOptionsTextureSearchpath;
inline constexpr std::int32_t kProceduralSearchPathId = ParamIds::kOptionsProceduralSearchpath;
inline constexpr std::int32_t kPluginSearchPathId = ParamIds::kOptionsPluginSearchpath;
inline constexpr std::int32_t kSearchSubfoldersId = 2111;

// The text with the host's render-path tokens replaced (unchanged without '$').
std::string ExpandRenderPathTokens(const std::string& text, const RenderPathContext& context);
// The same with a context made from the document at its current frame.
std::string ExpandRenderPathTokensForDocument(const std::string& text, BaseDocument* document);
// The token context of a document at a frame: document, active render data with its
// settings, current take; every other member at the host's defaults.
RenderPathContext MakeRenderPathContext(BaseDocument* document, std::int32_t frame);

// Appends the folders of one ';'-separated folder list of the render settings: tokens and
// environment variables expanded, made absolute against the document folder when asked,
// and with the search-subfolders switch followed by every subfolder at every depth.
// Nothing without both a document and a container.
void CollectSearchFolders(BaseDocument* document, const BaseContainer* container, std::int32_t parameterId,
                          bool makeAbsolute, std::vector<std::string>& folders);
void CollectTextureSearchFolders(BaseDocument* document, const BaseContainer* container, bool makeAbsolute,
                                 std::vector<std::string>& folders);
// The plug-in's own "procedurals" folder first.
void CollectProceduralSearchFolders(BaseDocument* document, const BaseContainer* container, bool makeAbsolute,
                                    std::vector<std::string>& folders);
// The plug-in's own "shaders" folder first.
void CollectPluginSearchFolders(BaseDocument* document, const BaseContainer* container, bool makeAbsolute,
                                std::vector<std::string>& folders);
