// Cost of one 0.02 s physics step on a city-sized scene: 2,000 static boxes, 16 bodies on two
// wheel colliders each and 30 dynamic props, at rest and with the vehicles driving back and forth
// along their lanes; compared with a plain Bullet world set up the way the engine sets up Bullet
// (no bounds refresh of statics, static objects, the same sleep thresholds, compound shapes, the
// same friction, drag and spin limits) with the same wheel model and motor. Both are timed in
// alternation on one core; at the end their states must match (awake bodies, touching contact
// manifolds, positions), or the run fails.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/physics/TwoWheeler.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kStatics = 2000, kVehicles = 16, kProps = 30;
constexpr float kDt = 0.02f;
// 150 steps is also the interval at which Motor turns back. After 100 settling steps, the first
// round covers steps 100 to 249 and the next 250 to 399, so each driving round holds exactly one
// reversal (at 150, at 300). An odd number of rounds gives Median a true middle value.
constexpr int kSettle = 100, kRounds = 11, kStepsPerRound = 150;

// 50 columns by 40 rows, 4 m apart: box 51 is column 1, row 1, at x -96, z -76. At y 0.5 a 1 m box
// stands on the ground, whose top is at 0.
Vector3 StaticPos(int i) { return {static_cast<float>(i % 50) * 4.0f - 100, 0.5f, static_cast<float>(i / 50) * 4.0f - 80}; }
// Lanes between the columns of static boxes.
Vector3 VehiclePos(int i) { return {static_cast<float>(i % 8) * 8.0f - 98, 0.6f, static_cast<float>(i / 8) * 8.0f - 60}; }
// Ten columns of three, 1 m apart in height, at x positions midway between the static columns, so
// the props drop into the gaps: prop 13 starts at x -86, y 3.
Vector3 PropPos(int i) { return {static_cast<float>(i % 10) * 4.0f - 98, 2.0f + static_cast<float>(i / 10), 40.0f}; }

// The wheels' settings (engine defaults where not given) and the motor, shared by both worlds.
struct WheelSpec {
    // PlainWorld::Wheel reads these values, while the engine's vehicles come from
    // twowheeler::Build. A setting changed on one side only makes the worlds drift apart.
    float radius = twowheeler::kRadius, mass = twowheeler::kWheelMass, suspension = twowheeler::kSuspension;
    float spring = twowheeler::kSpring.spring, damper = twowheeler::kSpring.damper, target = twowheeler::kSpring.targetPosition;
    float dampingRate = 0.25f;
    WheelFrictionCurve forward{0.4f, 1.0f, 0.8f, 0.5f, 1.0f}, sideways{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
};
const WheelSpec kWheel;
// Index 0 is the front wheel and 1 the rear; PlainWorld::Step relies on this order to drive the
// rear wheel only.
const float kWheelZ[2] = {twowheeler::kFrontZ, twowheeler::kRearZ};

/// Rear-wheel torque that drives a vehicle at 4 m/s, turning back every 3 s (0 at rest).
float Motor(bool driving, long step, float forwardSpeed) {
    if (!driving) return 0;
    // 150 steps of 0.02 s are 3 s: step 149 still aims at +4, step 150 aims at -4.
    float target = (step / 150) % 2 == 0 ? 4.0f : -4.0f;
    // Torque grows with the speed error and saturates once the error passes 0.8 m/s: at 3.5 m/s
    // towards 4 it is 75, from standstill 600 is cut to 120.
    return std::clamp(150.0f * (target - forwardSpeed), -120.0f, 120.0f);
}

// ---------------------------------------------------------------- engine world

struct EngineScene {
    std::vector<Rigidbody*> vehicles, props;
    // rear[i] belongs to vehicles[i]; Step uses one index for both, so Build must add them in
    // pairs.
    std::vector<WheelCollider*> rear;
    long step = 0;
    bool driving = false;

