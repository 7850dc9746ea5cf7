// The directory GUI (1059186): a Filename parameter that names a folder, picked through the
// host's file-name gadget in its folder mode. A choice reaches the host as a Filename.
#pragma once
#include "plugin/customgui/OstrelMultilineCustomGui.h"

inline constexpr Int32 kDirectoryCustomGuiId = 1059186;

class iOstrelDirectoryCustomGui : public iBaseCustomGui {
public:
  iOstrelDirectoryCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId)
      : iBaseCustomGui(settings, parent, gadgetId, kDirectoryCustomGuiId) {}

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  // A Filename becomes the path; any other value empties it.
  Bool SetData(const TriState<GeData>& tristate) override;
  GeData GetData() override { return GeData(path_); }

private:
  Filename path_;
};

class OstrelDirectoryCustomGuiData : public OstrelCustomGuiDataOf<iOstrelDirectoryCustomGui> {
public:
  Int32 GetId() override { return kDirectoryCustomGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_DIRECTORY"; }
  CustomProperty* GetProperties() override { return NoGuiProperties(); }
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {DA_FILENAME};
    return ResourceDataTypes(kTypes, table);
  }
};
