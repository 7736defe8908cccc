#!/usr/bin/env python3
"""Checks how the tree's sources include each other:
- a module's own headers are named from its root ("jobctl/job_control.h")
  or its own folder, never through "../";
- another module is reached only through its public folder, written with
  angle brackets (<pscore/...>, <settings/...>, the platform's <win/...>,
  <dx/...> and <dxtest/...>);
- the modules' dependencies through those headers have no cycle;
- no CMakeLists.txt hands a target another module's private folder as an
  include path (a way round the rules above that no #include line shows);
- each private escape number is declared once, in its owner's public header;
- a module's folders (its first-level subfolders; a platform library, a tool
  or a library of a split module is a module of its own here) include each
  other without a cycle: they have an order, the order of their libraries.
  Tests, test support, fuzz targets and benchmarks are left out of it: they
  sit beside the code they exercise and may reach the folders above it.
Usage: check_includes.py SOURCE_DIR"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else '.')
MODULES = ['platform', 'tools', 'langres', 'settings', 'controls', 'propsheets', 'watermark', 'render', 'pscore', 'outhooks', 'finishing', 'player']
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')



# Modules made of libraries that stand apart in the dependency graph, each
# with its own public folder.
# finishing stays split: the generator links its heap and finishing table, its recorder reads the generator's slots.
SPLIT = ('finishing',)


# The private escapes: each is declared once, by its family's name, in the
# public header of the module that answers it ("PDLESC_SETPAGETRANSFORM =
# 15232,"). Those headers are contracts of bytes between processes: they
# include only leaves (the platform's headers, the journal's byte coding, the
# standard library), so a sender below the answering module may name them
# without a dependency on it, and including one adds no edge to the graph.
ESCAPE = re.compile(r'\b((?:PDLESC|JFESC|HOSTESC)_\w+)\s*=\s*(\d+)\b')
# Any other constant of a public header that is named as an escape.
ESCAPE_LIKE = re.compile(r'\b(\w*(?:ESC|Esc)\w*)\s*=\s*(\d+)\b|#\s*define\s+(\w*(?:ESC|Esc)\w*)\s+(\d+)\b')
CONTRACT_INCLUDES = ('win/', 'journal/byte_io.h')
# Record layouts that cross module boundaries, held to the same rule: the
# UI control core's item records are named by the settings core, which the
# core itself depends on; so are the watermark module's block and tables.
RECORD_CONTRACTS = ('controls/include/controls/item_records.h', 'watermark/include/watermark/watermark_module.h')


def unit(path):
    """The folder whose private headers a file may include: a platform
    library, a tool or a library of a split module is one; any other module
    is one as a whole."""
    parts = path.split('/')
    if parts[0] in ('platform', 'tools') + SPLIT and len(parts) > 2 and parts[1] != 'include':
        return '/'.join(parts[:2])
    return parts[0]


def owner(path):
    """The node of the dependency graph a file or public folder belongs to."""
    parts = path.split('/')
    return '/'.join(parts[:2]) if parts[0] in SPLIT and len(parts) > 2 else parts[0]


def public_roots():
    """{include folder: owning module}: every <module>/include and each testing library's."""
    roots = {}
    for dirpath, dirnames, _ in os.walk(root):
        dirnames[:] = [d for d in dirnames if not d.startswith('.') and not d.startswith('build')]
        if os.path.basename(dirpath) == 'include':
            rel = os.path.relpath(dirpath, root)
            roots[rel] = owner(rel)
    return roots


def sources():
    for module in MODULES:
        for dirpath, dirnames, files in os.walk(os.path.join(root, module)):
            dirnames[:] = [d for d in dirnames if not d.startswith('.')]
            for f in files:
                if f.endswith(('.h', '.cpp', '.c')):
                    yield os.path.relpath(os.path.join(dirpath, f), root)


def exists(*parts):
    return os.path.isfile(os.path.join(root, *parts))


def public_headers(roots):
    for r in roots:
        for dirpath, _, files in os.walk(os.path.join(root, r)):
            for f in sorted(files):
                if f.endswith('.h'):
                    yield os.path.relpath(os.path.join(dirpath, f), root)


def declarations(path, pattern):
    """(line number, name, number) of each match of pattern in a file."""
    with open(os.path.join(root, path), encoding='utf-8', errors='replace') as text:
        for number, line in enumerate(text, 1):
            for m in pattern.finditer(line.split('//')[0]):
                name, value = [g for g in m.groups() if g is not None][:2]
                yield number, name, int(value)


def contracts(roots):
    """The public headers that declare private escapes."""
    return {h for h in public_headers(roots) if any(declarations(h, ESCAPE)) or h in RECORD_CONTRACTS}


def escape_faults(roots):
    """A private escape number declared twice in the public headers (under
    any name that reads as an escape), or a private escape declared outside
    them."""
    faults, first = [], {}
    headers = sorted(public_headers(roots))
    for h in headers:
        for number, name, value in declarations(h, ESCAPE):
            first.setdefault(value, f'{h}:{number} ({name})')
    for h in headers:
        for number, name, value in declarations(h, ESCAPE_LIKE):
            here = f'{h}:{number} ({name})'
            if value in first and first[value] != here:
                faults.append(f'escape {value} is declared twice: {first[value]} and {here}')
    public = set(headers)
    for f in sorted(sources()):
        if f not in public:
            for number, name, value in declarations(f, ESCAPE):
                faults.append(f'{f}:{number}: {name} = {value} is declared outside its module\'s public header')
    return faults


def contract_faults(found):
    """An escape header that includes anything but leaves."""
    faults = []
    for h in sorted(found):
        with open(os.path.join(root, h), encoding='utf-8', errors='replace') as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if m and ('/' in m.group(2) or m.group(1) == '"') and not m.group(2).startswith(CONTRACT_INCLUDES):
                    faults.append(f'{h}:{number}: "{m.group(2)}": a contract header includes only leaves')
    return faults
