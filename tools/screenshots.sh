#!/bin/sh
# Pictures of the game as PNGs in build/screenshots/ (or the folder given), rendered under Xvfb at
# 1280 x 720, one pass per mode of tools/screenshots/world_screenshots.cpp (its header lists what
# each pass shows): the map and the zones, the ride from the chase camera and the rider's seat, the
# rider and the tricks, the menu and the garage, a minute round the city, the free-roam supervisor,
# the challenges and the checkpoint missions with their HUD, the AI cars, the framework test car,
# and a second run from boot through the menu, the garage and an ad into the city.
set -e
cd "$(dirname "$0")/.."
out=${1:-build/screenshots}
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build -j6 --target world_screenshots
mkdir -p "$out"
for mode in "" --ride --fpv --rider --tricks --menu --minute --garage --missions --challenge --cars --framework --timetrial --menuflow; do
  xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" build/tools/world_screenshots $mode "$out"
done
