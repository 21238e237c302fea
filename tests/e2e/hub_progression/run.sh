#!/usr/bin/env bash
# The hub's progression pages through the real executable, with the MCP SDK
# client the development server's end-to-end test installs from its lock file.
# Usage: bash tests/e2e/hub_progression/run.sh <path to halcyonwarde>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mcp="$here/../mcp"
. "$here/../npm_client.sh"
hw_npm_client "$mcp" @modelcontextprotocol/sdk
exec node "$here/progression.mjs" "$(realpath "$1")"
