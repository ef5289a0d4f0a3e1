// A grid node: while its grid is active, its children are drawn into an offscreen picture that
// is shown as a mesh of cells whose corners grid actions move in 3D (a page curl, a wave).
#pragma once
#include <memory>
#include <vector>

#include "scene/RenderTexture.h"

namespace qe {

// A grid corner: x, y in the node's space, z towards the viewer.
struct GridPoint {
    float x = 0, y = 0, z = 0;
};

class NodeGrid : public Node {
public:
    static NodeGrid* create() { return createObject<NodeGrid>(); }
    // `rect` (in this node's space) is what the grid captures and deforms.
    static NodeGrid* create(const Rect& rect) { return createObject<NodeGrid>(rect); }
    NodeGrid();
    ~NodeGrid() override;
    bool init() override;
    bool init(const Rect& rect);

    // An empty rectangle means the window's size from the origin.
    const Rect& getGridRect() const { return rect_; }
    void setGridRect(const Rect& rect) { rect_ = rect; }
    Rect effectiveGridRect() const;

    // Starts a grid of cols x rows cells over the rectangle, corners at rest.
    void startGrid(int cols, int rows);
    // Back to plain drawing.
    void stopGrid();
    bool isGridActive() const { return active_; }
    int getGridCols() const { return cols_; }
    int getGridRows() const { return rows_; }
    // Corner (i, j), i along x (0..cols), j along y (0..rows).
    GridPoint getVertex(int i, int j) const;
    GridPoint getOriginalVertex(int i, int j) const;
    void setVertex(int i, int j, const GridPoint& p);

    using Node::visit;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity) override;

    // Times the children were drawn into the offscreen picture (only when what they draw
    // changed since the last time; for tests and benchmarks).
    uint64_t captures() const { return captures_; }

private:
    struct Recording;
    // The children's commands this frame, and those the picture holds (drawn the frame before).
    void record(Renderer& renderer, const Rect& r, uint8_t opacity);

    size_t indexOf(int i, int j) const { return static_cast<size_t>(j) * (cols_ + 1) + i; }

    Rect rect_;
    bool active_ = false;
    int cols_ = 0, rows_ = 0;
    Rect capturedRect_;  // the rectangle when the grid started
    std::vector<GridPoint> original_, vertices_;
    RefPtr<RenderTexture> target_;
    std::unique_ptr<Recording> now_, held_;  // held_ empty: the picture holds nothing usable
    uint64_t captures_ = 0;
};

}  // namespace qe
