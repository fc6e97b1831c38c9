#!/usr/bin/env bash
# Checks the Debian package that cpack made in DIR: its name, its fields, a
# Depends computed from the binary's libraries, exactly the installed files,
# the program's version, a manual page telling of every option, and a desktop
# entry that desktop-file-validate passes without a remark.
# Usage: check-package.sh DIR VERSION
set -euo pipefail
dir=$1 version=$2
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

expected_files='./usr/bin/tarnwell
./usr/share/applications/tarnwell.desktop
./usr/share/icons/hicolor/scalable/apps/tarnwell.svg
./usr/share/man/man1/tarnwell.1.gz'
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$files" = "$expected_files" ] || fail "the package holds:"$'\n'"$files"

contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
program=$contents/usr/bin/tarnwell
file "$program" | grep -q ', stripped' || fail "the binary is not stripped"

# The packaged program is the project's version, and its manual page tells
# of every option that its help lists.
[ "$("$program" --version)" = "tarnwell $version" ] || fail "--version says: $("$program" --version)"
manual=$(gzip -dc "$contents/usr/share/man/man1/tarnwell.1.gz" | sed 's/\\-/-/g')
for option in $({ "$program" --help; "$program" --print --help; } | grep -Eo -- '--[a-z-]+' | sort -u); do
  grep -qF -- "$option" <<<"$manual" || fail "the manual page lacks $option"
done

desktop=$contents/usr/share/applications/tarnwell.desktop
remarks=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$remarks" ] || fail "desktop-file-validate: $remarks"
grep -qx 'MimeType=text/x-log;' "$desktop" || fail "the desktop entry claims more than logs: $(grep MimeType "$desktop")"

exit $status
