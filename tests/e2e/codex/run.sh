#!/usr/bin/env bash
# A recorded level watched back from the hub's REPLAYS page, with the MCP SDK
# client the development server's end-to-end test installs from its lock file.
# Usage: bash tests/e2e/codex/run.sh <path to halcyonwarde>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mcp="$here/../mcp"
if [ ! -d "$mcp/node_modules/@modelcontextprotocol/sdk" ]; then
  (cd "$mcp" && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node "$here/replays.mjs" "$(realpath "$1")"
