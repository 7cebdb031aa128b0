#!/bin/sh
# The map from above, a city street, a ride behind the bike and a minute round the city (turns, a
# spill, a reset; pictures at 0, 20, 40 and 60 s), as PNGs in build/screenshots/, rendered under Xvfb.
set -e
cd "$(dirname "$0")/.."
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build -j6 --target world_screenshots
mkdir -p build/screenshots
xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" build/tools/world_screenshots build/screenshots
xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" build/tools/world_screenshots --ride build/screenshots
xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" build/tools/world_screenshots --minute build/screenshots
