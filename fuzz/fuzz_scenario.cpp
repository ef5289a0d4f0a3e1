// Fuzzes the scenario reader: any text is either read into steps or refused with
// "NAME:LINE: why"; what it accepts holds only the numbers and names each line allows.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Scenario.h"
#include "base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (qe::Log::setEcho(false), true);
    (void)quiet;
    if (size > (1u << 16)) return 0;
    quiltera::Scenario scenario;
    std::string error;
    if (!scenario.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error)) {
        if (error.rfind("fuzz:", 0) != 0) std::abort();
        return 0;
    }
    using Kind = quiltera::ScenarioStep::Kind;
    for (const quiltera::ScenarioStep& step : scenario.steps()) {
        for (float n : step.numbers)
            if (!std::isfinite(n)) std::abort();
        bool timed = step.kind == Kind::Wait || step.kind == Kind::Drag || step.kind == Kind::Hold ||
                     step.kind == Kind::Path;
        if (timed && (step.numbers.empty() || step.numbers.back() < 0 ||
                      step.numbers.back() > quiltera::kMaxScenarioSeconds))
            std::abort();
    }
    qe::Log::clear();
    return 0;
}
