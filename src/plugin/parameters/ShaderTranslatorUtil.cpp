/*
 * Extends the description build so that a group also gets a page, a hidden boolean parameter that
 * carries the group's id and sits in a separate page group. BuildDescription resets pageGroupId
 * and runs the base build; AddMainGroup and AddTemplateGroup then create pages through
 * CreateShaderPage, which makes the page group on first need. AddShaderEntryDescription is a
 * separate path that merges another entry's registered description into a given group, using the
 * shared util's parameter records.
 */
#include "plugin/parameters/ShaderTranslatorUtil.h"

#include <cstdio>

#include "c4d_description.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"

namespace {

enum : Int32 {
  kPageGroupSetting = 62,
  kPageSetting = 1651535204,
  kAnimateSetting = 10,
};

DescID RootId() { return DescID(DescLevel(kDescriptionRootId)); }

}  // namespace

// The base adds the group itself, then its page is made with the fixed label Main. The result is
// kMainGroupId whatever the base call returns.
Int32 ShaderTranslatorUtil::AddMainGroup(Description* description, const char* entryName) {
  TranslatorUtil::AddMainGroup(description, entryName);
  CreateShaderPage(description, entryName, kMainGroupId, String("Main"));
  return kMainGroupId;
}

// A template that brings its own page group has it adopted here, so no second one is made.
// Otherwise a page is made for groups with an id of 1000 or more directly under the root: group
// 1200 under the root gets one, but 1200 inside another group or 900 under the root does not.
bool ShaderTranslatorUtil::AddTemplateGroup(Description* description, const char* entryName,
                                            const BaseContainer& settings, const DescID& id, const DescID& parentId) {
  const bool added = TranslatorUtil::AddTemplateGroup(description, entryName, settings, id, parentId);
  if (id.GetDepth() == 0) return added;
  const Int32 groupId = id[0].id;
  if (groupId == kShaderPageGroupId) {
    pageGroupId = kShaderPageGroupId;
  } else if (groupId >= 1000 && parentId.GetDepth() == 1 && parentId[0].id == kDescriptionRootId) {
    CreateShaderPage(description, entryName, groupId, settings.GetString(DESC_NAME));
  }
  return added;
}

void ShaderTranslatorUtil::BuildDescription(BaseList2D* node, Description* templateDescription, Description* target,
                                            C4DOxParamSet* const* sets) {
  std::lock_guard lock(GetEntryMutex());
  // The id left by the previous build refers to another description, so it must be forgotten
  // before the base build starts adding groups.
  pageGroupId = -1;
  TranslatorUtil::BuildDescription(node, templateDescription, target, sets);
}

void ShaderTranslatorUtil::CreatePageGroup(Description* description) {
  pageGroupId = kShaderPageGroupId;
  if (!description || !description->SetParameter(DescID(DescLevel(kShaderPageGroupId, DTYPE_GROUP, 0)),
                                                  GetCustomDataTypeDefault(DTYPE_GROUP), RootId())) {
    // Back to -1, so that CreateShaderPage adds no page under a group that does not exist and
    // tries again for the next page.
    pageGroupId = -1;
    LogWarning("Could not create page group");
  }
}

void ShaderTranslatorUtil::CreateShaderPage(Description* description, const char* entryName, Int32 groupId,
                                            const String& name) {
  if (pageGroupId == -1) CreatePageGroup(description);
  if (pageGroupId == -1) return;
  char text[128];
  // The page id is a hash of the entry name and group id, so it is the same in each build. Entry
  // foo with group 1200 hashes "foo.page_1200".
  std::snprintf(text, sizeof(text), "%s.page_%d", entryName ? entryName : "", groupId);
  const Int32 pageId = static_cast<Int32>(HashName(text));
  BaseContainer settings = GetCustomDataTypeDefault(DTYPE_BOOL);
  settings.SetString(DESC_NAME, name);
  settings.SetBool(kAnimateSetting, false);
  settings.SetBool(kPageSetting, true);
  settings.SetBool(DESC_HIDE, true);
  settings.SetInt32(kPageGroupSetting, groupId);
  if (!description->SetParameter(DescID(DescLevel(pageId, DTYPE_BOOL, 0)), settings,
                                 DescID(DescLevel(pageGroupId, DTYPE_GROUP, 0))))
    LogWarning("Could not create page for group %s.%s (%d)", entryName ? entryName : "", name.GetUtf8().c_str(),
               groupId);
}

void ShaderTranslatorUtil::AddShaderEntryDescription(BaseList2D* node, Description* description, Int32 groupId,
                                                     const char* entryName) {
  if (!description || !entryName || !*entryName) return;
  NodeEntryInfo* info = C4DOxNodeEntries::GetInstance(true)->FindByName(entryName, false);
  const Int32 descriptionId = info ? info->GetDescriptionId() : 0;
  if (!info || descriptionId <= 0) return;
  std::unique_ptr<Description, void (*)(Description*)> loaded(Description::Alloc(), [](Description* d) {
    Description::Free(d);
  });
  // The deleter given above frees the description on this early return as well as at the end.
  if (!loaded || !loaded->LoadDescription(descriptionId)) return;
  ShaderTranslatorUtil* util = SharedShaderTranslatorUtil();
  TranslatorUtilEntry* record = util->GetEntryRecord(entryName, true);
  const DescID target(DescLevel(groupId, 0, 0));
  void* handle = loaded->BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id, parent;
  bool firstGroupDropped = false;
  Int32 droppedGroup = -1;
  while (loaded->GetNext(handle, &settings, id, parent)) {
    if (!settings || id.GetDepth() == 0) continue;
    const bool underRoot = parent.GetDepth() == 1 && parent[0].id == kDescriptionRootId;
    // The first group directly under the root is dropped and its children move straight into the
    // target. With root groups 5000 and then 6000, 5000 disappears and its parameters land in
    // groupId, while 6000 moves under groupId and its parameters keep 6000 as parent.
    if (!firstGroupDropped && underRoot && id[0].dtype == DTYPE_GROUP) {
      firstGroupDropped = true;
      droppedGroup = id[0].id;
      continue;
    }
    const bool reparent = underRoot || (firstGroupDropped && parent.GetDepth() >= 1 && parent[0].id == droppedGroup);
    const DescID group = reparent ? target : parent;
    if (id[0].dtype == kOstrelParamResourceType && record) {
      const C4DOxParam* param = record->params->GetParam(id[0].id);
      if (param && param->visible && param->hostDataType >= 0) {
        const String name = settings->GetString(DESC_NAME);
        // The label comes from the resource's name, then the parameter's own label, then a name
        // made from its identifier.
        const String label =
            name.IsPopulated() ? name : String(param->label.empty() ? CapitalisedParamName(*param) : param->label);
        util->AddParameterDescription(node, description, param, group, label, settings);
        continue;
      }
    }
    description->SetParameter(id, *settings, group);
  }
  loaded->BrowseFree(handle);
}

ShaderTranslatorUtil* SharedShaderTranslatorUtil() {
  static ShaderTranslatorUtil util;
  return &util;
}
