#!/usr/bin/env python3
"""Holds the folders of src/plugin and of the stand-ins' sources to their layers.

Every folder that holds files has a README.md whose last line is
    May include: a, b/c, d (remarks).
naming the folders of its tree its files may include (or "nothing"); a parenthesised remark at
the end is free text. The check fails, naming file and line, when a file includes a file of a
folder its own folder's line does not name, when a line names a folder that does not exist,
and when the lines form a cycle. A file is its unit: a member function defined (at the start of
a line) in a source file outside the folder of the one header that defines its class is
reported too, unless that header names the source file by its path in the tree (a split the
layers ask for, which the header then states where its reader looks first).

Two kinds of tree: in the plug-in's (--plugin-dir) files include "plugin/<folder>/..."; in a
stand-in's sources (--standin-dir, platform/host/src and platform/core/src) files include
"<folder>/..." relative to the tree, or a file beside them by its bare name, while any other
quoted include (the SDK's public and testing headers, libraries) names no folder of the tree.
Every file of a stand-in's sources lies in a folder, and no folder there holds more than
--max-files files.

usage: check-layers.py [--stats] [--plugin-dir DIR] [--standin-dir DIR ...] [--max-files N]
  Without a directory the plug-in and both stand-ins are checked.
  --stats   also print the cross-folder include figures (lines, folder pairs, pairs that
            include each other, files per folder) and the includes against the lines.
"""
import argparse
import os
import re
import sys
from collections import Counter, defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"plugin/([^"]+)"')
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
MAY_INCLUDE = re.compile(r'^May include:\s*(.*?)\s*$')
# A class or struct a header defines, and a member function defined at the start of a line.
CLASS = re.compile(r'^\s*(?:template\s*<[^>]*>\s*)?(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::[^:;]|\{|$)')
MEMBER_DEFINITION = re.compile(r'^(?![\s#/])[^;=(){}]*?\b(\w+)::(~?\w+|operator[^\s(]*)\s*\(')
REMARK = re.compile(r'\([^()]*\)')


def plugin_folders(root):
    """Folders (relative to root, '/'-separated) that hold at least one file besides a README."""
    folders = {}
    for path, dirs, files in os.walk(root):
        dirs.sort()
        rel = os.path.relpath(path, root).replace(os.sep, '/')
        if rel != '.' and any(f != 'README.md' for f in files):
            folders[rel] = sorted(files)
    return folders



def folder_of_include(target, folders):
    """The folder an included path 'a/b/C.h' lies in, or None when it names none."""
    folder = target.rsplit('/', 1)[0] if '/' in target else ''
    return folder if folder in folders else None


def read_may_include(root, folder, errors):
    readme = os.path.join(root, folder, 'README.md')
    if not os.path.exists(readme):
        errors.append(f'{readme}: missing (every folder says what it holds and may include)')
        return set()
    with open(readme, encoding='utf-8') as f:
        lines = [line.rstrip('\n') for line in f]
    while lines and not lines[-1].strip():
        lines.pop()
    found = [i for i, line in enumerate(lines) if MAY_INCLUDE.match(line)]
    if len(found) != 1 or found[0] != len(lines) - 1:
        errors.append(f'{readme}:{len(lines)}: must end in exactly one "May include:" line')
        if not found:
            return set()
    text = MAY_INCLUDE.match(lines[found[-1]]).group(1)
    text = REMARK.sub('', text).strip().rstrip('.').strip()
    names = set()
    if text in ('', 'nothing'):
        return names
    for name in (n.strip() for n in text.split(',')):
        names.add(name)
    return names


def find_cycle(graph):
    """One cycle of the graph as a list of nodes, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def layers(graph, nodes):
    """Depth of each node: 0 for a folder that includes none, else 1 + the deepest it includes."""
    depth = {}

    def d(node):
        if node not in depth:
            depth[node] = 0
            depth[node] = 1 + max((d(n) for n in graph.get(node, ())), default=-1)
        return depth[node]

    for node in nodes:
        d(node)
    return depth


def include_target(kind, root, folder, line, folders):
    """For an include line: (folder it reaches or None, the text to name it by), or None when
    the line includes nothing of the tree."""
    if kind == 'plugin':
        m = INCLUDE.match(line)
        if not m:
            return None
        return folder_of_include(m.group(1), folders), f'plugin/{m.group(1)}'
    m = QUOTED_INCLUDE.match(line)
    if not m:
        return None
    target = m.group(1)
    if os.path.exists(os.path.join(root, folder, target)):
        return folder, target  # beside the file, as the compiler looks first
    if not os.path.exists(os.path.join(root, target)):
        return None  # the SDK's public and testing headers, libraries
    return folder_of_include(target, folders), target


def misplaced_definitions(root, folders):
    """A member function defined in a source file outside the folder of the one header that
    defines its class (a class the file defines itself, or several headers do, is left alone),
    unless that header names the source file's path in the tree."""
    homes = defaultdict(set)
    header_texts = defaultdict(str)
    for folder, files in folders.items():
        for name in files:
            if name.endswith(('.h', '.hpp')):
                with open(os.path.join(root, folder, name), encoding='utf-8', errors='replace') as f:
                    text = f.read()
                for line in text.split('\n'):
                    m = CLASS.match(line)
                    if m:
                        homes[m.group(1)].add(folder)
                        header_texts[m.group(1)] += text
    found = []
    for folder, files in sorted(folders.items()):
        for name in files:
            if not name.endswith('.cpp'):
                continue
            path = os.path.join(root, folder, name)
            with open(path, encoding='utf-8', errors='replace') as f:
                lines = f.read().split('\n')
            own = {m.group(1) for m in map(CLASS.match, lines) if m}
            for number, line in enumerate(lines, 1):
                m = MEMBER_DEFINITION.match(line)
                if not m or m.group(1) in own or len(homes.get(m.group(1), ())) != 1:
                    continue
                home = next(iter(homes[m.group(1)]))
                if home != folder and f'{folder}/{name}' not in header_texts[m.group(1)]:
                    found.append(f'{path}:{number}: defines {m.group(1)}::{m.group(2)} outside {home}, '
                                 'the folder of its class\'s header')
    return found


