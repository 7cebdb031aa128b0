/*
 * Adds balance, crash detection and visible moving parts for a two-wheeler to the shared car
 * simulation. Awake builds the car and records rest poses that LateUpdate later offsets from. Each
 * physics step runs the car step, compares the body's local velocity with the previous one to
 * detect a crash, and otherwise overwrites the roll rate so the lean error closes. A crash sets
 * InCrash and BlockControl: the car step goes on without pedals or steering, and balancing stops
 * until ResetVehicle clears both.
 */
#include "game/vehicles/framework/BikeController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "game/vehicles/ai/AIControl.h"
#include "game/vehicles/framework/Wheel.h"

using namespace eng;

ENG_COMPONENT(BikeController, CarController);

BikeController::BikeController() {
    // Both are inherited fields, which a member initialiser in this class cannot set, so the
    // bike's values are assigned in the constructor body.
    StartEngineDellay = 0.5f;
    TCSMultiplayer = 1;
}

void BikeController::Describe(TypeBuilder<BikeController>& t) {
    using C = BikeController;
    t.Field("Bike", &C::Bike)
        .Field("brakeRenderer", &C::brakeRenderer)
        .Field("brakeMaterialIndex", &C::brakeMaterialIndex)
        .Field("brakeEmissionColor", &C::brakeEmissionColor)
        .Field("brakeEmissionMax", &C::brakeEmissionMax)
        .Field("brakeEmissionResponse", &C::brakeEmissionResponse)
        .Field("Handlebar", &C::Handlebar)
        .Field("FrontFork", &C::FrontFork)
        .Field("RearForkParent", &C::RearForkParent)
        .Field("RearFork", &C::RearFork)
        .Field("FrontComPosition", &C::FrontComPosition)
        .Field("RearComPosition", &C::RearComPosition)
        .Field("InCrash", &C::InCrash)
        .Method("TriggerCrash", &C::TriggerCrash)
        .Method("FullStop", &C::FullStop)
        .Method("ResetVehicle", &C::ResetVehicle);
}

// The order of Wheels is a contract: index 0 is the front wheel and index 1 the rear. Either
// accessor returns null when the list is too short or the handle is empty, so callers check first.
Wheel* BikeController::FrontWheel() const { return Wheels.size() > 0 ? Wheels[0].get() : nullptr; }
Wheel* BikeController::RearWheel() const { return Wheels.size() > 1 ? Wheels[1].get() : nullptr; }

float BikeController::LeanTarget(float speed, float horizontal) const {
    // With a threshold of 15 and a speed of 7.5, f is 0.5; if the curve gives 40 degrees there,
    // full positive steering asks for -20. A threshold of zero or less skips the fade and also
    // avoids the division.
    const float f = Bike.MinSpeedForFullRollCorrection > 0 ? Mathf::Clamp01(speed / Bike.MinSpeedForFullRollCorrection) : 1;
    return f * Bike.SpeedRollAngle.Evaluate(speed) * -horizontal;
}

