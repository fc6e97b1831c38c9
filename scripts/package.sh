#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Tarnwell in Release in build-package/ and makes its Debian package
# there, build-package/tarnwell_<version>_<arch>.deb, then checks it with
# lintian. Install it with: sudo apt-get install ./build-package/tarnwell_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

# Debian's hardening flags, as its own packages are built with. Only what the
# package holds is built: cpack's install step then skips the tests and
# benchmarks.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
bash scripts/build.sh build-package Release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" -- tarnwell tarnwell_data
rm -f build-package/tarnwell_*.deb
(cd build-package && cpack -G DEB)

deb=$(ls build-package/tarnwell_*.deb)
dpkg-deb --info "$deb"
# Any warning or error fails the build; informational tags are shown too, so
# that a new one is seen.
lintian --display-info --info --fail-on warning "$deb"
echo "Built $deb"
