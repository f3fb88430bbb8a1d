#!/usr/bin/env bash
# Installs every Debian package that the build, the programs and the tests need.
# Does nothing when all of them are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qtbase5-dev qtbase5-dev-tools qtdeclarative5-dev qtquickcontrols2-5-dev
  qttools5-dev qttools5-dev-tools
  qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-templates2
  qml-module-qtquick-window2 qml-module-qtquick-layouts qml-module-qtquick-dialogs
  qml-module-qtquick-shapes qml-module-qt-labs-platform qml-module-qt-labs-settings
  qml-module-qtgraphicaleffects qml-module-qttest qt5-image-formats-plugins
  libcups2-dev libcupsimage2-dev cups cups-client cups-bsd cups-filters ghostscript
  libjbig-dev jbigkit-bin libusb-1.0-0-dev libssl-dev openssl snmpd snmp
  libminizip-dev libhpdf-dev libtiff-dev libtiff-tools libjpeg-dev libjpeg-turbo-progs zlib1g-dev
  poppler-utils qpdf libxml2-utils xvfb xauth iproute2 unzip zip python3
  clang libclang-rt-14-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  dbus dbus-x11 fonts-dejavu-core
  # test fixtures: runuser tries paths as lp, the user cupsd runs its children as
  util-linux
  # USB hot-plug monitor: udev arrivals, and umockdev to feed them in tests
  libudev-dev umockdev libumockdev-dev
  # network settings: reachability of a printer on another subnet
  iputils-ping
  # scanner driver: imaging, property lists, notifications over the session bus, test peers
  libtiff-dev libpng-dev libplist-dev libdbus-1-dev dbus libjpeg-turbo-progs libtiff-tools
  # uninstaller: administrator rights, and the polkit peer of its tests
  pkexec polkitd
  # discovery tests: mDNS responders inside the test namespaces
  avahi-daemon avahi-utils python3-zeroconf
  # QML shell: Chinese text drawn by an installed font, a system tray under Xvfb
  fonts-wqy-microhei trayer
  # QML shell: tray test drives the window and reads the tray's windows
  xdotool x11-utils
  # scan pages: the save-folder dialog, and the controls it draws itself with where no widget dialog serves
  qml-module-qtquick-dialogs qml-module-qtquick-controls
  # scan pages: files and folders open in the desktop's programs through xdg-open
  # updates: the simulated device fetches firmware over verified HTTPS
  libcurl4-openssl-dev
  # updates: a downloaded package is handed to the desktop's installer
  xdg-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup-deps: missing packages: ${missing[*]}; run this script as root" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
