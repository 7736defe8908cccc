#!/usr/bin/env bash
# The print benchmark: builds Release into build-release/, runs
# bench_print_document (the package against cairo's PostScript surface like
# for like, at Level 3 and at Level 2, for the whole document and for each
# page kind in paired runs; peak memory at 10, 100 and 1000 pages; the zlib
# compression floor; the whole document with a stored watermark against
# without) with JSON output into out/bench.json, and writes its
# figure table into README.md between the two marker lines.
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
ninja -C "$build" -j4 bench_print_document
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
mkdir -p out
"$build"/bench/bench_print_document --benchmark_format=json --benchmark_out=out/bench.json \
  --benchmark_out_format=json "$@" >/dev/null
python3 - out/bench.json README.md "$build_type" <<'PY'
import json, sys, datetime
data = json.load(open(sys.argv[1]))
runs = {}
for b in data['benchmarks']:
    runs[b['name'].split('/iterations')[0]] = b
floor = runs['BM_CompressionFloor']
peak = {n: runs['BM_PeakMemory/%d' % n]['peak_kb'] for n in (10, 100, 1000)}
ctx = data['context']
mib = lambda kb: '%.1f MiB' % (kb / 1024)
mb = lambda b: '%.2f MB' % (b / 1e6)
spread = lambda r, k, f: '%s (%s-%s)' % (f(r[k]), f(r[k + '_min']), f(r[k + '_max']))
ms = lambda v: '%.0f ms' % v
ratio = lambda v: '%.2f' % v
configurations = [
    ('level3', 'Level 3: default job (Flate, grey) / cairo Level 3 (grey)'),
    ('level2', 'Level 2: `fLZW` 1 (LZW, grey) / cairo Level 2 (grey)'),
]
kinds = ['whole', 'vectors', 'hatches', 'images', 'gradients', 'text']

def verdict(value, goal):
    return 'met' if value <= goal else 'not met: %.2fx the goal' % (value / goal)

table = ['| figure | configuration | package | cairo | package / cairo | goal |',
         '| --- | --- | --- | --- | --- | --- |']
pairs = 0
for name, label in configurations:
    for kind in kinds:
        r = runs['BM_AgainstCairo/%s/%s' % (name, kind)]
        pairs = int(r['pairs'])
        what = '%s, %d pages' % (kind, r['pages'])
        table.append('| wall time, %s | %s | %s | %s | %s | at most 0.5: %s |' % (
            what, label, spread(r, 'package_ms', ms), spread(r, 'cairo_ms', ms),
            spread(r, 'time_ratio', ratio), verdict(r['time_ratio'], 0.5)))
        table.append('| PostScript bytes, %s | %s | %s | %s | %.3f | at most 1: %s |' % (
            what, label, mb(r['package_bytes']), mb(r['cairo_bytes']), r['size_ratio'],
            verdict(r['size_ratio'], 1.0)))
table.append('| peak memory at 10, 100, 1000 pages | default job | %s |  | 1000 / 10 pages %.3f | at most 1.05: %s |' % (
    ', '.join(mib(peak[n]) for n in (10, 100, 1000)), peak[1000] / peak[10] if peak[10] else float('nan'),
    verdict(peak[1000] / peak[10], 1.05) if peak[10] else 'no figure'))
table.append('| generation over the zlib floor, whole | default job; zlib level %d on the %s its %d Flate streams hold (to %s) | %s | zlib %s | %s | at most 1.5: %s |' % (
    floor['flate_level'], mb(floor['content_bytes']), floor['streams'], mb(floor['deflated_bytes']),
    spread(floor, 'generation_ms', ms), spread(floor, 'zlib_ms', ms), spread(floor, 'over_floor', ratio),
    verdict(floor['over_floor'], 1.5)))
mark = runs.get('BM_WatermarkAgainstNone', {})
if 'watermark_over_plain' in mark:
    table.append('| wall time, whole with a watermark | default job with watermark 1 (transparent) / the same without; one run each, %s / %s | %s | without: %s | %s | none |' % (
        mb(mark['watermark_bytes']), mb(mark['plain_bytes']), ms(mark['watermark_ms']), ms(mark['plain_ms']),
        ratio(mark['watermark_over_plain'])))
else:
    table.append('| wall time, whole with a watermark | default job with watermark 1 / without | no figure: %s |  |  | none |' % (
        mark.get('error_message', 'not run')))
when = datetime.datetime.now(datetime.timezone.utc).strftime('%Y-%m-%d %H:%M UTC')
table.append('')
table.append('Times are medians of %d paired runs (package, cairo, in turn) with their least and greatest; '
             'the ratio is taken pair by pair. Measured %s on %s (%d CPUs at %.0f MHz, load average %s), build type %s.' % (
    pairs, when, ctx.get('host_name', '?'), ctx.get('num_cpus', 0), ctx.get('mhz_per_cpu', 0),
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