void BikeController::Awake() {
    // This override replaces CarController::Awake, so it has to build the car itself. RearWheel,
    // used further down, reads the wheel list.
    CreateCar();
    const std::string& name = gameObject()->name();
    // 1. brake light
    _brakeRenderers.clear();
    if (Renderer* br = brakeRenderer.get()) {
        brakeMPB = true;
        _brakeRenderers.emplace_back(br);
        for (Renderer* r : br->gameObject()->GetComponentsInChildren<Renderer>(true))
            if (r != br) _brakeRenderers.emplace_back(r);
        Log::InfoF("[BikeController] {} — brakeRenderer: {}, renderers found: {}", name, br->gameObject()->name(), _brakeRenderers.size());
        // Clamped once so the glow and the keyword use the same slot.
        const int count = static_cast<int>(br->sharedMaterials.size());
        // With two materials an index of 3 becomes 1 and -1 becomes 0. With none the slot stays 0
        // and the loop below skips that renderer.
        BrakeMaterialSlot = count > 0 ? Mathf::Clamp(brakeMaterialIndex, 0, count - 1) : 0;
        for (auto& h : _brakeRenderers) {
            Renderer* r = h.get();
            if (!r) continue;
            const std::string& rn = r->gameObject()->name();
            if (r->sharedMaterials.empty()) {
                Log::Warning("[BikeController] " + name + " — renderer '" + rn + "' has no materials, skipping.");
                continue;
            }
            // The configured slot applies to the assigned renderer alone; its children light slot
            // 0, which exists because empty material lists were skipped above. LateUpdate picks
            // slots by the same test, and the two must stay in step.
            const int idx = r == br ? BrakeMaterialSlot : 0;
            if (auto& m = r->sharedMaterials[idx]) {
                m->EnableKeyword("_EMISSION");
                Log::InfoF("[BikeController] {} — EnableKeyword _EMISSION on '{}' mat[{}] = '{}' shader='{}'", name, rn, idx, m->name,
                           m->shader() ? m->shader()->name : std::string());
            } else {
                Log::WarningF("[BikeController] {} — renderer '{}' mat[{}] is null.", name, rn, idx);
            }
        }
    } else {
        Log::Warning("[BikeController] " + name + " — brakeRenderer is NOT assigned. Brake light emission will not work.");
    }
    // 2. rear fork pivot
    if (!RearForkParent.get())
        if (Transform* rf = RearFork.get()) {
            // The pivot takes the fork's place but has no local rotation, which gives LateUpdate a
            // frame that does not turn with the fork it is aiming. It is positioned before the
            // fork moves under it, and that last SetParent keeps the fork's world pose.
            auto* p = GameObject::Create(rf->gameObject()->name() + "_Parent");
            p->transform()->SetParent(rf->parent(), false);
            p->transform()->SetLocalPosition(rf->localPosition());
            p->transform()->SetLocalRotation(Quaternion::identity);
            rf->SetParent(p->transform(), true);
            RearForkParent = Handle<Transform>(p->transform());
        }
    // 3.
    if (Transform* hb = Handlebar.get()) HandlebarAwakeRotation = hb->localRotation();
    // LateUpdate adds the wheel's travel to this rest position, so it is read before the fork
    // first moves.
    if (Transform* ff = FrontFork.get()) FrontForkAwakePosition = ff->localPosition();
    // 4.
    if (Transform* rf = RearFork.get())
        if (Wheel* rw = RearWheel()) {
            Vector3 v = rf->InverseTransformPoint(rw->transform()->position());
            // A wheel sitting on the pivot gives no direction to look along, so the lock rotation
            // keeps its default.
            if (v.sqrMagnitude() > 1e-8f) {
                Vector3 e = Quaternion::LookRotation(-v).eulerAngles();
                // The negated pitch cancels LateUpdate's look rotation at rest. For an unrotated
                // fork with the wheel 0.5 below and 0.5 behind, the look pitch is -45 degrees, 45
                // is stored, and their product leaves the fork as it was.
                RearForkAwakeLockRotation = Quaternion::Euler(-e.x, e.y, e.z);
            }
        }
}

void BikeController::Crash() {
    // Set before the callback runs, so a listener that calls TriggerCrash does not start a second
    // crash.
    InCrash = true;
    ActionExtentions::SafeInvoke(OnCrashAction);
    BlockControl = true;
    // Undoes any shift of the centre of mass that the rider's pitch made in FixedUpdate.
    if (Rigidbody* rb = RB())
        if (Transform* com = COM.get()) rb->SetCenterOfMass(com->localPosition());
}

void BikeController::TriggerCrash() {
    if (!InCrash) Crash();
}

