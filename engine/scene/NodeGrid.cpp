// Grid node: offscreen capture of the children and the deformed mesh that shows it.
#include "scene/NodeGrid.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "image/Texture.h"
#include "render/Renderer.h"

namespace qe {

// The commands the children queued, in drawing order, each picture by identity and revision
// (the texture itself may be gone by the next frame).
struct NodeGrid::Recording : CommandSink {
    struct Entry {
        bool isMesh;
        size_t index;
    };
    std::vector<QuadCommand> quads;
    std::vector<MeshCommand> meshes;
    std::vector<Entry> order;
    std::vector<uint64_t> pictures;

    void drawQuad(const QuadCommand& command) override {
        order.push_back({false, quads.size()});
        quads.push_back(command);
        picture(command.texture);
    }
    void drawMesh(const MeshCommand& command) override {
        order.push_back({true, meshes.size()});
        meshes.push_back(command);
        picture(command.texture);
    }
    void picture(const Texture* t) {
        pictures.push_back(t ? t->identity() : 0);
        pictures.push_back(t ? t->revision() : 0);
    }
    void reset() {
        quads.clear();
        meshes.clear();
        order.clear();
        pictures.clear();
    }
    bool sameAs(const Recording& o) const {
        if (order.size() != o.order.size() || pictures != o.pictures) return false;
        for (size_t i = 0; i < order.size(); ++i) {
            const Entry &a = order[i], &b = o.order[i];
            if (a.isMesh != b.isMesh) return false;
            if (a.isMesh ? !sameMesh(meshes[a.index], o.meshes[b.index]) : !sameQuad(quads[a.index], o.quads[b.index]))
                return false;
        }
        return true;
    }
};

NodeGrid::NodeGrid() : now_(std::make_unique<Recording>()), held_(std::make_unique<Recording>()) {}
NodeGrid::~NodeGrid() = default;

namespace {
// At the limit, 16000 cells make 64000 vertices, so the highest index is 63999 and still fits.
constexpr int kMaxCells = 16000;   // four vertices a cell must fit 16-bit indices
constexpr uint8_t kBackShade = 170;  // the back of a turned page is drawn darker
}  // namespace

bool NodeGrid::init() { return init(Rect()); }

bool NodeGrid::init(const Rect& rect) {
    rect_ = rect;
    return true;
}

Rect NodeGrid::effectiveGridRect() const {
    if (!rect_.size.empty()) return rect_;
    return Rect(Vec2(), Runtime::windowSize);
}

void NodeGrid::startGrid(int cols, int rows) {
    if (cols <= 0 || rows <= 0 || static_cast<long>(cols) * rows > kMaxCells) {
        log("NodeGrid: grid %d x %d is not usable", cols, rows);
        return;
    }
    cols_ = cols;
    rows_ = rows;
    capturedRect_ = effectiveGridRect();
    original_.resize(static_cast<size_t>(cols + 1) * (rows + 1));
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= cols; ++i)
            original_[indexOf(i, j)] = GridPoint{capturedRect_.origin.x + capturedRect_.size.width * i / cols,
                                                 capturedRect_.origin.y + capturedRect_.size.height * j / rows, 0};
    vertices_ = original_;
    active_ = true;
    held_->reset();
    target_.reset();  // a new grid captures afresh
}

void NodeGrid::stopGrid() {
    active_ = false;
    target_.reset();
    held_->reset();
}

GridPoint NodeGrid::getVertex(int i, int j) const {
    // Both ends are valid corners, hence > and not >=. Outside the grid, or with no grid running,
    // the answer is a zero point.
    if (!active_ || i < 0 || j < 0 || i > cols_ || j > rows_) return {};
    return vertices_[indexOf(i, j)];
}

GridPoint NodeGrid::getOriginalVertex(int i, int j) const {
    if (!active_ || i < 0 || j < 0 || i > cols_ || j > rows_) return {};
    return original_[indexOf(i, j)];
}

void NodeGrid::setVertex(int i, int j, const GridPoint& p) {
    if (!active_ || i < 0 || j < 0 || i > cols_ || j > rows_) return;
    vertices_[indexOf(i, j)] = p;
}