def check_tree(root, kind, max_files, stats):
    """The problems of one tree (messages naming file and line)."""
    folders = plugin_folders(root)
    errors = []
    if kind == 'standin':
        for name in sorted(os.listdir(root)):
            if name != 'README.md' and os.path.isfile(os.path.join(root, name)):
                errors.append(f'{root}/{name}: lies in no folder (each file lies in its area\'s folder)')
        for folder, files in sorted(folders.items()):
            count = sum(1 for f in files if f != 'README.md')
            if max_files and count > max_files:
                errors.append(f'{root}/{folder}: holds {count} files, more than {max_files}')
    allowed = {}
    for folder in folders:
        allowed[folder] = read_may_include(root, folder, errors)
        for name in sorted(allowed[folder]):
            if name not in folders:
                errors.append(f'{root}/{folder}/README.md: "May include:" names "{name}", '
                              'which is no folder of the tree')
            elif name == folder:
                errors.append(f'{root}/{folder}/README.md: "May include:" names the folder itself')

    edges = Counter()
    violations = []
    for folder, files in folders.items():
        for name in files:
            path = os.path.join(root, folder, name)
            if not name.endswith(('.h', '.hpp', '.cpp', '.inl')):
                continue
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    found = include_target(kind, root, folder, line, folders)
                    if found is None:
                        continue
                    target, text = found
                    if target is None:
                        violations.append(f'{path}:{number}: includes "{text}", '
                                          'which lies in no folder of the tree')
                        continue
                    if target == folder:
                        continue
                    edges[(folder, target)] += 1
                    if target not in allowed[folder]:
                        violations.append(f'{path}:{number}: {folder} includes {target} '
                                          f'("{text}"), which its README\'s '
                                          '"May include:" line does not name')

    violations.extend(misplaced_definitions(root, folders))

    graph = {f: {n for n in allowed[f] if n in folders and n != f} for f in folders}
    cycle = find_cycle(graph)
    if cycle:
        errors.append(f'{root}: the "May include:" lines form a cycle: ' + ' -> '.join(cycle))

    if stats:
        pairs = {frozenset(e) for e in edges}
        mutual = sorted({tuple(sorted(e)) for e in edges if (e[1], e[0]) in edges})
        print(f'{root}')
        print(f'folders: {len(folders)}')
        print(f'cross-folder include lines: {sum(edges.values())}')
        print(f'folder pairs with includes: {len(pairs)}')
        print(f'pairs including each other: {len(mutual)}')
        for a, b in mutual:
            print(f'    {a} <-> {b}: {edges[(a, b)]} / {edges[(b, a)]}')
        print('files per folder (largest first):')
        for folder, files in sorted(folders.items(), key=lambda kv: (-len(kv[1]), kv[0])):
            print(f'    {len(files):4d}  {folder}')
        if not cycle:
            depth = layers(graph, folders)
            print('layers by the "May include:" lines (0 = bottom):')
            for folder in sorted(folders, key=lambda f: (depth[f], f)):
                print(f'    {depth[folder]:3d}  {folder}')
        per_edge = Counter()
        for v in violations:
            m = re.search(r': (\S+) includes (\S+) ', v)
            if m:
                per_edge[(m.group(1), m.group(2))] += 1
        print(f'include lines against the "May include:" lines: {len(violations)}')
        for (a, b), n in per_edge.most_common():
            print(f'    {n:4d}  {a} -> {b}')
    return errors + violations


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument('--plugin-dir')
    parser.add_argument('--standin-dir', action='append', default=[])
    parser.add_argument('--max-files', type=int, default=40)
    parser.add_argument('--stats', action='store_true')
    args = parser.parse_args()
    trees = []
    if args.plugin_dir:
        trees.append((args.plugin_dir, 'plugin'))
    trees += [(d, 'standin') for d in args.standin_dir]
    if not trees:
        top = os.path.join(here, '..')
        trees = [(os.path.join(top, 'src', 'plugin'), 'plugin'),
                 (os.path.join(top, 'platform', 'host', 'src'), 'standin'),
                 (os.path.join(top, 'platform', 'core', 'src'), 'standin')]

    problems = []
    for root, kind in trees:
        problems += check_tree(os.path.normpath(root), kind, args.max_files, args.stats)
    for message in problems:
        print(message, file=sys.stderr)
    if problems:
        print(f'check-layers: {len(problems)} problem(s)', file=sys.stderr)
        return 1
    print('check-layers: every include runs downward')
    return 0


if __name__ == '__main__':
    sys.exit(main())