void BikeController::FixedUpdate() {
    // Has to run first: the reverse drive below replaces the rear motor torque set by the
    // transmission, and the lean control builds on the yaw rate left by the steering help.
    CarStep();
    Rigidbody* rb = RB();
    if (!rb) return;
    const float dt = Time::fixedDeltaTime();
    Transform* tr = transform();
    // 1.
    const Vector3 l = tr->InverseTransformDirection(rb->velocity());
    const Vector3 p = PrevVelocity;
    // Stored before any early return, so the next comparison spans one step even while the bike is
    // crashed.
    PrevVelocity = l;
    // 2.
    Wheel* fw = FrontWheel();
    Wheel* rw = RearWheel();
    if (InCrash || !fw || !rw || fw->IsDead() || rw->IsDead()) return;
    // 3.
    if ((p - l).sqrMagnitude() > Bike.MaxSqrGForceForCrash || (l.z < -Bike.MaxReverseSpeedForCrash && VehicleIsGrounded)) {
        // With the default limit of 100, dropping from 20 to 9 m/s in one step gives 121 and
        // crashes, while 20 to 11 gives 81 and does not. The velocities are in the bike's own
        // axes, so a sudden turn of the body counts as a change too.
        Crash();
        return;
    }
    // 4.-5.
    Vector3 n = tr->up();
    // Off the ground n remains the bike's own up, so roll reads 0 and the lean error equals the
    // whole target.
    if (VehicleIsGrounded) {
        Vector3 sum;
        int count = 0;
        for (Wheel* w : {fw, rw})
            if (w->IsGrounded()) {
                sum += w->GetHit().normal;
                ++count;
            }
        // Averages the normals of the wheels that touch; with one wheel down its normal is used
        // alone. Normals that cancel out leave n unchanged.
        if (count > 0 && sum.sqrMagnitude() > 1e-8f) n = sum / static_cast<float>(count);
    }
    const float roll = Vector3::SignedAngle(n, tr->up(), tr->forward());
    lastRoll_ = roll;
    // 6.
    const float h = HorizontalControl();
    // 7.
    if (ICarControl* driver = CarControl()) {
        const float dh = std::isfinite(driver->Horizontal()) ? Mathf::Clamp(driver->Horizontal(), -1.0f, 1.0f) : 0;
        const float dp = std::isfinite(driver->Pitch()) ? Mathf::Clamp(driver->Pitch(), -1.0f, 1.0f) : 0;
        // Added to the present rate every step, so it acts as an acceleration: 2 at a 0.02 s step
        // adds 0.04 rad/s each time. A lifted front wheel is enough, even with the rear one down.
        AdditionalYawAngular = fw->IsGrounded() ? 0 : Bike.MaxYawAngularInAir * dt * dh;
        if (VehicleIsGrounded) {
            Transform* com = COM.get();
            const float d = Bike.MaxHeightDiffWheelsForChangeCom != 0
                                ? (fw->transform()->position().y - rw->transform()->position().y) / Bike.MaxHeightDiffWheelsForChangeCom
                                : 0;
            if (com) {
                Vector3 c = com->localPosition();
                // The shift fades as the bike already tips the way the rider leans. Pitching
                // forward with the front wheel 0.5 lower and a limit of 1 gives d = -0.5, hence
                // half the shift; 1 lower gives none. Only the sign of dp matters, and starting
                // from COM each step stops the shift from accumulating.
                if (dp > 0 && FrontComPosition.get()) c = Vector3::Lerp(FrontComPosition->localPosition(), c, Mathf::Clamp01(-d));
                else if (dp < 0 && RearComPosition.get()) c = Vector3::Lerp(RearComPosition->localPosition(), c, Mathf::Clamp01(d));
                rb->SetCenterOfMass(c);
            }
            AdditionalPitchAngular = 0;
        } else {
            AdditionalPitchAngular = Bike.MaxPitchAngularInAir * dt * dp;
        }
    }
    // 8. reverse drives the body directly
    Vector3 vel = l;
    if (CurrentGear() == -1) {
        // The body velocity set below does the driving, so the wheel gets only a trace of torque,
        // and only when it stands exactly still.
        rw->SetMotorTorque(rw->RPM() == 0 ? -0.001f : 0, false);
        float brakeReverse = 0;
        if (ICarControl* driver = CarControl(); driver && !BlockControl && std::isfinite(driver->BrakeReverse()))
            brakeReverse = Mathf::Clamp01(driver->BrakeReverse());
        // Changes by 5 m/s per second, so reaching -3 from rest takes 0.6 s and half pedal settles
        // at -1.5. TargetReverseSpeed has to stay under MaxReverseSpeedForCrash, or reversing on
        // the ground would trigger the crash test above.
        vel.z = Mathf::MoveTowards(l.z, -Bike.TargetReverseSpeed * brakeReverse, 5 * dt);
        rb->SetVelocity(tr->TransformDirection(vel));
    }
    // 9. lean control
    const float e = LeanTarget(CurrentSpeed, h) - roll;
    const float r = Bike.RollAngualrLimit.Evaluate(std::fabs(e));
    Vector3 w = tr->InverseTransformDirection(rb->angularVelocity());
    // Pitch is added to and yaw kept, but roll is replaced. A target of -20 with a roll of -5
    // gives e = -15, so the bike rolls at minus the curve's rate for 15 degrees. A curve that
    // falls to 0 at no error keeps it from rocking about the target.
    w = {w.x + AdditionalPitchAngular, w.y, e > 0 ? r : (e < 0 ? -r : 0)};
    // 10. wheels move sideways with the lean
    const float off = -Mathf::Clamp(roll / 90, -1.0f, 1.0f) * Bike.WheelOffsetInMaxRoll;
    for (Wheel* wh : {fw, rw}) {
        Vector3 lp = wh->transform()->localPosition();
        if (lp.x != off) wh->transform()->SetLocalPosition({off, lp.y, lp.z});
    }
    // 11.
    if (!rb->isKinematic) {
        Vector3 ww = tr->TransformDirection(w);
        // Added after the conversion to world axes, so the turn in the air is about the world's
        // vertical however far the bike leans.
        ww.y += AdditionalYawAngular;
        if (IsFinite(ww)) rb->SetAngularVelocity(ww);
    }
}

