// Particle systems read from XML property-list emitter descriptions (".plist"): gravity and
// radius modes, simulated in update() while on the stage, drawn as one quad per particle.
#pragma once
#include <string>
#include <vector>

#include "base/Color.h"
#include "image/Texture.h"
#include "scene/Node.h"

namespace qe {

// What an emitter file describes. Angles in degrees, times in seconds, sizes in points.
struct ParticleDescription {
    enum class Mode { Gravity, Radius };
    Mode mode = Mode::Gravity;
    int maxParticles = 0;
    float duration = -1;       // -1: emits for ever
    float emissionRate = 0;    // particles per second; maxParticles / life when the file has none
    float life = 0, lifeVar = 0;
    float angle = 0, angleVar = 0;
    Color4F startColor, startColorVar, endColor, endColorVar;
    float startSize = 0, startSizeVar = 0;
    float endSize = -1, endSizeVar = 0;  // endSize -1: keeps the start size
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    Vec2 positionVar;
    bool additive = false;
    std::string textureFile;
    bool hasEmbeddedTexture = false;
    // Gravity mode.
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    bool rotationIsDir = false;
    // Radius mode.
    float startRadius = 0, startRadiusVar = 0;
    float endRadius = 0, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;

    // Parses the XML text. On failure answers false and says why in `error`.
    static bool parse(const std::string& xml, ParticleDescription& out, std::string& error);
};

class ParticleSystem : public Node {
public:
    // Free: emitted particles stay where they were emitted when the emitter moves.
    // Grouped: they move with the emitter.
    enum class PositionType { Free, Grouped };

    // A missing or unreadable file logs one line and gives a system that emits nothing.
    static ParticleSystem* create(const std::string& plistFile) { return createObject<ParticleSystem>(plistFile); }
    static ParticleSystem* createWithDescription(const ParticleDescription& description) {
        return createObject<ParticleSystem>(description);
    }
    bool init() override;
    bool init(const std::string& plistFile);
    bool init(const ParticleDescription& description);

    const ParticleDescription& getDescription() const { return desc_; }
    const std::string& getFile() const { return file_; }

    // Starts emitting from the beginning; live particles are dropped.
    void resetSystem();
    // Stops emitting; live particles run out their lives.
    void stopSystem();
    // Emitting (between a reset and the end of the duration or a stop).
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    int getTotalParticles() const { return desc_.maxParticles; }

    // Removes the system from its parent once it has stopped and its last particle is gone.
    void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }

    float getStartSize() const { return desc_.startSize; }
    void setStartSize(float size) { desc_.startSize = size; }
    float getStartSizeVar() const { return desc_.startSizeVar; }
    void setStartSizeVar(float size) { desc_.startSizeVar = size; }
    float getEndSize() const { return desc_.endSize; }
    void setEndSize(float size) { desc_.endSize = size; }
    float getDuration() const { return desc_.duration; }
    void setDuration(float seconds) { desc_.duration = seconds; }
    float getEmissionRate() const { return desc_.emissionRate; }
    void setEmissionRate(float rate) { desc_.emissionRate = rate; }
    bool isAdditive() const { return desc_.additive; }
    void setAdditive(bool additive) { desc_.additive = additive; }
    Texture* getTexture() const { return texture_; }
    void setTexture(Texture* texture) { texture_ = texture; }

    // A live particle as the emitter sees it: `position` is in the emitter's own space,
    // measured from `origin`, the emitter's position in its parent at the moment of emission.
    struct Particle {
        Vec2 position, origin;
        Vec2 direction;  // gravity mode: velocity
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
    };
    const std::vector<Particle>& getParticles() const { return particles_; }
    // Where a particle sits in the emitter's parent space (what is drawn at its centre).
    Vec2 particlePositionInParent(const Particle& p) const;

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) override;

private:
    void emitOne();
    void advanceParticle(Particle& p, float dt);

    ParticleDescription desc_;
    std::string file_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    PositionType positionType_ = PositionType::Free;
    bool active_ = false;
    bool autoRemove_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
};

}  // namespace qe
