#!/usr/bin/env python3
"""Holds the plug-in's sources to one name for each renderer and plug-in id.

The ids of the renderer's node entries and parameters are name hashes (|djb2| of "<entry>"
and of "<entry>.<parameter>", see plugin/util/ids/HashName.h); the plug-in names those it
uses in plugin/util/ids/RendererIds.h, written there by their names, never by number. The
plug-in's own ids are named once in its id tables (DEFAULT_TABLES: element types, shared ids
and graph-view nodes, commands, tag descriptions, icons, data levels, the element types of
other makers' plug-ins, the translator framework's settings ids, the shader networks' root
ports and operators, the generic shader node's container, the published extension
interface); the host's element types, messages, GUI kinds, flags and file formats are named by
the host SDK's headers (every header of its include folder, ids of seven digits or more). The
check fails, naming file, line and the id's name, when a source file writes one of these ids
as a bare number: a hash of any entry or parameter of the core's entry tables (--entries, the
text tables of platform/core/entries, files .cpp or .txt) or of a name the sources write
through NameId or the shader parameter table's EntryId anywhere, a plug-in id of a table
(--table) outside that table, or a host id of a host header (--host, the SDK's include
folder). It also fails when a table declares one id twice, and when a constant or enumerator
outside a table is declared as a second name of a table's id or of any constant of the host
SDK's headers (`kName = kTableName;`, `kName = BFH_LEFT;`): the id is used by its own name. A
reader of a description table (one that includes it or names its element type, outside the
elements' own folders) that declares one of its ids of four digits or more as a constant of its
own is reported too. So is a small host id of a family of PEER_FAMILIES (the image savers, the
document-information kinds) written as a number beside the family's names, and a message,
core message or change class given as a number (or as a constant the file declares as one) to
a call of CALL_FAMILIES that takes one, whatever its size. The numbers of
NOT_IDS (a million, the largest Int32) are counts and bounds as often as ids and are not held to.
In every source but those of NAMES_LEFT_TO_FOLD, a name hashed at a call site (a literal given to NameId,
ParamIdHash, HashName, EntryId or EntryParam, or any literal "<entry>.<parameter>" of a known
parameter) is reported where a name table of NAME_TABLES spells it, and where it is not but two
files hash it: a second file takes the name's constant from its table.
A renderer entry's name (a value of the id table's EntryNames) spelt as a string literal is
reported outside the tables that spell names as constants, in every source but those of
ENTRY_NAMES_LEFT_TO_FOLD, where the literal names an entry: a literal that holds an underscore
("layer_rgba"; no UI word or JSON key is spelt so) or is the entry's name and a dot ("image.", the
prefix of its parameters' ids), and a one-word one ("image", "value") only
where it is given to an entry lookup (ENTRY_LOOKUPS, in the argument that takes the entry, bare
or wrapped in a string class), returned by a GetNodeEntryName, or the entry half of a hashing
call's literal that the names rule above does not report (in ShaderParamTable's rows too): a
one-word literal elsewhere (a title, a JSON key, a node's name) is a word and is not held to.
A renderer parameter's name passed as text to a call of the core that takes it by name
(OxNodeSet*, OxNodeGet*, the name their second argument) is reported where the id table's ParamNames
holds it, and where it does not but two files pass it: a name two files need is written there once
(ParamNames' rows are texts, never hashed, and make no id of their own). The id table's ParamIds rows
hash a parameter's name by its ParamNames constant where it has one (`NameId("image",
ParamNames::kFilename)`); a row that writes such a name as text is reported.

A name hashed with a literal (`NameId("image")`, `ParamIdHash("image.filename")`, `EntryId("...")`,
`HashName("...")`, a file's own `Id("...")`) is reported anywhere outside the name tables and the
folder of the id tables (plugin/util/ids), whether or not a table spells it yet: a name is hashed
from its table's constant. An upgrade's own table is the one exception: in a file whose name holds
"Upgrade", a constant or enumerator declared as the hash of a literal (`kFog = NameId("fog")`, the
retired names only that upgrade reads). A file of LITERAL_HASHES_LEFT_TO_FOLD is one still to be
folded by its owner.

Comments and string literals are not read; numbers are decimal literals of six digits or more
and hexadecimal ones of five digits or more (smaller ids are the host's description ids, which
repeat by design).

usage: check-ids.py [--src DIR | --platform [DIR]] [--entries DIR] [--table FILE ...] [--host DIR]
                    [--left-to-fold FILE ...]
  Without arguments the plug-in's src/ is checked against the core's entries and the tables of
  DEFAULT_TABLES; --platform checks the stand-ins' sources (platform/*/src) instead, each against
  the host SDK's headers.
"""
import argparse
import os
import re
import sys

# The tables of plug-in ids and levels; those a tree has are read.
DEFAULT_TABLES = ('plugin/util/ids/PluginIds.h', 'plugin/util/ids/PluginSharedIds.h',
                  'plugin/util/ids/PluginVersion.h', 'plugin/util/ids/CommandIds.h',
                  'plugin/util/ids/MaterialExportIds.h', 'plugin/util/ids/TagDescriptionIds.h',
                  'plugin/util/ids/IconIds.h', 'plugin/util/ids/HostElementIds.h',
                  'plugin/iprwindow/IprWindowIcons.h', 'plugin/translators/framework/TranslatorHostIds.h',
                  'plugin/shader/ShaderNetworkIds.h',
                  'plugin/shadernodes/OstrelShaderGvOperator.h', 'api/tamrik_lib.h')
