// The value of the plug-in's pixel-filter data type: the chosen filter entry (its name
// hash) and the parameter values of every filter chosen so far, so that switching filters
// back and forth keeps what the user set.
#pragma once
#include "c4d_basecontainer.h"
#include "c4d_gedata.h"
#include "plugin/util/ids/RendererIds.h"

enum : Int32 { kOstrelFilterDataType = 1032552 };
// Filter entries by their name hashes.
enum : Int32 { kGaussianFilterId = EntryIds::kGaussianFilter, kContourFilterId = EntryIds::kContourFilter, kBoxFilterId = EntryIds::kBoxFilter };

class OstrelFilterData : public CustomDataType {
public:
  OstrelFilterData() = default;
  friend bool operator==(const OstrelFilterData& a, const OstrelFilterData& b) {
    return a.type == b.type && a.params == b.params;
  }

  // Chooses the filter and fills its defaults the first time it is chosen.
  void SetFilterType(Int32 filterType);
  // Writes the chosen filter's parameter defaults into params once; an unknown filter
  // changes nothing.
  void EnsureDefaults();
  bool HasDefaults() const { return params.GetBool(type); }
  void MarkDefaults() { params.SetBool(type, true); }

  Int32 type = kGaussianFilterId;
  BaseContainer params;  // parameter values by id, and a defaults marker under each filter's id
};
