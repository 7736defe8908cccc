#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the main job need, when missing.
set -euo pipefail
packages=(g++ clang libclang-rt-14-dev cmake ninja-build ccache pkg-config python3
  zlib1g-dev libjpeg-dev libfreetype-dev libpng-dev libpng-tools libsqlite3-dev libpixman-1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev libwmf-bin
  ghostscript psutils poppler-utils python3-pil python3-fonttools fonts-dejavu-core fonts-liberation2 lld
  t1utils libfontconfig-dev libfribidi-dev fonts-freefont-ttf fonts-crosextra-carlito fonts-sil-gentiumplus)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
