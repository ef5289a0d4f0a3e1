// GameEffectLayer: the room's particle layer; emitters are registered under a key node so that
// they can be moved and stopped later.
#pragma once
#include <string>
#include <vector>

#include "scene/ParticleSystem.h"
#include "scene/Scene.h"

struct EFFECTPARTICLE {
    qe::Node* key = nullptr;                     // only compared, never dereferenced
    qe::RefPtr<qe::ParticleSystem> system;       // kept so a record never outlives its emitter
};

class GameEffectLayer : public qe::Layer {
public:
    // The current instance, created as an empty layer when there is none.
    static GameEffectLayer* getInstance();
    // Forgets the current instance (the hub does this before every room build).
    static void resetInstance();
    static GameEffectLayer* _s_instance;

    static GameEffectLayer* create() { return qe::createObject<GameEffectLayer>(); }
    ~GameEffectLayer() override;

    void addParticleSystemQuad(const std::string& file, qe::Node* key, const qe::Vec2& position, qe::Node* parent,
                               bool flipX, float rotation);
    void moveParticleSystemQuad(qe::Node* key, const qe::Vec2& position);
    void removeParticleSystemQuad(qe::Node* key);

    const std::vector<EFFECTPARTICLE>& getParticles() const { return particles; }

private:
    std::vector<EFFECTPARTICLE> particles;
};
