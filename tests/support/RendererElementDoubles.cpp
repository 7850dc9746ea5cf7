/*
 * Registers small substitutes for the renderer's objects, tags, imager shader and imager video
 * post, and makes ready-set instances of them for tests. The Alloc and Add helpers register
 * everything first, so a test needs no set-up call of its own. What an element stands for is kept
 * in its data container: drivers and imager shaders hold the hash of an entry name under 101, AOV
 * objects and tags hold a type number.
 */
#include "RendererElementDoubles.h"

#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "c4d_videopost.h"
#include "plugin/util/PluginIds.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/AovNames.h"
#include "plugin/shader/OstrelRequest.h"

namespace element_doubles {
namespace {

// The driver object sets itself up for the entry a request names.
struct DriverObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<DriverObject>(); }
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    if (type != MSG_OSTREL_REQUEST || !data) return true;
    auto* request = static_cast<BaseContainer*>(data);
    // Request code 1006 copies the id under 1007 into setting 101, the one AllocDriver fills from
    // an entry name. Other messages, other codes and null data leave the node as it is, and the
    // answer is true either way.
    if (request->GetInt32(OSTREL_REQUEST_CODE) == 1006)
      static_cast<BaseList2D*>(node)->GetDataInstance()->SetInt32(101, request->GetInt32(1007));
    return true;
  }
};

// The AOV object starts with its type not set.
struct AovObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<AovObject>(); }
  Bool Init(GeListNode* node, Bool) override {
    // Without this an untouched type would read as 0 and look like a chosen one. AllocAovObject
    // overwrites the -1 afterwards.
    static_cast<BaseList2D*>(node)->GetDataInstance()->SetInt32(AOV_OBJECT_TYPE, -1);
    return true;
  }
};

// Overrides nothing, so its nodes have just the base class behaviour and a data container for
// settings.
struct PlainObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<PlainObject>(); }
};
struct PlainTag : TagData {
  static NodeData* Alloc() { return NewObjClear<PlainTag>(); }
};
struct PlainVideoPost : VideoPostData {
  static NodeData* Alloc() { return NewObjClear<PlainVideoPost>(); }
};
// The imager video post holds its imager element (an imager shader) from the start.
struct ImagerVideoPost : VideoPostData {
  static NodeData* Alloc() { return NewObjClear<ImagerVideoPost>(); }
  Bool Init(GeListNode* node, Bool isCloneInit) override {
    // A clone gets no new shader here, so copying a video post does not add a second one beside
    // what is copied. The video post owns the inserted shader.
    if (!isCloneInit)
      if (BaseShader* shader = BaseShader::Alloc(kOstrelImagerShaderId)) static_cast<BaseList2D*>(node)->InsertShader(shader);
    return true;
  }
};
struct PlainShader : ShaderData {
  static NodeData* Alloc() { return NewObjClear<PlainShader>(); }
};

// An id that already has a plugin is left alone, so the first registration wins and repeated calls
// change nothing.
void Object(Int32 id, const char* name, DataAllocator* allocator) {
  if (!FindPlugin(id)) RegisterObjectPlugin(id, String(name), 0, allocator, String(), nullptr, 0);
}
void Tag(Int32 id, const char* name) {
  if (!FindPlugin(id)) RegisterTagPlugin(id, String(name), TAG_VISIBLE, &PlainTag::Alloc, String(), nullptr, 0);
}

}  // namespace

void RegisterRendererElementDoubles() {
  Object(kOstrelDriverObjectId, "Driver", &DriverObject::Alloc);
  Object(kOstrelAovObjectId, "AOV", &AovObject::Alloc);
  Object(kOstrelLightObjectId, "Ostrel Light", &PlainObject::Alloc);
  Object(kOstrelSkyObjectId, "Ostrel Sky", &PlainObject::Alloc);
  Object(kOstrelVolumeObjectId, "Ostrel Volume", &PlainObject::Alloc);
  Tag(kOstrelObjectTagId, "Ostrel Tag");
  Tag(kMeshLightTagId, "Mesh Light");
  Tag(kOstrelCustomAovTagId, "Custom AOV");
  Tag(kOstrelObjectMaskTagId, "Object Mask");
  if (!FindPlugin(kOstrelImagerShaderId))
    RegisterShaderPlugin(kOstrelImagerShaderId, String("Imager Shader"), 0, &PlainShader::Alloc, String(), 0);
  if (!FindPlugin(kOstrelImagerVideoPostId))
    RegisterVideoPostPlugin(kOstrelImagerVideoPostId, String("Imager"), 0, &ImagerVideoPost::Alloc, String(), 0, 0);
}

// The driver is in no document yet, so the caller owns it until it is inserted somewhere. The
// entry name is stored only as its hash and must be spelled exactly as the entry is.
BaseObject* AllocDriver(const char* name, const char* entryName) {
  RegisterRendererElementDoubles();
  BaseObject* driver = BaseObject::Alloc(kOstrelDriverObjectId);
  driver->SetName(String(name));
  driver->GetDataInstance()->SetInt32(101, ParamIdHash(entryName));
  return driver;
}

BaseObject* AllocAovObject(const char* name, Int32 type) {
  RegisterRendererElementDoubles();
  BaseObject* aov = BaseObject::Alloc(kOstrelAovObjectId);
  aov->SetName(String(name));
  aov->GetDataInstance()->SetInt32(AOV_OBJECT_TYPE, type);
  return aov;
}

namespace {
// MakeTag puts the new tag on the object, which owns it; the returned pointer is for further
// settings. Both kinds of tag keep their name under AOV_TAG_NAME but their type under different
// ids, hence typeSetting.
BaseTag* AddAovTag(BaseObject* object, Int32 tagType, Int32 typeSetting, const char* aovName, Int32 typeIndex) {
  RegisterRendererElementDoubles();
  BaseTag* tag = object->MakeTag(tagType);
  tag->GetDataInstance()->SetString(AOV_TAG_NAME, String(aovName));
  tag->GetDataInstance()->SetInt32(typeSetting, typeIndex);
  return tag;
}
}  // namespace

BaseTag* AddCustomAovTag(BaseObject* object, const char* aovName, Int32 typeIndex) {
  return AddAovTag(object, kOstrelCustomAovTagId, CUSTOM_AOV_TAG_TYPE, aovName, typeIndex);
}

BaseTag* AddObjectMaskTag(BaseObject* object, const char* aovName, Int32 typeIndex) {
  return AddAovTag(object, kOstrelObjectMaskTagId, OBJECT_MASK_TAG_TYPE, aovName, typeIndex);
}

BaseVideoPost* AllocImager(const char* name, const char* entryName, BaseContainer** settings) {
  RegisterRendererElementDoubles();
  BaseVideoPost* videoPost = BaseVideoPost::Alloc(kOstrelImagerVideoPostId);
  videoPost->SetName(String(name));
  BaseShader* shader = videoPost->GetFirstShader();
  // ImagerVideoPost::Init has normally inserted the shader already. This covers a video post that
  // starts without one, as another plugin registered earlier under the same id might.
  if (!shader) {
    shader = BaseShader::Alloc(kOstrelImagerShaderId);
    videoPost->InsertShader(shader);
  }
  shader->GetDataInstance()->SetInt32(101, ParamIdHash(entryName));
  // Points into the shader's own container: the caller must not free it, and it is valid only
  // while that shader lives. Pass null when no further settings are needed.
  if (settings) *settings = shader->GetDataInstance();
  return videoPost;
}

}  // namespace element_doubles
