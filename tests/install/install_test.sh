#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a new user would, far from the build
# tree and in a home of its own: the installed tslctl registers the installed modules into an
# empty registry and backs up the installed demo phone; a client built with find_package(Tessel)
# and one built with pkg-config create the engine by its ProgID and print the phone's identity.
# Usage: install_test.sh BUILD_DIR CXX_COMPILER LIBDIR
set -euo pipefail
build=$(cd "$1" && pwd)
cxx=$2
libdir=$3
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/tessel-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
for file in bin/tslctl $libdir/libtslplatform.so $libdir/libtslformat.so $libdir/libtsleng.so $libdir/libqclsim.so include/tsleng/tsleng.h \
            include/qclsim/QclSimControl.h include/tslformat/BackupFormat.h include/platform/com.h share/tessel/models.reg share/tessel/demo.json \
            $libdir/cmake/Tessel/TesselConfig.cmake $libdir/pkgconfig/tessel.pc; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done

# The installed program and modules find the platform library in the prefix.
for elf in "$prefix/bin/tslctl" "$prefix/$libdir/libtsleng.so" "$prefix/$libdir/libqclsim.so"; do
  found=$(ldd "$elf" | awk '$1 == "libtslplatform.so" { print $3 }')
  [ -n "$found" ] && [ "$(readlink -f "$found")" = "$(readlink -f "$prefix/$libdir/libtslplatform.so")" ] || fail "${elf#"$prefix/"} takes the platform library from \"$found\""
done

# Every installed header compiles on its own: none needs one that was left behind.
while IFS= read -r header; do
  echo "#include \"${header#"$prefix/include/"}\"" | "$cxx" -std=c++20 -fsyntax-only -I"$prefix/include" -x c++ - ||
    fail "${header#"$prefix/"} does not compile on its own"
done < <(find "$prefix/include" -name '*.h' | sort)

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_STATE_HOME=$work/home/.local/state TSL_REGISTRY=$work/registry.reg
unset TSL_PHONE_IMAGE
mkdir -p "$HOME"
cd "$work"

"$prefix/bin/tslctl" register
grep -qF "$prefix/$libdir/libtsleng.so" "$TSL_REGISTRY" || fail "the registry does not name the installed engine"
grep -qF "$prefix/$libdir/libqclsim.so" "$TSL_REGISTRY" || fail "the registry does not name the installed simulated phone"
if grep -qF "$build" "$TSL_REGISTRY"; then fail "the registry names the build tree"; fi

# Without a phone chosen, tslctl makes the user's phone from the installed demo phone.
"$prefix/bin/tslctl" backup "$work/backup" 2>"$work/backup.err" || { cat "$work/backup.err"; fail "tslctl backup"; }
grep -qF "from the demo phone" "$work/backup.err" || fail "tslctl did not start from the demo phone"
cmp -s "$prefix/share/tessel/demo.json" "$XDG_DATA_HOME/tessel/phone.json" || fail "the user's phone is no copy of the installed demo"

cp "$prefix/share/tessel/demo.json" "$work/phone.json"
export TSL_PHONE_IMAGE=$work/phone.json
expected="QD-RM2040-0042 RM-2040"

cmake -S "$here/client" -B "$work/client" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" >"$work/client.log" ||
  { cat "$work/client.log"; fail "configuring the client with find_package(Tessel)"; }
cmake --build "$work/client" >>"$work/client.log" || { cat "$work/client.log"; fail "building the client"; }
got=$("$work/client/client") || fail "the find_package client failed: $got"
[ "$got" = "$expected" ] || fail "the find_package client printed \"$got\", not \"$expected\""

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
# shellcheck disable=SC2046
"$cxx" -std=c++20 "$here/client/client.cpp" -o "$work/pkgclient" $(pkg-config --cflags --libs tessel) \
  -Wl,-rpath,"$(pkg-config --variable=libdir tessel)" || fail "building the client with pkg-config"
got=$("$work/pkgclient") || fail "the pkg-config client failed: $got"
[ "$got" = "$expected" ] || fail "the pkg-config client printed \"$got\", not \"$expected\""
echo "installed prefix serves its clients: $got"
