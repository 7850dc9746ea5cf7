// The utility of renderer shader entries: descriptions that also get material-editor pages,
// one per top-level group, under a page group made anew for every description build.
#pragma once
#include "plugin/parameters/TranslatorUtil.h"

class ShaderTranslatorUtil : public TranslatorUtil {
public:
  Int32 AddMainGroup(Description* description, const char* entryName) override;
  bool AddTemplateGroup(Description* description, const char* entryName, const BaseContainer& settings,
                        const DescID& id, const DescID& parentId) override;
  // Holds the util's mutex for the whole build: the page group is per-build state.
  void BuildDescription(BaseList2D* node, Description* templateDescription, Description* target,
                        C4DOxParamSet* const* sets) override;

  // Adds the page group (110050) under the root; its id keeps level -1 when refused.
  void CreatePageGroup(Description* description);
  // Adds the page of a group under the page group, making the page group first when needed.
  void CreateShaderPage(Description* description, const char* entryName, Int32 groupId, const String& name);
  // Merges the registered description of a shader entry under a group of another one.
  void AddShaderEntryDescription(BaseList2D* node, Description* description, Int32 groupId, const char* entryName);

  Int32 GetPageGroupId() const { return pageGroupId; }

private:
  Int32 pageGroupId = -1;
};

ShaderTranslatorUtil* SharedShaderTranslatorUtil();
