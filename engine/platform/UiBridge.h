#pragma once
// Joins the window loop to the UI: the screen size and the pointers (the mouse, or every touch as a
// pointer of its own) each frame, and the UI drawing as an overlay of the frame renderer. Both
// sides use pixels with the origin at the bottom left, y up, so positions pass through unchanged.
namespace eng {

class UiBridge {
public:
    /// Registers the frame system and the overlay drawer if a reset dropped them; cheap to repeat.
    static void Ensure();
};

}  // namespace eng
