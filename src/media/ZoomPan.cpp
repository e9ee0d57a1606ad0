/*
 * Keeps a mouse-driven zoom window over a picture. Press, Move and Release record a drag offset,
 * and Wheel keeps the zoom between 1 and 8. Source, called once per picture, moves the window and
 * clamps it inside the picture. InsetFor maps the window onto a quarter-size overview.
 */
#include "media/ZoomPan.h"

#include <algorithm>
#include <cmath>

void ZoomPan::Press(int x, int y) {
    PressX = x;
    PressY = y;
    Pressed = true;
}

void ZoomPan::Release() {
    PressX = PressY = DragX = DragY = 0;
    Pressed = false;
}

void ZoomPan::Move(int x, int y) {
    if (!Pressed)
        return;
    DragX = x - PressX;
    DragY = y - PressY;
}

void ZoomPan::Wheel(int steps) {
    Zoom = std::clamp(Zoom + steps, 1, 8);
}

ViewRect ZoomPan::Source(int width, int height) {
    // Example: width 1920 at zoom 2 gives a window 960 wide, with PanX clamped to 0..960.
    PanX = std::clamp(PanX - DragX, 0, std::max(width - width / Zoom, 0));
    PanY = std::clamp(PanY - DragY, 0, std::max(height - height / Zoom, 0));
    return {PanX, PanY, width / Zoom, height / Zoom};
}

ZoomPan::Inset ZoomPan::InsetFor(int panelW, int panelH, int width) const {
    Inset in;
    const int w4 = panelW / 4;
    const int h4 = panelH / 4;
    in.frame = {0, 0, w4 + 4, h4 + 4};
    in.picture = {2, 2, w4, h4};
    const double s = w4 > 0 ? double(width) / w4 : 1.0;
    // Rounded half to even, as the rest of the program rounds.
    const int x = int(std::nearbyint(PanX / s)) + 2;
    const int y = int(std::nearbyint(PanY / s)) + 2;
    in.outer = {x, y, w4 / Zoom, h4 / Zoom};
    in.inner = {x + 1, y + 1, w4 / Zoom - 2, h4 / Zoom - 2};
    return in;
}
