/*
 * Starts particle emitters and lets callers move or stop them later through the key node they were
 * registered under. Adding an emitter stores a record beside it; the move and remove calls search
 * those records in insertion order and act on the first match. The layer is a singleton, built on
 * first request.
 */
#include "mediators/GameEffectLayer.h"

#include "utils/GameOther.h"

using namespace qe;

GameEffectLayer* GameEffectLayer::_s_instance = nullptr;

GameEffectLayer* GameEffectLayer::getInstance() {
    if (!_s_instance) {
        _s_instance = create();
        _s_instance->retain();  // the singleton's own reference, dropped by resetInstance()
    }
    return _s_instance;
}

void GameEffectLayer::resetInstance() {
    // The pointer is cleared before the release, so a destructor run by release() finds it null.
    GameEffectLayer* old = _s_instance;
    _s_instance = nullptr;
    if (old) old->release();
}

GameEffectLayer::~GameEffectLayer() {
    // The comparison keeps a dying older layer from clearing the pointer to a newer one.
    if (_s_instance == this) _s_instance = nullptr;
}

void GameEffectLayer::addParticleSystemQuad(const std::string& file, Node* key, const Vec2& position, Node* parent,
                                            bool flipX, float rotation) {
    ParticleSystem* system = ParticleSystem::create(file);
    if (!system) return;
    if (parent)
        parent->addChild(system);
    else
        addChild(system, -1);
    system->setPosition(position);
    system->setRotation(rotation);
    float small = GameOther::getWindowSmallScale();
    system->setScale(small);
    // Flipping comes after the uniform scale: 0.5 becomes -0.5 in x and stays 0.5 in y.
    if (flipX) system->setScaleX(-system->getScaleX());
    // Particles keep their authored size while the emitter's spread follows the screen.
    system->setStartSize(system->getStartSize() / small);
    system->setStartSizeVar(system->getStartSizeVar() / small);
    system->resetSystem();
    particles.push_back({key, system});
}

void GameEffectLayer::moveParticleSystemQuad(Node* key, const Vec2& position) {
    for (auto& record : particles)
        if (record.key == key) {
            record.system->setPosition(position);
            return;
        }
}

void GameEffectLayer::removeParticleSystemQuad(Node* key) {
    // Inactive matches are passed over, so two running emitters under one key take two calls, the
    // older stopping first.
    for (auto it = particles.begin(); it != particles.end(); ++it)
        if (it->key == key && it->system->isActive()) {
            it->system->stopSystem();
            particles.erase(it);
            return;
        }
}