# The description ids of the plug-in's elements that the translators read beside the elements'
# own folders, each with the folders of those elements and their element types. Most of them
# are small and repeat from one description to the next by design; those of eight digits or
# more are name hashes, as good as unique, and are held to like the ids of the tables above.
# The smaller ones (four digits or more) are held to where a copy can be told from an id of
# another description: in a constant or enumerator declared outside the elements' folders by a
# file that includes the table or names one of its element types.
DESCRIPTION_TABLES = {
    'plugin/util/documents/LightSettingIds.h': (('plugin/objects', 'plugin/tag'),
                                                ('kOstrelLightObjectId', 'kOstrelSkyObjectId', 'kMeshLightTagId')),
    'plugin/util/documents/ObjectTagIds.h': (('plugin/tag',), ('kOstrelObjectTagId',)),
    'plugin/util/documents/MeshParticlesTagIds.h': (('plugin/tag',), ('kMeshParticlesTagId',)),
    'plugin/util/documents/MeshVolumeTagIds.h': (('plugin/tag',), ('kMeshVolumeTagId',)),
    'plugin/util/documents/AovTagIds.h': (('plugin/tag',), ('kOstrelObjectMaskTagId', 'kOstrelCustomAovTagId')),
}
DESCRIPTION_ID_DIGITS = 8
SMALL_DESCRIPTION_ID_DIGITS = 4
# The host SDK's headers (platform/host/include) name element types, messages, GUI kinds, flags
# and file formats; their six-digit ids are description ids, which repeat by design, and are
# not held to. Neither are the numbers that are counts and bounds as often as ids.
HOST_ID_DIGITS = 7
NOT_IDS = {1000000, 2147483647}
# Families of host constants (by name prefix) whose small values repeat as description ids
# elsewhere, so that a bare number of theirs is held to only where it stands beside a name of the
# family: a case label of a switch that has a case of the family, the first entry of a table row
# beside rows that start with the family's names, and a comparison of a subject that the same
# block, or a block around it, compares with or switches on the family's names.
PEER_FAMILIES = ('FILTER_', 'MSG_DOCUMENTINFO_TYPE_')
# Host calls whose argument (by position) is a value of a family of host constants: a number
# there, or a constant the file declares as one, is held to the family's name, whatever its
# size (the messages, the core messages and the dirty flags the SDK names).
CALL_FAMILIES = {
    'Message': (0, 'MSG_'), 'MultiMessage': (1, 'MSG_'), 'SendMessage': (0, 'MSG_'),
    'SpecialEventAdd': (0, 'EVMSG_'), 'CoreMessage': (0, 'EVMSG_'),
    'SetDirty': (0, 'DIRTYFLAGS_'), 'GetDirty': (0, 'DIRTYFLAGS_'),
}
CALL = re.compile(r'(?<![\w.])(?:\.|->)?\b(' + '|'.join(CALL_FAMILIES) + r')\s*\(')
LITERAL = re.compile(r'^-?\s*(?:0[xX][0-9a-fA-F]+|\d+)$')
PEER_TOKEN = re.compile(
    r'(?P<open>\{)|(?P<close>\})'
    r'|\bswitch\s*\((?P<switched>[^(){};]*(?:\([^(){};]*\)[^(){};]*)*)\)\s*(?=\{)'
    r'|\bcase\s+(?P<case>[A-Za-z_]\w*|\d+)\s*:(?!:)'
    r'|(?P<subject>[A-Za-z_][\w.]*(?:->\w+)*(?:\([^(){};]*\))?)\s*[=!]=\s*(?P<compared>[A-Za-z_]\w*|\d+)\b')
ROW_START = re.compile(r'\{\s*([A-Za-z_]\w*|\d+)\s*,')
NUMBER = re.compile(r'(?<![\w.\'])(\d{6,10}|0[xX][0-9a-fA-F]{5,8})(?![\w.\'])')
TABLE_ROW = re.compile(r'\b(\w+)\s*=\s*(\d{1,10})\b')
# Any constant or enumerator of a host SDK header, whose name a second name must not stand for.
HOST_NAME = re.compile(r'\b([A-Za-z_]\w*)\s*=\s*-?(?:0[xX][0-9a-fA-F]+|\d+)\b')
# A constant or enumerator declared as another name: `kName = kOther;`, `kName = kOther,` or
# `NAME = kOther,`.
# A constant or enumerator declared as a decimal number: `kName = 1106;`, `NAME = 1106,`.
DECLARED = re.compile(r'(?:\bconstexpr\b[^=;(){}]*?|^\s*|[{,]\s*)\b(k[A-Z]\w*|[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)\s*=\s*'
                      r'(\d+)(?=\s*[,;}])')
WORD = re.compile(r'\b[A-Za-z_]\w*\b')
ALIAS = re.compile(r'(?:\bconstexpr\b[^=;(){}]*?|^\s*|[{,]\s*)\b(k[A-Z]\w*|[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)\s*=\s*'
                   r'([A-Za-z_]\w*)(?=\s*[,;}])')
ENTRY = re.compile(r'^\s*(entry|template)\s+(\w+)')
PARAM = re.compile(r'^\s*param\s+(\w+)')
INCLUDE = re.compile(r'^\s*include\s+(\w+)')
# An id the sources write by its name: NameId("entry"), NameId("entry", "parameter") and the
# shader parameter table's EntryId / EntryParam("entry", "parameter").
# The entry half is a literal or the entry's name constant (`EntryNames::kImage`).
NAMED = re.compile(r'\b(?:NameId|EntryId|EntryParam)\(\s*(?:"(\w*)"|EntryNames::(k\w+))\s*'
                   r'(?:,\s*(?:"(\w*)"|ParamNames::(k\w+))\s*)?\)')

# The tables that name renderer entries, parameters and AOVs; a name they hold is written by
# their constant elsewhere, and a name they lack that two files hash at a call site belongs in
# one. A table spells a name in a hashing call or as a string constant (`kBeauty[] = "RGBA";`).
NAME_TABLES = ('plugin/util/ids/RendererIds.h', 'plugin/util/ids/RendererAovs.h',
               'plugin/shader/graph/ShaderParamTable.h')
