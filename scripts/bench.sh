#!/usr/bin/env bash
# The print benchmark: builds Release into build-release/, runs
# bench_print_document (the package against cairo's PostScript surface, at
# Level 2 with the default job and at Level 3 like for like in compression,
# page text plain and deflated, for the whole document, the whole without
# its gradient pages (Level 2) and each page kind, in paired runs, in
# process and as whole processes, cairo's from bench_cairo_job, which links
# cairo alone; a job of one page against twenty in process; a one-page job
# as a process and the registry statements it steps; the journal road
# against the direct one; the package's and the player's peak memory at
# 10, 100 and 1000 pages; the zlib compression floor of the whole and of
# the text pages; the whole document with a stored watermark against
# without) with JSON output into out/bench.json, and writes its figure
# table, each figure against its goal, into README.md between the
# two marker lines. Run it pinned (taskset -c 0,1 scripts/bench.sh): the
# table says which CPUs it ran on.
# `scripts/bench.sh --build-dir DIR` uses the build tree DIR as it is
# configured instead; arguments after it go to the benchmark (--pairs=N).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-release
if [ "${1:-}" = "--build-dir" ] && [ -n "${2:-}" ]; then
  build=$2
  shift 2
else
  scripts/deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
ninja -C "$build" -j4 bench_print_document bench_cairo_job
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
mkdir -p out
"$build"/bench/bench_print_document --benchmark_format=json --benchmark_out=out/bench.json \
  --benchmark_out_format=json "$@" >/dev/null
pinned=$(taskset -pc $$ 2>/dev/null | sed -n 's/.*list: *//p')
python3 - out/bench.json README.md "$build_type" "run on CPUs ${pinned:-all}" <<'PY'
import json, sys, datetime
data = json.load(open(sys.argv[1]))
runs = {}
for b in data['benchmarks']:
    runs[b['name'].split('/iterations')[0]] = b
peak = {n: runs['BM_PeakMemory/%d' % n]['peak_kb'] for n in (10, 100, 1000)}
player = {n: runs.get('BM_PlayerPeak/%d' % n, {}).get('peak_kb', 0) for n in (10, 100, 1000)}
ctx = data['context']
mib = lambda kb: '%.1f MiB' % (kb / 1024)
mb = lambda b: '%.2f MB' % (b / 1e6)
spread = lambda r, k, f: '%s (%s-%s)' % (f(r[k]), f(r[k + '_min']), f(r[k + '_max']))
ms = lambda v: '%.0f ms' % v if v >= 10 else '%.1f ms' % v
ratio = lambda v: '%.2f' % v
# The setups, and each row's goals per kind: (in process, whole processes,
# bytes), None where the issue sets none. Level 3's two setups go side by
# side, kind by kind.
level3 = '`iBitmapCompression` 0, `iJPEGCompression` 0 (images neither run-length nor DCT coded), `dmColor` monochrome'
configurations = [
    [('level2', 'Level 2: default job (Flate, grey) / cairo Level 2 (grey)',
      {'whole': (0.5, 0.5, None), 'whole-without-gradients': (None, None, None), 'vectors': (1.0, 1.0, None),
       'hatches': (1.0, 1.0, None), 'images': (0.5, 0.5, None), 'gradients': (0.5, 0.5, None),
       'text': (None, None, None)})],
    [('level3', 'Level 3 like for like: `fLZW` 0 (page text plain), ' + level3 + ' / cairo Level 3 (grey)',
      {'whole': (1.0, 1.0, 1.0), 'gradients': (3.0, 3.0, 3.0), 'text': (2.0, None, None)}),
     ('level3flate', 'Level 3: `fLZW` 2 (page text and images deflated), ' + level3 + ' / cairo Level 3 (grey)', {})],
]
kinds = ['whole', 'whole-without-gradients', 'vectors', 'hatches', 'images', 'gradients', 'text']

def verdict(value, goal):
    if goal is None:
        return 'none'
    return 'at most %g: %s' % (goal, 'met' if value <= goal else 'not met: %.2fx the goal' % (value / goal))

table = ['| figure | setup | package | cairo | package / cairo | goal |',
         '| --- | --- | --- | --- | --- | --- |']
pairs = 0
for group in configurations:
    for kind in kinds:
        for name, label, goals in group:
            r = runs.get('BM_AgainstCairo/%s/%s' % (name, kind))
            if r is None:
                continue
            if 'pairs' not in r:
                table.append('| %s | %s | no figure: %s |  |  |  |' % (kind, label, r.get('error_message', 'not run')))
                continue
            pairs = int(r['pairs'])
            what = '%s, %d pages' % (kind.replace('-', ' '), r['pages'])
            in_process, processes, bytes_goal = goals.get(kind, (None, None, None))
            table.append('| wall time, %s, in process | %s | %s | %s | %s | %s |' % (
                what, label, spread(r, 'package_ms', ms), spread(r, 'cairo_ms', ms),
                spread(r, 'time_ratio', ratio), verdict(r['time_ratio'], in_process)))
            table.append('| wall time, %s, whole processes | %s | %s | %s | %s | %s |' % (
                what, label, spread(r, 'package_process_ms', ms), spread(r, 'cairo_process_ms', ms),
                spread(r, 'process_ratio', ratio), verdict(r['process_ratio'], processes)))
            table.append('| PostScript bytes, %s | %s | %s | %s | %.3f | %s |' % (
                what, label, mb(r['package_bytes']), mb(r['cairo_bytes']), r['size_ratio'],
                verdict(r['size_ratio'], bytes_goal)))
