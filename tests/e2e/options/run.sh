#!/usr/bin/env bash
# The OPTIONS journeys through the real executable, with the MCP SDK client the
# development server's end-to-end test installs from its lock file.
# Usage: bash tests/e2e/options/run.sh <path to halcyonwarde> <script> [its arguments]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mcp="$here/../mcp"
. "$here/../npm_client.sh"
hw_npm_client "$mcp" @modelcontextprotocol/sdk
game="$(realpath "$1")"
script="$2"
shift 2
exec node "$here/$script" "$game" "$@"