# A name hashed at a call site: a hashing call's literal, or a literal "<entry>.<parameter>"
# (only a hash is ever made of that form) whose hash is the id of an entry's parameter.
HASHED_CALL = re.compile(r'\b(?:NameId|ParamIdHash|HashName|EntryId|EntryParam)\s*\(\s*(?:"(\w+(?:\.\w+)?)"'
                         r'|EntryNames::(k\w+))\s*(?:,\s*(?:"(\w+)"|ParamNames::(k\w+))\s*)?\)')
SPELT = re.compile(r'\bconstexpr\s+char\s+k\w+\s*\[\]\s*=\s*"(\w+)"\s*;')
DOTTED = re.compile(r'"([A-Za-z_]\w*\.[A-Za-z_]\w*)"')
# The sources whose hashed names are still to be folded into the tables (none now: every
# source is held to the names rule); a file listed here leaves the list once its names are folded.
NAMES_LEFT_TO_FOLD = frozenset()

# A renderer entry's name spelt as a literal: any literal that is an entry's name (EntryNames' values)
# and holds an underscore ("layer_rgba": no UI word or JSON key is spelt so) or is followed by a dot
# ("image.", the prefix of its parameters' ids), and a one-word one
# ("image", "value", "object" are words too) where it names an entry: given to a call of
# ENTRY_LOOKUPS in the argument that takes the entry (bare or wrapped in a string class's
# constructor), or returned by a GetNodeEntryName. The files of ENTRY_NAMES_LEFT_TO_FOLD are still
# to be folded by their owners; a file listed there leaves the list once its names are folded.
ENTRY_LOOKUPS = {
    'OxNode': 1, 'OxNodeIs': 1, 'OxNodeEntryLookUp': 0, 'CreateEntryNode': 1, 'GetEntryParameters': 0,
    'GetEntryRecord': 0, 'FindByName': 0, 'EntrySequence': 1,
}
ENTRY_LOOKUP_CALL = re.compile(r'\b(' + '|'.join(ENTRY_LOOKUPS) + r')\s*\(')
ENTRY_ARGUMENT = re.compile(r'^(?:(?:OtString|String|maxon::String|std::string|Str)\s*\(\s*)?"(\w+)"\s*\)?$')
ENTRY_NAME_GETTER = re.compile(r'\bGetNodeEntryName\s*\(\s*\)[^;{}]*\{')
LITERAL_NAME = re.compile(r'"(\w+)"')
# A literal that is an entry's name and a dot: the prefix of the entry's parameter ids.
ENTRY_PREFIX = re.compile(r'"(\w+)\."')
ENTRY_NAMES_LEFT_TO_FOLD = frozenset()

# A hashing call given a literal (`maxon::Id("...")` makes an id, no hash, and is not one), and an
# upgrade's own table row: a constant or enumerator declared as the hash of a literal.
LITERAL_HASH = re.compile(r'(?:(?<![\w.>:])Id|(?<![\w.>])(?:NameId|ParamIdHash|HashName|EntryId|EntryParam))'
                          r'\s*\(\s*"([^"]*)"')
UPGRADE_ROW = re.compile(r'\bk[A-Z]\w*\s*=\s*NameId\s*\(\s*"')
IDS_FOLDER = 'plugin/util/ids/'
# The sources whose literal hashes are still to be folded by their owners; a file listed here
# leaves the list once its names are folded.
LITERAL_HASHES_LEFT_TO_FOLD = frozenset()
# A renderer parameter's name passed as text to the core's calls that take one by name
# (TEXT_NAME_CALLS, the name their second argument, bare or wrapped in a string class): a name the
# id table's ParamNames holds is written by its constant, and a name two files pass belongs there.
TEXT_NAME_CALL = re.compile(r'\bOxNode(?:Set|Get)\w*\s*\(')
TEXT_NAME_ARGUMENT = re.compile(r'^(?:(?:OtString|std::string)\s*\(\s*)?"(\w+)"\s*\)?$')

# A four-character code of the host's GUI, descriptions and settings, written either way.
FOURCC = (r'\b(?:HostFourCC|GuiFourCC|DescFourCC)\s*\(\s*(?:"(\w{4})"|'
          r"'(\w)'\s*,\s*'(\w)'\s*,\s*'(\w)'\s*,\s*'(\w)')\s*\)")
FOURCC_USE = re.compile(FOURCC)
FOURCC_NAME = re.compile(r'\b([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)\s*=\s*' + FOURCC)

def name_hash(name):
    """|djb2| of the name's bytes taken as signed chars, as HashName computes it."""
    h = 5381
    for byte in name.encode('utf-8'):
        h = (h * 33 + (byte - 256 if byte > 127 else byte)) & 0xffffffff
    return (-h & 0xffffffff) if h & 0x80000000 else h


def core_ids(entries_dir):
    """{hash: name} of every entry and "<entry>.<parameter>" of the core's entry tables."""
    templates, entries = {}, {}
    current = None
    for file in sorted(os.listdir(entries_dir)):
        if not file.endswith(('.cpp', '.txt')):
            continue
        with open(os.path.join(entries_dir, file), encoding='utf-8') as f:
            for line in f:
                line = line.split('#', 1)[0]
                m = ENTRY.match(line)
                if m:
                    current = (templates if m.group(1) == 'template' else entries).setdefault(m.group(2), [])
                    continue
                if current is None:
                    continue
                m = PARAM.match(line)
                if m:
                    current.append(m.group(1))
                    continue
                m = INCLUDE.match(line)
                if m:
                    current.append(('include', m.group(1)))
    ids = {}
    for entry, rows in entries.items():
        ids.setdefault(name_hash(entry), entry)
        params = ['name']
        for row in rows:
            params.extend(p for p in templates.get(row[1], []) if isinstance(p, str)) if isinstance(row, tuple) \
                else params.append(row)
        for param in params:
            ids.setdefault(name_hash(f'{entry}.{param}'), f'{entry}.{param}')
    return ids