void BikeController::LateUpdate() {
    const float dt = Time::deltaTime();
    const std::string& name = gameObject()->name();
    _brakeDebugTimer += dt;
    const bool report = _brakeDebugTimer >= 1;
    if (report) _brakeDebugTimer = 0;
    if (!_brakeRenderers.empty() && brakeMPB) {
        const bool braking = CurrentBrake > 0 || InHandBrake();
        // A response of 15 takes the glow from dark to full in about 0.07 s.
        brakeEmissionCurrent = Mathf::MoveTowards(brakeEmissionCurrent, braking ? 1.0f : 0.0f, dt * brakeEmissionResponse);
        const float intensity = brakeEmissionMax * brakeEmissionCurrent;
        const Color c{brakeEmissionColor.r * intensity, brakeEmissionColor.g * intensity, brakeEmissionColor.b * intensity,
                      brakeEmissionColor.a * intensity};
        Renderer* br = brakeRenderer.get();
        for (auto& h : _brakeRenderers)
            if (Renderer* r = h.get(); r && !r->sharedMaterials.empty()) {
                const int idx = r == br ? BrakeMaterialSlot : 0;
                MaterialPropertyBlock b;
                // The block is read back first so that other overrides on this slot survive the
                // write.
                r->GetPropertyBlock(b, idx);
                b.SetColor("_EmissionColor", c);
                r->SetPropertyBlock(b, idx);
            }
        if (report)
            Log::InfoF("[BikeController] {} | CurrentBrake={:.2f} InHandBrake={} isBraking={} emissionCurrent={:.2f} intensity={:.3f} color=({:.3f}, {:.3f}, {:.3f}, {:.3f})",
                       name, CurrentBrake, InHandBrake(), braking, brakeEmissionCurrent, intensity, c.r, c.g, c.b, c.a);
    } else if (report) {
        Log::Warning("[BikeController] " + name + " | Brake emission NOT running — _brakeRenderers=" + (_brakeRenderers.empty() ? "NULL" : "OK") +
                     " brakeMPB=" + (brakeMPB ? "OK" : "NULL") + ". Did you assign brakeRenderer in the Inspector?");
    }
    // The brake glow above runs even for a bike out of view; only the moving parts are skipped.
    if (!VehicleIsVisible()) return;
    if (Transform* hb = Handlebar.get()) hb->SetLocalRotation(HandlebarAwakeRotation * Quaternion::AngleAxis(CurrentSteerAngle, Vector3::up));
    if (Wheel* fw = FrontWheel(); fw && !fw->IsDead())
        if (Transform* ff = FrontFork.get()) {
            Vector3 v = fw->transform()->InverseTransformPoint(fw->Position);
            // Each frame closes half of the remaining gap, so 0.08 becomes 0.04, then 0.02. The
            // easing therefore depends on the frame rate.
            ff->SetLocalPosition(Vector3::Lerp(ff->localPosition(), v + FrontForkAwakePosition, 0.5f));
        }
    if (Wheel* rw = RearWheel(); rw && !rw->IsDead())
        if (Transform* rf = RearFork.get(); rf && RearForkParent.get()) {
            Vector3 v = RearForkParent->InverseTransformPoint(rw->Position);
            // Points from the wheel back to the pivot. Dropping x makes the fork pitch only,
            // without following the sideways wheel offset of a lean.
            Vector3 look{0, -v.y, -v.z};
            if (look.sqrMagnitude() > 1e-8f)
                rf->SetLocalRotation(Quaternion::Slerp(rf->localRotation(), RearForkAwakeLockRotation * Quaternion::LookRotation(look, Vector3::up), 0.5f));
        }
}

