#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build, run and test; skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qtbase5-dev qtbase5-dev-tools qtbase5-private-dev libqt5svg5-dev qttools5-dev qttools5-dev-tools
  libboost-serialization-dev libboost-dev
  libprotobuf-dev protobuf-compiler
  libgc-dev zlib1g-dev libglib2.0-dev
  libqwt-qt5-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libunicorn-dev gcc-arm-none-eabi libnewlib-arm-none-eabi
  clang libclang-rt-14-dev
  xvfb xauth xdotool openbox icewm libxcb1-dev fonts-dejavu-core poppler-utils qt5-gtk-platformtheme
  qttranslations5-l10n fonts-wqy-microhei
)

# One query for all of them. A package dpkg knows not at all is missing too (dpkg-query then fails after
# listing the others).
installed=" $({ dpkg-query -W -f='${Package}=${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
  sed -n 's/=install ok installed$//p' | tr '\n' ' ') "
missing=()
for p in "${packages[@]}"; do
  if [[ "$installed" != *" $p "* ]]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
