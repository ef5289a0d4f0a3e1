// Particle systems: the property-list reader, the simulation (gravity and radius modes) and
// drawing, one textured quad per particle.
#include "scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include <pugixml.hpp>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Random.h"
#include "render/Renderer.h"

namespace qe {
namespace {

constexpr float kRadians = 3.14159265358979323846f / 180.0f;
constexpr int kMaxParticles = 20000;  // a bigger figure is a broken file, not an effect
constexpr float kGlOne = 1;           // blend factor GL_ONE: destination one means additive

// The key/value pairs of the top-level dictionary; values kept as text with their element type.
struct PlistValue {
    std::string type, text;
};
using Plist = std::unordered_map<std::string, PlistValue>;

// Turns the text values into typed ones. A bad value is noted and a usable result still returned,
// so parse() can read all fields in a row and check for an error once. The Plist is held by
// reference and must outlive the reader.
class Reader {
public:
    explicit Reader(const Plist& plist) : plist_(plist) {}

    float number(const char* key, float fallback) {
        auto it = plist_.find(key);
        // A missing key is no error; only a value that is present but malformed is.
        if (it == plist_.end()) return fallback;
        const PlistValue& v = it->second;
        if (v.type == "true") return 1;
        if (v.type == "false") return 0;
        const char* begin = v.text.c_str();
        char* end = nullptr;
        double value = std::strtod(begin, &end);
        while (end && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r')) ++end;
        // The whole text must be a number: "12 " passes, "12px" does not, and empty text leaves
        // end at begin. strtod also reads "inf" and "nan", which the finite test refuses.
        if ((v.type != "real" && v.type != "integer" && v.type != "string") || end == begin || *end != 0 ||
            !std::isfinite(value) || std::fabs(value) > 1e9) {
            fail(std::string("\"") + key + "\" is not a number");
            return fallback;
        }
        return static_cast<float>(value);
    }
    bool has(const char* key) const { return plist_.count(key) != 0; }
    std::string text(const char* key) {
        auto it = plist_.find(key);
        if (it == plist_.end()) return {};
        // The text is returned even when the type is wrong; the noted error is what makes parse()
        // fail.
        if (it->second.type != "string") fail(std::string("\"") + key + "\" is not a string");
        return it->second.text;
    }
    Color4F color(const char* prefix) {
        // The prefix "startColor" reads "startColorRed" and so on. A missing channel is 0, alpha
        // included, so a colour that is absent is fully transparent.
        std::string p = prefix;
        return {number((p + "Red").c_str(), 0), number((p + "Green").c_str(), 0), number((p + "Blue").c_str(), 0),
                number((p + "Alpha").c_str(), 0)};
    }
    void fail(const std::string& why) {
        // The first error is kept, as later ones would hide where the trouble began.
        if (error.empty()) error = why;
    }
    std::string error;

private:
    const Plist& plist_;
};

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Color4F varied(const Color4F& base, const Color4F& var) {
    // Each channel gets its own random number: base 0.5 with variance 0.2 gives 0.3 to 0.7.
    return {clamp01(base.r + var.r * Random::minusOneToOne()), clamp01(base.g + var.g * Random::minusOneToOne()),
            clamp01(base.b + var.b * Random::minusOneToOne()), clamp01(base.a + var.a * Random::minusOneToOne())};
}

// Colour channel in [0, 1] times `scale` as a byte; NaN and out-of-range values are clamped.
uint8_t toByte(float unit, float scale) {
    float v = unit * scale;
    // The fraction is cut off: 0.5 times 255 is 127.5 and gives 127. NaN fails the first
    // comparison and becomes 0.
    return v > 0 ? (v < 255 ? static_cast<uint8_t>(v) : 255) : 0;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // The slash is kept so that a file name can be appended: "fx/fire.plist" gives "fx/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool ParticleDescription::parse(const std::string& xml, ParticleDescription& out, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        error = std::string("not well-formed XML (") + parsed.description() + ")";
        return false;
    }
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) {
        error = "no <plist><dict> at the top";
        return false;
    }
    Plist plist;
    // Visits only the keys directly in this dictionary; those of a nested dictionary are not read.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node value = key.next_sibling();
        // Keys and values are siblings in turn, so another key in the value's place means the
        // value was left out.
        if (!value || std::string(value.name()) == "key") {
            error = std::string("key \"") + key.text().get() + "\" has no value";
            return false;
        }
        // When a key appears twice the later value wins.
        plist[key.text().get()] = {value.name(), value.text().get()};
    }

