#!/usr/bin/env bash
# Installs the end-to-end tests' npm clients from their lock files, once,
# before the tests that use them start (CTest's fixture hw_npm_clients), so
# a slow registry is never counted against a test's own waits. Without npm
# there is nothing to install; the tests that need it skip or fail there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if ! command -v npm >/dev/null 2>&1; then
  echo "npm missing: no client installed"
  exit 0
fi
. "$here/npm_client.sh"
hw_npm_client "$here/mcp" @modelcontextprotocol/sdk
hw_npm_client "$here/lan" ws
echo "npm clients ready"
