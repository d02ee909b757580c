#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing, and any further packages
# named as arguments (e.g. clang). As root it installs them; otherwise it names them and stops.
# Usage: scripts/deps.sh [PACKAGE...]
set -euo pipefail

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for pkg in cmake g++ make pkgconf libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev "$@"; do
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