def entry_names(path, namespace='EntryNames'):
    """{constant: name} of the entries' names the id table spells (its EntryNames), or of the
    names of another of its namespaces of names (ParamNames)."""
    names = {}
    if os.path.exists(path):
        inside = False
        for line in code_lines(path, keep_strings=True):
            if re.match(r'\s*namespace\s+' + namespace + r'\b', line):
                inside = True
            elif inside and line.startswith('}'):
                inside = False
            elif inside:
                for m in re.finditer(r'\b(k\w+)\s*\[\]\s*=\s*"(\w+)"', line):
                    names[m.group(1)] = m.group(2)
    return names


def named(m, constants, params=None):
    """The name a NAMED or HASHED_CALL match hashes ("<entry>" or "<entry>.<parameter>"), its
    entry half read from the entry's name constant (constants) and its parameter half from the
    parameter's (params, {constant: name} of ParamNames) where it is one; None for an unknown
    constant."""
    entry = m.group(1) if m.group(1) is not None else constants.get(m.group(2))
    if entry is None:
        return None
    if m.group(4) is not None:
        parameter = (params or {}).get(m.group(4))
        return None if parameter is None else f'{entry}.{parameter}'
    return entry if m.group(3) is None else f'{entry}.{m.group(3)}'


def named_ids(src, constants, params):
    """{hash: name} of the ids the sources write by name (the plug-in's own and retired entries
    and parameters), with the entries of the parameters."""
    ids = {}
    for path, dirs, files in os.walk(src):
        for file in files:
            if file.endswith(('.h', '.cpp')):
                with open(os.path.join(path, file), encoding='utf-8', errors='replace') as f:
                    for m in NAMED.finditer(f.read()):
                        name = named(m, constants, params)
                        if name is None:
                            continue
                        ids.setdefault(name_hash(name), name)
                        ids.setdefault(name_hash(name.split('.')[0]), name.split('.')[0])
    return ids


def code_lines(path, keep_strings=False):
    """The file's lines with comments and (unless kept) string and character literals blanked."""
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            k = text.find('(', i)
            delim = ')' + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append('\n' * text.count('\n', i, j))
            i = j
        elif c in '"\'' and not (c == '\'' and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1] if keep_strings else ' ')
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out).split('\n')


def table_ids(path, errors, shown=None, digits=6):
    """{id: name} of the rows of a table file with ids of at least that many digits; an id
    declared twice is an error."""
    ids = {}
    for number, line in enumerate(code_lines(path), 1):
        for m in TABLE_ROW.finditer(line):
            if len(m.group(2)) < digits:
                continue
            value = int(m.group(2))
            if value in ids and ids[value] != m.group(1):
                errors.append(f'{shown or path}:{number}: {value} is declared twice ({ids[value]} and {m.group(1)})')
            ids.setdefault(value, m.group(1))
    return ids


def peer_numbers(lines, family_names, family_values):
    """(line number, value) of each bare number of a family that stands beside a name of it."""
    text = '\n'.join(lines)
    blocks = [None]  # parent of each block; block 0 is the file
    stack = [0]
    pending_switch = None
    cases, rows, comparisons = [], [], []  # (block, word, position); rows: (parent, word, position)
    switched = {}  # block of a switch body: its subject
    subjects = {}  # block: subjects compared with or switched on a family name there
    for m in PEER_TOKEN.finditer(text):
        if m.group('open'):
            blocks.append(stack[-1])
            stack.append(len(blocks) - 1)
            if pending_switch is not None:
                switched[stack[-1]] = pending_switch
                pending_switch = None
            row = ROW_START.match(text, m.start())
            if row:
                rows.append((blocks[stack[-1]], row.group(1), row.start(1)))
        elif m.group('close'):
            if len(stack) > 1:
                stack.pop()
        elif m.group('switched') is not None:
            pending_switch = ' '.join(m.group('switched').split())
        elif m.group('case'):
            cases.append((stack[-1], m.group('case'), m.start('case')))
        else:
            subject = ' '.join(m.group('subject').split())
            comparisons.append((stack[-1], subject, m.group('compared'), m.start('compared')))
            if m.group('compared') in family_names:
                subjects.setdefault(stack[-1], set()).add(subject)

    found = []

    def report(word, position):
        if word.isdigit() and int(word) in family_values:
            found.append((text.count('\n', 0, position) + 1, int(word)))

    for group in (cases, rows):
        named = {block for block, word, position in group if word in family_names}
        for block, word, position in group:
            if block in named:
                report(word, position)
    for block, subject in switched.items():
        if any(b == block and word in family_names for b, word, position in cases):
            subjects.setdefault(blocks[block], set()).add(subject)
    for block, subject, word, position in comparisons:
        around = block
        while around is not None:
            if subject in subjects.get(around, ()):
                report(word, position)
                break
            around = blocks[around]
    return sorted(set(found))


def call_arguments(text, start):
    """The top-level arguments of the call whose '(' is at start, stripped."""
    depth, args, current = 0, [], []
    for c in text[start + 1:]:
        if c in '([{':
            depth += 1
        elif c in ')]}':
            if depth == 0:
                args.append(''.join(current).strip())
                return args
            depth -= 1
        elif c == ',' and depth == 0:
            args.append(''.join(current).strip())
            current = []
            continue
        current.append(c)
    return args


