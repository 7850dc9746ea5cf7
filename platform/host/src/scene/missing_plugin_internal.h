// Objects, tags, materials, shaders and video posts of plug-ins that are not installed: the host keeps such an element as a
// placeholder that holds what the file held of it, so that a document saved again writes it back.
#pragma once
#include <string>
#include <vector>
#include "c4d_types.h"

class BaseList2D;
class BaseObject;
class BaseMaterial;
class BaseShader;
class BaseTag;
class BaseVideoPost;

namespace host_scene {

// What the missing plug-in wrote of its own (its NodeData::Write) at its data level, kept
// unread: no plug-in is there to read it.
struct MissingPluginData {
  Int32 level = 0;
  std::vector<unsigned char> bytes;
};

// A placeholder object of the type: an object of the host's base class without a plug-in
// object (GetNodeData is null), with the type's id (GetType), its container, matrix, tags and
// children as any object has; copies and clones stay placeholders with the kept data.
BaseObject* AllocMissingPluginObject(Int32 type);
// The same for a tag: a tag of the host's base class, kept on its object.
BaseTag* AllocMissingPluginTag(Int32 type);
// The same for a material, a shader (with its own shaders below it; it samples black) and a
// video post (it takes no part in a render).
BaseMaterial* AllocMissingPluginMaterial(Int32 type);
BaseShader* AllocMissingPluginShader(Int32 type);
BaseVideoPost* AllocMissingPluginVideoPost(Int32 type);
// Whether the element is such a placeholder.
bool IsMissingPluginElement(const BaseList2D* element);
// The kept data of a placeholder (null for any other element, and for one without data).
const MissingPluginData* MissingPluginDataOf(const BaseList2D* element);
void KeepMissingPluginData(BaseList2D* placeholder, MissingPluginData data);

}  // namespace host_scene
