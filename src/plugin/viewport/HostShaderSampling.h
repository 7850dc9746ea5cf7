// Samples any host shader on the CPU outside a render (the network material's viewport
// channels, the network editor's histogram): prepare it once in the document of an element,
// sample it from any number of threads, free it. The caller owns the shader and pairs the
// calls.
#pragma once
#include "c4d.h"

void InitHostShaderSampling(BaseList2D* element, BaseShader* shader);
// The shader's colour at (u, v); keeps no state.
Vector SampleHostShader(BaseShader* shader, Float u, Float v);
void FreeHostShaderSampling(BaseShader* shader);
