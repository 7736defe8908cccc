#!/usr/bin/env python3
"""Plants faults in a temporary copy of part of the tree and expects
scripts/check_includes.py to find them."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.dirname(HERE)
CHECK = os.path.join(HERE, 'check_includes.py')


class PlantedFolderCycle(unittest.TestCase):
    """The generator's record, its settings access and its public folder:
    access/ includes pdev/, and pdev/ nothing of access/."""

    FOLDERS = ('pscore/include', 'pscore/pdev', 'pscore/access')

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix='folder_cycle_')
        self.addCleanup(shutil.rmtree, self.root)
        for folder in self.FOLDERS:
            shutil.copytree(os.path.join(TREE, folder), os.path.join(self.root, folder))

    def plant(self, name, text):
        with open(os.path.join(self.root, 'pscore', 'pdev', name), 'w', encoding='utf-8') as out:
            out.write(text)

    def check(self):
        run = subprocess.run([sys.executable, CHECK, self.root], capture_output=True, text=True)
        return run.returncode, run.stdout + run.stderr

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


if __name__ == '__main__':
    unittest.main()
