// The GPU back-end: draws the renderer's commands with OpenGL ES 2 (GLSL ES 1.00) into the
// framebuffer bound when a frame begins (a window's, a host's GL surface, or an offscreen one).
//
// It draws what the software compositor draws, the same way: premultiplied colours, OVER and
// ADD, tint and opacity, a quad's source clamped at its edges when it lies along the pixel grid
// and transparent outside when it is turned, meshes with each triangle in its first vertex's
// colour. Pictures are filtered in the shader as pixman filters them (bilinear between texel
// centres from the texels of the command's own source box), so atlas neighbours never bleed in.
// Textures are uploaded once and again only when their revision moves on; commands that share a
// texture and a blend mode go out in one draw call.
//
// Every call needs the context it was initialised in current on the calling thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/Renderer.h"

namespace qe {

class GlesRenderer : public FrameBackend {
public:
    GlesRenderer() = default;
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // Compiles the program in the current context; false (with a log line) when it cannot.
    bool init();
    bool ready() const { return program_ != 0; }

    // Where frames land in the bound framebuffer, in its pixels from the bottom-left (a window's
    // letterbox); a width of 0 (the default) fills a framebuffer of the frame's own size.
    void setViewport(int x, int y, int width, int height) { viewport_[0] = x, viewport_[1] = y, viewport_[2] = width, viewport_[3] = height; }

    void beginFrame(int width, int height, Color4B clear) override;
    void drawQuad(const QuadCommand& command) override;
    void drawMesh(const MeshCommand& command) override;
    void endCommands() override;
    void endFrame() override;
    void readPixels(Framebuffer& into) override;
    const char* name() const override { return "gl"; }

    // Draw calls of the last frame, pictures copied to the GPU since start, pictures held there.
    size_t drawCalls() const { return lastDrawCalls_; }
    size_t uploads() const { return uploads_; }
    size_t residentTextures() const { return textures_.size(); }
    // Gives back every texture (a lost context, a room that left); they are uploaded again on use.
    void releaseTextures();
    // Forgets every name without freeing it: the context they lived in is gone (a host's new
    // context), and freeing them now would free the new context's names instead.
    void abandon();

private:
    struct Vertex {
        float x, y;            // world
        float u, v;            // texel units, origin top-left
        float x0, y0, x1, y1;  // the source box in texels
        uint8_t color[4];      // tint rgb, opacity
        float outside;         // 1: transparent outside the box; 0: the box's edge texels repeat
    };
    struct Resident {
        unsigned name = 0;
        uint64_t revision = 0;
        int width = 0, height = 0;
        uint64_t lastFrame = 0;
    };

    unsigned textureFor(const Texture* texture, int& width, int& height);
    void batch(unsigned texture, int width, int height, bool additive);
    void drawBatch();
    void dropUnused();

    unsigned program_ = 0, buffer_ = 0, white_ = 0;
    int locSize_ = -1, locTexSize_ = -1, locTexture_ = -1;
    int width_ = 0, height_ = 0;
    int viewport_[4] = {0, 0, 0, 0};
    std::vector<Vertex> vertices_;
    unsigned batchTexture_ = 0;
    int batchWidth_ = 1, batchHeight_ = 1;
    bool batchAdditive_ = false;
    std::unordered_map<uint64_t, Resident> textures_;
    uint64_t frame_ = 0;
    size_t drawCalls_ = 0, lastDrawCalls_ = 0, uploads_ = 0;
};

}  // namespace qe