    void Build(bool drive) {
        driving = drive;
        StaticReset::ResetAll();
        Scenes::Create("Bench");
        auto box = [](const char* name, Vector3 pos, Vector3 size, float mass) {
            auto* go = GameObject::Create(name);
            go->transform()->SetPosition(pos);
            go->AddComponent<BoxCollider>()->size = size;
            // A mass of 0 means no Rigidbody at all, which leaves a collider that never moves.
            if (mass > 0) go->AddComponent<Rigidbody>()->mass = mass;
            else go->isStatic = true;  // level geometry, marked static as the game's scenes mark it
            return go;
        };
        box("Ground", {0, -0.5f, 0}, {400, 1, 400}, 0);
        for (int i = 0; i < kStatics; ++i) box("Static", StaticPos(i), {1, 1, 1}, 0);
        for (int i = 0; i < kVehicles; ++i) {
            auto v = twowheeler::Build(VehiclePos(i), "Vehicle");
            vehicles.push_back(v.body);
            rear.push_back(v.rear);
        }
        for (int i = 0; i < kProps; ++i) props.push_back(box("Prop", PropPos(i), {0.5f, 0.5f, 0.5f}, 5)->GetComponent<Rigidbody>());
    }
    void Step() {
        for (size_t i = 0; i < vehicles.size(); ++i) {
            // Speed is taken along the vehicle's own forward axis before the tick, as
            // PlainWorld::Step does, so both motors answer to the same moment.
            float vF = Vector3::Dot(vehicles[i]->velocity(), vehicles[i]->transform()->forward());
            rear[i]->motorTorque = Motor(driving, step, vF);
        }
        Runtime::Tick(kDt);
        ++step;
    }
};

// ---------------------------------------------------------------- plain Bullet world

// Exact ray against a box in its own frame, as the engine's queries do.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, double len, double& t, btVector3& n) {
    // Slab test: tmin is the latest entry and tmax the earliest exit over the three axes, and the
    // box is hit when entry comes before exit.
    double tmin = -INFINITY, tmax = INFINITY;
    int axis = -1;
    double sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces can't be divided by its direction: it misses if it
        // starts outside them, otherwise this axis sets no limit.
        if (std::abs(d[i]) < 1e-12) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        // s is the sign of the entry face's normal. From height 2 straight down on a half height
        // of 0.5, t0 is 2.5 and t1 is 1.5; the swap makes the entry 1.5 and the normal +1.
        double t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i], s = -1;
        if (t0 > t1) std::swap(t0, t1), s = 1;
        if (t0 > tmin) tmin = t0, axis = i, sign = s;
        tmax = std::min(tmax, t1);
    }
    // A negative tmin means the ray starts inside the box or the box lies behind it; both count as
    // a miss.
    if (axis < 0 || tmin > tmax || tmin < 0 || tmin > len) return false;
    t = tmin;
    n = btVector3(0, 0, 0);
    n[axis] = static_cast<btScalar>(sign);
    return true;
}

// Closest box hit along a ray through the broadphase, skipping one body.
struct ClosestBox : btBroadphaseRayCallback {
    btVector3 from, dir;
    const btCollisionObject* skip;
    double best;
    btVector3 normal;
    bool hit = false;
    ClosestBox(const btVector3& f, const btVector3& d, double len, const btCollisionObject* s)
        : from(f), dir(d), skip(s), best(len) {
        for (int i = 0; i < 3; ++i) {
            // The broadphase reads these inverse directions, signs and length for its own bounds
            // test. A zero component gets a huge inverse instead of a division by zero.
            m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = static_cast<btScalar>(len);
    }
    // The broadphase reports objects whose bounds the ray may cross, in no distance order, so each
    // one gets the exact test and the nearest is kept.
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == skip) return true;
        const btCollisionShape* s = o->getCollisionShape();
        btTransform pose = o->getWorldTransform();
        // AddBody wraps one box in a compound and AddStatic uses a bare box. Only child 0 is
        // looked at, and the cast below needs it to be a box, so another shape or a second child
        // needs changes here.
        if (s->isCompound()) {
            auto* c = static_cast<const btCompoundShape*>(s);
            pose = pose * c->getChildTransform(0);
            s = c->getChildShape(0);
        }
        btTransform inv = pose.inverse();
        double t;
        btVector3 n;
        // The origin takes the full inverse pose but the direction only the inverse rotation. A
        // unit direction stays unit length, so t remains a distance in world units.
        if (RayBox(inv * from, pose.getBasis().transpose() * dir,
                   static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin(), best, t, n) &&
            (!hit || t < best)) {
            best = t, normal = pose.getBasis() * n, hit = true;
        }
        return true;
    }
};

