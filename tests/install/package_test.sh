#!/usr/bin/env bash
# Checks the Debian package: its files (dpkg-deb --contents), its fields and the Depends
# that dpkg-shlibdeps found, lintian with no errors, and turnel4-cli run from the unpacked
# tree. Given a build folder, it first builds the package as `make package` does (CPack),
# into a temporary folder.
# usage: package_test.sh BUILD_DIR|DEB
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/turnel4-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
step() { echo "== [${SECONDS}s] $*"; }

if [ -f "$1" ]; then
  deb=$1
else
  build=$(cd "$1" && pwd -P)
  step "cpack"
  (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
  debs=("$work"/out/turnel4_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack made no single .deb" >&2; exit 1; }
  deb=${debs[0]}
fi
echo "${deb##*/}: $(du -h "$deb" | cut -f1)"
# The desktop's name for the program, from its desktop entry.
app_id=$(dpkg-deb --contents "$deb" | grep -o 'usr/share/applications/[^ ]*\.desktop$' |
  sed 's|.*/||; s|\.desktop$||')
[ -n "$app_id" ] || { echo "FAIL: the package has no desktop entry" >&2; exit 1; }

step "dpkg-deb --contents"
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort)
for f in usr/bin/turnel4 usr/bin/turnel4-cli \
         "usr/share/applications/$app_id.desktop" \
         "usr/share/metainfo/$app_id.metainfo.xml" \
         "usr/share/mime/packages/$app_id.xml" \
         "usr/share/icons/hicolor/48x48/apps/$app_id.png" \
         "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
         usr/share/man/man1/turnel4.1.gz usr/share/man/man1/turnel4-cli.1.gz \
         usr/share/bash-completion/completions/turnel4-cli \
         usr/share/doc/turnel4/copyright usr/share/doc/turnel4/changelog.gz; do
  grep -qx "$f" <<<"$files" || fail "the package has no $f"
done
if grep -v '^usr/' <<<"$files"; then fail "files outside /usr (above)"; fi
if dpkg-deb --contents "$deb" | awk '{ print $2 }' | grep -v '^root/root$'; then
  fail "files not owned by root (above)"
fi

step "control fields"
[ "$(dpkg-deb -f "$deb" Package)" = turnel4 ] || fail "Package is not turnel4"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6opengl6 zlib1g; do
  grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib"
done

step "lintian"
# Only errors fail; warnings and notes are printed for the reader.
lintian --fail-on error --tag-display-limit 0 --display-info "$deb" || fail "lintian reports errors"

step "run from the unpacked package"
dpkg-deb -x "$deb" "$work/root"
ASAN_OPTIONS=detect_leaks=0 "$work/root/usr/bin/turnel4-cli" new torus 16x16 "$work/torus.obj" \
  --defaults || fail "turnel4-cli new from the package"
[ -s "$work/torus.obj" ] || fail "turnel4-cli new wrote no OBJ"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package: all checks passed"