    Reader r(plist);
    ParticleDescription d;
    d.mode = r.number("emitterType", 0) == 1 ? Mode::Radius : Mode::Gravity;
    float max = r.number("maxParticles", 0);
    if (max < 0) r.fail("\"maxParticles\" is negative");
    // The limit is applied while the figure is still a float, so a huge one cannot overflow the
    // int: 50000 becomes 20000.
    d.maxParticles = static_cast<int>(std::min<float>(max, kMaxParticles));
    d.duration = r.number("duration", -1);
    d.life = std::max(0.0f, r.number("particleLifespan", 0));
    d.lifeVar = r.number("particleLifespanVariance", 0);
    // The derived rate keeps the system just full: 100 particles living 2 seconds need 50 a
    // second. A zero life gives rate 0 instead of a division by zero.
    d.emissionRate = r.has("emissionRate") ? std::max(0.0f, r.number("emissionRate", 0))
                     : d.life > 0                ? d.maxParticles / d.life
                                                 : 0;
    d.angle = r.number("angle", 0);
    d.angleVar = r.number("angleVariance", 0);
    d.startColor = r.color("startColor");
    d.startColorVar = r.color("startColorVariance");
    d.endColor = r.color("finishColor");
    d.endColorVar = r.color("finishColorVariance");
    d.startSize = r.number("startParticleSize", 0);
    d.startSizeVar = r.number("startParticleSizeVariance", 0);
    // Without the key the size stays negative, which emitOne() takes as "no change of size".
    d.endSize = r.number("finishParticleSize", -1);
    d.endSizeVar = r.number("finishParticleSizeVariance", 0);
    d.startSpin = r.number("rotationStart", 0);
    d.startSpinVar = r.number("rotationStartVariance", 0);
    d.endSpin = r.number("rotationEnd", 0);
    d.endSpinVar = r.number("rotationEndVariance", 0);
    d.positionVar = {r.number("sourcePositionVariancex", 0), r.number("sourcePositionVariancey", 0)};
    d.additive = r.number("blendFuncDestination", 771) == kGlOne;
    d.textureFile = r.text("textureFileName");
    d.hasEmbeddedTexture = !r.text("textureImageData").empty();
    d.gravity = {r.number("gravityx", 0), r.number("gravityy", 0)};
    d.speed = r.number("speed", 0);
    d.speedVar = r.number("speedVariance", 0);
    d.radialAccel = r.number("radialAcceleration", 0);
    d.radialAccelVar = r.number("radialAccelVariance", 0);
    d.tangentialAccel = r.number("tangentialAcceleration", 0);
    d.tangentialAccelVar = r.number("tangentialAccelVariance", 0);
    d.rotationIsDir = r.number("rotationIsDir", 0) != 0;
    // A particle starts at the file's maximum radius and moves to its minimum.
    d.startRadius = r.number("maxRadius", 0);
    d.startRadiusVar = r.number("maxRadiusVariance", 0);
    d.endRadius = r.number("minRadius", 0);
    d.endRadiusVar = r.number("minRadiusVariance", 0);
    d.rotatePerSecond = r.number("rotatePerSecond", 0);
    d.rotatePerSecondVar = r.number("rotatePerSecondVariance", 0);
    // out is written only after this check, so a failed parse leaves the caller's description as
    // it was.
    if (!r.error.empty()) {
        error = r.error;
        return false;
    }
    out = d;
    return true;
}

// ---- set-up -----------------------------------------------------------------------------

bool ParticleSystem::init() { return true; }

bool ParticleSystem::init(const std::string& plistFile) {
    file_ = plistFile;
    std::optional<std::string> xml = FileUtils::readText(plistFile);
    ParticleDescription d;
    std::string error;
    // A broken description leaves an empty system that finishes at once.
    desc_.duration = 0;
    if (!xml) {
        log("Particles \"%s\": %s", plistFile.c_str(), FileUtils::exists(plistFile) ? "cannot read the file" : "file not found");
        return true;
    }
    if (!ParticleDescription::parse(*xml, d, error)) {
        log("Particles \"%s\": %s", plistFile.c_str(), error.c_str());
        return true;
    }
    if (d.hasEmbeddedTexture)
        log("Particles \"%s\": embedded texture ignored, using \"%s\"", plistFile.c_str(), d.textureFile.c_str());
    init(d);
    // Texture names are relative to the description's folder, as editors write them.
    if (!d.textureFile.empty()) {
        std::string beside = folderOf(plistFile) + d.textureFile;
        std::string name = d.textureFile.find('/') == std::string::npos && FileUtils::exists(beside) ? beside : d.textureFile;
        Texture* texture = TextureCache::instance().addImage(name);
        texture_ = texture && !texture->empty() ? texture : nullptr;
    }
    return true;
}

