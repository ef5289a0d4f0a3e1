// Reference counting: Ref, the per-frame autorelease pool, and RefPtr, an owning handle.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qe {

// Intrusive reference count. New objects start at 1; create() factories autorelease them.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++refs_; }
    void release();
    // Hands one reference to the pool; it is released when the pool drains after the frame.
    Ref* autorelease();
    uint32_t getReferenceCount() const { return refs_; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    uint32_t refs_ = 1;
};

// Holds autoreleased objects until drain(); the director drains it after every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    // What is still waiting at exit is released then, so nothing autoreleased is ever lost.
    ~AutoreleasePool() { drain(); }
    void add(Ref* object) { objects_.push_back(object); }
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// Owning handle: retains what it holds, releases on reset or destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT: implicit on purpose
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    void reset(T* p = nullptr) { RefPtr(p).swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }  // NOLINT: reads like a raw pointer

private:
    T* p_ = nullptr;
};

// Allocates, initialises and autoreleases; null when init() fails. Used by create() factories.
template <class T, class... Args>
T* createObject(Args&&... args) {
    T* object = new T();
    if (object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace qe
