#!/usr/bin/env bash
# Installs the Debian packages the board and its tests need, only those missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libcrypt-dev libgtest-dev libgmock-dev libbenchmark-dev
          libtelnet-dev zlib1g-dev bible-kjv telnet python3 python3-pexpect lrzsz socat zip unzip
          ckermit arc libssh-dev openssh-client libwebsockets-dev
          chromium fonts-dejavu-core)
# The benchmarks compare the text search with ripgrep; only they need it.
if [ "${1:-}" = bench ]; then packages+=(ripgrep); fi
# The fuzz targets need clang with libFuzzer (16: the first to build our source_location).
if [ "${1:-}" = fuzz ]; then packages+=(clang-16 libclang-rt-16-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The browser test drives chromium with puppeteer-core from the npm registry (npm
# from Debian unless the machine has a node of its own).
if ! command -v npm >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends nodejs npm
fi
browser=$(cd "$(dirname "$0")/.." && pwd)/gateway/tests/browser
if [ ! -d "$browser/node_modules/puppeteer-core" ]; then
  (cd "$browser" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
fi
