// The attributes of the space's own editor widgets (NodeSpaceIds' UI_* ids) in a port's UI
// description: the port descriptions write them and the widgets' UI conversions read them.
#pragma once

namespace NodeSpaceUiAttributes {

// The colour-space chooser's hide flags.
inline constexpr char kColorSpaceHideAuto[] = "com.quandrel.ostrel.ui.color_space.hide_auto";
inline constexpr char kColorSpaceHideLinear[] = "com.quandrel.ostrel.ui.color_space.hide_linear";
inline constexpr char kColorSpaceHideRaw[] = "com.quandrel.ostrel.ui.color_space.hide_raw";
inline constexpr char kColorSpaceHideSrgb[] = "com.quandrel.ostrel.ui.color_space.hide_srgb";

// The multi-line text's height and style flags ("hightlightline" is the stored spelling), and
// the width the static text reads from the multi-line attributes.
inline constexpr char kMultilineHeight[] = "com.quandrel.ostrel.ui.multiline.height";
inline constexpr char kMultilineHighlightLine[] = "com.quandrel.ostrel.ui.multiline.hightlightline";
inline constexpr char kMultilineMonospaced[] = "com.quandrel.ostrel.ui.multiline.monospaced";
inline constexpr char kMultilinePython[] = "com.quandrel.ostrel.ui.multiline.python";
inline constexpr char kMultilineReadOnly[] = "com.quandrel.ostrel.ui.multiline.readonly";
inline constexpr char kMultilineStatusBar[] = "com.quandrel.ostrel.ui.multiline.statusbar";
inline constexpr char kMultilineSyntaxColor[] = "com.quandrel.ostrel.ui.multiline.syntaxcolor";
inline constexpr char kMultilineWidth[] = "com.quandrel.ostrel.ui.multiline.width";
inline constexpr char kMultilineWordWrap[] = "com.quandrel.ostrel.ui.multiline.wordwrap";

// The preset popup's labels, values and the callback its choice calls.
inline constexpr char kPresetPopupCallback[] = "com.quandrel.ostrel.ui.preset_popup.callback";
inline constexpr char kPresetPopupNames[] = "com.quandrel.ostrel.ui.preset_popup.names";
inline constexpr char kPresetPopupValues[] = "com.quandrel.ostrel.ui.preset_popup.values";

// The vector-colour widget's linear display.
inline constexpr char kVColorLinear[] = "com.quandrel.ostrel.ui.vcolor.linear";

}  // namespace NodeSpaceUiAttributes
