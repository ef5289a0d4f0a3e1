// Fuzzes the particle description reader, then runs a parsed system for a few steps.
#include <cstdint>
#include <string>

#include "base/Log.h"
#include "base/Ref.h"
#include "scene/ParticleSystem.h"

#include "Structured.h"

QE_FUZZ_MUTATE_AS(Xml)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (qe::Log::setEcho(false), true);
    (void)quiet;
    qe::ParticleDescription description;
    std::string error;
    if (qe::ParticleDescription::parse(std::string(reinterpret_cast<const char*>(data), size), description, error)) {
        // The simulation must cope with whatever numbers the file held.
        qe::ParticleSystem* system = qe::ParticleSystem::createWithDescription(description);
        for (int i = 0; i < 5; ++i) system->update(1.0f / 60);
    }
    qe::AutoreleasePool::instance().drain();
    qe::Log::clear();
    return 0;
}
