#pragma once
// Test-only control of node creation: OxNode refuses nodes of one entry, as when the core
// cannot make them. OxTestingReset forgets it. The plug-in never includes this header.
#pragma GCC visibility push(default)

// The next `count` calls of OxNode for that entry fail (with an error message).
void OxTestingFailNextNodes(const char* entryName, int count);
#pragma GCC visibility pop
