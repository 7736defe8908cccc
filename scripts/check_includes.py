#!/usr/bin/env python3
"""Checks how the tree's sources include each other:
- a module's own headers are named from its root ("jobctl/job_control.h")
  or its own folder, never through "../";
- another module is reached only through its public folder, written with
  angle brackets (<pscore/...>, <settings/...>, the platform's <win/...>,
  <dx/...> and <dxtest/...>);
- the modules' dependencies through those headers have no cycle.
Usage: check_includes.py SOURCE_DIR"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else '.')
MODULES = ['platform', 'tools', 'langres', 'settings', 'controls', 'propsheets', 'render', 'pscore', 'outhooks', 'finishing', 'player']
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')



# Modules made of libraries that stand apart in the dependency graph, each
# with its own public folder.
# finishing stays split: the generator links its heap and finishing table, its recorder reads the generator's slots.
SPLIT = ('finishing',)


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


def check():
    roots = public_roots()
    folders = {d for r in roots for d in os.listdir(os.path.join(root, r))}
    faults, edges = [], {}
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
                        if roots[r] != own:
                            edges.setdefault(own, set()).add(roots[r])
                elif name.split('/')[0] in folders:
                    faults.append(f'{where} names no public header')
    return faults, edges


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


faults, edges = check()
loop = cycle(edges)
if loop:
    faults.append('modules depend on each other in a cycle: ' + ' -> '.join(loop))
for fault in faults:
    print(fault)
if faults:
    for module in sorted(edges):
        print(f'{module} -> {", ".join(sorted(edges[module]))}')
sys.exit(1 if faults else 0)
