#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing. As root it installs them;
# otherwise it names them and stops.
set -euo pipefail

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# TSL_DEPS_EXTRA names further packages a script needs (clang for the fuzz targets).
for pkg in cmake g++ make pkgconf libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libical-dev ${TSL_DEPS_EXTRA:-}; do
  have "$pkg" || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing packages: ${need[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
else
  echo "Missing packages: ${need[*]}" >&2
  echo "Install them with: sudo apt-get install ${need[*]}" >&2
  exit 1
fi
