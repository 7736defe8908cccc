#!/usr/bin/env bash
# The main job: builds the package, installs it into a fresh machine root
# under out/root, prints the sample document on "NORVA VX-T710 PS" into
# out/job.prn and renders the job's PostScript pages with Ghostscript into
# out/job-page-N.png at 150 dpi. It prints the sample again four pages a
# side with cell borders, through the journal and its player, into
# out/job-4up.prn and renders the first sheet into out/job-4up-page-1.png.
# It prints the sample a third time with the first stored watermark
# (SECRETO, grey, at 52 degrees, transparent) into out/job-watermark.prn and
# renders its first page into out/job-watermark-page-1.png.
# Last it shows the printer's printing preferences and printer properties
# and saves a picture of each page: out/sheet-page-1.png to -5.png (the
# fifth the watermark page) and
# out/properties-page-1.png, and each dialog the pages' buttons open as
# out/sheet-PAGE-CAPTION.png (each dialog and both sheets cancelled:
# nothing changes).
# Then it chooses two pages a side and the first stored watermark in the
# printing preferences by injected input (dorvax sheet --do ... --ok, which
# stores them as the printer's default), prints the sample with them into
# out/job-sheet.prn and renders its first sheet into out/job-sheet-page-1.png.
set -euo pipefail
cd "$(dirname "$0")/.."
# The package's commands run in a Spanish locale, as on the Spanish system
# the language library is written for: the sheet's frame and the common
# dialogs then speak Spanish beside the Spanish pages. (env sets it for
# the command alone: the shell would warn of a locale it does not have.)
dorvax() { env LC_ALL=es_ES.UTF-8 build/bin/dorvax "$@"; }
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build
rm -rf out/root out/job.prn out/job.ps out/job-page-*.png out/job-4up.prn out/job-4up.ps out/job-4up-page-*.png \
  out/job-watermark.prn out/job-watermark.ps out/job-watermark-page-*.png \
  out/sheet-*.png out/properties-*.png out/job-sheet.prn out/job-sheet.ps out/job-sheet-page-*.png
mkdir -p out
dorvax install --root out/root
dorvax --root out/root printers
dorvax --root out/root print --printer "NORVA VX-T710 PS" --output out/job.prn
dorvax --root out/root print --printer "NORVA VX-T710 PS" --output out/job-4up.prn \
  --set iJFOption=1 --set iMultiImage=2 --set iBorderType=1
dorvax --root out/root print --printer "NORVA VX-T710 PS" --output out/job-watermark.prn \
  --set wmItem=1 --set wmTransparent=1
# Ghostscript reads the PostScript part of a job: from the header line to
# the end-of-file comment, without the PJL around it.
postscript_part() {
  python3 - "$1" "$2" <<'PY'
import sys
job = open(sys.argv[1], 'rb').read()
start = job.find(b'%!PS-Adobe-3.0')
end = job.rfind(b'%%EOF')
if start < 0 or end < start:
    sys.exit(sys.argv[1] + ' holds no PostScript job')
open(sys.argv[2], 'wb').write(job[start:end + len(b'%%EOF\n')])
PY
}
postscript_part out/job.prn out/job.ps
postscript_part out/job-4up.prn out/job-4up.ps
postscript_part out/job-watermark.prn out/job-watermark.ps
# Each page is rendered at the printer's 600 dpi and scaled down by 4 to
# 150 dpi, averaging each 4 x 4 block: a pattern brush's tile is 8 device
# pixels wide, so a page rendered at a low resolution at once samples one
# point of it per pixel and can show it as one flat colour, or not at all.
render() {
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r600 -dDownScaleFactor=4 "$@"
}
render -sOutputFile=out/job-page-%d.png out/job.ps
render -dFirstPage=1 -dLastPage=1 -sOutputFile=out/job-4up-page-1.png out/job-4up.ps
render -dFirstPage=1 -dLastPage=1 -sOutputFile=out/job-watermark-page-1.png out/job-watermark.ps
echo "job: out/job.prn; pages: $(ls out/job-page-*.png | tr '\n' ' ')"
echo "4-up job: out/job-4up.prn; first sheet: out/job-4up-page-1.png"
echo "watermark job: out/job-watermark.prn; first page: out/job-watermark-page-1.png"
dorvax --root out/root sheet --output out/sheet
dorvax --root out/root sheet --properties --output out/properties
echo "printing preferences: $(ls out/sheet-page-*.png | tr '\n' ' ')"
echo "printer properties: $(ls out/properties-page-*.png | tr '\n' ' ')"
# Two pages a side on the Main page and SECRETO on the watermark page; the
# print starts from the printer's default the sheet stored.
dorvax --root out/root sheet --printer "NORVA VX-T710 PS" \
  --do choose 1018 2-Up page "Marcas de agua" choose 19013 SECRETO --ok
dorvax --root out/root print --printer "NORVA VX-T710 PS" --output out/job-sheet.prn
postscript_part out/job-sheet.prn out/job-sheet.ps
render -dFirstPage=1 -dLastPage=1 -sOutputFile=out/job-sheet-page-1.png out/job-sheet.ps
echo "job with the sheet's settings: out/job-sheet.prn; first sheet: out/job-sheet-page-1.png"
