#!/usr/bin/env bash
# Installs the build into a temporary prefix with `cmake --install`, moves the prefix away
# from where it was installed, and checks it as a desktop and a shell see it:
# - the file list, icon sizes, the scalable icon;
# - desktop-file-validate, appstreamcli validate (no network), update-mime-database, and
#   which type Qt's MIME database gives a shape document and a plain XML file;
# - both manual pages through `man -l`, with groff's warnings;
# - the bash completion, loaded by bash-completion from the prefix as for any command;
# - `turnel4-cli new` and `turnel4 --screenshot` run from the prefix while the build and
#   source folders are hidden (a private mount namespace puts an empty folder over them),
#   writing nothing into the prefix and the settings into the user's data folder.
# usage: install_test.sh BUILD_DIR SOURCE_DIR APP_ID MIME_TYPE MIME_PROBE
set -euo pipefail

build=$(cd "$1" && pwd -P)
source=$(cd "$2" && pwd -P)
app_id=$3
mime_type=$4
probe=$(cd "$(dirname "$5")" && pwd -P)/$(basename "$5")

work=$(mktemp -d "${TMPDIR:-/tmp}/turnel4-install.XXXXXX")
work=$(cd "$work" && pwd -P)
trap 'rm -rf "$work"' EXIT
case "$work/" in
  "$build"/* | "$source"/*) echo "FAIL: the temporary folder $work lies inside the tree" >&2; exit 1 ;;
esac

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
step() { echo "== [${SECONDS}s] $*"; }

# --- Install, then move the prefix --------------------------------------------------------
step "cmake --install"
cmake --install "$build" --prefix "$work/staged" >"$work/install.log" ||
  { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }
mv "$work/staged" "$work/prefix"
p=$work/prefix

step "file list"
expected=(
  bin/turnel4
  bin/turnel4-cli
  "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml"
  "share/mime/packages/$app_id.xml"
  share/man/man1/turnel4.1.gz
  share/man/man1/turnel4-cli.1.gz
  share/bash-completion/completions/turnel4-cli
  share/doc/turnel4/copyright
  share/doc/turnel4/changelog.gz
)
mime_icon=${mime_type//\//-}
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png"
             "share/icons/hicolor/${size}x${size}/mimetypes/$mime_icon.png")
done
expected+=("share/icons/hicolor/scalable/apps/$app_id.svg"
           "share/icons/hicolor/scalable/mimetypes/$mime_icon.svg")
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$p" && find . ! -type d | sed 's|^\./||' | sort) ||
  fail "the installed files differ from the list above (< expected, > installed)"
for prog in turnel4 turnel4-cli; do
  [ -x "$p/bin/$prog" ] || fail "bin/$prog is not executable"
done

step "icons"
# The PNG signature, and width and height from its header (bytes 16..23, big-endian).
png_size() {
  local b
  b=($(od -An -tu1 -N24 "$1"))
  [ "${b[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || { echo "not-a-PNG"; return; }
  echo "$((b[16] << 24 | b[17] << 16 | b[18] << 8 | b[19]))x$((b[20] << 24 | b[21] << 16 | b[22] << 8 | b[23]))"
}
for f in "$p"/share/icons/hicolor/*x*/*/*.png; do
  dir=${f%/*/*}
  dir=${dir##*/}
  size=$(png_size "$f")
  [ "$size" = "$dir" ] || fail "$f is $size, not $dir"
done
xmllint --noout "$p/share/icons/hicolor/scalable/apps/$app_id.svg" || fail "the SVG icon is not well-formed"
grep -q '<svg xmlns="http://www.w3.org/2000/svg"' "$p/share/icons/hicolor/scalable/apps/$app_id.svg" ||
  fail "the SVG icon has no svg root"

# --- Validators -----------------------------------------------------------------------------
step "desktop-file-validate"
desktop=$p/share/applications/$app_id.desktop
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
  fail "desktop-file-validate: $out"
fi
grep -qx 'Exec=turnel4 %f' "$desktop" || fail "the desktop entry does not start turnel4 %f"
grep -qx 'Categories=Graphics;3DGraphics;' "$desktop" || fail "the desktop entry's categories"
grep -q "^MimeType=.*$mime_type;" "$desktop" || fail "the desktop entry does not open $mime_type"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry's icon is not $app_id"

step "appstreamcli validate"
appstreamcli validate --no-net --strict "$p/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate"

step "shared MIME database"
if ! out=$(PKGSYSTEM_ENABLE_FSYNC=0 XDG_DATA_DIRS="$p/share:/usr/share" update-mime-database "$p/share/mime" 2>&1) ||
   [ -n "$out" ]; then
  fail "update-mime-database: $out"
fi
[ -f "$p/share/mime/$mime_type.xml" ] || fail "update-mime-database made no entry for $mime_type"
# Each folder of the database is searched on its own, so the type is checked where the
# package puts it: in the system's database, beside the type of plain XML.
mkdir -p "$work/mime-home" "$work/types" "$work/mimedb/mime/packages"
cp /usr/share/mime/packages/*.xml "$p/share/mime/packages/$app_id.xml" "$work/mimedb/mime/packages/"
PKGSYSTEM_ENABLE_FSYNC=0 XDG_DATA_DIRS="$work/mimedb" update-mime-database "$work/mimedb/mime" ||
  fail "update-mime-database on the system's types and ours"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<catalog>\r\n  <item/>\r\n</catalog>\r\n' \
  >"$work/types/plain.xml"
cp "$source/tests/data/xml/small_plane.xml" "$work/types/shape.xml"
cp "$source/tests/data/xml/small_plane.xml" "$work/types/SHAPE.XML"
cp "$source/tests/data/xml/bad_version.xml" "$work/types/other_version.xml"
cp "$source/tests/data/xml/bad_root.xml" "$work/types/other_root.xml"
want=("shape.xml $mime_type" "SHAPE.XML $mime_type" "plain.xml application/xml"
      "other_version.xml application/xml" "other_root.xml application/xml")
got=$(cd "$work/types" && XDG_DATA_HOME="$work/mime-home" XDG_DATA_DIRS="$work/mimedb" \
  QT_QPA_PLATFORM=offscreen "$probe" shape.xml SHAPE.XML plain.xml other_version.xml other_root.xml) ||
  fail "the MIME probe failed"
diff <(printf '%s\n' "${want[@]}") \
  <(paste -d' ' <(printf '%s\n' shape.xml SHAPE.XML plain.xml other_version.xml other_root.xml) \
                <(printf '%s\n' "$got")) ||
  fail "MIME types of the shape documents and plain XML (< expected, > found)"

# --- Manual pages ---------------------------------------------------------------------------
step "man -l"
for prog in turnel4 turnel4-cli; do
  page=$p/share/man/man1/$prog.1.gz
  # As lintian reads a page: every groff warning is printed.
  if ! text=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" \
       2>"$work/man.err" | col -b) || [ -s "$work/man.err" ]; then
    fail "man --warnings -l $prog.1: $(cat "$work/man.err")"
  fi
  for heading in NAME SYNOPSIS DESCRIPTION; do
    grep -q "^$heading" <<<"$text" || fail "$prog.1 has no $heading"
  done
  # The page holds every option of the help it was made from.
  for word in $(grep -o -- '--[a-z][a-z-]*' "$build/dist/$prog.help" | sort -u); do
    grep -q -- "$word" <<<"$text" || fail "$prog.1 does not name $word"
  done
  if [ "$prog" = turnel4-cli ]; then
    for cmd in new convert info texture apply check; do
      grep -Eq "^ +$cmd( |$)" <<<"$text" || fail "turnel4-cli.1 has no entry for $cmd"
    done
    grep -q '^EXIT STATUS' <<<"$text" || fail "turnel4-cli.1 has no EXIT STATUS"
  fi
done

# --- Bash completion ------------------------------------------------------------------------
step "bash completion"
mkdir -p "$work/complete"
touch "$work/complete/"{vase.xml,vase.tga,photo.JPG,notes.doc,mesh.obj}
completion=$(cd "$work/complete" && PATH="$p/bin:$PATH" XDG_DATA_DIRS="$p/share:/usr/share" \
  BASH_COMPLETION_USER_DIR="$work/no-user-completions" bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion turnel4-cli || { echo "not loaded"; exit 1; }
    complete -p turnel4-cli
    # Completes the last word of the line given as arguments.
    try() {
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      COMPREPLY=()
      _turnel4_cli turnel4-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      local IFS=" " sorted
      mapfile -t sorted < <(printf "%s\n" "${COMPREPLY[@]}" | sort)
      echo "$* =>${sorted[*]:+ ${sorted[*]}}"
    }
    try turnel4-cli ""
    try turnel4-cli co
    try turnel4-cli --ty
    try turnel4-cli --type ""
    try turnel4-cli new ""
    try turnel4-cli --set "File\ O"
    try turnel4-cli --set Gauss
    try turnel4-cli convert ""
    try turnel4-cli convert vase.xml ""
    try turnel4-cli --defaults info ""
    try turnel4-cli texture vase.xml ""
  ') || fail "bash completion: $completion"
want_completion="complete -F _turnel4_cli turnel4-cli
turnel4-cli  => apply check convert info new texture
turnel4-cli co => convert
turnel4-cli --ty => --type
turnel4-cli --type  => auto cylinder plane sphere torus
turnel4-cli new  => cylinder plane sphere torus
turnel4-cli --set File\\ O => File\\ OverWrite=
turnel4-cli --set Gauss => GaussRadius=
turnel4-cli convert  => mesh.obj photo.JPG vase.tga vase.xml
turnel4-cli convert vase.xml  => mesh.obj vase.tga vase.xml
turnel4-cli --defaults info  => mesh.obj photo.JPG vase.tga vase.xml
turnel4-cli texture vase.xml  =>"
diff <(echo "$want_completion") <(echo "$completion") || fail "bash completion (< expected, > found)"

# --- Running the installed copy -------------------------------------------------------------
step "run from the moved prefix, build and source folders hidden"
mkdir -p "$work/run" "$work/home" "$work/data" "$work/config" "$work/cache"
before=$(cd "$p" && find . -printf '%p %s %T@\n' | sort)
run_env=(env HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
         XDG_CACHE_HOME="$work/cache" ASAN_OPTIONS=detect_leaks=0)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  run_env+=(QT_QPA_PLATFORM=offscreen)
fi
hidden=
for how in "unshare --mount" "unshare --mount --map-root-user"; do
  if $how true 2>/dev/null; then
    hidden=$how
    break
  fi
done
{
  echo 'set -e'
  echo "cd '$work/run'"
  if [ -n "$hidden" ]; then
    echo "mount -t tmpfs -o ro,size=4k none '$build'"
    echo "mount -t tmpfs -o ro,size=4k none '$source'"
    echo "[ -z \"\$(ls -A '$build')\" ] || { echo 'the build folder is still visible'; exit 1; }"
  else
    # Without mount namespaces the build folder stays where it is: the programs still run
    # from the moved prefix only.
    echo "note: no mount namespace here, so the build folder stays visible" >&2
  fi
  echo "if ldd '$p/bin/turnel4' '$p/bin/turnel4-cli' | grep -q 'not found'; then"
  echo "  ldd '$p/bin/turnel4' '$p/bin/turnel4-cli'; exit 1"
  echo "fi"
  echo "'$p/bin/turnel4-cli' new sphere 32x32 '$work/run/sphere.xml' --defaults"
  echo "'$p/bin/turnel4' --screenshot '$work/run/shot.png' '$work/run/sphere.xml'"
} >"$work/run.sh"
"${run_env[@]}" $hidden bash "$work/run.sh" >"$work/run.log" 2>&1 ||
  fail "running the installed programs: $(cat "$work/run.log")"
head -2 "$work/run/sphere.xml" | grep -q 'ORVAE PROJECT Object DATA Ver1.0' ||
  fail "turnel4-cli new wrote no shape document"
if [ -f "$work/run/shot.png" ]; then
  size=$(png_size "$work/run/shot.png")
  [ "${size%x*}" -ge 320 ] && [ "${size#*x}" -ge 240 ] || fail "the screenshot is only $size"
else
  fail "turnel4 --screenshot wrote no picture"
fi
[ -f "$work/data/ORVAE PROJECT/turnel4/Setup.ini" ] ||
  fail "the window wrote no settings into XDG_DATA_HOME"
after=$(cd "$p" && find . -printf '%p %s %T@\n' | sort)
diff <(echo "$before") <(echo "$after") || fail "the programs wrote into the prefix (< before, > after)"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install: all checks passed"
