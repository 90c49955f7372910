#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the benchmarks use.
# Idempotent: packages already present are left alone, and apt is only asked when one is missing.
set -euo pipefail

packages=(
  # toolchain and test frameworks
  build-essential cmake ninja-build pkg-config git ccache python3 clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  # XML, compression, image codecs, colour management
  libpugixml-dev zlib1g-dev
  libjpeg62-turbo-dev libturbojpeg0-dev libjpeg-turbo-progs libpng-dev libtiff-dev libgif-dev libwebp-dev
  libopenjp2-7-dev libopenjp2-tools liblcms2-dev liblcms2-utils libgs-common libexiv2-dev
  # text
  libfreetype-dev libfontconfig-dev libharfbuzz-dev libfribidi-dev fonts-dejavu-core fonts-liberation2
  # database
  libsqlite3-dev
  # Qt 6 for the windows and dialogs
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  # the SVG pictures the panels draw from their resources
  qt6-svg-dev
  # headless windows and the peers the benchmarks compare against
  xvfb xauth xclip x11-utils libcairo2-dev libpango1.0-dev libvips-tools
  # PDF tools that read back what printing to a PDF file wrote
  poppler-utils
  # printing: the print system's headers, and a CUPS server with a PDF printer, its IPP
  # client and Ghostscript for the print tests (which also reads back the PostScript export)
  libcups2-dev cups printer-driver-cups-pdf cups-ipp-utils ghostscript
  # what the export tests read the written pictures' headers and colour spaces with
  libimage-exiftool-perl libtiff-tools imagemagick
  # a second EMF and WMF writer, for the tests only: the same scenes through other hands
  libuemf-dev
  # what the install test asks of the desktop: the menu entry's check, the MIME database
  # and the type a file manager sees (xdg-mime through gio)
  desktop-file-utils xdg-utils shared-mime-info libglib2.0-bin
  # real pictures for the first-session walk's photo folder
  gnome-backgrounds
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
