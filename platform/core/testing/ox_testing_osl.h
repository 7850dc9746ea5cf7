#pragma once
// Test-only run of the shading language of "osl" nodes without a scene: the code compiled as
// an "osl" node's code is, run once at a shading point.
#pragma GCC visibility push(default)

// Compiles `code` and runs it with the inputs at their defaults at (u, v), the point P =
// (u, v, 0) with normal N = (0, 0, 1) seen along I = (0, 0, -1). `out` gets the first
// output (a float or int in every component); `errors`, when not null, the compile errors,
// one a line. False when the code does not compile, has no output, or its run was stopped.
bool OxTestingRunOsl(const char* code, float u, float v, float out[3], char* errors = nullptr, int errors_size = 0);
#pragma GCC visibility pop
