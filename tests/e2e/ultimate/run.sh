#!/usr/bin/env bash
# A sentinel's ultimate in a campaign level of the real executable, with the
# MCP SDK client the development server's end-to-end test installs.
# Usage: bash tests/e2e/ultimate/run.sh <path to halcyonwarde>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mcp="$here/../mcp"
. "$here/../npm_client.sh"
hw_npm_client "$mcp" @modelcontextprotocol/sdk
exec node "$here/ultimate.mjs" "$(realpath "$1")"
