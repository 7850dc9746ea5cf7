// Values in JSON documents (document_values_internal.h).
#include "document_values_internal.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <nlohmann/json.hpp>

#include "c4d_baselist.h"
#include "c4d_description.h"
#include "c4d_gedata.h"
#include "c4d_graphview.h"
#include "c4d_hyperfile.h"
#include "elements/kept_values_internal.h"

namespace hostapp {
namespace {

// A character's position here is its six-bit value; SextetOf is the reverse and must stay in step
// with it.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for anything outside the alphabet, '=' too: DecodeBase64 handles padding before it asks
// here.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// Whole numbers are written without a fraction, 100.0 as "100" where the JSON writer would give
// "100.0". The bound keeps the cast within long long and in the range where a double holds whole
// numbers exactly. Other limits go through the JSON writer, 0.5 as "0.5".
std::string LimitText(double limit) {
  if (std::isfinite(limit) && limit == std::floor(limit) && std::abs(limit) < 9.0e15)
    return std::to_string(static_cast<long long>(limit));
  return nlohmann::json(limit).dump();
}

// Fills only gaps: a value already held, in the container or through GetParameter, is left as it
// is. For a graph node the container is its operator's, not the node's own data.
void SetDescribedDefaults(BaseList2D* element, const DescribedParameters& described) {
  auto* node = dynamic_cast<GvNode*>(element);
  BaseContainer* values = node ? node->GetOpContainerInstance() : element->GetDataInstance();
  if (!values) return;
  for (const auto& [id, parameter] : described) {
    const GeData* fallback = parameter.settings->GetDataPointer(DESC_DEFAULT);
    if (!fallback || fallback->IsNil()) continue;
    // A value the element's container holds is one it has: only the others are asked for
    // through the element's parameters (a renderer's shader node holds hundreds).
    if (const GeData* held = std::as_const(*values).GetDataPointer(id); held && !held->IsNil()) continue;
    // Some parameters are kept outside the container, such as an object's placement, so one
    // missing there may still have a value. Without this question the default would be stored
    // beside it.
    GeData current;
    if (element->GetParameter(DescID(id), current, DESCFLAGS_GET_NONE) && !current.IsNil()) continue;
    values->SetData(id, *fallback);
  }
}

void DescribedParameters::Free::operator()(Description* description) const { Description::Free(description); }

DescribedParameters::DescribedParameters() = default;
DescribedParameters::~DescribedParameters() = default;
DescribedParameters::DescribedParameters(DescribedParameters&&) noexcept = default;
DescribedParameters& DescribedParameters::operator=(DescribedParameters&&) noexcept = default;

// A binary search, which relies on the entries being sorted by id. The pointer returned points
// into this object's entries and must not outlive them.
const DescribedEntry* DescribedParameters::Find(Int32 id) const {
  const auto at = std::lower_bound(_entries.begin(), _entries.end(), id,
                                   [](const Entry& entry, Int32 wanted) { return entry.first < wanted; });
  return at != _entries.end() && at->first == id ? &at->second : nullptr;
}

// The entries point at settings that belong to the description, so the result owns the description
// along with them. If it cannot be allocated or the element fails to fill it, the result is empty.
DescribedParameters DescribedParametersOf(BaseList2D* element) {
  DescribedParameters described;
  described._description.reset(Description::Alloc());
  Description* description = described._description.get();
  if (!description || !element->GetDescription(description, DESCFLAGS_DESC_NONE)) return described;
  described._entries.reserve(static_cast<size_t>(description->GetCount()));
  void* handle = description->BrowseInit();
  const BaseContainer* settings = nullptr;
  DescID id, group;
  while (description->GetNext(handle, &settings, id, group)) {
    // Ids of more than one level address a part of a value or a nested one; the entries are keyed
    // by a single number, which could not tell them apart.
    if (id.GetDepth() != 1 || !settings) continue;
    const Int32 dtype = id[0].dtype;
    // Groups, separators, buttons and static texts lay out the dialog and hold no value to save or
    // default.
    if (dtype == DTYPE_GROUP || dtype == DTYPE_SEPARATOR || dtype == DTYPE_BUTTON || dtype == DTYPE_STATICTEXT) continue;
    described._entries.push_back({id[0].id, DescribedEntry{dtype, settings}});
  }
  description->BrowseFree(handle);
  // By id; a description holds each id once.
  std::stable_sort(described._entries.begin(), described._entries.end(),
                   [](const DescribedParameters::Entry& a, const DescribedParameters::Entry& b) { return a.first < b.first; });
  return described;
}

// Each three bytes form a 24-bit number that is cut into four sextets. Bytes missing at the end
// count as zero and show as '=': the single byte 0x4D gives sextets 19 and 16, hence "TQ==". No
// bytes give an empty text.
std::string EncodeBase64(const std::vector<unsigned char>& bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned n = static_cast<unsigned>(bytes[i]) << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    text += kAlphabet[n >> 18 & 63];
    text += kAlphabet[n >> 12 & 63];
    text += i + 1 < bytes.size() ? kAlphabet[n >> 6 & 63] : '=';
    text += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return text;
}

// Strict: line breaks, spaces and missing padding are refused. An empty text decodes to no bytes.
// After a failure `bytes` may hold the groups decoded so far, so callers must go by the result.
bool DecodeBase64(const std::string& text, std::vector<unsigned char>& bytes) {
  if (text.size() % 4 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < text.size(); i += 4) {
    int sextets[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<size_t>(k)];
      const bool last = i + 4 == text.size();
      // Padding may stand only in the last group, as its fourth character or as its third and
      // fourth. "TQ==" passes; in "TQ=A" the '=' falls through to SextetOf and is refused.
      if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
        sextets[k] = 0;
        ++padding;
        continue;
      }
      if (padding > 0 || (sextets[k] = SextetOf(c)) < 0) return false;
    }
    const unsigned n = static_cast<unsigned>(sextets[0]) << 18 | static_cast<unsigned>(sextets[1]) << 12 |
                       static_cast<unsigned>(sextets[2]) << 6 | static_cast<unsigned>(sextets[3]);
    bytes.push_back(static_cast<unsigned char>(n >> 16));
    // Each '=' stands for one byte less: "TQ==" has two, so only the top byte, 0x4D, is kept.
    if (padding < 2) bytes.push_back(static_cast<unsigned char>(n >> 8 & 255));
    if (padding < 1) bytes.push_back(static_cast<unsigned char>(n & 255));
  }
  return true;
}

// Needs a registered handler for the type, or a value that still carries the bytes it was read
// with. `bytes` is replaced only on success.
bool WriteCustomValue(const GeData& value, std::vector<unsigned char>& bytes) {
  if (!FindCustomDataTypeHandler(value.GetType()) && !host_values::KeptValues::BytesOf(value)) return false;
  HyperFile file;
  if (!file.WriteGeData(value)) return false;
  bytes = file.GetBytes();
  return true;
}

bool ReadCustomValue(Int32 type, const std::vector<unsigned char>& bytes, GeData& value) {
  // A type without a handler is let through from DA_CUSTOMDATATYPE up, since it may be read as a
  // kept value.
  if (!FindCustomDataTypeHandler(type) && type < DA_CUSTOMDATATYPE) return false;
  HyperFile file(bytes);
  GeData read;
  // The bytes name their own type, which must agree with the one the caller expects.
  if (!file.ReadGeData(&read) || read.GetType() != type) return false;
  // A kept value is written back as the bytes it came with: bytes beyond it would be lost.
  if (host_values::KeptValues::BytesOf(read)) {
    std::vector<unsigned char> again;
    if (!WriteCustomValue(read, again) || again != bytes) return false;
  }
  value = read;
  return true;
}

}  // namespace hostapp
