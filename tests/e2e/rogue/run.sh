#!/usr/bin/env bash
# Roguelike runs through the real executable, with the MCP
# SDK client the development server's end-to-end test installs from its
# lock file.
# Usage: bash tests/e2e/rogue/run.sh <path to halcyonwarde> [script, rogue.mjs by default] [args]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mcp="$here/../mcp"
. "$here/../npm_client.sh"
hw_npm_client "$mcp" @modelcontextprotocol/sdk
game="$(realpath "$1")"
script="${2:-rogue.mjs}"
shift $(( $# < 2 ? $# : 2 ))
exec node "$here/$script" "$game" "$@"
