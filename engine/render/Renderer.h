// The renderer: nodes queue draw commands while the scene is visited; flush() sorts them by
// global z (stable, so equal z keeps visiting order) and composites them into the current target.
#pragma once
#include <cstdint>
#include <vector>

#include "base/Color.h"
#include "base/Geometry.h"
#include "render/Framebuffer.h"
#include "render/ScaledPictures.h"

struct pixman_region32;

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

// A rectangle of target pixels (rows top first), [x0, x1) x [y0, y1); empty when x0 >= x1.
struct DamageBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool operator==(const DamageBox&) const = default;
};

// How a command was drawn from a resampled picture: which result, moved by how many pixels,
// over which target pixels, tinted and blended how. Two draws alike in all of it put the same
// pixels on the target, wherever their commands say the picture is.
struct ScaledPlacement {
    uint64_t result = 0;  // the result's serial; 0: not drawn from a result
    int dx = 0, dy = 0;
    bool exact = false;  // sampled at the draw's own phase, as a direct draw is
    DamageBox box;
    Color4B color{255, 255, 255, 255};
    bool additive = false;
    bool shifted() const { return result && !exact; }
    // The same pixels: a result's own phase drawn over what its draw covered is the same draw
    // whether it came as exact or as moved by no pixels.
    bool operator==(const ScaledPlacement& o) const {
        return result == o.result && dx == o.dx && dy == o.dy && box == o.box && color == o.color &&
               additive == o.additive;
    }
};

// Memory the compositing steps reuse from one command to the next (a tinted draw's picture),
// the resampled pictures they may draw from instead of filtering again (none: filter), and the
// damage being redrawn (none: everything), with its extents. For the command being drawn: the
// result to draw it from if it serves (0: any), whether it must not be drawn from a result of
// another phase (it is drawn as it was, exactly), and where to say how it was drawn.
struct CompositeScratch {
    std::vector<uint32_t> pixels;
    ScaledPictures* scaled = nullptr;
    const pixman_region32* damage = nullptr;
    DamageBox damageExtents;
    uint64_t pinned = 0;
    bool unshifted = false;
    ScaledPlacement* placed = nullptr;
};

class Renderer {
public:
    static Renderer& instance();

    // Targets nest: a render texture pushes its framebuffer, draws, pops.
    void pushTarget(Framebuffer* target);
    // The target is cleared to `clear` by the flush, before its commands, unless one of them
    // covers it opaque (nothing of the clear would show).
    void pushTarget(Framebuffer* target, Color4B clear);
    void pushTarget(CommandSink* sink);
    void popTarget();
    Framebuffer* currentTarget() const;

    void addQuad(const QuadCommand& command);
    void addMesh(MeshCommand command);
    // Composites the current target's queued commands and empties its queue. Answers whether
    // one of them covered the target opaque (then every pixel of it is opaque now).
    bool flush();
    // flush() for a target drawn whole each frame (the window): when the queued commands are
    // the ones the last call drew into the same target, of the same pictures unchanged, or
    // differ only in where pictures drawn from one resampled result lie within a pixel (they
    // would be drawn from it moved by the same whole pixels), it draws nothing and answers false
    // (the target still holds that frame).
    bool flushIfChanged();
    size_t queuedCommands() const;
    // For a back-end's level (a CommandSink): whether the queued commands differ from the ones
    // this asked about last time for the same sink (pictures by identity and revision); a
    // changed frame is remembered for the next call. discardQueued() then drops a same one.
    bool queuedChangedForSink();
    void discardQueued();

    // Resampled pictures drawn from by every flush.
    ScaledPictures& scaledPictures() { return scaled_; }
    // Forgets what is kept from frame to frame (the resampled pictures, the last frame drawn by
    // flushIfChanged): when a room leaves, the window changes size or the director goes.
    void dropCaches();
    // The target flushIfChanged() last drew was written by someone else (a GPU frame read back).
    void forgetLastFrame() { last_.target = nullptr; }

