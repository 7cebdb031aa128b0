#pragma once
// The consent form on the desktop: a modal panel over everything with "accept" and "decline",
// shown when the consent stand-in needs an answer and the game runs in a window.
#include <functional>

class ConsentDialog {
public:
    static constexpr int SortingOrder = 32000;  ///< above the game's screens, below the loading cover
    /// Makes the consent stand-in ask through this dialog.
    static void Install();
    /// Builds the panel (kept across scene loads); `answer` gets the choice once.
    static void Show(std::function<void(bool consented)> answer);
};
