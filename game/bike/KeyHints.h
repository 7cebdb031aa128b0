#pragma once
// The HUD's touch buttons name their keys while the bike is ridden from the keyboard: in the
// keyboard mode throttle, brake, steering, hand brake and wheelie come from the keys alone, so a
// button that says "GAS" would promise what a click does not do.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace eng::ui {
class Text;
}
class BikeControl;

class KeyHints : public eng::Behaviour {
public:
    std::vector<eng::Handle<eng::ui::Text>> labels;  ///< the buttons' captions
    std::vector<std::string> touchCaptions;           ///< shown in the touch mode, one per label
    std::vector<std::string> keyCaptions;             ///< shown in the keyboard mode, one per label

    static void Describe(eng::TypeBuilder<KeyHints>& t);
    /// Checks the player bike's control mode each frame (it can change from the settings) and
    /// writes the captions when it does.
    void Update() override;
    /// True while the keyboard captions are shown.
    bool showingKeys() const { return shown_ == 1; }

private:
    int shown_ = -1;  // -1 not yet, 0 touch, 1 keys
    eng::Handle<BikeControl> bike_;
};
