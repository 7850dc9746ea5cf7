#pragma once
// Built-in node entries are declared as text tables, one or more per file of this folder.
// Each file registers its table with a static `EntryTable` object:
//
//     static const ox::EntryTable kLights("20_lights", R"(
//     entry point_light light NONE
//       include light_base
//       param position VECTOR 0 0 0
//     )");
//
// Tables are read once, in the order of their names, when the core first needs an entry.
// Line format (tokens separated by blanks, strings in double quotes, '#' starts a comment):
//
//   template NAME                   starts a group of params/meta lines for `include`
//                                   (templates are shared by all tables; see 00_templates)
//   entry NAME TYPE OUTPUT [DERIVED]
//                                   TYPE: options camera light shape shader override driver
//                                   filter color_manager operator imager; OUTPUT: a type
//                                   name (NONE for none); DERIVED: procedural volume implicit
//   include TEMPLATE                copies the template's lines into the current entry
//   param NAME TYPE [DEFAULT]       scalar parameter; the default is written as in scene
//                                   files (RGB: 3 numbers, MATRIX: identity or 16 numbers,
//                                   NODE/POINTER: none); omitted = zero, empty, identity
//   param NAME ARRAY ELEMTYPE [V..] array parameter with its element type and default values
//   param NAME ENUM DEFAULT A,B,C   enumeration: default value name and the value names
//   output NAME TYPE                a named output (entries with several outputs)
//   meta KEY TYPE VALUE             metadata of the entry (TYPE: STRING INT BOOL FLOAT)
//   pmeta PARAM KEY TYPE VALUE      metadata of one parameter
//
// Every entry gets the parameter "name" (STRING) first.

namespace ox {

struct EntryTable {
  EntryTable(const char* name, const char* text);
};

}  // namespace ox