def family_numbers(lines, families):
    """(line number, text, family name, header) of each family value that a family call writes
    as a number, or through a constant the file declares as a number."""
    text = '\n'.join(lines)
    declared = {}
    for line in lines:
        for m in DECLARED.finditer(line):
            declared.setdefault(m.group(1), int(m.group(2)))
    found = []
    for m in CALL.finditer(text):
        position, prefix = CALL_FAMILIES[m.group(1)]
        args = call_arguments(text, m.end() - 1)
        if position >= len(args):
            continue
        arg = args[position]
        if LITERAL.match(arg):
            value, shown = int(arg.replace(' ', ''), 0), arg
        elif arg in declared:
            value, shown = declared[arg], f'{arg} = {declared[arg]}'
        else:
            continue
        if value and (prefix, value) in families:
            name, header = families[(prefix, value)]
            found.append((text.count('\n', 0, m.start()) + 1, shown, name, header))
    return found

def hashed_names(lines, hashes, constants, params):
    """(line number, name) of each name the file hashes at a call site."""
    found = set()
    for number, line in enumerate(lines, 1):
        for m in HASHED_CALL.finditer(line):
            name = named(m, constants, params)
            if name is not None:
                found.add((number, name))
        for m in DOTTED.finditer(line):
            if name_hash(m.group(1)) in hashes:
                found.add((number, m.group(1)))
    return sorted(found)


def spelt_entry_names(lines, names, in_name_table, spelt, params):
    """(line number, name) of each renderer entry's name the file spells as a literal where it
    names an entry (see ENTRY_LOOKUPS), and the entry half of a hashing call's literal
    (`NameId("image", "preview")`), unless the names rule reports the call (a name a name table
    spells, hashed outside the tables)."""
    text = '\n'.join(lines)
    hashed = [m.span() for m in HASHED_CALL.finditer(text)]
    found = set()
    for m in HASHED_CALL.finditer(text):
        if m.group(1) in names and (in_name_table or named(m, {}, params) not in spelt):
            found.add((text.count('\n', 0, m.start()) + 1, m.group(1)))

    def add(position, name):
        if not any(start <= position < end for start, end in hashed):
            found.add((text.count('\n', 0, position) + 1, name))

    for m in LITERAL_NAME.finditer(text):
        if m.group(1) in names and '_' in m.group(1):
            add(m.start(), m.group(1))
    for m in ENTRY_PREFIX.finditer(text):
        if m.group(1) in names:
            add(m.start(), m.group(1))
    for m in ENTRY_LOOKUP_CALL.finditer(text):
        args = call_arguments(text, m.end() - 1)
        position = ENTRY_LOOKUPS[m.group(1)]
        if position < len(args):
            arg = ENTRY_ARGUMENT.match(args[position])
            if arg and arg.group(1) in names:
                add(text.index('"' + arg.group(1) + '"', m.end()), arg.group(1))
    for m in ENTRY_NAME_GETTER.finditer(text):
        depth, end = 1, m.end()
        while end < len(text) and depth:
            depth += {'{': 1, '}': -1}.get(text[end], 0)
            end += 1
        for literal in LITERAL_NAME.finditer(text, m.end(), end):
            if literal.group(1) in names:
                add(literal.start(), literal.group(1))
    return sorted(found)


def table_names(paths, constants, params):
    """{name: table} of the entries and parameters the name tables spell."""
    names = {}
    for path in paths:
        texts = False  # inside ParamNames, whose rows are texts, never hashed
        for line in code_lines(path, keep_strings=True):
            if re.match(r'\s*namespace\s+ParamNames\b', line):
                texts = True
            elif texts and line.startswith('}'):
                texts = False
            if texts:
                continue
            for m in NAMED.finditer(line):
                name = named(m, constants, params)
                if name is not None:
                    names.setdefault(name, path)
            for m in SPELT.finditer(line):
                names.setdefault(m.group(1), path)
    return names


