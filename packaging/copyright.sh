#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the package's machine-readable copyright file (Debian copyright
# format 1.0) from LICENSE, so that the licence's text is kept once.
# Usage: copyright.sh LICENSE CONTACT OUTPUT
set -euo pipefail
license=$1 contact=$2 output=$3

holder=$(sed -n 's/^Copyright (c) //p' "$license")
[ -n "$holder" ] || { echo "$license: no 'Copyright (c)' line" >&2; exit 1; }
{
  cat <<END
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Tarnwell
Upstream-Contact: $contact

Files: *
Copyright: $holder
License: MIT
Comment: The icons, in src/res/images, are the project's own work. No font
 or other third-party work is bundled.

License: MIT
END
  # The licence's text after its title and copyright line, as an indented
  # paragraph whose empty lines are a lone dot.
  sed -n '/^Permission/,$p' "$license" | sed -e 's/^$/./' -e 's/^/ /'
} >"$output"
