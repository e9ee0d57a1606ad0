#pragma once

// The zoomed window over the picture: zoom 1..8, dragged with the mouse, never leaving
// the picture; and the overview inset drawn while zoomed.
struct ViewRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const ViewRect&) const = default;
};

class ZoomPan {
public:
    int Zoom = 1;
    int PanX = 0; // the zoomed window's offset, in picture pixels
    int PanY = 0;
    bool Pressed = false;
    int PressX = 0;
    int PressY = 0;
    int DragX = 0; // mouse position minus press point while pressed
    int DragY = 0;

    void Reset() { *this = ZoomPan(); }
    void Press(int x, int y);
    void Release();
    void Move(int x, int y);
    // Positive: wheel up (zoom in); negative: wheel down.
    void Wheel(int steps);

    // Per picture: moves the window by the drag offset (a held drag keeps moving it),
    // keeps it inside the picture and returns the source rectangle.
    ViewRect Source(int width, int height);

    struct Inset {
        ViewRect frame;   // grey backing
        ViewRect picture; // the whole picture, small
        ViewRect outer;   // the zoomed window's outline
        ViewRect inner;
    };
    // The inset for a panel of W x H pixels showing a picture `width` pixels wide.
    Inset InsetFor(int panelW, int panelH, int width) const;
};
