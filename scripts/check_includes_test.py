#!/usr/bin/env python3
"""scripts/check_includes.py on small trees with a fault planted in them: the
check must fail on each, and pass on the same tree without it.
Usage: check_includes_test.py SOURCE_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
SCRIPT = os.path.join(SOURCE, 'scripts', 'check_includes.py')


def run_check(tree):
    """(exit status, output) of the check over tree."""
    done = subprocess.run([sys.executable, SCRIPT, tree], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


class PlantedEscapeNumber(unittest.TestCase):
    """The escape headers of the tree, copied alone, then one number declared again."""

    HEADERS = ['pscore/include/pscore/private_escapes.h', 'finishing/recorder/include/recorder/private_escapes.h',
               'render/include/render/private_escapes.h']
    SENDER = 'render/include/render/private_escapes.h'

    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix='escape-tree-')
        self.addCleanup(shutil.rmtree, self.tree)
        for header in self.HEADERS:
            os.makedirs(os.path.dirname(os.path.join(self.tree, header)), exist_ok=True)
            shutil.copyfile(os.path.join(SOURCE, header), os.path.join(self.tree, header))

    def plant(self, path, text):
        with open(os.path.join(self.tree, path), 'a', encoding='utf-8') as header:
            header.write(text)

    def line_of(self, path, needle):
        with open(os.path.join(self.tree, path), encoding='utf-8') as header:
            return next(n for n, line in enumerate(header, 1) if needle in line)

    def test_the_copied_headers_pass(self):
        status, output = run_check(self.tree)
        self.assertEqual(status, 0, output)

    def test_a_number_declared_under_a_second_family_name_fails_naming_both(self):
        self.plant(self.SENDER, '\nenum Planted : ULONG { HOSTESC_PAGETRANSFORM = 15232 };\n')
        status, output = run_check(self.tree)
        self.assertEqual(status, 1, output)
        first = f'pscore/include/pscore/private_escapes.h:{self.line_of(self.HEADERS[0], "= 15232")}'
        second = f'{self.SENDER}:{self.line_of(self.SENDER, "HOSTESC_PAGETRANSFORM")}'
        lines = [line for line in output.splitlines() if first in line and second in line]
        self.assertEqual(len(lines), 1, output)
        self.assertIn('15232', lines[0])

    def test_a_number_declared_again_under_another_name_fails(self):
        self.plant(self.SENDER, '\ninline constexpr int kEscSetPageTransform = 15232;\n')
        status, output = run_check(self.tree)
        self.assertEqual(status, 1, output)
        self.assertIn(f'{self.SENDER}:{self.line_of(self.SENDER, "kEscSetPageTransform")}', output)

    def test_a_private_copy_outside_the_public_headers_fails(self):
        os.makedirs(os.path.join(self.tree, 'player'))
        with open(os.path.join(self.tree, 'player', 'sheet_output.h'), 'w', encoding='utf-8') as header:
            header.write('#pragma once\ninline constexpr int PDLESC_SETPAGETRANSFORM = 15232;\n')
        status, output = run_check(self.tree)
        self.assertEqual(status, 1, output)
        self.assertIn('player/sheet_output.h:2', output)


class PlantedFolderCycle(unittest.TestCase):
    """The generator's record, its settings access and its public folder:
    access/ includes pdev/, and pdev/ nothing of access/."""

    FOLDERS = ('pscore/include', 'pscore/pdev', 'pscore/access')

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix='folder_cycle_')
        self.addCleanup(shutil.rmtree, self.root)
        for folder in self.FOLDERS:
            shutil.copytree(os.path.join(SOURCE, folder), os.path.join(self.root, folder))

    def plant(self, name, text):
        with open(os.path.join(self.root, 'pscore', 'pdev', name), 'w', encoding='utf-8') as out:
            out.write(text)

    def check(self):
        return run_check(self.root)

    def test_the_copy_passes(self):
        code, out = self.check()
        self.assertEqual(code, 0, out)

    def test_a_folder_including_one_that_includes_it_fails_with_the_cycle(self):
        self.plant('planted.h', '#pragma once\n\n#include "access/settings_by_id.h"\n')
        code, out = self.check()
        self.assertEqual(code, 1, out)
        self.assertIn('folders of pscore include each other in a cycle: '
                      'pscore/access -> pscore/pdev -> pscore/access', out)
        self.assertIn('pscore/pdev -> pscore/access: pscore/pdev/planted.h:3: "access/settings_by_id.h"', out)

    def test_a_test_reaching_the_folder_above_is_no_cycle(self):
        self.plant('planted_test.cpp', '#include "access/settings_by_id.h"\n')
        code, out = self.check()
        self.assertEqual(code, 0, out)


class PlantedIncludePath(unittest.TestCase):
    """A recorder build file beside settings' public and private folders: it
    may name settings' public folder as an include path, not its top."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix='include_path_')
        self.addCleanup(shutil.rmtree, self.root)
        for folder in ('settings/include/settings', 'settings/model', 'finishing/recorder/job'):
            os.makedirs(os.path.join(self.root, folder))

    def build_file(self, paths):
        with open(os.path.join(self.root, 'finishing/recorder/CMakeLists.txt'), 'w', encoding='utf-8') as out:
            out.write('add_library(recorder_job STATIC job/a.cpp)\n'
                      'target_include_directories(recorder_job PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}\n'
                      f'  {paths})\n')

    def test_a_public_folder_passes(self):
        self.build_file('${PROJECT_SOURCE_DIR}/settings/include')
        code, out = run_check(self.root)
        self.assertEqual(code, 0, out)

    def test_another_modules_top_or_private_folder_fails_naming_the_line(self):
        for path in ('settings', 'settings/model'):
            with self.subTest(path=path):
                self.build_file('${PROJECT_SOURCE_DIR}/' + path)
                code, out = run_check(self.root)
                self.assertEqual(code, 1, out)
                self.assertIn(f'finishing/recorder/CMakeLists.txt:3: "{path}" is another module\'s private folder',
                              out)


class PlantedRecordContract(unittest.TestCase):
    """The UI control core's item records, which the settings core includes
    while the core depends on the settings core: a leaf, so no cycle."""

    RECORDS = 'controls/include/controls/item_records.h'
    SETTINGS = 'settings/include/settings/dialog_triggers.h'
    CORE = 'controls/include/controls/item_types.h'

    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix='record-tree-')
        self.addCleanup(shutil.rmtree, self.tree)
        self.write(self.RECORDS, '#pragma once\n#include <win/types.h>\n')
        self.write(self.SETTINGS, '#pragma once\n#include <controls/item_records.h>\n')
        self.write(self.CORE, '#pragma once\n#include "controls/item_records.h"\n#include <settings/dialog_triggers.h>\n')

    def write(self, path, text):
        os.makedirs(os.path.dirname(os.path.join(self.tree, path)), exist_ok=True)
        with open(os.path.join(self.tree, path), 'w', encoding='utf-8') as header:
            header.write(text)

    def test_the_records_as_a_leaf_pass(self):
        status, output = run_check(self.tree)
        self.assertEqual(status, 0, output)

    def test_records_that_include_a_module_header_fail(self):
        self.write(self.RECORDS, '#pragma once\n#include <settings/dialog_triggers.h>\n')
        status, output = run_check(self.tree)
        self.assertEqual(status, 1, output)
        self.assertIn(f'{self.RECORDS}:2', output)


if __name__ == '__main__':
    unittest.main()
