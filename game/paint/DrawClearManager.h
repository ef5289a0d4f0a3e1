// Clear mode: every stamp blends the canvas 40 % toward the source (rinsing paint off).
#pragma once
#include "paint/DrawManager.h"

class DrawClearManager : public DrawManager {
public:
    // Applies the current batch; the bytes are those of onDrawClearImage at every stamp position.
    void drawClearData();
    void onDrawClearImage(int x, int y);
};
