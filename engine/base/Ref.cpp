/*
 * Counts references down to deletion, and keeps the list of objects that are owed one release,
 * which drain() pays.
 */
#include "base/Ref.h"

#include <algorithm>
#include <cassert>

namespace qe {

Ref::~Ref() = default;

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    // Releasing can autorelease new objects (destructors, callbacks): loop until empty.
    while (!objects_.empty()) {
        // The swap leaves objects_ empty first, so an add() made during a release cannot
        // invalidate this loop.
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* object : batch) object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace qe
