#pragma once
// The core's metadata of entries and parameters, keyed by (entry name, parameter name or
// empty, key).
#include <map>
#include <string>
#include <vector>

#include "base/core_internal.h"
#include "base/text_format.h"

namespace ox {

void PutEntryMetadata(OtString entry, OtString param, OtString key, Value value);
// The items of a metadata store (a scene file's own metadata) by key, and a value stored under
// a key.
const std::map<std::string, Value>& MetadataStoreItems(const OtMetadataStore* store);
void MetadataStorePut(OtMetadataStore* store, const std::string& key, Value value);
// Reads "KEY TYPE VALUE" from tokens; false with `error` when malformed.
bool ParseMetadataItem(const std::vector<Token>& tokens, size_t start, OtString& key, Value& value,
                       std::string& error);

}  // namespace ox
