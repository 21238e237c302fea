# Sourced by the end-to-end runners: installs an npm client from its lock
# file once. The runs go side by side, so one installs and the others wait
# for it on the folder's lock, then find it there.
# Usage: hw_npm_client <folder> <a path under node_modules that shows it is installed>
hw_npm_client() {
  local dir="$1" probe="$2"
  (
    flock 9
    if [ ! -e "$dir/node_modules/$probe" ]; then
      (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error) >&2
    fi
  ) 9>"$dir/.install.lock"
}