    // Draw calls made by the last flushes (for statistics and tests).
    size_t drawnCommands() const { return drawn_; }
    // Frames flushIfChanged() redrew only where they changed (for benchmarks and tests).
    uint64_t partialFrames() const { return partial_; }
    // Where the framebuffer the last outermost flush drew differs from the frame before: the
    // boxes flushIfChanged() redrew, or one box of the whole target when it was drawn whole;
    // none when nothing was drawn. A window puts only these on the screen.
    const std::vector<DamageBox>& lastDamage() const { return lastDamage_; }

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
        bool sorted = false;  // `order` is in drawing order and nothing came since
        bool clearFirst = false;  // clear the target to `clearColor` before the commands
        Color4B clearColor;
        bool covered = false;  // the last composite drew a cover of the whole target
    };
    uint64_t partial_ = 0;
    // Frames in a row flushIfChanged() drew whole though it could have compared them.
    uint32_t wholeFrames_ = 0;
    static constexpr uint32_t kLookAgainEvery = 4;
    // What the last flushIfChanged() drew: its target and commands in drawing order, each
    // picture by identity and revision (the texture itself may be gone by the next frame).
    struct Drawn {
        Framebuffer* target = nullptr;
        int width = 0, height = 0;
        std::vector<QuadCommand> quads;
        std::vector<MeshCommand> meshes;
        std::vector<Queued> order;
        std::vector<uint64_t> pictures;  // identity, revision of each command in `order`
        std::vector<uint64_t> keys;      // a hash of each command in `order`, its picture included
        std::vector<ScaledPlacement> placed;  // how each command in `order` shows drawn from a result
    };
    // How a command of a frame drawn partly is drawn where the damage reaches it.
    enum class Redraw : uint8_t {
        Free,       // changed: as it comes
        Pinned,     // moved within a pixel: from the result it shows drawn from (its placement)
        Unshifted,  // unchanged: exactly as before, never from a result of another phase
    };
    static std::vector<uint64_t> picturesOf(const Level& level);
    // A hash of each command in drawing order (kind, picture, a quad's every field, a mesh's
    // counts and a few of its vertices): different keys differ, equal keys still need comparing.
    static std::vector<uint64_t> keysOf(const Level& level, const std::vector<uint64_t>& pictures);
    // Whether the level's sorted commands draw what `kept` drew, command for command.
    static bool sameCommands(const Level& level, const std::vector<uint64_t>& pictures, const Drawn& kept);
    void sortQueued(Level& level);
    // With `placed`: each command's placement, kept where it is not drawn and told where it is,
    // and with `redraw`, how each is drawn.
    void composite(Level& level, std::vector<ScaledPlacement>* placed = nullptr,
                   const std::vector<Redraw>* redraw = nullptr);
    // The boxes where this frame differs from the last one drawn (false: redraw it all), each
    // command's placement as the last frame shows it, and how each is to be drawn.
    bool damageSinceLast(const Level& level, const std::vector<uint64_t>& pictures, const std::vector<uint64_t>& keys,
                         std::vector<DamageBox>& out, std::vector<ScaledPlacement>& placed,
                         std::vector<Redraw>& redraw);
    // Keeps the frame just flushed (its commands, pictures, keys and placements) to compare the
    // next one with.
    void remember(Level& level, std::vector<uint64_t> pictures, std::vector<uint64_t> keys,
                  std::vector<ScaledPlacement> placed);
    void empty(Level& level);

    std::vector<Level> levels_;
    ScaledPictures scaled_;
    CompositeScratch scratch_{{}, &scaled_, nullptr, {}};
    Drawn last_;
    std::vector<DamageBox> lastDamage_;
    // What queuedChangedForSink() last saw, and for which sink.
    const CommandSink* lastSink_ = nullptr;
    Drawn lastSunk_;
    size_t drawn_ = 0;
};

// Composites one command into a framebuffer at once (what flush() runs per command), reusing
// `scratch` for the pictures a tinted draw needs; the forms without it use their own for the
// call. Pixel-centre and edge rules are described at the top of render/Composite.cpp.
void compositeQuad(Framebuffer& target, const QuadCommand& command, CompositeScratch& scratch);
void compositeMesh(Framebuffer& target, const MeshCommand& command, CompositeScratch& scratch);
void compositeQuad(Framebuffer& target, const QuadCommand& command);
void compositeMesh(Framebuffer& target, const MeshCommand& command);
// How the quad, or a mesh that is one rectangle along the pixel grid, would be drawn now from a
// result `scaled` already holds (none: made now, or drawn another way); `scaled` sees the draw as
// drawing it would.
ScaledPlacement planScaled(const Framebuffer& target, const QuadCommand& command, ScaledPictures& scaled);
ScaledPlacement planScaled(const Framebuffer& target, const MeshCommand& command, ScaledPictures& scaled);
// Whether two commands draw alike, their pictures aside (compared by identity and revision).
bool sameQuad(const QuadCommand& a, const QuadCommand& b);
bool sameMesh(const MeshCommand& a, const MeshCommand& b);
// Whether the command paints every pixel of the target opaque (what is under it never shows).
bool coversTarget(const Framebuffer& target, const QuadCommand& command);
// The target pixels a command may change (empty when it draws nothing there).
DamageBox quadBounds(const Framebuffer& target, const QuadCommand& command);
DamageBox meshBounds(const Framebuffer& target, const MeshCommand& command);

}  // namespace qe
