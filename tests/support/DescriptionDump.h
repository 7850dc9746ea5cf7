// Node descriptions as text for golden comparisons: one line per entry (its keys sorted),
// the section's info first.
#pragma once
#include <string>

#include "maxon/datadescriptiondefinition.h"

std::string DumpValue(const maxon::Data& value);
std::string DumpDictionary(const maxon::DataDictionary& dictionary);
std::string DumpDefinition(const maxon::DataDescriptionDefinition& definition);
