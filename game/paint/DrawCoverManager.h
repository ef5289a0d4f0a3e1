// Cover mode: a soft blend toward the source, strongest (20 %) at the stamp centre.
#pragma once
#include "paint/DrawClearManager.h"

class DrawCoverManager : public DrawClearManager {
public:
    // Applies the current batch; the bytes are those of onDrawCoverImage at every stamp position.
    void drawCoverData();
    void onDrawCoverImage(const DrawRect& stamp, int x, int y);
};
