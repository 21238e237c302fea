#!/usr/bin/env bash
# End-to-end checks of the development server against the real executable:
# raw HTTP with Python's standard library, then the official MCP SDK client.
# Usage: bash tests/e2e/mcp/run.sh <path to halcyonwarde> [<path to simrun>]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
game="$(realpath "$1")"
. "$here/../npm_client.sh"
hw_npm_client "$here" @modelcontextprotocol/sdk
python3 "$here/raw_http.py" "$game"
node "$here/e2e.mjs" "$game" ${2:+"$(realpath "$2")"}
node "$here/maze.mjs" "$game"
