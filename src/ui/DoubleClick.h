#pragma once

#include <functional>

class QWidget;

// Runs `handler` when `w` is double-clicked with the left button; line edits have no signal
// of their own for it. The double click still reaches the control.
void OnDoubleClick(QWidget* w, std::function<void()> handler);
