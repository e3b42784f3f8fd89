#!/usr/bin/env bash
# Installs the Debian packages and the page's npm packages that the build, the program and the
# tests need, skipping what is already there, so that `make run` and `make test` work on a new machine.
set -euo pipefail

# The page names day types and personas with emoji: without a colour emoji font they show as boxes.
# The browser tests check the page's text with both DejaVu and URW (Nimbus Sans) faces.
packages=(
  build-essential cmake ninja-build pkg-config clang-format clang-tidy-22
  libsqlite3-dev nlohmann-json3-dev libicu-dev libcurl4-openssl-dev libssl-dev
  libbrotli-dev brotli
  libxcb1-dev libxcb-ewmh-dev libxcb-screensaver0-dev libxcb-randr0-dev libxcb-res0-dev
  libglib2.0-dev libgtk-3-dev libwebkit2gtk-4.1-dev libdbusmenu-glib-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  xvfb xdotool x11-utils dbus dbus-x11 xauth sqlite3 python3 tzdata fonts-noto-color-emoji
  fonts-dejavu-core fonts-urw-base35
  at-spi2-core python3-gi gir1.2-atspi-2.0 gir1.2-gtk-3.0
  nodejs chromium
)

# Node may come from outside Debian with its own npm; only a machine without npm gets Debian's.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

root=$(cd "$(dirname "$0")/.." && pwd)
# Again whenever the lock file changed since the last install.
lock="$root/frontend/package-lock.json"
if [[ -f "$lock" && ! "$root/frontend/node_modules/.package-lock.json" -nt "$lock" ]]; then
  (cd "$root/frontend" && npm ci --no-audit --no-fund)
fi
