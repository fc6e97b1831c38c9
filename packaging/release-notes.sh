#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian changelog and the AppStream metainfo's releases from
# CHANGELOG.md, so that a version's notes are written in one place. The
# metainfo template's line holding @RELEASES@ is replaced by the releases.
# Usage: release-notes.sh CHANGELOG.md PACKAGE MAINTAINER DEBIAN_CHANGELOG
#                         METAINFO_TEMPLATE METAINFO
set -euo pipefail
changelog=$1 package=$2 maintainer=$3 debian=$4 template=$5 metainfo=$6

heading='^## ([0-9.]+) \(([0-9]{4}-[0-9]{2}-[0-9]{2}) ([0-9]{2}:[0-9]{2}) UTC\)$'
version='' date='' time=''
item=''
debian_text='' releases=''

xml_escape() {
  local text=${1//&/&amp;}
  text=${text//</&lt;}
  printf '%s' "${text//>/&gt;}"
}

end_item() {
  if [ -n "$item" ]; then
    releases+="          <li>$(xml_escape "$item")</li>"$'\n'
  fi
  item=''
}

end_version() {
  end_item
  [ -n "$version" ] || return 0
  debian_text+=$'\n'" -- $maintainer  $(LC_ALL=C date -u -R -d "$date $time UTC")"$'\n'
  releases+=$'        </ul>\n      </description>\n    </release>\n'
}

while IFS= read -r line; do
  if [[ $line =~ $heading ]]; then
    end_version
    version=${BASH_REMATCH[1]} date=${BASH_REMATCH[2]} time=${BASH_REMATCH[3]}
    [ -z "$debian_text" ] || debian_text+=$'\n'
    debian_text+="$package ($version) unstable; urgency=medium"$'\n\n'
    releases+="    <release version=\"$version\" date=\"${date}T$time:00Z\">"$'\n'
    releases+=$'      <description>\n        <ul>\n'
  elif [ -n "$version" ] && [[ $line == '- '* ]]; then
    end_item
    item=${line#- }
    debian_text+="  * ${line#- }"$'\n'
  elif [ -n "$item" ] && [[ $line == '  '[^\ ]* ]]; then
    item+=" ${line#  }"
    debian_text+="  $line"$'\n'
  elif [ -n "$line" ] && [ -n "$version" ]; then
    echo "$changelog: not an item of version $version: $line" >&2
    exit 1
  fi
done <"$changelog"
end_version
[ -n "$debian_text" ] || { echo "$changelog: no version" >&2; exit 1; }

printf '%s' "$debian_text" >"$debian"
while IFS= read -r line; do
  if [[ $line == *@RELEASES@* ]]; then
    printf '%s' "$releases"
  else
    printf '%s\n' "$line"
  fi
done <"$template" >"$metainfo"
