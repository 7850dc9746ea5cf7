// Renderer parameter metadata for translators: the parameter descriptors of each node
// entry and which of them are exported. The entry records, descriptions, defaults and
// asset lists built from the renderer's metadata complete this class.
#pragma once

class C4DOxParam;
class C4DOxParamSet;

class TranslatorUtil {
public:
  TranslatorUtil() = default;
  virtual ~TranslatorUtil() = default;
  TranslatorUtil(const TranslatorUtil&) = delete;
  TranslatorUtil& operator=(const TranslatorUtil&) = delete;

  // The descriptors of the entry, built on first use; null when the entry has none.
  virtual C4DOxParamSet* GetEntryParameters(const char* entryName);
  // Whether a parameter is written to renderer nodes: exportable, visible and with a host
  // data type.
  virtual bool IsParameterShown(const C4DOxParam* param) const;
};

// The utility for the parameters of the renderer object tag.
class TagTranslatorUtil : public TranslatorUtil {};

// The process-wide instances.
TranslatorUtil* SharedTranslatorUtil();
TagTranslatorUtil* SharedTagTranslatorUtil();
