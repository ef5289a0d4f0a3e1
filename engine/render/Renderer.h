// The renderer: nodes queue draw commands while the scene is visited; flush() sorts them by
// global z (stable, so equal z keeps visiting order) and composites them into the current target.
#pragma once
#include <cstdint>
#include <vector>

#include "base/Color.h"
#include "base/Geometry.h"
#include "render/Framebuffer.h"

namespace qe {

class Texture;

// A textured rectangle: the local quad (0, 0)-(size) y up, mapped to world by `transform`.
// `source` is in texture pixels with its origin at the texture's top-left corner; the top of
// the source lands on the quad's top edge (local y = size.height).
struct QuadCommand {
    const Texture* texture = nullptr;  // null: a solid fill of `color`
    Rect source;
    Size size;
    AffineTransform transform;
    Color4B color{255, 255, 255, 255};  // rgb tints (multiplies), a is the drawn opacity
    bool flipX = false, flipY = false;
    float globalZ = 0;
    bool additive = false;  // additive blending (particles)
};

struct MeshVertex {
    Vec2 position;  // world
    Vec2 uv;        // texture pixels, origin top-left
    Color4B color{255, 255, 255, 255};
};

// Textured triangles (skeleton meshes, particles).
struct MeshCommand {
    const Texture* texture = nullptr;
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // three per triangle
    float globalZ = 0;
    bool additive = false;
};

// A drawing target that another back-end draws (the GPU one): flush() hands it the level's
// commands in drawing order instead of compositing them with pixman.
class CommandSink {
public:
    virtual ~CommandSink() = default;
    virtual void drawQuad(const QuadCommand& command) = 0;
    virtual void drawMesh(const MeshCommand& command) = 0;
    // The level's last command was handed over (a batching back-end draws what it holds).
    virtual void endCommands() {}
};

// A back-end that draws whole frames: the Director hands it the screen's commands.
class FrameBackend : public CommandSink {
public:
    // Starts a frame of width x height cleared to `clear` (straight alpha).
    virtual void beginFrame(int width, int height, Color4B clear) = 0;
    virtual void endFrame() = 0;
    // The last frame as the software renderer holds it: premultiplied a8r8g8b8, rows top first.
    virtual void readPixels(Framebuffer& into) = 0;
    virtual const char* name() const = 0;
};

// Memory the compositing steps reuse from one command to the next (a tinted draw's picture).
struct CompositeScratch {
    std::vector<uint32_t> pixels;
};

class Renderer {
public:
    static Renderer& instance();

    // Targets nest: a render texture pushes its framebuffer, draws, pops.
    void pushTarget(Framebuffer* target);
    void pushTarget(CommandSink* sink);
    void popTarget();
    Framebuffer* currentTarget() const;

    void addQuad(const QuadCommand& command);
    void addMesh(MeshCommand command);
    // Composites the current target's queued commands and empties its queue.
    void flush();
    size_t queuedCommands() const;

    // Draw calls made by the last flushes (for statistics and tests).
    size_t drawnCommands() const { return drawn_; }

private:
    struct Queued {
        float globalZ;
        uint32_t order;
        bool isMesh;
        uint32_t index;
    };
    struct Level {
        Framebuffer* target = nullptr;
        CommandSink* sink = nullptr;
        std::vector<QuadCommand> quads;
        std::vector<MeshCommand> meshes;
        std::vector<Queued> order;
    };
    std::vector<Level> levels_;
    CompositeScratch scratch_;
    size_t drawn_ = 0;
};

// Composites one command into a framebuffer at once (what flush() runs per command), reusing
// `scratch` for the pictures a tinted draw needs; the forms without it use their own for the
// call. Pixel-centre and edge rules are described at the top of render/Composite.cpp.
void compositeQuad(Framebuffer& target, const QuadCommand& command, CompositeScratch& scratch);
void compositeMesh(Framebuffer& target, const MeshCommand& command, CompositeScratch& scratch);
void compositeQuad(Framebuffer& target, const QuadCommand& command);
void compositeMesh(Framebuffer& target, const MeshCommand& command);

}  // namespace qe
