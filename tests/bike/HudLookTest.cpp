// The riding HUD as the player sees it: key labels in the keyboard mode, a held button's look.
#include <cstdlib>

#include "BikeFixture.h"
#include "engine/content/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"
#include "game/bike/BikeControl.h"
#include "game/bike/KeyHints.h"
#include "game/bike/TouchHoldButton.h"

namespace {

// Loads scenes 2 and 3 from the content folder for each test, finds HUD objects by path and checks
// their texts, active states and colours after a mode change or a press. The key labels follow the
// control mode in the next frame; a button's colour follows its pointer calls at once.
class HudLookTest : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        const char* s = std::getenv("MOTOCITY_SOURCE");
        // The root has to be set before the loads, which read from it.
        eng::Resources::SetRoot(std::string(s ? s : ".") + "/content");
        eng::SceneManager::LoadScene(2);
        eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
        // The loads are only queued until this call; without it the paths below would find
        // nothing.
        eng::SceneManager::FlushPendingLoads();
        Seconds(0.2f);
    }
    static eng::GameObject* At(const char* path) { return eng::GameObject::Find(path); }
};

TEST_F(HudLookTest, InTheKeyboardModeEveryTouchButtonNamesItsKeyUnderItsCaption) {
    auto* bike = At("Player(Clone)")->GetComponent<BikeControl>();
    ASSERT_EQ(bike->controlMode, ControlMode::simple);
    auto* keys = At("THE MANAGER/ButtonAccel/Keys");
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->activeSelf());
    EXPECT_EQ(keys->GetComponent<eng::ui::Text>()->text, "W  \u2191");
    // Kept from the keyboard mode, to show later that the switch to touch leaves the caption's
    // text alone.
    std::string caption = At("THE MANAGER/ButtonAccel/Label")->GetComponent<eng::ui::Text>()->text;
    EXPECT_FALSE(caption.empty());
    auto* hints = At("THE MANAGER")->GetComponent<KeyHints>();
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->labels.size(), 8u);
    bike->controlMode = ControlMode::touch;
    Frame();
    EXPECT_FALSE(hints->showingKeys());
    EXPECT_FALSE(keys->activeSelf());
    EXPECT_EQ(At("THE MANAGER/ButtonAccel/Label")->GetComponent<eng::ui::Text>()->text, caption);  // left to the translations
    bike->controlMode = ControlMode::simple;
    Frame();
    EXPECT_TRUE(keys->activeSelf());
}

TEST_F(HudLookTest, AHeldButtonLightsUpAndTakesItsOwnColourBackOnRelease) {
    auto* button = At("THE MANAGER/ButtonBrake")->GetComponent<TouchHoldButton>();
    ASSERT_NE(button, nullptr);
    auto* face = button->pressedGraphic.get();
    ASSERT_NE(face, nullptr);
    // A copy taken before the first press, as the reference for both releases.
    eng::Color normal = face->color;
    EXPECT_LT(normal.a, 0.9f) << "see-through";
    // The three channels together stay under 0.5, so on average each is below 0.17.
    EXPECT_LT(normal.r + normal.g + normal.b, 0.5f) << "dark";
    eng::ui::PointerEventData e;
    button->OnPointerDown(e);
    EXPECT_TRUE(face->color == button->pressedColor);
    button->OnPointerUp(e);
    EXPECT_TRUE(face->color == normal);
    // Switched off while held, it lets go and looks released.
    button->OnPointerDown(e);
    // No pointer-up call follows here, so switching off must itself restore the colour; otherwise
    // the button would come back looking held.
    button->gameObject()->SetActive(false);
    EXPECT_TRUE(face->color == normal);
}

}  // namespace
