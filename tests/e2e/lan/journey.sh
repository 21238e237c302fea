#!/usr/bin/env bash
# The LAN journey through two real executables, with the MCP SDK client the
# development server's end-to-end test installs from its lock file.
# Usage: bash tests/e2e/lan/journey.sh <path to halcyonwarde>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mcp="$here/../mcp"
. "$here/../npm_client.sh"
hw_npm_client "$mcp" @modelcontextprotocol/sdk
exec node "$here/journey.mjs" "$(realpath "$1")"
