// The parameter utility of the renderer volume object: every volume entry's parameters,
// except those every volume shares with the "box" shape (matrix, visibility, shadows, …): the
// object's own settings stand for them, so they are neither described, defaulted nor
// exported from the entry records.
#pragma once
#include "plugin/parameters/TranslatorUtil.h"

class VolumeTranslatorUtil : public TranslatorUtil {
public:
  ~VolumeTranslatorUtil() override = default;
  // The base record with the "box" parameters switched off (on every build, so that the
  // rule survives a rebuild of the records).
  void BuildEntryRecord(const char* entryName, TranslatorUtilEntry& record) override;
};

// The process-wide instance, made on first use (thread-safe).
VolumeTranslatorUtil* GetVolumeTranslatorUtil();
