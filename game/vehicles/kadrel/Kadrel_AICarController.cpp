/*
 * Drives a car by writing its gas, steer and brake inputs. Update keeps the planner at the front
 * axle, picks the chase target and runs the guide mode; FixedUpdate does the driving, from
 * Navigation through FixedRaycasts and FeedKadrel to Resetting. These share the input fields:
 * Navigation fills them through DriveInputs, and FeedKadrel copies them to the car. Navigation
 * reads the ray result before FixedRaycasts renews it, so the steering answers an obstacle one
 * driving step later. Trigger events feed the brake zone state and the list of cars to chase.
 */
#include "game/vehicles/kadrel/Kadrel_AICarController.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "game/bike/BikeControl.h"
#include "game/missions/Tutorial.h"
#include "game/vehicles/kadrel/Kadrel_AIWaypoints.h"
#include "game/vehicles/kadrel/Kadrel_CarControllerV3.h"
#include "game/vehicles/kadrel/Kadrel_WheelCollider.h"

ENG_COMPONENT(Kadrel_AICarController, eng::Behaviour);

using eng::Mathf;

namespace {
// A NaN fails both comparisons and comes out unchanged, so inputs go through Finite before they
// are clamped here.
constexpr float Clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace
using eng::Vector3;

namespace {
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
double g_nextHudSearch = 0;  // unscaled time of the next search after one that found nothing
const bool g_reset = eng::StaticReset::Register([] { g_nextHudSearch = 0; });
}  // namespace

void Kadrel_AICarController::Describe(eng::TypeBuilder<Kadrel_AICarController>& t) {
    using A = Kadrel_AICarController;
    t.Field("tutorial", &A::tutorial)
        .Field("stopMoto", &A::stopMoto)
        .Field("waypointsContainer", &A::waypointsContainer)
        .Field("currentWaypoint", &A::currentWaypoint)
        .Field("targetChase", &A::targetChase)
        .Field("targetTag", &A::targetTag)
        .Field("_AIType", &A::_AIType)
        .Field("wideRayLength", &A::wideRayLength)
        .Field("tightRayLength", &A::tightRayLength)
        .Field("sideRayLength", &A::sideRayLength)
        .Field("obstacleLayers", &A::obstacleLayers)
        .Field("rayInput", &A::rayInput)
        .Field("raycasting", &A::raycasting)
        .Field("resetTime", &A::resetTime)
        .Field("steerInput", &A::steerInput)
        .Field("gasInput", &A::gasInput)
        .Field("brakeInput", &A::brakeInput)
        .Field("limitSpeed", &A::limitSpeed)
        .Field("maximumSpeed", &A::maximumSpeed)
        .Field("smoothedSteer", &A::smoothedSteer)
        .Field("maximumSpeedInBrakeZone", &A::maximumSpeedInBrakeZone)
        .Field("inBrakeZone", &A::inBrakeZone)
        .Field("lap", &A::lap)
        .Field("totalWaypointPassed", &A::totalWaypointPassed)
        .Field("nextWaypointPassRadius", &A::nextWaypointPassRadius)
        .Field("backWaypointPassRadius", &A::backWaypointPassRadius)
        .Field("ignoreWaypointNow", &A::ignoreWaypointNow)
        .Field("TheWaypointAI", &A::TheWaypointAI)
        .Field("detectorRadius", &A::detectorRadius)
        .Field("lowerUpdate", &A::lowerUpdate)
        .Field("distance", &A::distance)
        .Field("lejos", &A::lejos)
        .Field("timerLejos", &A::timerLejos);
    t.Method("ResetCars", &A::ResetCars).Method("Stop", &A::Stop);
}

void Kadrel_AICarController::Awake() {
    // 1. Pose and body.
    backWaypointPassRadius = 50;
    rb = GetComponent<eng::Rigidbody>();
    StartPos = transform()->position();
    StartRot = transform()->rotation();
    // 2. The car takes its inputs from here from now on.
    carController = GetComponent<Kadrel_CarControllerV3>();
    if (auto* car = carController.get()) car->externalController = true;
    rigid = rb;
    // 3. The route.
    if (!waypointsContainer) waypointsContainer = eng::GameObject::FindObjectOfType<Kadrel_AIWaypointsContainer>();
    // 4. The route planner.
    auto* nav = eng::GameObject::Create("Navigator", gameObject()->scene());
    nav->transform()->SetParent(transform(), false);
    auto* agent = nav->AddComponent<kits::NavMeshAgent>();
    // Navigation uses the sideways part of the agent's desired velocity as steering from -1 to 1,
    // which a speed of 1 suits. The huge turn rate and acceleration let that velocity swing to a
    // new course almost at once.
    agent->radius = 1, agent->speed = 1, agent->angularSpeed = 100000, agent->acceleration = 100000;
    agent->height = 1, agent->avoidancePriority = 99;
    navigator = agent;
    // 5. The detector of nearby cars. A 100 m sphere overlaps half a city block's colliders, so it
    // sits on a layer of its own that meets only the cars' layer.
    auto* det = eng::GameObject::Create("Detector", gameObject()->scene());
    det->transform()->SetParent(transform(), false);
    const int detLayer = eng::Layers::NameToLayer("KadrelDetector");
    const int carLayer = eng::Layers::NameToLayer("KadrelVehicle");
    if (detLayer >= 0 && carLayer >= 0) {
        // The last argument is true for every layer but the cars', so the detector ignores all the
        // others.
        for (int l = 0; l < eng::Layers::kCount; ++l) eng::Physics::IgnoreLayerCollision(detLayer, l, l != carLayer);
        det->SetLayer(detLayer);
    } else {
        det->SetLayer(gameObject()->layer());
    }
    auto* sphere = det->AddComponent<eng::SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = detectorRadius;
    sphere->SetEnabled(_AIType == AIType::ChaseTarget);
    detector = det;
}

void Kadrel_AICarController::OnEnable() { OnKadrelAISpawned.Invoke(this); }

void Kadrel_AICarController::OnDestroy() { OnKadrelAIDestroyed.Invoke(this); }

// Only the wheel's local z is used, so the point lies straight ahead of the car's origin. Without
// a car or a front left wheel it is the origin itself.
Vector3 Kadrel_AICarController::FrontPoint() const {
    auto* car = carController.get();
    float z = 0;
    if (car)
        if (auto* fl = car->FrontLeftWheelCollider.get()) z = fl->transform()->localPosition().z;
    return transform()->position() + transform()->forward() * z;
}

void Kadrel_AICarController::Update() {
    auto* car = carController.get();
    // 1. Only while the car takes input.
    if (!car || !car->canControl) return;
    // 2. The planner rides at the front axle.
    if (auto* nav = navigator.get()) nav->transform()->SetPosition(FrontPoint());
    // 3. Nearby tagged cars.
    const Vector3 here = transform()->position();
    // Cars leave the list here, not in OnTriggerExit. The sphere meets a car's colliders but the
    // distance runs to its origin, so the margin, 125 m for a radius of 100, keeps a car at the
    // rim from being dropped too early.
    const float keep = detectorRadius * 1.25f;
    targetsInZone.erase(std::remove_if(targetsInZone.begin(), targetsInZone.end(),
                                       [&](const eng::Handle<Kadrel_CarControllerV3>& h) {
                                           auto* c = h.get();
                                           return !c || !c->gameObject()->activeInHierarchy() ||
                                                  Vector3::Distance(c->transform()->position(), here) > keep;
                                       }),
                        targetsInZone.end());
    // Worked out afresh each frame; with an empty list it is null, and Navigation then stops a
    // chasing driver.
    targetChase = targetsInZone.empty() ? nullptr : GetClosestEnemy(targetsInZone);
    // Only a chasing driver reads the detector; for the others its 100 m sphere would cost a
    // broadphase pair with everything around it each step.
    if (auto* det = detector.get())
        if (auto* sphere = det->GetComponent<eng::SphereCollider>(); sphere && sphere->enabled() != (_AIType == AIType::ChaseTarget))
            sphere->SetEnabled(_AIType == AIType::ChaseTarget);
    // 4. The HUD objects of the guide, once. A scene without them is searched again once a
    // second, not every frame: a whole-scene search per car per frame is most of a city's frame.
    if (!PanelLejano) {
        if (eng::Time::unscaledTime() < g_nextHudSearch) return;
        FindHud();
        if (!PanelLejano) {
            g_nextHudSearch = eng::Time::unscaledTime() + 1.0;  // for every driver of the scene
            return;
        }
    }
    // 5. Guide mode.
    if (tutorial) GuideWatch(eng::Time::deltaTime());
}

void Kadrel_AICarController::FindHud() {
    auto* panel = eng::GameObject::Find("PanelLejano");
    if (!panel) return;
    if (auto* anim = panel->GetComponent<eng::Animator>()) anim->SetEnabled(true);
    if (auto* textGo = eng::GameObject::Find("TextTimerAcercate")) {
        TextTimerAcercate = textGo->GetComponent<eng::ui::Text>();
        textGo->SetActive(false);
    }
    panel->SetActive(false);
    if (auto* cp = eng::GameObject::Find("CheckpointPlayer")) tutorialScript = cp->GetComponent<Tutorial>();
    PanelLejano = panel;
}

// Relies on Update having checked that the car exists and takes input.
void Kadrel_AICarController::GuideWatch(float dt) {
    auto* car = carController.get();
    // 1. The player's bike.
    if (!moto) {
        auto* bike = eng::GameObject::Find("Player(Clone)");
        if (!bike) return;
        moto = bike;
        bikeScript = bike->GetComponent<BikeControl>();
        bikeRigid = bike->GetComponent<eng::Rigidbody>();
    }
    auto* bike = moto.get();
    if (!bike) return;
    // 2-3. Wait for the player.
    distance = Vector3::Distance(bike->transform()->position(), transform()->position());
    // Beyond 50 m the cap of 0 makes SpeedCapFactor return 0, which cuts the gas when limitSpeed
    // is set.
    if (distance <= 50) {
        maximumSpeed = 95;
    } else {
        maximumSpeed = 0;
        car->brakeInput = 1;
        // The car component stays on while the guide is still rolling and goes off only beyond 60
        // m and below a speed of 2. Between 50 and 60 m it is switched on again.
        if (distance <= 60) car->SetEnabled(true);
        else if (car->speed < 2) car->SetEnabled(false);
    }
    // 4.
    if (stopMoto) return;
    // 5. The too-far count-down.
    auto* panel = PanelLejano.get();
    auto* text = TextTimerAcercate.get();
    if (distance <= 60) {
        if (panel) panel->SetActive(false);
        if (text) text->gameObject()->SetActive(false);
        lejos = false;
        timerLejos = 0;
    } else {
        if (panel) panel->SetActive(true);
        lejos = true;
        timerLejos += dt;
        // The first 10 seconds pass with the panel alone. Then the text shows what is left of 40:
        // at 12.5 s it reads 00:27.5. Coming back within 60 m clears the clock.
        if (timerLejos > 10 && text) {
            text->gameObject()->SetActive(true);
            text->text = fmt::format("00:{:.1f}", 40 - timerLejos);
        }
        if (timerLejos > 40) {
            if (auto* t = tutorialScript.get()) t->TerminarPrueba();
            // Both flags end the watch: with tutorial off Update no longer calls this method, and
            // stopMoto skips the count-down if guide mode is switched on again.
            stopMoto = true;
            if (panel) panel->SetActive(false);
            tutorial = false;
        }
    }
    // 6. Damp the bike when it rides up close.
    if (auto* brb = bikeRigid.get()) {
        float kmh = bikeScript ? bikeScript->kmHora : 0;
        if (distance >= 30) brb->drag = 0;
        else brb->drag = kmh > 15 ? 0.2f : 0;
        // Overrides the drag set above for the nearest band. At 20 km/h it is 0 from 30 m, 0.2
        // from 15 m up to 30 m and 0.5 below 15 m; at 15 km/h or less it is 0.
        if (distance < 15) brb->drag = kmh > 15 ? 0.5f : 0;
    }
}

void Kadrel_AICarController::FixedUpdate() {
    auto* car = carController.get();
    if (!car) return;
    const float dt = eng::Time::fixedDeltaTime();
    lowerUpdate += dt;
    // FeedKadrel must follow Navigation, which sets the inputs it copies. The direction that
    // Resetting picks counts from the next driving step.
    if (lowerUpdate > 0.06f && car->canControl) {
        Navigation();
        FixedRaycasts();
        FeedKadrel(dt);
        Resetting(dt);
        lowerUpdate = 0;
    }
}

// The steering is the sum of ray and navInput, or the ray alone while ignoreWaypointNow is set;
// carDirection -1 flips its sign for backing up. With ray -0.4 and navInput 0.9 it is 0.5.
void Kadrel_AICarController::DriveInputs(float navInput, float speed, int carDirection, bool carChangingGear) {
    navInput = Finite(navInput);
    speed = Finite(speed);
    const float ray = Finite(rayInput);
    // Gas: a zone of 0 km/h or less means stop (it would divide 0 by 0).
    if (inBrakeZone) {
        // With a zone speed of 50 km/h, driving at 30 gives gas 0.4 and no brake, and 75 gives no
        // gas and brake 0.5. The brake is full at twice the zone speed.
        gasInput = maximumSpeedInBrakeZone > 0 ? 1 - Mathf::Clamp01(speed / maximumSpeedInBrakeZone) : 0;
    } else {
        // Below 10 km/h the gas is full to get the car rolling. Above that, navInput 1 with no
        // obstacle gives 0.9.
        gasInput = speed >= 10 ? Clampf(1 + std::abs(ray / 10) - std::abs(navInput / 10), 0.75f, 1) : 1;
    }
    if (carChangingGear) gasInput = 0;
    // Steer.
    steerInput = Clampf(ray + (ignoreWaypointNow ? 0 : navInput), -1, 1) * static_cast<float>(carDirection);
    // Brake.
    if (inBrakeZone) {
        brakeInput = maximumSpeedInBrakeZone > 0
                         ? Mathf::Clamp01((speed - maximumSpeedInBrakeZone) / maximumSpeedInBrakeZone)
                         : 1;
    } else {
        // Uses the steering just worked out, so it has to stay below it: from 25 km/h a full turn
        // brakes by 0.25.
        brakeInput = speed >= 25 ? 0.25f * std::min(std::abs(steerInput), 1.0f) : 0;
    }
}

void Kadrel_AICarController::Navigation() {
    auto* car = carController.get();
    auto* agent = navigator.get();
    // 1. What the planner proposes, across the car.
    float navInput = 0;
    if (agent) {
        Vector3 local = transform()->InverseTransformDirection(agent->desiredVelocity());
        navInput = Clampf(Finite(local.x), -1, 1);
    }
    if (_AIType == AIType::FollowWaypoints) {
        // 2. The route.
        auto* wc = waypointsContainer.get();
        if (!wc) {
            eng::Log::Error("Waypoints Container Couldn't Found!");
            // Stop leaves gas 0 and brake 1 in the shared fields; the return keeps DriveInputs
            // from overwriting them.
            Stop();
            return;
        }
        if (wc->waypoints.empty()) {
            eng::Log::Error("Waypoints Container Doesn't Have Any Waypoints!");
            Stop();
            return;
        }
        const int n = static_cast<int>(wc->waypoints.size());
        // Both cursors are scene fields and may lie outside this route. The route is not empty
        // here, so the clamp has a valid range.
        currentWaypoint = std::clamp(currentWaypoint, 0, n - 1);
        TheWaypointAI = std::clamp(TheWaypointAI, 0, n - 1);
        // The waypoint is moved to the car's height, so a height difference does not add to the
        // distance. An empty handle counts as 1e9 away and so never as passed.
        auto local = [&](int i) {
            auto* t = wc->waypoints[i].get();
            if (!t) return Vector3{1e9f, 0, 0};
            Vector3 p = t->position();
            p.y = transform()->position().y;
            return transform()->InverseTransformPoint(p);
        };
        Vector3 p1 = local(currentWaypoint), p2 = local(TheWaypointAI);
        if (agent && agent->isOnNavMesh())
            if (auto* t = wc->waypoints[currentWaypoint].get()) agent->SetDestination(t->position());
        // Only currentWaypoint counts laps: on a route of 12, passing waypoint 11 makes it 12,
        // which wraps to 0 and adds a lap. The planner already has the old goal and gets the new
        // one on the next driving step.
        if (p1.magnitude() < nextWaypointPassRadius) {
            ++currentWaypoint;
            ++totalWaypointPassed;
            if (currentWaypoint >= n) {
                currentWaypoint = 0;
                ++lap;
            }
        }
        if (p2.magnitude() < nextWaypointPassRadius) TheWaypointAI = (TheWaypointAI + 1) % n;
    } else {
        // 3. The chase.
        auto* target = targetChase.get();
        if (!target) {
            Stop();
            return;
        }
        if (agent && agent->isOnNavMesh()) agent->SetDestination(target->position());
    }
    // 4-6.
    DriveInputs(navInput, car->speed, car->direction, car->changingGear);
}

void Kadrel_AICarController::FixedRaycasts() {
    struct Ray {
        float angle;
        int length;
        float weight;
    };
    // Each weight has the opposite sign to its angle, so an obstacle on one side steers the car to
    // the other.
    const Ray rays[6] = {{25, wideRayLength, -0.5f}, {-25, wideRayLength, 0.5f}, {7, tightRayLength, -1},
                         {-7, tightRayLength, 1},    {90, sideRayLength, -1},    {-90, sideRayLength, 1}};
    const Vector3 origin = FrontPoint();
    const Vector3 up = transform()->up(), fwd = transform()->forward();
    // The nearest solid hit that is not this car: one closest-hit query per ray.
    const eng::Rigidbody* own = rigid.get();
    raycasting = false;
    float sum = 0;
    for (const auto& r : rays) {
        // A length of 0 or less switches the ray off; it would otherwise become the divisor below.
        if (r.length <= 0) continue;
        Vector3 dir = eng::Quaternion::AngleAxis(r.angle, up) * fwd;
        eng::RaycastHit hit;
        if (!eng::Physics::RaycastIgnoring(origin, dir, static_cast<float>(r.length), obstacleLayers, own, hit)) continue;
        if (!hit.collider || hit.collider->transform()->root() == transform()->root()) continue;
        float t = Mathf::Clamp01(hit.distance / static_cast<float>(r.length));
        // Nearer hits count more: the 7 degree ray at 20 m with a hit at 5 m has t 0.25 and adds
        // -0.75. Alone, that is past 0.5, so the waypoint no longer steers. Equal hits on both
        // sides cancel to 0 and the waypoint is still followed.
        sum += r.weight * (1 - t);
        raycasting = true;
    }
    rayInput = raycasting ? sum : 0;
    ignoreWaypointNow = raycasting && std::abs(rayInput) > 0.5f;
}

float Kadrel_AICarController::SpeedCapFactor(float speed, float cap) {
    // The negated test lets a NaN cap return 0 too. With a cap of 100, a speed of 95 gives 10 -
    // 9.5, so half throttle.
    if (!(cap > 0) || !std::isfinite(speed)) return 0;
    return Mathf::Clamp01(10 - 10 * Mathf::Clamp01(speed / cap));
}

// Smoothed steering closes dt * 20 of the gap per call: with a dt of 0.02 it goes from 0 towards 1
// as 0.4, then 0.64.
void Kadrel_AICarController::FeedKadrel(float dt) {
    auto* car = carController.get();
    gasInput = Finite(gasInput), brakeInput = Finite(brakeInput), steerInput = Finite(steerInput);
    // 1. Gas.
    if (car->direction == 1) car->gasInput = gasInput * (limitSpeed ? SpeedCapFactor(car->speed, maximumSpeed) : 1);
    else car->gasInput = 0;
    // 2. Steer.
    if (smoothedSteer) car->steerInput += (steerInput - car->steerInput) * Mathf::Clamp01(dt * 20);
    else car->steerInput = steerInput;
    // Smoothing builds on the car's last steering value, so a NaN once in it would stay there for
    // good.
    if (!std::isfinite(car->steerInput)) car->steerInput = 0;
    // 3. Brake; backing up goes on the brake input.
    car->brakeInput = car->direction == 1 ? brakeInput : gasInput;
}

void Kadrel_AICarController::Resetting(float dt) {
    auto* car = carController.get();
    auto* body = rigid.get();
    if (!body) return;
    float fwd = transform()->InverseTransformDirection(body->velocity()).z;
    // The forward speed is signed, so slowly rolling back counts as stuck too.
    if (car->speed <= 5 && fwd < 1) resetTime += dt;
    if (resetTime > 1) car->direction = -1;
    // Has to come after the line above: past 2 both conditions hold, and the last write to
    // direction wins. The car thus backs up while the clock is between 1 and 2, unless it reaches
    // 25 km/h.
    if (resetTime > 2 || car->speed >= 25) {
        resetTime = 0;
        car->direction = 1;
    }
}

void Kadrel_AICarController::ResetCars() {
    currentWaypoint = TheWaypointAI;
    totalWaypointPassed += TheWaypointAI - 1;
    if (auto* body = rb.get()) body->SetVelocity({});
}

void Kadrel_AICarController::Stop() {
    steerInput = 0;
    gasInput = 0;
    brakeInput = 1;
}

// Squared distances give the same order without a square root. On a tie the first car in the list
// wins; with no live car the result is null.
eng::Transform* Kadrel_AICarController::GetClosestEnemy(const std::vector<eng::Handle<Kadrel_CarControllerV3>>& cars) const {
    eng::Transform* best = nullptr;
    float bestD = INFINITY;
    const Vector3 here = transform()->position();
    for (auto& h : cars) {
        auto* c = h.get();
        if (!c) continue;
        float d = (c->transform()->position() - here).sqrMagnitude();
        if (d < bestD) bestD = d, best = c->transform();
    }
    return best;
}

void Kadrel_AICarController::OnTriggerEnter(eng::Collider* other) {
    if (!other) return;
    if (auto* zone = other->GetComponent<Kadrel_AIBrakeZone>()) {
        inBrakeZone = true;
        maximumSpeedInBrakeZone = zone->targetSpeed;
        return;
    }
    if (!other->attachedRigidbody()) return;
    auto* car = other->GetComponentInParent<Kadrel_CarControllerV3>();
    if (!car || car == carController.get() || !car->gameObject()->CompareTag(targetTag)) return;
    // A car may have several colliders that enter one by one, so it is looked up first to keep one
    // entry per car.
    for (auto& h : targetsInZone)
        if (h.get() == car) return;
    targetsInZone.emplace_back(car);
}

// Handles brake zones only; cars that move away are dropped by distance in Update.
void Kadrel_AICarController::OnTriggerExit(eng::Collider* other) {
    if (other && other->GetComponent<Kadrel_AIBrakeZone>()) {
        inBrakeZone = false;
        maximumSpeedInBrakeZone = 0;
    }
}
