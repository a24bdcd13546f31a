#!/usr/bin/env bash
# Installs what building and testing need on Debian 12: only what is missing,
# so a second run is quick and says that nothing is missing. Says what it
# installs and shows apt's own progress. Works as root or through sudo.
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
  # A Wayland compositor with a headless backend, for the layer that runs
  # the shell in a Wayland session.
  weston
  # The real-window tests' folder that never takes data, as a hung mount.
  libfuse3-dev
  # The install test's checks of the desktop entry and the metainfo.
  desktop-file-utils appstream
  # The style checks of the C++.
  clang-format clang-tidy
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v node >/dev/null || missing+=(nodejs npm)

if ((${#missing[@]})); then
  sudo=()
  [ "$(id -u)" = 0 ] || sudo=(sudo)
  echo "setup: installing ${#missing[@]} missing Debian packages: ${missing[*]}"
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends -o Dpkg::Use-Pty=0 "${missing[@]}"
else
  echo "setup: nothing missing: the ${#APT_PACKAGES[@]} Debian packages and Node.js are installed"
fi

# npm packages: again only when the lockfile is newer than the last install.
# npm 11 runs a dependency's install script only where package.json's
# allowScripts names it: esbuild's puts its native program in place of the
# launcher script (the lockfile fixes its version; it keeps no download
# address, so the approval is by name).
stamp=node_modules/.norv-installed
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ] || [ package.json -nt "$stamp" ]; then
  echo "setup: installing the npm packages of package-lock.json into node_modules"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
  touch "$stamp"
else
  echo "setup: nothing missing: the npm packages of package-lock.json are installed"
fi
