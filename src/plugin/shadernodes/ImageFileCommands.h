// Commands of the "image" shader node on its texture file: the frame range of a numbered
// image sequence, and the texture-cache flush that makes the renderer (and the running
// interactive render) read the file again. One implementation serves graph-view and
// node-material nodes.
#pragma once

class OstrelShaderNode;

// Sets "timing_from" and "timing_to" to the first and last frame on disk of the file's
// sequence (-1 each when none matches); 0 each for a file without a frame number.
void CalculateImageTiming(OstrelShaderNode& image);
// Flushes the texture cache of the interactive render's universe (the core's default one
// without an interactive render) and, when the render settings let the plug-in make .tx
// files, deletes the .tx files made from the node's file so that they are made again.
void FlushTextureCache(OstrelShaderNode& image);
