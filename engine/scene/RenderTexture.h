// A node that owns an offscreen framebuffer: nodes visited between begin() and end() draw into
// it; it can be read back, saved, and shown through its sprite.
#pragma once
#include <string>

#include "image/Image.h"
#include "render/Framebuffer.h"
#include "scene/Sprite.h"

namespace qe {

class RenderTexture : public Node {
public:
    // Always RGBA8888; the depth-and-stencil request is kept for callers that ask for it.
    static RenderTexture* create(int width, int height, bool depthStencil = false) {
        return createObject<RenderTexture>(width, height, depthStencil);
    }
    using Node::init;
    bool init(int width, int height, bool depthStencil);

    void begin();
    // begin(), the target cleared to `color` first (by the flush: see Renderer::pushTarget).
    void beginWithClear(const Color4B& color);
    // Composites what was visited since begin() and refreshes the sprite's texture.
    void end();
    void clear(const Color4B& color);

    // A new image of the contents, straight alpha, rows top first.
    Image* newImage() const;
    // PNG (with alpha) or JPEG, to exactly this path; any other extension writes nothing.
    bool saveToFile(const std::string& path) const;

    Sprite* getSprite() const { return sprite_; }
    const Framebuffer& getFramebuffer() const { return buffer_; }
    bool hasDepthStencil() const { return depthStencil_; }

private:
    void refreshTexture(bool opaque = false);

    Framebuffer buffer_;
    RefPtr<Texture> texture_;
    RefPtr<Sprite> sprite_;
    bool depthStencil_ = false;
    bool drawing_ = false;
};

}  // namespace qe