def check(args):
    """The problems of the tree args.src, each a line naming file, line and id."""
    tables = args.table or [path for path in (os.path.join(args.src, name) for name in DEFAULT_TABLES)
                            if os.path.exists(path)]

    errors = []
    constants = entry_names(os.path.join(args.src, NAME_TABLES[0]))
    params = entry_names(os.path.join(args.src, NAME_TABLES[0]), 'ParamNames')
    hashes = core_ids(args.entries)
    for value, name in named_ids(args.src, constants, params).items():
        hashes.setdefault(value, name)
    owned = {}
    owned_names = {}
    for table in tables:
        for value, name in table_ids(table, errors, os.path.relpath(table, args.src)).items():
            if value not in NOT_IDS:
                owned.setdefault(value, (os.path.realpath(table), name))
                owned_names.setdefault(name, os.path.realpath(table))
    described = []  # (include path, real path, owner folders, element type names, {small id: name})
    for include, (owners, elements) in DESCRIPTION_TABLES.items():
        table = os.path.join(args.src, include)
        if not os.path.exists(table):
            continue
        for value, name in table_ids(table, errors, include, DESCRIPTION_ID_DIGITS).items():
            owned.setdefault(value, (os.path.realpath(table), name))
        described.append((include, os.path.realpath(table), owners, set(elements),
                          table_ids(table, [], include, SMALL_DESCRIPTION_ID_DIGITS)))
        for line in code_lines(table):
            for m in HOST_NAME.finditer(line):
                owned_names.setdefault(m.group(1), os.path.realpath(table))
    for table in sorted(os.path.join(args.host, name) for name in os.listdir(args.host) if name.endswith('.h')):
        for value, name in table_ids(table, errors, os.path.basename(table), HOST_ID_DIGITS).items():
            if value not in NOT_IDS:
                owned.setdefault(value, (os.path.realpath(table), name))
        for line in code_lines(table):
            for m in HOST_NAME.finditer(line):
                owned_names.setdefault(m.group(1), os.path.realpath(table))
    peers = {}  # value: (name, header) of the families' small values
    for table in sorted(os.path.join(args.host, name) for name in os.listdir(args.host) if name.endswith('.h')):
        for line in code_lines(table):
            for m in HOST_NAME.finditer(line):
                value = int(m.group(0).split('=')[1].strip(), 0)
                if m.group(1).startswith(PEER_FAMILIES) and len(str(abs(value))) < HOST_ID_DIGITS:
                    peers.setdefault(value, (m.group(1), os.path.basename(table)))
    peer_names = {name for name, header in peers.values()}
    families = {}  # (prefix, value): (name, header) of the call families' constants
    prefixes = {prefix for position, prefix in CALL_FAMILIES.values()}
    for table in sorted(os.path.join(args.host, name) for name in os.listdir(args.host) if name.endswith('.h')):
        for line in code_lines(table):
            for m in HOST_NAME.finditer(line):
                for prefix in prefixes:
                    if m.group(1).startswith(prefix):
                        value = int(m.group(0).split('=')[1].strip(), 0)
                        families.setdefault((prefix, value), (m.group(1), os.path.basename(table)))
    codes = {}  # four-character code: (name, header) of the host's named codes
    for table in sorted(os.path.join(args.host, name) for name in os.listdir(args.host) if name.endswith('.h')):
        for line in code_lines(table, keep_strings=True):
            for m in FOURCC_NAME.finditer(line):
                codes.setdefault(m.group(2) or ''.join(m.group(3, 4, 5, 6)), []).append(
                    f'{m.group(1)} of {os.path.basename(table)}')
    tables_described = {table for include, table, owners, elements, ids in described}
    name_tables = [os.path.realpath(path) for path in (os.path.join(args.src, name) for name in NAME_TABLES)
                   if os.path.exists(path)]
    spelt = table_names(name_tables, constants, params)
    for name in spelt:
        hashes.setdefault(name_hash(name), name)
    sites = {}  # name: [(file, line)] of the names hashed at call sites outside the name tables
    by_name = {name: constant for constant, name in constants.items()}
    # The tables that spell names as string constants; ShaderParamTable's rows take the entries'
    # names from the id table like any other source.
    string_tables = {os.path.realpath(os.path.join(args.src, name)) for name in NAME_TABLES[:2]}
    entry_left = frozenset(args.entry_names_left_to_fold) if args.entry_names_left_to_fold is not None \
        else ENTRY_NAMES_LEFT_TO_FOLD
    entry_unfolded = set()  # the files left to fold that still spell an entry's name
    for path, dirs, files in os.walk(args.src):
        dirs.sort()
        for file in sorted(files):
            if not file.endswith(('.h', '.cpp')):
                continue
            full = os.path.join(path, file)
            real = os.path.realpath(full)
            rel = os.path.relpath(full, args.src).replace(os.sep, '/')
            lines = code_lines(full)
            if real not in name_tables:
                for number, name in hashed_names(code_lines(full, keep_strings=True), hashes, constants, params):
                    sites.setdefault(name, []).append((rel, number))
            if real not in string_tables:
                for number, name in spelt_entry_names(code_lines(full, keep_strings=True), by_name,
                                                          real in name_tables, spelt, params):
                    if rel in entry_left:
                        entry_unfolded.add(rel)
                    else:
                        errors.append(f'{rel}:{number}: "{name}" is the renderer entry EntryNames::{by_name[name]} '
                                      f'of {NAME_TABLES[0]}: use that name')
            with open(full, encoding='utf-8', errors='replace') as f:
                includes = f.read()
            words = set(WORD.findall('\n'.join(lines)))
            readers = [(include, ids) for include, table, owners, elements, ids in described
                       if real not in tables_described and not any(rel.startswith(owner + '/') for owner in owners)
                       and (f'"{include}"' in includes or words & elements)]
            for number, line in enumerate(code_lines(full, keep_strings=True), 1):
                for m in FOURCC_USE.finditer(line):
                    code = m.group(1) or ''.join(m.group(2, 3, 4, 5))
                    if code in codes:
                        errors.append(f"{rel}:{number}: '{code}' is {' or '.join(codes[code])}: write it by that name")
            for number, value in peer_numbers(lines, peer_names, peers):
                errors.append(f'{rel}:{number}: {value} is {peers[value][0]} of {peers[value][1]}: write it by that name')
            for number, shown, name, header in family_numbers(lines, families):
                errors.append(f'{rel}:{number}: {shown} is {name} of {header}: write it by that name')
            for number, line in enumerate(lines, 1):
                for m in DECLARED.finditer(line):
                    value = int(m.group(2))
                    for include, ids in readers:
                        if value in ids:
                            errors.append(f'{rel}:{number}: {m.group(1)} = {value} copies {ids[value]} of {include}: '
                                          'use that name')
                for m in ALIAS.finditer(line):
                    if m.group(2) in owned_names and owned_names[m.group(2)] != real:
                        errors.append(f'{rel}:{number}: {m.group(1)} is a second name of {m.group(2)} of '
                                      f'{os.path.relpath(owned_names[m.group(2)], args.src)}: use that name')
                for m in NUMBER.finditer(line):
                    value = int(m.group(1), 0)
                    if value in hashes:
                        table = os.path.relpath(spelt[hashes[value]], args.src) if hashes[value] in spelt \
                            else NAME_TABLES[0]
                        errors.append(f'{rel}:{number}: {value} is the id of "{hashes[value]}": '
                                      f'write it by its name in {table}')
                    elif value in owned and owned[value][0] != real:
                        errors.append(f'{rel}:{number}: {value} is {owned[value][1]} of '
                                      f'{os.path.relpath(owned[value][0], args.src)}: write it by that name')
    left_to_fold = frozenset(args.left_to_fold) if args.left_to_fold is not None else NAMES_LEFT_TO_FOLD
    unfolded = set()  # the files left to fold that still spell a name
    for name, where in sorted(sites.items(), key=lambda item: item[1]):
        files = {rel for rel, number in where}
        for rel, number in where:
            if name in spelt:
                problem = f'"{name}" is named in {os.path.relpath(spelt[name], args.src)}: use its constant'
            elif len(files) > 1:
                problem = f'"{name}" is hashed in {len(files)} files: name it once in {NAME_TABLES[0]}'
            else:
                continue
            if rel in left_to_fold:
                unfolded.add(rel)
            else:
                errors.append(f'{rel}:{number}: {problem}')
    for rel in sorted(left_to_fold - unfolded):
        if os.path.exists(os.path.join(args.src, rel)):
            errors.append(f'{rel}: its names are folded: take it off NAMES_LEFT_TO_FOLD')
    for rel in sorted(entry_left - entry_unfolded):
        if os.path.exists(os.path.join(args.src, rel)):
            errors.append(f'{rel}: its entry names are folded: take it off ENTRY_NAMES_LEFT_TO_FOLD')
    if not getattr(args, 'platform', None):
        errors.extend(literal_hash_problems(args))
    return errors


