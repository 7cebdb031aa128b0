#include "game/world/DevFlyCamera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Quaternion.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneManager.h"

using eng::Input;
using eng::KeyCode;

ENG_COMPONENT(DevFlyCamera, eng::Behaviour);

namespace {
constexpr int kRidingScene = 2;
constexpr int kCityScene = 3;
// A hazy summer sky: the clear colour and the fog are the same, so the far edge melts into it.
const eng::Color kSky{0.62f, 0.74f, 0.86f, 1};
}  // namespace

void DevFlyCamera::Describe(eng::TypeBuilder<DevFlyCamera>& t) {
    t.Field("speed", &DevFlyCamera::speed)
        .Field("climbSpeed", &DevFlyCamera::climbSpeed)
        .Field("fastMultiplier", &DevFlyCamera::fastMultiplier)
        .Field("lookDegreesPerPixel", &DevFlyCamera::lookDegreesPerPixel)
        .Field("climbMetresPerPixel", &DevFlyCamera::climbMetresPerPixel)
        .Field("minHeight", &DevFlyCamera::minHeight)
        .Field("maxHeight", &DevFlyCamera::maxHeight);
}

DevFlyCamera* DevFlyCamera::StartFlyOver() {
    eng::SceneManager::LoadScene(kRidingScene);
    eng::SceneManager::LoadScene(kCityScene, eng::LoadSceneMode::Additive);

    auto* sun = eng::GameObject::Create("DevFlySun");
    sun->transform()->SetRotation(eng::Quaternion::Euler(50, -35, 0));
    auto* light = sun->AddComponent<eng::Light>();
    light->type = eng::LightType::Directional;
    light->color = eng::Color(1.0f, 0.96f, 0.88f, 1);
    light->intensity = 1.0f;
    light->shadows = eng::LightShadows::Soft;
    eng::DontDestroyOnLoad(sun);

    eng::RenderSettings::fog = true;
    eng::RenderSettings::fogMode = eng::FogMode::Linear;
    eng::RenderSettings::fogColor = kSky;

    auto* go = eng::GameObject::Create("DevFlyCamera");
    go->SetTag("MainCamera");
    auto* cam = go->AddComponent<eng::Camera>();
    cam->clearFlags = eng::CameraClearFlags::SolidColor;
    cam->backgroundColor = kSky;
    cam->farClipPlane = 9000;
    auto* fly = go->AddComponent<DevFlyCamera>();
    eng::DontDestroyOnLoad(go);
    // Over the south of the city, looking north across the grid.
    fly->SetView({170, 180, -700}, 0, 25);
    return fly;
}

void DevFlyCamera::SetView(const eng::Vector3& position, float yaw, float pitch) {
    transform()->SetPosition(position);
    yaw_ = yaw;
    pitch_ = pitch;
    Apply();
}

void DevFlyCamera::Start() { Apply(); }

void DevFlyCamera::Apply() {
    pitch_ = eng::Mathf::Clamp(pitch_, -89.0f, 89.0f);
    transform()->SetRotation(eng::Quaternion::Euler(pitch_, yaw_, 0));
    FitToHeight();
}

void DevFlyCamera::FitToHeight() const {
    float h = std::max(0.0f, transform()->position().y);
    // From kilometres up the sea lies a metre under the lowland: push the near plane out with height
    // so that the depth buffer still tells them apart.
    if (auto* cam = GetComponent<eng::Camera>()) cam->nearClipPlane = eng::Mathf::Clamp(h * 0.01f, 0.3f, 50.0f);
    if (!eng::RenderSettings::fog) return;
    eng::RenderSettings::fogStartDistance = 600 + 1.5f * h;
    eng::RenderSettings::fogEndDistance = 2500 + 2.5f * h;
}

void DevFlyCamera::Update() {
    // One view at a time: the loaded scenes' own cameras (the chase camera) stay off while flying.
    auto* own = GetComponent<eng::Camera>();
    for (eng::Camera* c : eng::Camera::allCameras())
        if (c != own) c->SetEnabled(false);
    float dt = eng::Time::unscaledDeltaTime();
    auto held = [](KeyCode a, KeyCode b) { return Input::GetKey(a) || Input::GetKey(b); };
    float fast = held(KeyCode::LeftShift, KeyCode::RightShift) ? fastMultiplier : 1.0f;

    eng::Vector3 mouse = Input::mousePosition();
    for (int b = 0; b < 2; ++b) {
        bool down = Input::GetMouseButton(b);
        if (down && dragging_[b]) {
            eng::Vector3 d = mouse - lastMouse_;
            if (b == 0) {
                yaw_ += d.x * lookDegreesPerPixel;
                pitch_ -= d.y * lookDegreesPerPixel;  // screen y grows upwards: drag up to look up
            } else {
                auto p = transform()->position();
                p.y += d.y * climbMetresPerPixel * fast;
                transform()->SetPosition(p);
            }
        }
        dragging_[b] = down;
    }
    lastMouse_ = mouse;

    float forward = float(held(KeyCode::W, KeyCode::UpArrow)) - float(held(KeyCode::S, KeyCode::DownArrow));
    float side = float(held(KeyCode::D, KeyCode::RightArrow)) - float(held(KeyCode::A, KeyCode::LeftArrow));
    float climb = float(Input::GetKey(KeyCode::E)) - float(Input::GetKey(KeyCode::Q));
    // Moving stays level whatever the pitch, so looking down at the map does not dive into it.
    eng::Quaternion heading = eng::Quaternion::Euler(0, yaw_, 0);
    eng::Vector3 move = (heading * eng::Vector3::forward) * forward + (heading * eng::Vector3::right) * side;
    if (move.sqrMagnitude() > 1) move = move.normalized();
    auto p = transform()->position() + move * (speed * fast * dt);
    p.y = eng::Mathf::Clamp(p.y + climb * climbSpeed * fast * dt, minHeight, maxHeight);
    transform()->SetPosition(p);
    Apply();
}
