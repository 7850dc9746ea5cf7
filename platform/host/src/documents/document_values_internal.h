// Values in JSON documents: what an element's description says of its parameters, and values
// of registered data types as the bytes of the type's own write, in base64 text.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_types.h"

#pragma GCC visibility push(default)  // the SDK classes keep their exported visibility
class BaseDocument;
class BaseList2D;
class Description;
class GeData;
#pragma GCC visibility pop

namespace hostapp {

// What a parameter's description says of its values: data type, limits, default.
struct Described {
  Int32 dtype = 0;
  BaseContainer settings;
};
// A described parameter as the element's description holds it.
struct DescribedEntry {
  Int32 dtype = 0;
  const BaseContainer* settings = nullptr;
};
// The element's described parameters of one level in the order of their ids (groups and
// layout items left out). The description they are read from is kept with them, so that no
// parameter's settings are copied.
class DescribedParameters {
public:
  using Entry = std::pair<Int32, DescribedEntry>;
  DescribedParameters();
  ~DescribedParameters();
  DescribedParameters(DescribedParameters&&) noexcept;
  DescribedParameters& operator=(DescribedParameters&&) noexcept;
  // The parameter with that id, or null.
  const DescribedEntry* Find(Int32 id) const;
  std::vector<Entry>::const_iterator begin() const { return _entries.begin(); }
  std::vector<Entry>::const_iterator end() const { return _entries.end(); }

private:
  friend DescribedParameters DescribedParametersOf(BaseList2D* element);
  struct Free {
    void operator()(Description* description) const;
  };
  std::unique_ptr<Description, Free> _description;
  std::vector<Entry> _entries;
};
DescribedParameters DescribedParametersOf(BaseList2D* element);
// Values of every described parameter that the element has none of: the description's
// defaults, as the host gives a new element (into a graph node's operator settings).
void SetDescribedDefaults(BaseList2D* element, const DescribedParameters& described);

// A limit of a range as a user writes it: 1 and 65536, not 1.0 and 65536.0; 0.5 as it stands.
std::string LimitText(double limit);

std::string EncodeBase64(const std::vector<unsigned char>& bytes);
// False when the text is not base64.
bool DecodeBase64(const std::string& text, std::vector<unsigned char>& bytes);
// The bytes of a value of a registered data type, written by the type's own write; false
// when no data type of that id is registered or its write fails.
bool WriteCustomValue(const GeData& value, std::vector<unsigned char>& bytes);
// The value those bytes hold, read by the type's own read; false when they hold no value
// of that type.
bool ReadCustomValue(Int32 type, const std::vector<unsigned char>& bytes, GeData& value);

// Adds a user data entry to the element as the host's user data manager does, from a JSON
// text in the form of an entry of a document's "userData" list (with its "value"); false
// with the reason when it does not fit.
bool AddUserDataJson(BaseDocument* doc, BaseList2D* element, const std::string& entry, const std::string& where,
                     std::string* error);

// Builds a Substance asset as a document's "substances" list holds it (JSON text) and inserts it
// last in the document's assets, as the host's Substance library loads an asset's file; null
// with the reason, the document unchanged.
BaseList2D* InsertSubstanceJson(BaseDocument* doc, const std::string& asset, const std::string& where, std::string* error);

}  // namespace hostapp
