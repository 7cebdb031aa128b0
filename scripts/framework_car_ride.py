#!/usr/bin/env python3
# Drives the framework test car round the city through the probe, as a player would: along the
# traffic lanes (pure pursuit), at the lanes' speed limits, backing off whatever it runs into.
# Prints where it is every 30 s and, at the end, top speed, height range, grounded share, resets.
#   scripts/framework_car_ride.py [SECONDS]   (from the source folder, after a build)
import json, math, subprocess, sys, tempfile
proc = subprocess.Popen(["build/app/probe", "--content", "content", "--prefs", tempfile.mkdtemp(prefix="motocity_ride_")], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env={"MOTOCITY_AUDIO": "null", "PATH": "/usr/bin"})
def send(c):
    proc.stdin.write(json.dumps(c) + "\n"); proc.stdin.flush()
    a = json.loads(proc.stdout.readline())
    if not a.get("ok"): print("FAIL", c, a); 
    return a
def get(obj, comp, field): return send({"cmd": "get", "object": obj, "component": comp, "field": field})["value"]
send({"cmd": "load", "scene": "Riding", "world": "MyCity"})
send({"cmd": "load_additive", "scene": "FrameworkTest"})
send({"cmd": "frames", "n": 2})
send({"cmd": "set", "object": "Player(Clone)", "component": "BikeControl", "field": "activeControl", "value": False})
car = "FrameworkTestCar"
import random
random.seed(3)
d = json.load(open("content/scenes/Riding.json"))
wps = {}
for o in [o for o in d["objects"] if o["name"] == "TrafficWaypoints"][0]["children"]:
    f = o["components"][0]["fields"]
    wps[o["id"]] = (o["transform"]["position"], [r["ref"] for r in f["neighbours"]], f["speedLimit"])
def nearest_ahead(pos, fwd):
    best = None
    for i, (p, nb, sl) in wps.items():
        dx, dz = p[0] - pos[0], p[2] - pos[2]
        dist = math.hypot(dx, dz)
        if dist < 3 or dist > 40 or (dx * fwd[0] + dz * fwd[1]) < 0.5 * dist: continue
        if best is None or dist < best[0]: best = (dist, i)
    return best[1] if best else None
target = None
T = float(sys.argv[1]) if len(sys.argv) > 1 else 180
t = 0; maxv = 0; miny = 1e9; maxy = -1e9; resets = 0; grounded_steps = 0; n = 0; stuck = 0
last = None
backing = 0; backs = 0
while t < T:
    pos = get(car, "Transform", "position"); e = get(car, "Transform", "eulerAngles")
    yaw = math.radians(e[1]); fwd = (math.sin(yaw), math.cos(yaw))
    if target is None: target = nearest_ahead(pos, fwd)
    v, h = 0.0, 0.0
    if backing > 0:
        # backing off whatever it ran into, as a player would
        backing -= 0.1
        send({"cmd": "axis", "name": "Vertical", "value": -1 if backing > 0.3 else 0})
        send({"cmd": "axis", "name": "Horizontal", "value": 0})
        send({"cmd": "seconds", "t": 0.1}); t += 0.1
        if backing <= 0: target = None
        continue
    if target is not None:
        # walk the lane on to a point at least 12 m ahead (pure pursuit)
        for _ in range(10):
            p = wps[target][0]
            if math.hypot(p[0] - pos[0], p[2] - pos[2]) > 12: break
            target = random.choice(wps[target][1]) if wps[target][1] else None
            if target is None: break
    if target is not None:
        p = wps[target][0]
        want = math.atan2(p[0] - pos[0], p[2] - pos[2])
        err = (math.degrees(want - yaw) + 540) % 360 - 180
        h = max(-1, min(1, err / 20))
        sp = get(car, "CarController", "CurrentSpeed")
        limit = wps[target][2] / 3.6
        cap = min(limit, 14 if abs(err) > 25 else 30)
        v = 1.0 if sp < cap else (-0.6 if sp > cap + 4 else 0.0)
    else:
        target = nearest_ahead(pos, fwd)
    send({"cmd": "axis", "name": "Vertical", "value": v})
    send({"cmd": "axis", "name": "Horizontal", "value": h})
    send({"cmd": "seconds", "t": 0.1}); t += 0.1
    pos = get(car, "Transform", "position"); sp = get(car, "CarController", "CurrentSpeed")
    up = get(car, "Transform", "eulerAngles")
    g = get(car, "CarController", "VehicleIsGrounded")
    n += 1; grounded_steps += 1 if g else 0
    maxv = max(maxv, sp); miny = min(miny, pos[1]); maxy = max(maxy, pos[1])
    if not all(map(math.isfinite, pos)): print("NaN at", t); break
    tilt = max(abs(((up[0] + 180) % 360) - 180), abs(((up[2] + 180) % 360) - 180))
    if sp < 0.5 and v > 0.5: stuck += 0.2
    else: stuck = 0
    if stuck > 2:
        backing = 2.5; backs += 1; stuck = 0
    if tilt > 60:
        send({"cmd": "call", "object": car, "component": "CarController", "method": "ResetVehicle"}); resets += 1; stuck = 0; target = None
    if abs(t - round(t)) < 1e-6 and round(t) % 30 == 0:
        print(f"t={t:.0f} pos=({pos[0]:.0f},{pos[1]:.2f},{pos[2]:.0f}) v={sp:.1f} gear={get(car,'CarController','CurrentGear')} ground={get(car+'/WheelRL','Wheel','CurrentGroundType')}")
print(f"ride {T:.0f}s: max speed {maxv:.1f} m/s ({maxv*3.6:.0f} km/h), y {miny:.2f}..{maxy:.2f}, grounded samples {grounded_steps}/{n}, resets {resets}, backed off {backs} times")
proc.stdin.close(); proc.wait()