# A build file's commands, and the include paths among their arguments: all
# of target_include_directories' and those after an INCLUDES keyword.
COMMAND = re.compile(r'(\w+)\s*\(([^()]*)\)')
KEYWORD = re.compile(r'^[A-Z_]+$')
BUILD_PATH = re.compile(r'^\$\{PROJECT_SOURCE_DIR\}/([\w/.-]+)$')


def include_paths(text):
    """(line, folder) of each include path a build file names from the top."""
    for command in COMMAND.finditer(text):
        name, args = command.group(1).lower(), command.group(2).split()
        taking = name in ('target_include_directories', 'include_directories')
        for arg in args:
            if KEYWORD.match(arg) and name not in ('target_include_directories', 'include_directories'):
                taking = arg == 'INCLUDES'
            m = BUILD_PATH.match(arg)
            if taking and m:
                at = command.start(2) + command.group(2).index(arg)
                yield text.count('\n', 0, at) + 1, m.group(1).rstrip('/')


def include_path_faults(roots):
    """A build file that hands its targets another module's private folder:
    they could then include that module's private headers by a name that
    looks like their own, which no #include line above shows."""
    faults = []
    for module in MODULES:
        for dirpath, dirnames, files in os.walk(os.path.join(root, module)):
            dirnames[:] = [d for d in dirnames if not d.startswith('.')]
            if 'CMakeLists.txt' not in files:
                continue
            build = os.path.relpath(os.path.join(dirpath, 'CMakeLists.txt'), root)
            with open(os.path.join(root, build), encoding='utf-8', errors='replace') as text:
                for number, named in include_paths(text.read()):
                    if named in roots or named.split('/')[0] not in MODULES:
                        continue
                    if unit(named + '/x') != unit(build):
                        faults.append(f'{build}:{number}: "{named}" is another module\'s private folder: '
                                      'reach it through its public header')
    return faults


def folder(path):
    """The folder a file belongs to in its module's order: the first-level
    subfolder below the module's node (pscore/text, platform/gdi,
    finishing/recorder/...), or the node itself for a file at its top."""
    base = owner(path)
    below = path[len(base) + 1:].split('/')
    return f'{base}/{below[0]}' if len(below) > 1 else base


def test_code(path):
    """Tests, their support and data, fuzz targets and benchmarks."""
    parts = path.split('/')
    name = parts[-1]
    return '_test' in name or name.startswith('test_') or any(
        d in ('bench', 'fuzz', 'testdata', 'testing') for d in parts[:-1])


def own_target(f, quote, name, roots):
    """The file of f's own module that an include names, or None."""
    if quote == '"':
        for candidate in (os.path.join(os.path.dirname(f), name), os.path.join(unit(f), name)):
            if exists(candidate):
                return os.path.normpath(candidate)
    for r in roots:
        if roots[r] == owner(f) and exists(r, name):
            return os.path.join(r, name)
    return None


def check():
    roots = public_roots()
    escapes = contracts(roots)
    folders = {d for r in roots for d in os.listdir(os.path.join(root, r))}
    faults, edges, folder_edges = [], {}, {}
    for f in sorted(sources()):
        own = owner(f)
        with open(os.path.join(root, f), encoding='utf-8', errors='replace') as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quote, name = m.groups()
                where = f'{f}:{number}: "{name}"'
                if '..' in name.split('/'):
                    faults.append(f'{where} climbs out of its folder')
                    continue
                target = own_target(f, quote, name, roots)
                if target and folder(target) != folder(f) and not test_code(f) and not test_code(target):
                    between = folder_edges.setdefault(own, {}).setdefault(folder(f), {})
                    between.setdefault(folder(target), where)
                public = [r for r in roots if exists(r, name)]
                if quote == '"':
                    if exists(os.path.dirname(f), name) or exists(unit(f), name):
                        continue
                    mine = [r for r in public if roots[r] == own]
                    if mine:
                        continue
                    if public:
                        faults.append(f'{where} names another module\'s public header: write <{name}>')
                    else:
                        faults.append(f'{where} is neither its module\'s own header nor a public one')
                elif public:
                    for r in public:
                        if roots[r] != own and os.path.join(r, name) not in escapes:
                            edges.setdefault(own, set()).add(roots[r])
                elif name.split('/')[0] in folders:
                    faults.append(f'{where} names no public header')
    return faults, edges, folder_edges


def cycle(edges):
    """One dependency cycle between modules, or None."""
    state = {}

    def visit(node, path):
        state[node] = 'open'
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 'open':
                return path[path.index(nxt):] + [nxt] if nxt in path else path + [nxt]
            if nxt not in state:
                found = visit(nxt, path + [nxt])
                if found:
                    return found
        state[node] = 'done'
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


faults, edges, folder_edges = check()
faults += escape_faults(public_roots()) + contract_faults(contracts(public_roots()))
faults += include_path_faults(public_roots())
loop = cycle(edges)
if loop:
    faults.append('modules depend on each other in a cycle: ' + ' -> '.join(loop))
for module in sorted(folder_edges):
    between = folder_edges[module]
    folder_loop = cycle(between)
    if folder_loop:
        faults.append(f'folders of {module} include each other in a cycle: ' + ' -> '.join(folder_loop))
        faults.extend(f'  {a} -> {b}: {between[a][b]}' for a, b in zip(folder_loop, folder_loop[1:]))
for fault in faults:
    print(fault)
if faults:
    for module in sorted(edges):
        print(f'{module} -> {", ".join(sorted(edges[module]))}')
sys.exit(1 if faults else 0)
