#!/bin/sh
# Pictures of the game as PNGs in build/screenshots/ (or the folder given), rendered under Xvfb at
# 1280 x 720: the map from above, the city street, the port, the industry zone, the off-road hills,
# the bike at rest and at speed from the chase camera, the HUD at speed, a ride from the rider's seat with the dash, the menu, a minute round the city (ride_00/20/40/60), the garage
# with three bikes (garage_bike0/3/9), and the free-roam supervisor's air-time reward and restricted-area fade (free_*), and the challenges ridden with
# their HUD (challenge_*), AI cars on the city route (cars_street, cars_corner), and a second run from boot
# through the menu, garage and an ad into the city (menu_main/garage/customize/back/ad/drive).
set -e
cd "$(dirname "$0")/.."
out=${1:-build/screenshots}
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build -j6 --target world_screenshots
mkdir -p "$out"
for mode in "" --ride --fpv --rider --tricks --menu --minute --garage --missions --challenge --cars --framework --menuflow; do
  xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" build/tools/world_screenshots $mode "$out"
done
