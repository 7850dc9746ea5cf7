// The host's description vocabulary the node builders write: section ids, attribute keys of
// description entries and port flags, entry commands and classifications.
#pragma once
#include "maxon/datadescriptiondefinition.h"
#include "maxon/id.h"

namespace DescriptionKeys {

// Sections: the data and GUI categories are the SDK's (maxon/datadescriptiondefinition.h).
// The attributes the SDK names (identifier, data type, default, minimum and maximum value, unit,
// group, GUI type and the add-min-max values) are its own (maxon/uiconversions.h).
inline const maxon::Id STRINGS("en-US");

// Every entry.
inline const maxon::Id COMMAND("net.maxon.description.base.command");
inline const maxon::Id CLASSIFICATION("net.maxon.description.data.base.classification");

// Section infos and the base-node include.
inline const maxon::Id INFO_CLASSIFICATION("net.maxon.description.data.info.classification");
inline const maxon::Id INFO_MENUCATEGORY("net.maxon.description.ui.info.menucategory");
inline const maxon::Id INCLUDE("net.maxon.description.data.base.include");
inline const maxon::Id BASE_NODE("net.maxon.node.base");
inline const maxon::Id OBJECT_NAME("net.maxon.object.base.name");

// "data".
inline const maxon::Id LIMITVALUE("net.maxon.description.data.base.limitvalue");
inline const maxon::Id ENUM("net.maxon.description.data.base.enum");
inline const maxon::Id CONSTANTPARAMETER("net.maxon.node.attribute.constantparameter");
inline const maxon::Id HIDEPORTINNODEGRAPH("net.maxon.node.attribute.hideportinnodegraph");
inline const maxon::Id ISPREVIEWPORT("net.maxon.node.attribute.ispreviewport");
inline const maxon::Id ISCONVERTERPORT("net.maxon.node.attribute.isconverterport");
inline const maxon::Id INTERNALHIDDEN("net.maxon.node.attribute.internalhidden");

// "gui".
inline const maxon::Id PARENTFOLDERID("net.maxon.description.ui.base.parentfolderid");
inline const maxon::Id PARENTFOLDERIDDEFAULTOPEN("net.maxon.description.ui.base.parentfolderiddefaultopen");
inline const maxon::Id GROUPTITLEBAR("net.maxon.description.ui.base.grouptitlebar");
inline const maxon::Id GROUPCOLUMNS("net.maxon.description.ui.base.groupcolumns");
inline const maxon::Id GROUPDEFAULTOPEN("net.maxon.description.ui.base.groupdefaultopen");
inline const maxon::Id SHOWGROUPINPORTLIST("net.maxon.description.ui.base.showgroupinportlist");
inline const maxon::Id COMMANDTYPE("net.maxon.description.ui.base.commandtype");
inline const maxon::Id ENABLE("net.maxon.description.ui.base.enable");
inline const maxon::Id SHOW("net.maxon.description.ui.base.show");
inline const maxon::Id SCALEH("net.maxon.description.ui.base.scaleh");
inline const maxon::Id ACCEPT("net.maxon.description.ui.base.baselink.accept");
inline const maxon::Id TEXTUREHANDLING("net.maxon.description.ui.net.maxon.ui.url.texturehandling");
inline const maxon::Id SLIDER("net.maxon.description.ui.net.maxon.ui.number.slider");
inline const maxon::Id ADDMINMAX_LIMITVALUE("net.maxon.description.ui.base.addminmax.limitvalue");
inline const maxon::Id MULTILINE("net.maxon.description.ui.net.maxon.ui.string.multiline");

// "en-US".
inline const maxon::Id TRANSLATEDSTRING("net.maxon.description.string.base.translatedstring");

// Entry commands and classifications.
inline const maxon::Id CMD_ATTRIBUTE("attribute");
inline const maxon::Id CMD_GROUP("group");
inline const maxon::Id CMD_SEPARATOR("separator");
inline const maxon::Id CMD_COMMAND("command");
inline const maxon::Id CMD_INCLUDE("include");
inline const maxon::Id CMD_EXPORTEDSTRING("exportedstring");
inline const maxon::Id CLASS_INPUT("input");
inline const maxon::Id CLASS_OUTPUT("output");
inline const maxon::Id CLASS_DATA("data");
inline const maxon::Id CLASS_NODE("node");

}  // namespace DescriptionKeys