// As the engine does for bodies with a frozen rotation axis.
void ProjectFrozenInertia(btDynamicsWorld* world, btScalar) {
    auto& bodies = static_cast<btDiscreteDynamicsWorld*>(world)->getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i) {
        btRigidBody* rb = bodies[i];
        if (rb->getInvMass() == 0) continue;
        const btVector3& f = rb->getAngularFactor();
        if (f == btVector3(1, 1, 1)) continue;
        // With the vehicles' factor (1, 1, 0) this clears the third row and column of the world
        // inverse inertia, so no torque turns the body about world Z or leaks through it into the
        // other axes. Bullet rebuilds the tensor when it moves a body, hence the repeat before
        // every step.
        btMatrix3x3 scale(f.x(), 0, 0, 0, f.y(), 0, 0, 0, f.z());
        auto& inv = const_cast<btMatrix3x3&>(rb->getInvInertiaTensorWorld());
        inv = scale * inv * scale;
    }
}

// Holds the same objects as EngineScene, created in the same order. Wheels are not Bullet objects:
// each is a ray and a spin speed, turned into a force on its body before the world steps.
struct PlainWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> vehicles, props;
    // The only wheel state kept between steps; suspension length, slip and load are worked out
    // afresh each time.
    struct Spin { float omega = 0; };
    std::vector<Spin> spins;  // two per vehicle
    long step = 0;
    bool driving = false;
    const float friction = std::sqrt(0.6f);  // Bullet multiplies both sides; the engine averages 0.6 and 0.6

    btBoxShape* BoxShape(const Vector3& size) {
        btVector3 h(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f);
        auto* s = new btBoxShape(h);
        // The margin lies inside the box, so the outer size stays as given. The cap protects thin
        // boxes; with a smallest half size of 0.2 it allows 0.0401, so every box built here gets
        // 0.04.
        s->setMargin(std::min(0.04f, std::min({h.x(), h.y(), h.z()}) * 0.2f + 1e-4f));
        shapes.emplace_back(s);
        return s;
    }
    void AddStatic(const Vector3& p, const Vector3& size) {
        auto* o = new btCollisionObject();
        o->setCollisionShape(BoxShape(size));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // Together with setForceUpdateAllAabbs(false), sleeping keeps the statics out of the
        // bounds refresh of each step.
        o->setActivationState(ISLAND_SLEEPING);
        o->setFriction(friction);
        // The pose must be set before the object is added, because Bullet computes its bounds at
        // that point and they are not refreshed later.
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        world.addCollisionObject(o, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        statics.emplace_back(o);
    }
    btRigidBody* AddBody(const Vector3& p, const Vector3& size, float mass) {
        btBoxShape* box = BoxShape(size);
        auto* compound = new btCompoundShape(true, 0);
        compound->addChildShape(btTransform::getIdentity(), box);
        shapes.emplace_back(compound);
        btVector3 inertia;
        // Inertia comes from the box itself, centred on the body's origin. For a vehicle of 100 kg
        // and 0.4 x 0.4 x 2 m it is about 34.7 around X and Y and 2.7 around Z.
        box->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound, inertia);
        info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
        info.m_friction = friction;
        auto* rb = new btRigidBody(info);
        rb->setSleepingThresholds(0.05f, 0.05f);
        world.addRigidBody(rb);
        bodies.emplace_back(rb);
        return rb;
    }
    void Build(bool drive) {
        driving = drive;
        // Bodies take over the world's gravity when they are added, so it is set first.
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        // The final true makes this a pre-tick callback, so the inertia is already projected when
        // contacts are solved.
        world.setInternalTickCallback(ProjectFrozenInertia, nullptr, true);
        AddStatic({0, -0.5f, 0}, {400, 1, 400});
        for (int i = 0; i < kStatics; ++i) AddStatic(StaticPos(i), {1, 1, 1});
        for (int i = 0; i < kVehicles; ++i) {
            vehicles.push_back(AddBody(VehiclePos(i), {0.4f, 0.4f, 2}, 100));
            // Blocks rotation about Z, the roll axis of a vehicle facing along Z.
            vehicles.back()->setAngularFactor(btVector3(1, 1, 0));
        }
        spins.resize(kVehicles * 2);
        for (int i = 0; i < kProps; ++i) props.push_back(AddBody(PropPos(i), {0.5f, 0.5f, 0.5f}, 5));
    }

    // The engine's wheel model for the case benchmarked: static ground, no steering or brake.
    void Wheel(btRigidBody* rb, float z, Spin& spin, float motor) {
        const WheelSpec& w = kWheel;
        const btTransform& t = rb->getWorldTransform();  // the pivot is the centre of mass here
        btVector3 up = t.getBasis().getColumn(1), fwdAxis = t.getBasis().getColumn(2);
        btVector3 top = t * btVector3(0, twowheeler::kWheelY, z);
        ClosestBox ray(top, -up, w.suspension + w.radius, rb);
        broadphase.rayTest(top, top - up * (w.suspension + w.radius), ray);
        // A surface more than about 84 degrees away from the wheel's up axis (cosine under 0.1)
        // doesn't count as ground.
        bool ground = ray.hit && ray.normal.dot(up) >= 0.1f;
        float sd = w.suspension, length = sd;
        btVector3 normal = up, point;
        if (ground) {
            normal = ray.normal;
            // The hit distance is suspension plus radius, so the radius comes off. The clamp keeps
            // the length between fully compressed (0) and fully extended (sd), which is also the
            // value in the air.
            length = std::clamp(static_cast<float>(ray.best) - w.radius, 0.0f, sd);
            point = top - up * static_cast<btScalar>(ray.best);
        }
        // Each wheel carries half of the 100 kg given to the vehicle in Build; change both
        // together. The inertia is that of a solid disc.
        float sprung = 100.0f / 2, inertia = 0.5f * w.mass * w.radius * w.radius;
        auto pointVel = [&](const btVector3& p) { return rb->getVelocityInLocalPoint(p - t.getOrigin()); };
        // Speed along the ground normal, divided by the cosine to the up axis, gives the rate
        // along the suspension. It is positive while the spring extends, which lowers the load
        // below.
        float lengthRate = ground ? pointVel(top).dot(normal) / std::max(static_cast<float>(up.dot(normal)), 0.1f) : 0.0f;
        btVector3 fwd = fwdAxis - normal * fwdAxis.dot(normal);
        fwd = fwd.length2() > 1e-10f ? fwd.normalized() : btVector3(0, 0, 0);
        btVector3 side = normal.cross(fwd);
        side = side.length2() > 1e-10f ? side.normalized() : btVector3(0, 0, 0);
        float vF = 0, vS = 0, load = 0;
        if (ground) {
            btVector3 v = pointVel(point);
            vF = v.dot(fwd);
            vS = v.dot(side);
            // The spring pushes in proportion to how far the length is below target * sd. The load
            // never goes negative, so a wheel can't pull the body down.
            load = std::max(0.0f, w.spring * (w.target * sd - length) - w.damper * lengthRate);
        }
        // At low speed slip reacts strongly to spin, so the step is split into five of 0.004 s.
        // The floor of 1 on denom keeps slip finite at standstill.
        int steps = std::abs(vF) < 5.0f ? 5 : 1;
        float h = kDt / static_cast<float>(steps), denom = std::max(std::abs(vF), 1.0f), fxSum = 0;
        for (int i = 0; i < steps; ++i) {
            float slip = (spin.omega * w.radius - vF) / denom;
            float fx = ground ? w.forward.Evaluate(slip) * load : 0.0f;
            // k is how fast the tyre force rises with spin. Dividing by the term with k below
            // makes the update implicit, so a stiff tyre doesn't overshoot. Past the peak the
            // slope is negative and counts as 0, or the divisor could shrink towards zero.
            float k = ground ? std::max(0.0f, w.forward.Slope(slip)) * load * w.radius / denom : 0.0f;
            float torque = motor - fx * w.radius - w.dampingRate * spin.omega;
            spin.omega += h * torque / inertia / (1.0f + h * (k * w.radius + w.dampingRate) / inertia);
            float slipAfter = (spin.omega * w.radius - vF) / denom;
            // The force is taken at the slip after the update and averaged over the substeps.
            fxSum += ground ? w.forward.Evaluate(slipAfter) * load : 0.0f;
        }
        // In the air the wheel has still spun up or down, but nothing pushes the body.
        if (!ground) return;
        float fx = fxSum / static_cast<float>(steps);
        float fy = -w.sideways.Evaluate(std::atan2(vS, denom)) * load;
        // Friction may at most cancel the slip within one step: 0.1 m/s sideways on 50 kg allows
        // 250 N. Forward, the motor's own push is added, so drive still gets through when slip is
        // zero.
        float maxFy = sprung * std::abs(vS) / kDt, maxFx = sprung * std::abs(spin.omega * w.radius - vF) / kDt + std::abs(motor) / w.radius;
        fy = std::clamp(fy, -maxFy, maxFy);
        fx = std::clamp(fx, -maxFx, maxFx);
        btVector3 f = up * load + fwd * fx + side * fy;
        btVector3 at = top - up * (length + w.radius);
        rb->applyForce(f, at - t.getOrigin());
        // Also resets the sleep timer, so a vehicle with a wheel on the ground stays awake even at
        // rest.
        rb->activate(true);
    }
    void Step() {
        const float angularDamp = 1.0f / (1.0f + kDt * 0.05f);
        for (auto& b : bodies) {
            btVector3 av = b->getAngularVelocity() * angularDamp;
            // Scaling the whole vector limits the spin to 7 rad/s and keeps its axis.
            if (av.length() > 7.0f) av *= 7.0f / av.length();
            b->setAngularVelocity(av);
        }
        for (size_t i = 0; i < vehicles.size(); ++i) {
            btRigidBody* v = vehicles[i];
            float vF = v->getLinearVelocity().dot(v->getWorldTransform().getBasis().getColumn(2));
            Wheel(v, kWheelZ[0], spins[2 * i], 0);
            Wheel(v, kWheelZ[1], spins[2 * i + 1], Motor(driving, step, vF));
        }
        // Zero substeps makes Bullet take one step of exactly kDt, with no time accumulator and no
        // interpolation.
        world.stepSimulation(kDt, 0, kDt);
        // Contacts can speed up the spin during the step, so the limit is applied again.
        for (auto& b : bodies) {
            btVector3 av = b->getAngularVelocity();
            if (av.length() > 7.0f) b->setAngularVelocity(av * (7.0f / av.length()));
        }
        ++step;
    }
};

