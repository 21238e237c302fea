#!/usr/bin/env bash
# The layout walk through the real executable, with the MCP SDK client the
# development server's end-to-end test installs from its lock file.
# Usage: bash tests/e2e/layout/run.sh <path to halcyonwarde> [--only WxH@S[,WxH@S...]] [--hub] [--shots DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mcp="$here/../mcp"
. "$here/../npm_client.sh"
hw_npm_client "$mcp" @modelcontextprotocol/sdk
game="$(realpath "$1")"
shift
exec node "$here/walk.mjs" "$game" "$@"
