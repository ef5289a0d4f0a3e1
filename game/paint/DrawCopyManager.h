// Copy mode: the source pixel replaces the canvas pixel. Also holds the dye colour.
#pragma once
#include "base/Color.h"
#include "paint/DrawCoverManager.h"

class DrawCopyManager : public DrawCoverManager {
public:
    // Applies the current batch; the bytes are those of onDrawCopyImage at every stamp position.
    void drawCopyData();
    void onDrawCopyImage(int x, int y);

protected:
    qe::Color3B _dyeColor{0, 0, 0};  // nothing changes it
};