void NodeGrid::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    if (!isVisible()) return;
    const Rect r = capturedRect_;
    int w = static_cast<int>(std::ceil(r.size.width)), h = static_cast<int>(std::ceil(r.size.height));
    if (!active_ || w <= 0 || h <= 0) {
        Node::visit(renderer, parentToWorld, parentOpacity);
        return;
    }
    RenderTexture* fresh = nullptr;
    if (!target_ || target_->getFramebuffer().width() != w || target_->getFramebuffer().height() != h)
        target_ = fresh = RenderTexture::create(w, h);
    if (!target_) return;
    uint8_t opacity = static_cast<uint8_t>(unsigned(parentOpacity) * getOpacity() / 255);
    const AffineTransform toWorld = parentToWorld * getNodeToParentTransform();

    // The children, flat, into the picture (its lower-left corner is the rectangle's), drawn
    // again only when they draw something else than the picture holds: most frames of a page
    // turn move the mesh, not the page.
    record(renderer, r, opacity);
    if (target_.get() != fresh && now_->sameAs(*held_)) {
        now_->reset();
    } else {
        target_->beginWithClear(Color4B(0, 0, 0, 0));
        for (const Recording::Entry& e : now_->order) {
            if (e.isMesh)
                renderer.addMesh(now_->meshes[e.index]);
            else
                renderer.addQuad(now_->quads[e.index]);
        }
        target_->end();
        ++captures_;
        std::swap(now_, held_);
        now_->reset();
    }

    // Perspective from a viewer in front of the rectangle's centre.
    const float eye = 2.0f * std::max(r.size.width, r.size.height);
    const Vec2 centre(r.getMidX(), r.getMidY());
    auto project = [&](const GridPoint& p) {
        float scale = eye / std::max(eye - p.z, eye * 0.1f);
        return toWorld.apply(centre + (Vec2(p.x, p.y) - centre) * scale);
    };
    // Painter's order: the cells farthest away first.
    struct Cell {
        float depth;
        int i, j;
    };
    std::vector<Cell> cells;
    cells.reserve(static_cast<size_t>(cols_) * rows_);
    for (int j = 0; j < rows_; ++j)
        for (int i = 0; i < cols_; ++i) {
            float depth = vertices_[indexOf(i, j)].z + vertices_[indexOf(i + 1, j)].z +
                          vertices_[indexOf(i, j + 1)].z + vertices_[indexOf(i + 1, j + 1)].z;
            cells.push_back({depth, i, j});
        }
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.depth < b.depth; });

    MeshCommand mesh;
    mesh.texture = target_->getSprite()->getTexture();
    mesh.globalZ = getGlobalZOrder();
    mesh.vertices.reserve(cells.size() * 4);
    mesh.indices.reserve(cells.size() * 6);
    const bool mirrored = toWorld.a * toWorld.d - toWorld.b * toWorld.c < 0;
    for (const Cell& c : cells) {
        const int corner[4][2] = {{c.i, c.j}, {c.i + 1, c.j}, {c.i + 1, c.j + 1}, {c.i, c.j + 1}};
        Vec2 world[4];
        for (int n = 0; n < 4; ++n) world[n] = project(vertices_[indexOf(corner[n][0], corner[n][1])]);
        Vec2 e1 = world[1] - world[0], e2 = world[3] - world[0];
        bool back = (e1.x * e2.y - e1.y * e2.x < 0) != mirrored;
        uint8_t shade = back ? kBackShade : 255;
        auto base = static_cast<uint16_t>(mesh.vertices.size());
        for (int n = 0; n < 4; ++n) {
            const GridPoint& o = original_[indexOf(corner[n][0], corner[n][1])];
            MeshVertex v;
            v.position = world[n];
            v.uv = Vec2(o.x - r.origin.x, static_cast<float>(h) - (o.y - r.origin.y));
            v.color = Color4B(shade, shade, shade, opacity);
            mesh.vertices.push_back(v);
        }
        for (uint16_t n : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(static_cast<uint16_t>(base + n));
    }
    renderer.addMesh(std::move(mesh));
}

void NodeGrid::record(Renderer& renderer, const Rect& r, uint8_t opacity) {
    now_->reset();
    renderer.pushTarget(now_.get());
    const AffineTransform local = AffineTransform::translation(-r.origin.x, -r.origin.y);
    const auto& children = getChildren();
    size_t k = 0;
    for (; k < children.size() && children[k]->getLocalZOrder() < 0; ++k) children[k]->visit(renderer, local, opacity);
    draw(renderer, local, opacity);
    for (; k < children.size(); ++k) children[k]->visit(renderer, local, opacity);
    renderer.flush();
    renderer.popTarget();
}

}  // namespace qe
