#!/usr/bin/env bash
# Runs one of the Node peers, fetching the pinned ws package on first use.
# Usage: bash tests/e2e/lan/run.sh guest|host [args...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Tests run side by side: one of them installs, the others wait for it.
(
  flock 9
  if [ ! -d "$here/node_modules/ws" ]; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error) >&2
  fi
) 9>"$here/.install.lock"
role="$1"
shift
exec node "$here/$role.mjs" "$@"
