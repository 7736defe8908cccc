#!/usr/bin/env bash
# The print benchmark: builds Release into build-release/, runs
# bench_print_document (the package against cairo's PostScript surface,
# peak memory at 10, 100 and 1000 pages, the zlib compression floor) with
# JSON output into out/bench.json, and writes its figure table into
# README.md between the two marker lines. `scripts/bench.sh --build-dir DIR`
# uses the build tree DIR as it is configured instead.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-release
if [ "${1:-}" = "--build-dir" ] && [ -n "${2:-}" ]; then
  build=$2
else
  scripts/deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
ninja -C "$build" bench_print_document
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
mkdir -p out
"$build"/bench/bench_print_document --benchmark_format=json --benchmark_out=out/bench.json \
  --benchmark_out_format=json >/dev/null
python3 - out/bench.json README.md "$build_type" <<'PY'
import json, sys, datetime
data = json.load(open(sys.argv[1]))
runs = {}
for b in data['benchmarks']:
    runs[b['name'].split('/iterations')[0]] = b
p = runs['BM_PrintDocumentGdiAgainstCairo']
f = runs['BM_CompressionFloor']
peak = {n: runs['BM_PeakMemory/%d' % n]['peak_kb'] for n in (10, 100, 1000)}
ctx = data['context']
mib = lambda kb: '%.1f MiB' % (kb / 1024)
mb = lambda b: '%.2f MB' % (b / 1e6)
rows = [
    ('wall time, 100 pages', '%.0f ms' % p['gdi_ms'], '%.0f ms' % p['cairo_ms'], 'cairo / package %.2f' % p['speedup']),
    ('PostScript bytes', mb(p['gdi_ps_bytes']), mb(p['cairo_bytes']), 'package / cairo %.3f' % p['size_ratio']),
    ('whole job bytes (PJL included)', mb(p['gdi_job_bytes']), '', ''),
    ('peak memory at 10, 100, 1000 pages', ', '.join(mib(peak[n]) for n in (10, 100, 1000)), '',
     '1000 / 10 pages %.3f' % (peak[1000] / peak[10] if peak[10] else float('nan'))),
    ('generation over the zlib floor', '%.0f ms' % f['generation_ms'], 'zlib level %d: %.0f ms' % (f['flate_level'], f['zlib_ms']),
     'ratio %.2f' % f['over_floor']),
]
table = ['| figure | package | cairo / zlib | ratio |', '| --- | --- | --- | --- |']
table += ['| %s | %s | %s | %s |' % r for r in rows]
when = datetime.datetime.now(datetime.timezone.utc).strftime('%Y-%m-%d %H:%M UTC')
table.append('')
table.append('Measured %s on %s (%d CPUs at %.0f MHz, load average %s), build type %s.' % (
    when, ctx.get('host_name', '?'), ctx.get('num_cpus', 0), ctx.get('mhz_per_cpu', 0),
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
