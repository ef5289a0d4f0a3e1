// Page turn: a fold line sweeps across the page; the part past it wraps round a cylinder and
// what has gone all the way round lies flat, face down, beyond the fold.
#include "action/PageTurn.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "scene/NodeGrid.h"

namespace qe {

namespace {
constexpr float kPi = 3.14159265359f;
constexpr float kFoldTilt = 0.35f;  // radians: the lower-right corner lifts first
}  // namespace

bool PageTurn3D::init(float duration, const Size& gridSize) {
    int cols = static_cast<int>(gridSize.width), rows = static_cast<int>(gridSize.height);
    if (cols <= 0 || rows <= 0) {
        log("PageTurn3D: grid %g x %g is empty", gridSize.width, gridSize.height);
        return false;
    }
    gridSize_ = Size(static_cast<float>(cols), static_cast<float>(rows));
    return initWithDuration(duration);
}

void PageTurn3D::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    grid_ = dynamic_cast<NodeGrid*>(target);
    if (!grid_) {
        log("PageTurn3D: the target is not a grid node; nothing turns");
        return;
    }
    grid_->startGrid(static_cast<int>(gridSize_.width), static_cast<int>(gridSize_.height));
}

void PageTurn3D::update(float t) {
    if (!grid_ || !grid_->isGridActive()) return;
    const int cols = grid_->getGridCols(), rows = grid_->getGridRows();
    const GridPoint lo = grid_->getOriginalVertex(0, 0), hi = grid_->getOriginalVertex(cols, rows);
    const Vec2 n(std::cos(kFoldTilt), -std::sin(kFoldTilt));  // fold normal, pointing at the lifted side
    auto along = [&](float x, float y) { return x * n.x + y * n.y; };
    float first = std::max({along(lo.x, lo.y), along(hi.x, lo.y), along(lo.x, hi.y), along(hi.x, hi.y)});
    float last = std::min({along(lo.x, lo.y), along(hi.x, lo.y), along(lo.x, hi.y), along(hi.x, hi.y)});
    float size = std::max(hi.x - lo.x, hi.y - lo.y);
    float radius = size * (0.05f + 0.1f * t);  // the roll widens as the page lifts
    // From touching the lifted corner to past the far edge by a full half turn, so that at the
    // end the whole page lies beyond its own rectangle.
    float fold = first + (last - kPi * radius - 1 - first) * t;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= cols; ++i) {
            GridPoint p = grid_->getOriginalVertex(i, j);
            float d = along(p.x, p.y) - fold;
            if (d > 0) {
                Vec2 onFold = Vec2(p.x, p.y) - n * d;
                Vec2 q;
                if (d < kPi * radius) {
                    float a = d / radius;
                    q = onFold + n * (radius * std::sin(a));
                    p.z = radius * (1 - std::cos(a));
                } else {
                    q = onFold - n * (d - kPi * radius);
                    p.z = 2 * radius;
                }
                p.x = q.x;
                p.y = q.y;
            }
            grid_->setVertex(i, j, p);
        }
}

}  // namespace qe
