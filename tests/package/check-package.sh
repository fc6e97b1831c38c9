#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the Debian package that cpack made in DIR: its name, its fields, a
# Depends computed from the binary's libraries, exactly the installed files,
# no maintainer script, the program's version, a manual page telling of every
# option, a desktop entry that desktop-file-validate passes without a remark,
# the licence of SOURCE/LICENSE in a machine-readable copyright file, a
# changelog of the version, the icon's sizes, shell completions offering the
# options of the help, AppStream metainfo that appstreamcli passes, and
# lintian without a warning or error.
# Usage: check-package.sh DIR VERSION SOURCE
set -euo pipefail
dir=$1 version=$2 source=$3
deb=$dir/tarnwell_${version}_$(dpkg --print-architecture).deb
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

[ -f "$deb" ] || { echo "FAIL: no $deb" >&2; exit 1; }

expect_field() {
  local actual
  actual=$(dpkg-deb -f "$deb" "$1")
  [ "$actual" = "$2" ] || fail "$1 is '$actual', expected '$2'"
}
expect_field Package tarnwell
expect_field Version "$version"
expect_field Section utils
expect_field Recommends qt6-translations-l10n
dpkg-deb -f "$deb" Maintainer | grep -Eq '^[^<]+ <[^@>]+@[^>]+>$' || fail "Maintainer is no 'name <address>'"

# dpkg-shlibdeps writes each linked library's package with its lowest
# version. The SVG plugins, which draw every button's icon, are loaded at run
# time, so their package is declared.
depends=$(dpkg-deb -f "$deb" Depends | sed 's/, /\n/g')
has_dependency() {
  awk -v package="$1" -v versioned="$2" \
    '$1 == package && (!versioned || $2 == "(>=") { found = 1 } END { exit !found }' <<<"$depends"
}
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  has_dependency "$package" 1 || fail "Depends lacks a computed $package: $depends"
done
has_dependency libqt6svg6 0 || fail "Depends lacks libqt6svg6: $depends"

icon_sizes='16 24 32 48 64 128 256'
expected_files=$(
  sort <<END
./usr/bin/tarnwell
./usr/libexec/tarnwell/tarnwell-window
./usr/share/applications/tarnwell.desktop
./usr/share/bash-completion/completions/tarnwell
./usr/share/doc/tarnwell/changelog.gz
./usr/share/doc/tarnwell/copyright
./usr/share/icons/hicolor/scalable/apps/tarnwell.svg
$(for size in $icon_sizes; do echo "./usr/share/icons/hicolor/${size}x$size/apps/tarnwell.png"; done)
./usr/share/man/man1/tarnwell.1.gz
./usr/share/metainfo/io.github.tarnwell.Tarnwell.metainfo.xml
./usr/share/zsh/vendor-completions/_tarnwell
END
)
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$files" = "$expected_files" ] || fail "the package holds:"$'\n'"$files"

# The icon cache is refreshed by the hicolor theme's trigger on
# /usr/share/icons: the package needs no script of its own.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed -n 's|^\./||p' | grep . | sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "the control archive holds: $control"

contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
program=$contents/usr/bin/tarnwell
for binary in "$program" "$contents/usr/libexec/tarnwell/tarnwell-window"; do
  file "$binary" | grep -q ', stripped' || fail "$binary is not stripped"
done

# The packaged program is the project's version, and its manual page tells
# of every option that its help lists.
[ "$("$program" --version)" = "tarnwell $version" ] || fail "--version says: $("$program" --version)"
manual=$(gzip -dc "$contents/usr/share/man/man1/tarnwell.1.gz" | sed 's/\\-/-/g')
help_options() {
  "$program" "$@" --help | grep -Eo -- '--[a-z-]+' | sort -u
}
viewer_options=$(help_options)
print_options=$(help_options --print)
for option in $viewer_options $print_options; do
  grep -qF -- "$option" <<<"$manual" || fail "the manual page lacks $option"
done

desktop=$contents/usr/share/applications/tarnwell.desktop
remarks=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$remarks" ] || fail "desktop-file-validate: $remarks"
# Offered for logs, rotated logs and unsuffixed text; never made a default.
grep -qx 'MimeType=text/x-log;text/plain;application/gzip;' "$desktop" \
  || fail "the desktop entry claims other types: $(grep MimeType "$desktop")"
