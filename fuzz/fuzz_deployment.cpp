// Fuzzes the deployment settings reader: any "deployment.json" leaves GameData usable, with
// each of its ids either read as text or left empty.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "state/GameData.h"

#include "Structured.h"

namespace {
// A folder of our own holding the file; the reader finds it through the search root.
const std::string& folder() {
    static const std::string path = [] {
        char name[] = "/tmp/qt_fuzz_deployment_XXXXXX";
        if (!mkdtemp(name)) std::abort();
        qe::FileUtils::setSearchRoot(name);
        return std::string(name);
    }();
    return path;
}
}  // namespace

QE_FUZZ_MUTATE_AS(Json)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (qe::Log::setEcho(false), true);
    (void)quiet;
    {
        std::ofstream out(folder() + "/" + GameData::kSettingsFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    GameData* settings = GameData::getInstance();
    // Reading them back is all the game does with them; it must not depend on what the file held.
    size_t total = settings->getadcolonyid().size() + settings->getappname().size() + settings->getUACode().size();
    if (settings->getHairIndex() != 0 || settings->getMakeUpRender() != nullptr || total > size) std::abort();
    GameData::destroyInstance();
    qe::Log::clear();
    return 0;
}
