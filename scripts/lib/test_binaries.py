#!/usr/bin/env python3
"""Lists each test program of a build once, as ctest runs its cases: one
line a program, its working folder, environment and path separated by
tabs, read from ctest's own listing of the build's tests.
Usage: test_binaries.py BUILD_DIR"""
import json
import subprocess
import sys

listing = json.loads(subprocess.run(['ctest', '--test-dir', sys.argv[1], '--show-only=json-v1'],
                                    capture_output=True, text=True, check=True).stdout)
seen = set()
for test in listing['tests']:
    command = test.get('command') or []
    if len(command) < 2 or command[0] != '/usr/bin/env':
        continue  # a script, not a test program
    at = 1
    while at < len(command) and '=' in command[at] and not command[at].startswith('/'):
        at += 1
    program = command[at]
    if program in seen:
        continue
    seen.add(program)
    folder = next((p['value'] for p in test.get('properties', []) if p['name'] == 'WORKING_DIRECTORY'), '.')
    print('\t'.join([folder, ' '.join(command[1:at]), program]))
