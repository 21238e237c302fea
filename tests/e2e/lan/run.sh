#!/usr/bin/env bash
# Runs one of the Node peers, fetching the pinned ws package on first use.
# Usage: bash tests/e2e/lan/run.sh guest|host [args...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/../npm_client.sh"
hw_npm_client "$here" ws
role="$1"
shift
exec node "$here/$role.mjs" "$@"
