// Fuzzes the layout reader: any bytes must give a node (the file's tree or an empty one).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Log.h"
#include "base/Ref.h"
#include "layout/LayoutLoader.h"

#include "Structured.h"

QE_FUZZ_MUTATE_AS(Json)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (qe::Log::setEcho(false), true);
    (void)quiet;
    qe::Node* node = qe::LayoutLoader::loadFromText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.csb");
    if (!node) std::abort();
    qe::AutoreleasePool::instance().drain();
    qe::Log::clear();
    return 0;
}