// ---------------------------------------------------------------- comparison

struct State {
    int awake = 0, touching = 0;
    std::vector<Vector3> positions;
};

int Touching(btCollisionDispatcher& d) {
    int n = 0;
    // Bullet keeps a manifold while two bounds overlap, even with no contact point, so only those
    // with contacts count.
    for (int i = 0; i < d.getNumManifolds(); ++i) n += d.getManifoldByIndexInternal(i)->getNumContacts() > 0;
    return n;
}

State Read(const EngineScene& e) {
    State s;
    // Vehicles first, then props: Run compares positions by index and treats the first kVehicles
    // entries as vehicles.
    for (auto* list : {&e.vehicles, &e.props})
        for (auto* rb : *list) {
            s.awake += rb->IsSleeping() ? 0 : 1;
            s.positions.push_back(rb->transform()->position());
        }
    s.touching = Touching(*PhysicsWorld::Instance()->dispatcher);
    return s;
}

State Read(PlainWorld& p) {
    State s;
    for (auto* list : {&p.vehicles, &p.props})
        for (auto* rb : *list) {
            s.awake += rb->getActivationState() == ISLAND_SLEEPING ? 0 : 1;
            s.positions.push_back(FromBt(rb->getWorldTransform().getOrigin()));
        }
    s.touching = Touching(p.dispatcher);
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // For the 11 rounds this is the sixth value; an even count would give the upper of the middle
    // two.
    return v[v.size() / 2];
}