bool ParticleSystem::init(const ParticleDescription& description) {
    desc_ = description;
    // Reserves for 512 particles at most; a larger system grows when it needs to. maxParticles
    // must not be negative, because it becomes an unsigned size here.
    particles_.reserve(static_cast<size_t>(std::min(desc_.maxParticles, 512)));
    active_ = true;
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = desc_.duration;
    emitCounter_ = 0;
}

// ---- simulation -------------------------------------------------------------------------

void ParticleSystem::emitOne() {
    const ParticleDescription& d = desc_;
    Particle p;
    p.timeToLive = d.life + d.lifeVar * Random::minusOneToOne();
    // Variance can push the life to zero or below. Such a particle is dropped here, before the
    // divisions by timeToLive, though update() still counts it as emitted.
    if (p.timeToLive <= 0) return;
    AffineTransform toParent = getNodeToParentTransform();
    // The emitter's place in its parent right now. Free particles keep it for life, which is why
    // they stay behind when the emitter moves.
    p.origin = toParent.apply(Vec2());
    p.position = {d.positionVar.x * Random::minusOneToOne(), d.positionVar.y * Random::minusOneToOne()};

    Color4F start = varied(d.startColor, d.startColorVar);
    Color4F end = varied(d.endColor, d.endColorVar);
    p.color = start;
    // Rates per second that reach the end colour as the life runs out: red from 1 to 0 over 2
    // seconds gives -0.5.
    p.deltaColor = {(end.r - start.r) / p.timeToLive, (end.g - start.g) / p.timeToLive,
                    (end.b - start.b) / p.timeToLive, (end.a - start.a) / p.timeToLive};

    p.size = std::max(0.0f, d.startSize + d.startSizeVar * Random::minusOneToOne());
    // A negative end size leaves deltaSize at 0.
    if (d.endSize >= 0) {
        float endSize = std::max(0.0f, d.endSize + d.endSizeVar * Random::minusOneToOne());
        p.deltaSize = (endSize - p.size) / p.timeToLive;
    }
    p.rotation = d.startSpin + d.startSpinVar * Random::minusOneToOne();
    float endSpin = d.endSpin + d.endSpinVar * Random::minusOneToOne();
    p.deltaRotation = (endSpin - p.rotation) / p.timeToLive;

    float angle = (d.angle + d.angleVar * Random::minusOneToOne()) * kRadians;
    if (d.mode == ParticleDescription::Mode::Gravity) {
        float speed = d.speed + d.speedVar * Random::minusOneToOne();
        p.direction = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = d.radialAccel + d.radialAccelVar * Random::minusOneToOne();
        p.tangentialAccel = d.tangentialAccel + d.tangentialAccelVar * Random::minusOneToOne();
        // The direction angle runs counterclockwise but draw() spins clockwise, hence the minus: a
        // direction of 90 degrees becomes a rotation of -90.
        if (d.rotationIsDir) p.rotation = -angle / kRadians;
    } else {
        float startRadius = d.startRadius + d.startRadiusVar * Random::minusOneToOne();
        float endRadius = d.endRadius + d.endRadiusVar * Random::minusOneToOne();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / p.timeToLive;
        p.angle = angle;
        // Despite the field's name this is in radians per second, to match p.angle, to which
        // advanceParticle() adds it.
        p.degreesPerSecond = (d.rotatePerSecond + d.rotatePerSecondVar * Random::minusOneToOne()) * kRadians;
        // Replaces the random offset set above, so the position variance has no effect in radius
        // mode. Angle 0 and radius 10 give (-10, 0).
        p.position = Vec2(-std::cos(angle), -std::sin(angle)) * p.radius;
    }
    particles_.push_back(p);
}