def literal_hash_problems(args):
    """The names the sources below args.src hash with a literal outside the name tables, the id
    tables' folder and an upgrade's own table, and the files left to fold whose names are folded."""
    left = frozenset(args.literal_hashes_left_to_fold) if getattr(args, 'literal_hashes_left_to_fold', None) \
        is not None else LITERAL_HASHES_LEFT_TO_FOLD
    tables = {os.path.realpath(os.path.join(args.src, name)) for name in NAME_TABLES}
    errors, unfolded = [], set()
    for path, dirs, files in os.walk(args.src):
        dirs.sort()
        for file in sorted(files):
            full = os.path.join(path, file)
            rel = os.path.relpath(full, args.src).replace(os.sep, '/')
            if not file.endswith(('.h', '.cpp')) or rel.startswith(IDS_FOLDER) or os.path.realpath(full) in tables:
                continue
            for number, line in enumerate(code_lines(full, keep_strings=True), 1):
                for m in LITERAL_HASH.finditer(line):
                    if 'Upgrade' in file and any(row.end() == m.start(1) for row in UPGRADE_ROW.finditer(line)):
                        continue
                    if rel in left:
                        unfolded.add(rel)
                    else:
                        errors.append(f'{rel}:{number}: "{m.group(1)}" is hashed at the call site: take its id from '
                                      f'its table ({NAME_TABLES[0]}, or the upgrade\'s own)')
    for rel in sorted(left - unfolded):
        if os.path.exists(os.path.join(args.src, rel)):
            errors.append(f'{rel}: its literal hashes are folded: take it off LITERAL_HASHES_LEFT_TO_FOLD')
    return errors


def param_names(path):
    """{name: constant} of the parameters' names the id table holds as text (its ParamNames)."""
    names = {}
    if os.path.exists(path):
        inside = False
        for line in code_lines(path, keep_strings=True):
            if re.match(r'\s*namespace\s+ParamNames\b', line):
                inside = True
            elif inside and line.startswith('}'):
                inside = False
            elif inside:
                for m in re.finditer(r'\b(k\w+)\s*\[\]\s*=\s*"(\w+)"', line):
                    names.setdefault(m.group(2), m.group(1))
    return names


def names_as_text(src):
    """The problems of the parameters' names the sources below src pass as text to a call of
    TEXT_NAME_CALL: each a name ParamNames holds, or one that two files pass; and of the id
    table's rows that hash a parameter's name written as text where ParamNames holds it."""
    table = os.path.join(src, NAME_TABLES[0])
    held = param_names(table)
    sites = {}  # name: [(file, line)]
    for path, dirs, files in os.walk(src):
        dirs.sort()
        for file in sorted(files):
            full = os.path.join(path, file)
            if not file.endswith(('.h', '.cpp')) or os.path.realpath(full) == os.path.realpath(table):
                continue
            rel = os.path.relpath(full, src).replace(os.sep, '/')
            text = '\n'.join(code_lines(full, keep_strings=True))
            for m in TEXT_NAME_CALL.finditer(text):
                args = call_arguments(text, m.end() - 1)
                name = TEXT_NAME_ARGUMENT.match(args[1]) if len(args) > 1 else None
                if name:
                    sites.setdefault(name.group(1), []).append((rel, text.count('\n', 0, m.start()) + 1))
    errors = []
    # The id table's own rows make a parameter's id from its ParamNames constant too.
    for number, line in enumerate(code_lines(table, keep_strings=True) if os.path.exists(table) else [], 1):
        for m in NAMED.finditer(line):
            if m.group(3) in held:
                errors.append(f'{NAME_TABLES[0]}:{number}: "{m.group(3)}" is ParamNames::{held[m.group(3)]}: '
                              f'make the id from that name')
    for name, where in sorted(sites.items(), key=lambda item: item[1]):
        files = {rel for rel, number in where}
        for rel, number in where:
            if name in held:
                errors.append(f'{rel}:{number}: "{name}" is ParamNames::{held[name]} of {NAME_TABLES[0]}: use that name')
            elif len(files) > 1:
                errors.append(f'{rel}:{number}: "{name}" is passed as text in {len(files)} files: '
                              f'name it once in ParamNames of {NAME_TABLES[0]}')
    return errors


