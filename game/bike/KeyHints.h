#pragma once
// The HUD's touch buttons name their keys while the bike is ridden from the keyboard: in the
// keyboard mode throttle, brake, steering, hand brake and wheelie come from the keys alone, so each
// button shows the key that does its job under its own (translated) caption.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace eng::ui {
class Text;
}
class BikeControl;

class KeyHints : public eng::Behaviour {
public:
    std::vector<eng::Handle<eng::ui::Text>> labels;  ///< the key labels, shown only in the keyboard mode

    static void Describe(eng::TypeBuilder<KeyHints>& t);
    /// Checks the player bike's control mode each frame (it can change from the settings) and shows
    /// or hides the key labels when it does.
    void Update() override;
    /// True while the key labels are shown.
    bool showingKeys() const { return shown_ == 1; }

private:
    int shown_ = -1;  // -1 not yet, 0 touch, 1 keys
    eng::Handle<BikeControl> bike_;
};