void BikeController::FullStop() {
    BlockControl = true;
    if (auto* ai = gameObject()->GetComponent<BaseAIControl>()) ai->SetEnabled(false);
    if (Rigidbody* rb = RB()) {
        rb->SetVelocity(Vector3::zero);
        rb->SetAngularVelocity(Vector3::zero);
        rb->isKinematic = true;
    }
    // Without this, a stop from 20 m/s would look like a squared change of 400 in the next step
    // and count as a crash.
    PrevVelocity = Vector3::zero;
}

void BikeController::ResetVehicle() {
    if (auto* ai = gameObject()->GetComponent<PositioningAIControl>())
        if (AIPath* path = ai->UsablePath()) {
            AIPath::RoutePoint rp = path->GetRoutePoint(ai->ProgressDistance);
            if (IsFinite(rp.Position)) {
                Transform* tr = transform();
                tr->SetPosition(rp.Position);
                // A route point with almost no direction keeps the present rotation, since no
                // heading can be taken from it.
                if (rp.Direction.sqrMagnitude() > 0.0001f) tr->SetRotation(Quaternion::LookRotation(rp.Direction, Vector3::up));
                if (Rigidbody* rb = RB()) {
                    // The body gets the same pose as the transform, so the two agree before the
                    // next physics step.
                    rb->SetPosition(tr->position());
                    rb->SetRotation(tr->rotation());
                }
            }
        }
    // A wheel that died is restored with the bike: a dead wheel would skip the step's crash
    // handling and leave the bike down for good.
    for (auto& w : Wheels)
        if (Wheel* wh = w.get(); wh && wh->IsDead()) wh->RestoreObject();
    CarController::ResetVehicle();
    InCrash = false;
    BlockControl = false;
    // The bike restarts from rest, so the speed before the reset must not enter the next crash
    // test.
    PrevVelocity = Vector3::zero;
}