# The stand-ins' sources keep two rules of their own (--platform): every include stands at the
# top of its file, before its code; and a function is declared once, in a header, never again
# in a source file that does not define it (such a second declaration is kept by hand).
PROTOTYPE = re.compile(r'^\s*(?:inline\s+|extern\s+)?(?:const\s+)?[A-Za-z_][\w:]*(?:<[^;{}()"]*>)?'
                       r'(?:\s*[*&]+\s*|\s+)([A-Za-z_]\w*)\s*\(([^;{}()"]*)\)\s*(?:const\s*)?(?:noexcept\s*)?;\s*$')
NOT_TYPES = {'return', 'else', 'case', 'using', 'typedef', 'friend', 'delete', 'throw', 'goto', 'new', 'co_return'}
CALLED = re.compile(r'\b([A-Za-z_]\w*)\s*\(')
NAMESPACE_OPEN = re.compile(r'(?:\bnamespace\b[\w:\s]*|\bextern\s*)$')


def top_level_lines(lines):
    """(number, line) of the lines that begin outside every function and class body (namespace
    and extern blocks do not count as bodies)."""
    stack, out = [], []
    for number, line in enumerate(lines, 1):
        if 'block' not in stack:
            out.append((number, line))
        start = 0
        for i, c in enumerate(line):
            if c in ';{}':
                if c == '{':
                    stack.append('ns' if NAMESPACE_OPEN.search(line[start:i].rstrip()) else 'block')
                elif c == '}' and stack:
                    stack.pop()
                start = i + 1
    return out


def top_level_statements(blank, kept):
    """(number, line, text) of each top-level line, where a line that opens a parameter list it
    does not close is joined with the lines that follow up to the one that ends the statement
    (a ';' or a '{'): a declaration written over several lines is read as one. number is the
    first line's; line is the joined text without strings and comments, text the same with them."""
    out, pending = [], None
    for number, line in top_level_lines(blank):
        text = kept[number - 1]
        if pending:
            pending = (pending[0], pending[1] + ' ' + line.strip(), pending[2] + ' ' + text.strip())
            if ';' in line or '{' in line:
                out.append(pending)
                pending = None
            continue
        code = line.strip()
        if code and not code.startswith('#') and line.count('(') > line.count(')') and not (set(';{') & set(line)):
            pending = (number, line.rstrip(), text.rstrip())
            continue
        out.append((number, line, text))
    if pending:
        out.append(pending)
    return out


def platform_problems(src):
    """The problems of the stand-in's sources below src under its own two rules."""
    errors = []
    for path, dirs, files in os.walk(src):
        dirs.sort()
        for file in sorted(files):
            if not file.endswith(('.h', '.cpp')):
                continue
            full = os.path.join(path, file)
            rel = os.path.relpath(full, src).replace(os.sep, '/')
            blank = code_lines(full)
            kept = code_lines(full, keep_strings=True)
            code = False
            for number, line in enumerate(blank, 1):
                text = line.strip()
                if text.startswith('#include') and code:
                    errors.append(f'{rel}:{number}: an include below the code: move it to the top of the file')
                elif text and not text.startswith('#'):
                    code = True
            if not file.endswith('.cpp'):
                continue
            defined = set()
            declared = []
            for number, line, text in top_level_statements(blank, kept):
                m = PROTOTYPE.match(text)
                # A parameter list of values (a digit first) makes an object, not a declaration.
                values = m and any(part.strip()[:1] and part.strip()[0] in '0123456789-.+'
                                   for part in m.group(2).split(','))
                if m and not values and not (set(text.split()) & NOT_TYPES):
                    declared.append((number, m.group(1)))
                elif not line.rstrip().endswith(';') and (first := CALLED.search(line)):
                    defined.add(first.group(1))  # the function a definition's first line names
            for number, name in declared:
                if name not in defined:
                    errors.append(f'{rel}:{number}: {name} is declared here and defined in another file: '
                                  'declare it once, in a header beside its definition')
    return errors


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    parser = argparse.ArgumentParser(description='Holds src/ to one name for each id.')
    parser.add_argument('--src', default=os.path.join(root, 'src'))
    parser.add_argument('--entries', default=os.path.join(root, 'platform', 'core', 'entries'))
    parser.add_argument('--table', action='append')
    parser.add_argument('--host', default=os.path.join(root, 'platform', 'host', 'include'),
                        help='the host SDK include folder')
    parser.add_argument('--left-to-fold', nargs='*', metavar='FILE',
                        help='the sources (relative to --src) left to fold, in place of NAMES_LEFT_TO_FOLD')
    parser.add_argument('--entry-names-left-to-fold', nargs='*', metavar='FILE',
                        help='the sources (relative to --src) whose entry names are left to fold, in place of '
                             'ENTRY_NAMES_LEFT_TO_FOLD')
    parser.add_argument('--platform', nargs='?', const=os.path.join(root, 'platform'),
                        help='check each stand-in\'s sources (DIR/*/src) in place of --src')
    parser.add_argument('--literal-hashes-left-to-fold', nargs='*', metavar='FILE',
                        help='the sources (relative to --src) whose literal hashes are left to fold, in place of '
                             'LITERAL_HASHES_LEFT_TO_FOLD')
    args = parser.parse_args()
    if args.platform:
        errors = []
        for src in sorted(os.path.join(args.platform, name, 'src') for name in os.listdir(args.platform)):
            if os.path.isdir(src):
                shown = os.path.relpath(src, args.platform).replace(os.sep, '/')
                errors.extend(f'{shown}/{error}' for error in check(argparse.Namespace(**{**vars(args), 'src': src})))
                errors.extend(f'{shown}/{error}' for error in platform_problems(src))
    else:
        errors = check(args) + names_as_text(args.src)
    for error in errors:
        print(error)
    if errors:
        print(f'check-ids: {len(errors)} problem{"s" if len(errors) != 1 else ""}')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
