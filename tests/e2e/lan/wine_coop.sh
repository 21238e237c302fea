#!/usr/bin/env bash
# The Windows host and Linux guest co-op journey, with the MCP SDK client the
# development server's end-to-end test installs from its lock file.
# Usage: bash tests/e2e/lan/wine_coop.sh <path to halcyonwarde> <path to halcyonwarde.exe>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mcp="$here/../mcp"
. "$here/../npm_client.sh"
hw_npm_client "$mcp" @modelcontextprotocol/sdk
exec node "$here/wine_coop.mjs" "$(realpath "$1")" "$(realpath "$2")"
