#!/usr/bin/env python3
"""Writes seeds of the fuzz targets from what the built package holds and
writes:
- the module targets: the version blocks and string tables of DORVAXL.DLL
  and of the tests' DXTESTMOD.DLL, and their export and resource tables in
  the layout dxmodules_tables_fuzz reads;
- user_dialog_template_fuzz: every dialog template of DORVAXL.DLL;
- dxregistry_values_fuzz: values of each type from the registry store of a
  machine root that `dorvax install` made.
(The settings targets' seeds come from settings_written_test, run with
DORVAX_FUZZ_SEEDS=tests/fuzz/corpus.)
  tests/fuzz/package_seeds.py [BUILD_DIR]   (default: build)"""
import ctypes
import os
import sqlite3
import struct
import subprocess
import sys
import tempfile

top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, 'build'))
corpus = os.path.join(top, 'tests', 'fuzz', 'corpus')


class Entry(ctypes.Structure):
    _fields_ = [('typeName', ctypes.c_void_p), ('typeId', ctypes.c_uint16), ('name', ctypes.c_void_p),
                ('id', ctypes.c_uint16), ('language', ctypes.c_uint16), ('data', ctypes.c_void_p),
                ('size', ctypes.c_uint32)]


class Table(ctypes.Structure):
    _fields_ = [('count', ctypes.c_uint32), ('entries', ctypes.POINTER(Entry))]


class Export(ctypes.Structure):
    _fields_ = [('name', ctypes.c_char_p), ('ordinal', ctypes.c_uint16), ('address', ctypes.c_void_p)]


class Descriptor(ctypes.Structure):
    _fields_ = [('magic', ctypes.c_uint32), ('fileName', ctypes.c_char_p), ('entryPoint', ctypes.c_void_p),
                ('entryPointName', ctypes.c_char_p), ('exports', ctypes.POINTER(Export)),
                ('exportCount', ctypes.c_uint32)]


def wide(pointer):
    """A UTF-16 name (WCHAR is two bytes here, not wchar_t's four)."""
    if not pointer:
        return None
    units = ctypes.cast(pointer, ctypes.POINTER(ctypes.c_uint16))
    n = 0
    while units[n]:
        n += 1
    return ctypes.string_at(pointer, 2 * n).decode('utf-16-le')


def module(name):
    lib = ctypes.CDLL(os.path.join(build, 'package', name), mode=os.RTLD_NOW | os.RTLD_LOCAL)
    table = Table.in_dll(lib, 'dxModuleResources')
    descriptor = Descriptor.in_dll(lib, 'dxModuleDescriptor')
    resources = []
    for i in range(table.count):
        e = table.entries[i]
        resources.append({'type': e.typeId, 'typeName': wide(e.typeName), 'id': e.id, 'name': wide(e.name),
                          'language': e.language, 'data': ctypes.string_at(e.data, e.size)})
    exports = [(descriptor.exports[i].name, descriptor.exports[i].ordinal) for i in range(descriptor.exportCount)]
    return resources, exports


# The names dxmodules_tables_fuzz knows, by their index.
NAMES = ['PICTURE', 'METAFILE', 'A', 'LONGER_NAME_OF_A_RESOURCE']


def tables(exports, resources):
    out = bytes([len(exports)])
    for name, ordinal in exports:
        out += struct.pack('<HB', ordinal, 0xff if name is None else len(name)) + (name or b'')
    for r in resources:
        keys = 0
        if r['typeName'] is not None:
            keys |= 1 | NAMES.index(r['typeName']) << 2
        if r['name'] is not None:
            keys |= 2 | NAMES.index(r['name']) << 4
        out += struct.pack('<HHHBH', r['type'], r['id'], r['language'], keys, len(r['data'])) + r['data']
    return out


def write(target, name, data):
    os.makedirs(os.path.join(corpus, target), exist_ok=True)
    with open(os.path.join(corpus, target, name), 'wb') as f:
        f.write(data)


lang, lang_exports = module('DORVAXL.DLL')
test, test_exports = module('DXTESTMOD.DLL')
version = lambda rs: next(r['data'] for r in rs if r['type'] == 16)
strings = [r for r in lang if r['type'] == 6]
small_block = min(strings, key=lambda r: len(r['data']))
for target in ('langres_resources_fuzz', 'dxmodules_version_fuzz'):
    write(target, 'dorvaxl_version', version(lang))
    write(target, 'dxtestmod_version', version(test))
write('langres_resources_fuzz', 'dorvaxl_string_block', small_block['data'])
write('langres_resources_fuzz', 'dxtestmod_string_block', next(r['data'] for r in test if r['type'] == 6))
write('dxmodules_tables_fuzz', 'dxtestmod_tables', tables(test_exports, test))
for r in lang:
    if r['type'] == 5:
        write('user_dialog_template_fuzz', 'dorvaxl_dialog_%d' % r['id'], r['data'])
write('dxmodules_tables_fuzz', 'dorvaxl_tables', tables(lang_exports, [small_block] + [r for r in lang if r['type'] == 16]))


# Registry values: the first byte the type, the second the buffer size the
# value is read back with, then the data.
with tempfile.TemporaryDirectory() as root:
    subprocess.run([os.path.join(build, 'bin', 'dorvax'), 'install', '--root', root], check=True,
                   stdout=subprocess.DEVNULL)
    store = sqlite3.connect(os.path.join(root, 'registry.db'))
    wanted = {'Dependent Files': 'multi_string_dependent_files', 'Driver': 'string_driver',
              'Attributes': 'dword_attributes', 'Changes': 'binary_changes'}
    for spelling, value_type, data in store.execute('SELECT spelling, type, data FROM registry_value'):
        name = bytes(spelling).decode('utf-16-le')
        if name in wanted:
            write('dxregistry_values_fuzz', 'installed_' + wanted.pop(name), bytes([value_type, 16]) + bytes(data))
    store.close()
