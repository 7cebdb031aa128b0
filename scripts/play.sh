#!/usr/bin/env bash
# Sets up, builds and starts the game (in a window when a display is present).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOTOCITY_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
exec "$build/app/motocity" --content "$root/content" "$@"
