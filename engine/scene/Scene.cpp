/*
 * Sizes scenes and layers and paints the coloured layer. Scene and Layer read the window size
 * once, in init, so a later change does not reach existing nodes. A scene owns its physics world
 * and deletes it at the end.
 */
#include "scene/Scene.h"

#include "render/Renderer.h"

namespace qe {

bool Scene::init() { return init(false); }

bool Scene::init(bool withPhysics) {
    setContentSize(Runtime::windowSize);
    if (withPhysics) physics_ = new PhysicsWorld();
    return true;
}

Scene::~Scene() { delete physics_; }

bool Layer::init() {
    setContentSize(Runtime::windowSize);
    return true;
}

bool LayerColor::init(const Color4B& color) { return init(color, Runtime::windowSize.width, Runtime::windowSize.height); }

bool LayerColor::init(const Color4B& color, float width, float height) {
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
    QuadCommand quad;
    // With no texture set, the quad is a plain fill of the content size.
    quad.size = getContentSize();
    quad.transform = toWorld;
    quad.color = Color4B(getColor(), opacity);
    quad.globalZ = getGlobalZOrder();
    renderer.addQuad(quad);
}

}  // namespace qe
