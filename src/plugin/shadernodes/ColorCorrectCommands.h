// The colour-correct node an "image" node can be followed by (inserted and removed by two
// buttons of the image, remembered by the image), and the automatic colour space of an
// image: one that feeds a data input (roughness, bump, displacement...) reads its file as
// "raw". One implementation serves graph-view networks and node materials.
#pragma once
#include "plugin/shader/OstrelShaderPort.h"

class OstrelShaderNode;
class OstrelShaderParam;

// The colour-correct node fed by the node's "output", with its "input"; empty when none.
OstrelShaderPort FindColorCorrectAfter(const OstrelShaderNode& node);
// The image node and its "output" that feed the colour-correct node's "input"; empty otherwise.
OstrelShaderPort FindImageBeforeColorCorrect(const OstrelShaderNode& colorCorrect);
// The image's record ("color_correct_link" or "color_correct_added") follows the network.
void UpdateColorCorrectLink(OstrelShaderNode& image);
void OnOutputChangedUpdateColorCorrect(OstrelShaderNode& image, const OstrelShaderParam& changed);
void AddColorCorrect(OstrelShaderNode& image);
void RemoveColorCorrect(OstrelShaderNode& image);
void SetColorSpaceRaw(OstrelShaderNode& image);
// Sets the image's colour space to "raw" when the consumer's input takes data; a colour
// input changes nothing.
void ApplyAutoColorSpace(OstrelShaderNode& image, const OstrelShaderNode& consumer, const OstrelShaderParam& input);
void OnImageOutputConnected(OstrelShaderNode& image, const OstrelShaderParam& output, const OstrelShaderNode& consumer,
                            const OstrelShaderParam& input);