/// Times both worlds in alternation; false when their states differ at the end.
bool Run(const char* label, bool driving) {
    EngineScene engine;
    engine.Build(driving);
    PlainWorld plain;
    plain.Build(driving);
    for (int i = 0; i < kSettle; ++i) engine.Step(), plain.Step();
    std::vector<double> engineUs, plainUs, ratios;
    auto time = [](auto& world) {
        auto t0 = Clock::now();
        for (int i = 0; i < kStepsPerRound; ++i) world.Step();
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kStepsPerRound;
    };
    for (int r = 0; r < kRounds; ++r) {
        double e, p;
        // The starting world alternates, so neither one gains from always running first.
        if (r % 2 == 0) e = time(engine), p = time(plain);
        else p = time(plain), e = time(engine);
        engineUs.push_back(e);
        plainUs.push_back(p);
        // Each ratio pairs two neighbouring timings, so slow drift of the machine largely cancels
        // out; the printed median is of these ratios, not a ratio of medians.
        ratios.push_back(e / p);
    }
    State a = Read(engine), b = Read(plain);
    float worst = 0;
    for (size_t i = 0; i < a.positions.size(); ++i) worst = std::max(worst, Vector3::Distance(a.positions[i], b.positions[i]));
    float travelled = 0;
    // Distance along Z at the end of the run, not the furthest point reached, for the vehicle that
    // ended furthest away.
    for (int i = 0; i < kVehicles; ++i) travelled = std::max(travelled, std::abs(a.positions[static_cast<size_t>(i)].z - VehiclePos(i).z));
    // Both counts must match exactly; positions may differ by less than 5 cm.
    bool same = a.awake == b.awake && a.touching == b.touching && worst < 0.05f;
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%s: engine %.1f us, plain Bullet %.1f us per step; ratio median %.2f (spread %.2f..%.2f over %d alternated "
                "rounds of %d steps; target <= 1.5)\n",
                label, Median(engineUs), Median(plainUs), Median(ratios), sorted.front(), sorted.back(), kRounds,
                kStepsPerRound);
    std::printf("  end state: awake %d / %d, touching manifolds %d / %d, largest position gap %.4f m, vehicles up to %.1f m "
                "from their start, %s\n",
                a.awake, b.awake, a.touching, b.touching, worst, travelled, same ? "same" : "DIFFERENT");
    StaticReset::ResetAll();
    return same;
}

}  // namespace

int main() {
    Log::SetConsole(false);
    bool ok = Run("at rest", false);
    // Run stands before && so that the driving case is measured even when the first one failed.
    ok = Run("driving", true) && ok;
    if (!ok) std::printf("physics_step: the two worlds did not do the same work; the ratio means nothing\n");
    return ok ? 0 : 1;
}
