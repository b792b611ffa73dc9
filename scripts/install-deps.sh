#!/usr/bin/env bash
# Installs every system package the project builds, tests and runs with, on Debian 12.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache lld pkg-config git ca-certificates libtcmalloc-minimal4
  clang libclang-rt-14-dev
  libsqlite3-dev libssl-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev
  libsecp256k1-dev libwebp-dev
  libprotobuf-dev protobuf-compiler libprotoc-dev
  libgrpc++-dev protobuf-compiler-grpc
  libnghttp2-dev libcurl4-openssl-dev
  libboost1.81-dev
  nlohmann-json3-dev libicu-dev libpugixml-dev libsimdjson-dev libcli11-dev
  libjavascriptcoregtk-4.1-dev libwebkit2gtk-4.1-dev libx11-dev xvfb xauth
  xdotool x11-apps dbus-daemon shared-mime-info
  libcairo2-dev libfreetype-dev libharfbuzz-dev fonts-dejavu-core
  libpng-dev libjpeg-dev fonts-dejavu-extra fonts-noto-core fonts-noto-color-emoji
  libpoppler-glib-dev
  libxml2-dev libedit-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  node-llhttp
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us libespeak-ng-dev espeak-ng-data
  libsndfile1-dev libspeexdsp-dev librubberband-dev libsamplerate0-dev
  libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libavutil-dev
  libpulse-dev pulseaudio
)

# Node.js and npm bundle the JavaScript typesetter and highlighter. A machine that
# already has a Node.js of its own (which may conflict with Debian's npm) keeps it.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # Waits for another package run (an unattended upgrade) instead of failing.
  apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

# The JavaScript packages bundled into the app (pinned by js/package-lock.json).
# They are unpacked once per lock file into the user's cache, and js/node_modules
# links there, so that another checkout of the same lock file (a second clone, a
# CI run) does not unpack them again; where the cache cannot be written, they are
# installed into js/node_modules itself. Reinstalled only when the lock file changes.
js_dir=$(cd "$(dirname "$0")/../js" && pwd)
lock="$js_dir/package-lock.json"
install_into() {
  (cd "$1" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$lock" "$1/node_modules/.zorb-lock"
}
# Packages find each other in the folder named node_modules that holds them.
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/zorb/js
cached="$cache_root/$(sha256sum "$lock" | cut -c1-16)/node_modules"
if ! cmp -s "$lock" "$cached/.zorb-lock" 2>/dev/null && mkdir -p "$cache_root" 2>/dev/null \
   && work=$(mktemp -d "$cache_root/.install.XXXXXX" 2>/dev/null); then
  cp "$js_dir/package.json" "$lock" "$work/"
  install_into "$work"
  # Another install of the same lock file may have finished first: either is whole.
  mv -T "$work" "$(dirname "$cached")" 2>/dev/null || rm -rf "$work"
fi
if cmp -s "$lock" "$cached/.zorb-lock" 2>/dev/null; then
  if [ "$(readlink "$js_dir/node_modules" 2>/dev/null)" != "$cached" ]; then
    rm -rf "$js_dir/node_modules"
    ln -s "$cached" "$js_dir/node_modules"
  fi
elif ! cmp -s "$lock" "$js_dir/node_modules/.zorb-lock" 2>/dev/null; then
  [ -L "$js_dir/node_modules" ] && rm -f "$js_dir/node_modules"
  install_into "$js_dir"
fi
