// Scene (the root the director runs) and the layers: Layer fills the window, LayerColor paints it.
#pragma once
#include "scene/Node.h"

namespace qe {

// The hub asks for a scene with a physics world; nothing simulates bodies, the world keeps gravity.
class PhysicsWorld {
public:
    const Vec2& getGravity() const { return gravity_; }
    void setGravity(const Vec2& g) { gravity_ = g; }

private:
    Vec2 gravity_{0, -98};
};

class Scene : public Node {
public:
    static Scene* create() { return createObject<Scene>(); }
    static Scene* createWithPhysics() { return createObject<Scene>(true); }
    bool init() override;
    bool init(bool withPhysics);
    ~Scene() override;
    PhysicsWorld* getPhysicsWorld() const { return physics_; }

private:
    PhysicsWorld* physics_ = nullptr;
};

// A layer is placed by its origin: an anchor set on it changes nothing of where it stands.
class Layer : public Node {
public:
    Layer() { anchorPlacesNode_ = false; }
    static Layer* create() { return createObject<Layer>(); }
    bool init() override;
};

class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color) { return createObject<LayerColor>(color); }
    static LayerColor* create(const Color4B& color, float width, float height) {
        return createObject<LayerColor>(color, width, height);
    }
    using Layer::init;
    bool init(const Color4B& color);
    bool init(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) override;
};

}  // namespace qe