fixed = runs.get('BM_FixedCost', {})
if 'one_ratio' in fixed:
    side = lambda who: '1 page %s; 20 pages %s; 1 / 20 %s' % (
        spread(fixed, who + '_one_ms', ms), spread(fixed, who + '_twenty_ms', ms), spread(fixed, who + '_one_over_twenty', ratio))
    table.append('| wall time, a job of 1 page against 20 (the first 20 but the gradient pages), in process | Level 2: default job / cairo Level 2 | %s | %s | 1 page: %s | none |' % (
        side('package'), side('cairo'), spread(fixed, 'one_ratio', ratio)))
one = runs.get('BM_OnePageJob', {})
if 'job_ms' in one:
    table.append('| wall time, a one-page job as a process | default job / a process of the same program that does nothing | %s | nothing: %s | %s | %s |' % (
        spread(one, 'job_ms', ms), spread(one, 'trivial_ms', ms), spread(one, 'over_trivial', ratio),
        verdict(one['over_trivial'], 2.5)))
    table.append('| registry statements stepped, a one-page job | default job | %d |  |  | at most 3000: %s |' % (
        one['registry_steps'], 'met' if one['registry_steps'] <= 3000 else 'not met: %.2fx the goal' % (one['registry_steps'] / 3000)))
dp = runs.get('BM_DorvaxPrint', {})
if 'print_ms' in dp:
    table.append('| wall time, `dorvax print` of the sample (8 pages) | the printer\'s default / `dorvax printers` on the same root | %s | printers: %s | %s | none (the goal is the one-page job above) |' % (
        spread(dp, 'print_ms', ms), spread(dp, 'printers_ms', ms), spread(dp, 'over_printers', ratio)))
road = runs.get('BM_JournalRoad', {})
if 'journal_ms' in road:
    table.append('| wall time, 10 pages through the journal and its player, whole processes | `iJFOption` 1, four pages a side / the same pages direct | %s | direct: %s | %s | %s |' % (
        spread(road, 'journal_ms', ms), spread(road, 'direct_ms', ms), spread(road, 'journal_over_direct', ratio),
        verdict(road['journal_over_direct'], 1.5)))
table.append('| peak memory at 10, 100, 1000 pages | default job | %s |  | 1000 / 10 pages %.3f | %s |' % (
    ', '.join(mib(peak[n]) for n in (10, 100, 1000)), peak[1000] / peak[10] if peak[10] else float('nan'),
    verdict(peak[1000] / peak[10], 1.05) if peak[10] else 'no figure'))
if player[10]:
    table.append('| the player\'s peak memory at 10, 100, 1000 pages | `iJFOption` 1, four pages a side | %s |  | 1000 / 10 pages %.3f | %s |' % (
        ', '.join(mib(player[n]) for n in (10, 100, 1000)), player[1000] / player[10], verdict(player[1000] / player[10], 1.05)))
for kind, goal in (('whole', 2.0), ('text', 1.3)):
    floor = runs.get('BM_CompressionFloor/' + kind, {})
    if 'over_floor' not in floor:
        table.append('| generation over the zlib floor, %s | default job | no figure: %s |  |  |  |' % (kind, floor.get('error_message', 'not run')))
        continue
    table.append('| generation over the zlib floor, %s, %d pages | default job; zlib level %d on the %s its %d Flate streams hold (to %s) | %s | zlib %s | %s | %s |' % (
        kind, floor['pages'], floor['flate_level'], mb(floor['content_bytes']), floor['streams'], mb(floor['deflated_bytes']),
        spread(floor, 'generation_ms', ms), spread(floor, 'zlib_ms', ms), spread(floor, 'over_floor', ratio),
        verdict(floor['over_floor'], goal)))
mark = runs.get('BM_WatermarkAgainstNone', {})
if 'watermark_over_plain' in mark:
    table.append('| wall time, whole with a watermark, in process | default job with watermark 1 (transparent) / the same without; %s / %s | %s | without: %s | %s | none |' % (
        mb(mark['watermark_bytes']), mb(mark['plain_bytes']), spread(mark, 'watermark_ms', ms), spread(mark, 'plain_ms', ms),
        spread(mark, 'watermark_over_plain', ratio)))
else:
    table.append('| wall time, whole with a watermark | default job with watermark 1 / without | no figure: %s |  |  | none |' % (
        mark.get('error_message', 'not run')))
when = datetime.datetime.now(datetime.timezone.utc).strftime('%Y-%m-%d %H:%M UTC')
table.append('')
table.append('Times are medians of %d paired runs (package, cairo, in turn) with their least and greatest; '
             'the ratio is taken pair by pair. In process, the driver is kept loaded by an information context; '
             'a whole process includes its start-up: the package\'s is the benchmark program, cairo\'s `bench_cairo_job`, '
             'which links cairo and FreeType alone. Both write a file synced at its end. '
             'Measured %s on %s (%d CPUs at %.0f MHz, %s, load average %s), build type %s.' % (
    pairs, when, ctx.get('host_name', '?'), ctx.get('num_cpus', 0), ctx.get('mhz_per_cpu', 0), sys.argv[4],
    ', '.join('%.1f' % x for x in ctx.get('load_avg', [])), sys.argv[3]))
begin, end = '<!-- bench:begin -->', '<!-- bench:end -->'
readme = open(sys.argv[2]).read()
if begin not in readme or end not in readme:
    sys.exit('README.md has no benchmark marker lines')
head, rest = readme.split(begin, 1)
_, tail = rest.split(end, 1)
open(sys.argv[2], 'w').write(head + begin + '\n' + '\n'.join(table) + '\n' + end + tail)
print('\n'.join(table))
PY
