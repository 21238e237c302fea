#!/usr/bin/env bash
# One player journey against the real executable, with the MCP SDK client
# the development server's end-to-end test installs from its lock file.
# Usage: bash tests/e2e/journeys/run.sh <journey> <path to halcyonwarde[.exe]> [--wine]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mcp="$here/../mcp"
. "$here/../npm_client.sh"
hw_npm_client "$mcp" @modelcontextprotocol/sdk
journey="$1" game="$(realpath "$2")"
shift 2
exec node "$here/journeys.mjs" "$journey" "$game" "$@"
