// A checker for the port conditions of node descriptions, as the node editor reads them:
// names, integers, true and false, IsConnected(name), the comparisons ==, !=, <, > and =,
// the combinators " && " and " || " (one space each side) and parentheses.
#pragma once
#include <set>
#include <string>

// Empty when text is a well-formed condition whose names are all in ports (any name when
// ports is empty); else what is wrong.
std::string CheckCondition(const std::string& text, const std::set<std::string>& ports);
