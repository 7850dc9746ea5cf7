#!/usr/bin/env bash
# Installs the outside readers that the tests read exported files with (tests/readers: the
# MaterialX library and a USD reader, WebAssembly builds run in node), from the committed
# package-lock.json. Quick when they are installed already.
set -euo pipefail
cd "$(dirname "$0")/../tests/readers"
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "Installing: nodejs npm"
  ../../scripts/apt-get.sh update -qq
  ../../scripts/apt-get.sh install -y -qq --no-install-recommends nodejs npm
fi
stamp=node_modules/.installed-package-lock.json
if ! cmp -s package-lock.json "$stamp" 2>/dev/null; then
  echo "Installing the outside readers (tests/readers)"
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json "$stamp"
fi
