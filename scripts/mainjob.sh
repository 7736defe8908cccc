#!/usr/bin/env bash
# The main job: builds the package, installs it into a fresh machine root
# under out/root, prints the sample document on "NORVA VX-T710 PS" into
# out/job.prn and renders the job's PostScript pages with Ghostscript into
# out/job-page-N.png at 150 dpi.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build
rm -rf out/root out/job.prn out/job.ps out/job-page-*.png
mkdir -p out
build/bin/dorvax install --root out/root
build/bin/dorvax --root out/root printers
build/bin/dorvax --root out/root print --printer "NORVA VX-T710 PS" --output out/job.prn
# Ghostscript reads the PostScript part of the job: from the header line to
# the end-of-file comment, without the PJL around it.
python3 - out/job.prn out/job.ps <<'PY'
import sys
job = open(sys.argv[1], 'rb').read()
start = job.find(b'%!PS-Adobe-3.0')
end = job.rfind(b'%%EOF')
if start < 0 or end < start:
    sys.exit('out/job.prn holds no PostScript job')
open(sys.argv[2], 'wb').write(job[start:end + len(b'%%EOF\n')])
PY
# Each page is rendered at the printer's 600 dpi and scaled down by 4 to
# 150 dpi, averaging each 4 x 4 block: a pattern brush's tile is 8 device
# pixels wide, so a page rendered at a low resolution at once samples one
# point of it per pixel and can show it as one flat colour, or not at all.
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r600 -dDownScaleFactor=4 -sOutputFile=out/job-page-%d.png out/job.ps
echo "job: out/job.prn; pages: $(ls out/job-page-*.png | tr '\n' ' ')"
