#!/usr/bin/env bash
# Installs the build into PREFIX as a user would (cmake --install), and checks what goes
# where: the program, its data as the build copies it beside the program, the menu entry
# (desktop-file-validate says nothing of it), the icons, and the file types as a desktop
# finds them once the MIME database is updated: xdg-mime, asked as under GNOME (it then
# asks gio, which reads the database; in its generic mode it would run file, which reads
# none), knows a project written by WRITE_CARD by its name and, without one, by its
# "STOR", and each of the other files by its name. PREFIX stays for the program's start
# on an X server (program_on_xvfb.sh).
# Exits 77 (skipped) where one of the desktop tools is missing, except under CI=true.
#   install_to_prefix.sh BUILD_DIR DATA_DIR PREFIX WRITE_CARD
set -u
build=$1 data=$2 prefix=$3 write_card=$4
for tool in desktop-file-validate update-mime-database xdg-mime gio; do
  if ! command -v "$tool" >/dev/null; then
    [ "${CI:-}" = true ] && { echo "$tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
    echo "SKIPPED: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bad=0
fail() { echo "$*"; bad=1; }

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }

# The program, and in share/orvelle what the build copies beside the program: data/ as it
# is (data/desktop is the desktop's), with the sRGB profile the build writes.
[ -x "$prefix/bin/orvelle" ] || fail "no bin/orvelle"
diff -rq --exclude=desktop --exclude=icc "$data" "$prefix/share/orvelle" || fail "share/orvelle is not data/"
cmp -s "$build/app/icc/sRGB.icc" "$prefix/share/orvelle/icc/sRGB.icc" || fail "no icc/sRGB.icc as the build wrote it"

# The menu entry, clean.
entry=$prefix/share/applications/orvelle.desktop
[ -f "$entry" ] || fail "no share/applications/orvelle.desktop"
said=$(desktop-file-validate "$entry" 2>&1)
[ -z "$said" ] || fail "desktop-file-validate: $said"
for line in 'Exec=orvelle %f' 'Icon=orvelle' 'Categories=Graphics;Photography;' 'MimeType=application/x-orvelle-project;'; do
  grep -qxF "$line" "$entry" || fail "orvelle.desktop has no line $line"
done

# The icon at each size of the hicolor theme, a PNG of that size.
for n in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${n}x${n}/apps/orvelle.png
  file -b "$icon" 2>/dev/null | grep -q "PNG image data, $n x $n," || fail "no $n x $n icon: $(file -b "$icon" 2>&1)"
done

# The file types.
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export XDG_DATA_DIRS=$prefix/share:/usr/share XDG_CURRENT_DESKTOP=GNOME
mkdir -p "$HOME"
update-mime-database "$prefix/share/mime" || fail "update-mime-database failed"
"$write_card" "$work/card.ort" || fail "the card was not written"
cp "$work/card.ort" "$work/card"
shared=$prefix/share/orvelle
while IFS='|' read -r file type; do
  got=$(xdg-mime query filetype "$file" 2>&1)
  [ "$got" = "$type" ] || fail "xdg-mime gives $got for ${file#"$work/"}, not $type"
done <<EOF
$work/card.ort|application/x-orvelle-project
$work/card|application/x-orvelle-project
$shared/objects/badge.oro|application/x-orvelle-object
$shared/styles/Frames/White mat.vls|application/x-orvelle-style
$shared/textfx/Ocean.tfx|application/x-orvelle-text-effect
$shared/gradients/Gold.vlg|application/x-orvelle-gradient
EOF
[ $bad = 0 ] && echo "installed under $prefix as it should be"
exit $bad
