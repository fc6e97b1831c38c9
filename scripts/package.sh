#!/usr/bin/env bash
# Builds Tarnwell in Release in build-package/ and makes its Debian package
# there, build-package/tarnwell_<version>_<arch>.deb, then checks it with
# lintian. Install it with: sudo apt-get install ./build-package/tarnwell_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh lintian

# Debian's hardening flags, as its own packages are built with. Only what the
# package holds is built: cpack's install step then skips the tests and
# benchmarks.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
bash scripts/build.sh build-package Release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" -- tarnwell tarnwell_manpage
rm -f build-package/tarnwell_*.deb
(cd build-package && cpack -G DEB)

deb=$(ls build-package/tarnwell_*.deb)
dpkg-deb --info "$deb"
# Two tags are known and left: the project has chosen no licence yet, so
# there is no copyright file to ship, and it keeps no release notes for a
# changelog. Any other remark fails the build.
lintian --info --fail-on warning --suppress-tags no-copyright-file,no-changelog "$deb"
echo "Built $deb"
