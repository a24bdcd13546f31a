#!/usr/bin/env bash
# Installs what building and testing need on Debian 12: only what is missing,
# so a second run is quick. Works as root or through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libcurl4-openssl-dev nlohmann-json3-dev libbrotli-dev libgtest-dev
  vorbis-tools
  chromium xvfb xauth xdotool x11-utils imagemagick
  dbus-x11 dbus-daemon dbus-session-bus-common fonts-dejavu-core curl
  # The default theme's interface font: without it the engine tries every
  # family of the theme's list in turn, for each new size and weight.
  fonts-cantarell
  # A small CJK font: the Chinese toasts and tray labels have no glyphs in
  # the fonts above, and a fresh system draws them as boxes.
  fonts-wqy-microhei
  openbox trayer
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v node >/dev/null || missing+=(nodejs npm)

if ((${#missing[@]})); then
  sudo=()
  [ "$(id -u)" = 0 ] || sudo=(sudo)
  echo "setup: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages: again only when the lockfile is newer than the last install.
stamp=node_modules/.norv-installed
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ] || [ package.json -nt "$stamp" ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
  touch "$stamp"
fi