if find "$contents" -name '*mimeapps.list' | grep -q .; then fail "the package sets default applications"; fi

# The licence: LICENSE is MIT's, and the copyright file names it in Debian's
# machine-readable format, with LICENSE's text.
[ "$(head -1 "$source/LICENSE")" = "MIT License" ] || fail "LICENSE is not MIT's"
copyright=$contents/usr/share/doc/tarnwell/copyright
[ "$(head -1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] \
  || fail "the copyright file is not in the machine-readable format"
grep -qx 'Files: \*' "$copyright" && [ "$(grep -c '^License: MIT$' "$copyright")" = 2 ] \
  || fail "the copyright file does not name MIT for every file, with its text"
[ "$(awk 'BEGIN { RS = "" } /^License: MIT\n/' "$copyright" | sed '1d; s/^ //; s/^\.$//')" \
  = "$(sed -n '/^Permission/,$p' "$source/LICENSE")" ] || fail "the copyright file's licence text is not LICENSE's"
# Every source and script file names its licence in its first lines.
unmarked=$(cd "$source" && find src tests bench scripts packaging .ci CMakeLists.txt -type f \
  \( -name '*.h' -o -name '*.cpp' -o -name '*.sh' -o -name '*.py' -o -name '*.cmake' -o -name CMakeLists.txt \
     -o -path .ci/run \) -exec sh -c 'head -3 "$1" | grep -q "SPDX-License-Identifier: MIT" || echo "$1"' sh {} \;)
[ -z "$unmarked" ] || fail "no SPDX licence line in: $unmarked"

# The changelog is Debian's, its latest entry this version.
changelog=$contents/changelog
gzip -dc "$contents/usr/share/doc/tarnwell/changelog.gz" >"$changelog" || fail "changelog.gz does not gunzip"
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] \
  || fail "the changelog's latest version is not $version: $(head -1 "$changelog")"
grep -q '^  \* ' "$changelog" || fail "the changelog names no change"

for size in $icon_sizes; do
  png=$contents/usr/share/icons/hicolor/${size}x$size/apps/tarnwell.png
  file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png: $(file -b "$png")"
done

# The bash completion offers each option of the help, those of printing once
# --print is given; nothing after --filter; logs where there are some, and
# any file where there is none.
bash_completion=$contents/usr/share/bash-completion/completions/tarnwell
logs=$contents/logs
mkdir "$logs" "$logs/old"
complete_words() {
  cd "$logs"
  bash -c 'source /usr/share/bash-completion/bash_completion
           source "$1"
           shift
           COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMP_LINE="$*" COMP_POINT=${#COMP_LINE}
           _tarnwell
           printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$bash_completion" tarnwell "$@"
}
expect_completion() {
  local expected=$1 actual
  shift
  actual=$(complete_words "$@")
  [ "$actual" = "$expected" ] || fail "completing 'tarnwell $*' offers:"$'\n'"$actual"
}
expect_completion "$viewer_options" --
expect_completion "$(grep -vx -- --print <<<"$print_options")" --print --
expect_completion '' --print --filter ''
touch "$logs/"{app.log,app.log.1,app.log.2.gz,notes.txt}
expect_completion $'app.log\napp.log.1\napp.log.2.gz\nold' ''
rm "$logs/"app.log*
expect_completion $'notes.txt\nold' --print ''

zsh_completion=$contents/usr/share/zsh/vendor-completions/_tarnwell
[ "$(head -1 "$zsh_completion")" = '#compdef tarnwell' ] || fail "the zsh completion is not declared for tarnwell"
zsh -n "$zsh_completion" || fail "the zsh completion does not parse"

# The metainfo passes appstreamcli, lists this version's release and launches
# the packaged desktop entry.
metainfo=$contents/usr/share/metainfo/io.github.tarnwell.Tarnwell.metainfo.xml
validation=$(appstreamcli validate --no-net "$metainfo") || fail "appstreamcli validate: $validation"
grep -q "<release version=\"$version\" date=" "$metainfo" || fail "the metainfo lacks the release $version"
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ -f "$contents/usr/share/applications/$launchable" ] || fail "the metainfo launches '$launchable', which is not packaged"

# lintian at its default level shows errors and warnings only, on standard
# output; standard error has its own notices, such as running as root.
remarks=$(lintian "$deb") || fail "lintian failed"
[ -z "$remarks" ] || fail "lintian: $remarks"

exit $status