void ParticleSystem::advanceParticle(Particle& p, float dt) {
    if (desc_.mode == ParticleDescription::Mode::Gravity) {
        Vec2 radial;
        float length = p.position.length();
        // Exactly at the origin there is no outward direction; radial stays zero, so only gravity
        // acts and nothing is divided by zero.
        if (length > 0) radial = p.position / length;
        // The outward direction turned a quarter counterclockwise: (1, 0) gives (0, 1).
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + desc_.gravity;
        // The velocity is updated first, and the move below already uses the new value.
        p.direction += accel * dt;
        p.position += p.direction * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // Worked out afresh from angle and radius, so anything else written to the position is
        // lost on the next step.
        p.position = Vec2(-std::cos(p.angle), -std::sin(p.angle)) * p.radius;
    }
    // Clamped because a long step could carry a channel past its range.
    p.color.r = clamp01(p.color.r + p.deltaColor.r * dt);
    p.color.g = clamp01(p.color.g + p.deltaColor.g * dt);
    p.color.b = clamp01(p.color.b + p.deltaColor.b * dt);
    p.color.a = clamp01(p.color.a + p.deltaColor.a * dt);
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
    if (dt <= 0) return;
    if (active_ && desc_.emissionRate > 0) {
        // The fraction is carried over: 50 a second at 60 frames adds about 0.83 a frame, so the
        // first frame emits nothing and the second emits one, leaving about 0.67.
        emitCounter_ += dt * desc_.emissionRate;
        while (emitCounter_ >= 1 && particles_.size() < static_cast<size_t>(desc_.maxParticles)) {
            emitOne();
            emitCounter_ -= 1;
        }
        // A full system does not bank emissions for later.
        emitCounter_ = std::min(emitCounter_, 1.0f);
    }
    if (active_) {
        // Checked after the emission, so the frame in which the duration ends still emits. A
        // negative duration never ends.
        elapsed_ += dt;
        if (desc_.duration >= 0 && elapsed_ >= desc_.duration) stopSystem();
    }

    for (Particle& p : particles_) {
        // Particles emitted above are aged by the same dt, so they are already one step along when
        // first drawn. One that has just expired is not moved, only erased below.
        p.timeToLive -= dt;
        if (p.timeToLive > 0) advanceParticle(p, dt);
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.timeToLive <= 0; }),
                     particles_.end());

    // Also true of a system that never became active, so one with a broken file goes at its first
    // update if auto-removal is set.
    if (!active_ && particles_.empty() && autoRemove_ && getParent()) {
        // Kept alive to the end of the frame: the scheduler is still running this callback.
        retain();
        autorelease();
        removeFromParentAndCleanup(true);
    }
}

// ---- drawing ----------------------------------------------------------------------------

Vec2 ParticleSystem::particlePositionInParent(const Particle& p) const {
    AffineTransform toParent = getNodeToParentTransform();
    // Grouped particles follow the emitter's present place; free ones use the one stored at
    // emission.
    Vec2 origin = positionType_ == PositionType::Grouped ? toParent.apply(Vec2()) : p.origin;
    // Only the rotation and scale parts are applied to the offset, since origin already holds the
    // translation.
    return origin + Vec2(toParent.a * p.position.x + toParent.c * p.position.y,
                         toParent.b * p.position.x + toParent.d * p.position.y);
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
    if (particles_.empty() || opacity == 0) return;
    AffineTransform toParent = getNodeToParentTransform();
    // An emitter scaled to zero has no inverse, and nothing of it would be seen.
    if (toParent.a * toParent.d - toParent.b * toParent.c == 0) return;
    // Takes the emitter's own transform back out, leaving the parent's, because free particles are
    // placed in the parent's space.
    AffineTransform parentToWorld = toWorld * toParent.inverted();
    AffineTransform linear = toParent;
    // The translation is cleared because each particle brings its own origin; keeping it would
    // shift the particle twice.
    linear.tx = linear.ty = 0;
    const Texture* texture = texture_ && !texture_->empty() ? texture_.get() : nullptr;
    Rect source = texture ? Rect(Vec2(), texture->getContentSize()) : Rect();
    const Color3B tint = getColor();

    for (const Particle& p : particles_) {
        // Extreme descriptions can overflow a particle; such a particle is not drawn.
        if (!(p.size > 0) || !std::isfinite(p.size) || !std::isfinite(p.position.x) || !std::isfinite(p.position.y) ||
            !std::isfinite(p.rotation))
            continue;
        // The same choice as in particlePositionInParent(); the two must change together, or that
        // method will no longer give the centre of what is drawn.
        Vec2 origin = positionType_ == PositionType::Grouped ? toParent.apply(Vec2()) : p.origin;
        float c = std::cos(p.rotation * kRadians), s = std::sin(p.rotation * kRadians);
        // The quad has its corner at its own origin, so its middle (half, half) has to land on the
        // particle's position. With size 10 and no rotation the shift is (-5, -5).
        float half = p.size / 2;
        // Clockwise spin about the particle's centre, the quad centred on it.
        AffineTransform spin{c, -s, s, c, p.position.x - (c * half + s * half), p.position.y - (-s * half + c * half)};
        QuadCommand quad;
        quad.texture = texture;
        quad.source = source;
        quad.size = Size(p.size, p.size);
        // Read from right to left: spin the quad and put it at its offset, apply the emitter's
        // rotation and scale, move to the origin, then go from parent to world.
        quad.transform = parentToWorld * AffineTransform::translation(origin.x, origin.y) * linear * spin;
        // The node's colour and opacity serve as the scale: a channel of 0.5 under a tint of 200
        // gives 100.
        quad.color = Color4B(toByte(p.color.r, tint.r), toByte(p.color.g, tint.g), toByte(p.color.b, tint.b),
                             toByte(p.color.a, opacity));
        quad.globalZ = getGlobalZOrder();
        quad.additive = desc_.additive;
        renderer.addQuad(quad);
    }
}

}  // namespace qe
