#include "image/Texture.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "base/FileUtils.h"
#include "image/Image.h"

namespace qe {

uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Most pixels of a room's pictures are opaque: nothing to multiply.
    if (a == 255) return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
    auto mul = [a](uint8_t c) { return static_cast<uint32_t>((c * a + 127) / 255); };
    return (static_cast<uint32_t>(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

void unpremultiply(uint32_t argb, uint8_t out[4]) {
    uint32_t a = argb >> 24;
    // Rounding loses detail: 100 at alpha 128 comes back as 199, not 200. The cap covers words
    // whose color exceeds their alpha.
    auto un = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
    out[0] = un((argb >> 16) & 0xFF);
    out[1] = un((argb >> 8) & 0xFF);
    out[2] = un(argb & 0xFF);
    out[3] = static_cast<uint8_t>(a);
}

namespace {

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// A PNG or JPEG file's bytes to premultiplied pixels; false when it is neither, does not decode
// or would be more than `allowed` bytes. Touches nothing shared: safe on any thread.
bool decodePicture(const std::vector<uint8_t>& bytes, size_t allowed, Decoded& out) {
    const uint8_t* b = bytes.data();
    const size_t n = bytes.size();
    std::vector<uint8_t> rgba;
    const bool isPng = n >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
    const bool isJpeg = n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
    const bool ok = isPng ? decodePng(b, n, out.width, out.height, rgba, allowed)
                          : isJpeg && decodeJpeg(b, n, out.width, out.height, rgba, allowed);
    if (!ok) return false;
    out.pixels.resize(rgba.size() / 4);
    for (size_t p = 0; p < out.pixels.size(); ++p)
        out.pixels[p] = premultiply(rgba[p * 4], rgba[p * 4 + 1], rgba[p * 4 + 2], rgba[p * 4 + 3]);
    return true;
}

}  // namespace

// One worker thread decoding the pictures of the scene to come. The main thread only takes
// results, so the cache itself stays the main thread's.
class TextureCache::Prefetcher {
public:
    ~Prefetcher() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void start(std::vector<std::string> names, bool keepEarlier) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!keepEarlier) {
                queue_.clear();
                done_.clear();
                doneBytes_ = 0;
            }
            for (std::string& name : names)
                if (name != current_ && !done_.count(name) && std::find(queue_.begin(), queue_.end(), name) == queue_.end())
                    queue_.push_back(std::move(name));
        }
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        wake_.notify_all();
    }

    void cancel() {
        std::unique_lock<std::mutex> lock(mutex_);
        queue_.clear();
        finished_.wait(lock, [this] { return current_.empty(); });
        done_.clear();
        doneBytes_ = 0;
    }

    bool busy() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return !queue_.empty() || !current_.empty();
    }

    // The prefetched picture of that name, waiting for it when it is in work; false when it was
    // not prefetched (one still queued is struck off: the caller decodes it now).
    bool take(const std::string& name, Decoded& out) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (auto q = std::find(queue_.begin(), queue_.end(), name); q != queue_.end()) {
            queue_.erase(q);
            return false;
        }
        finished_.wait(lock, [&] { return current_ != name; });
        auto it = done_.find(name);
        if (it == done_.end()) return false;
        out = std::move(it->second);
        done_.erase(it);
        doneBytes_ -= out.pixels.size() * 4;
        return true;
    }

private:
    void run() {
#if defined(__linux__)
        // Below the main thread: on a busy core the frames come first, the decoding fills the gaps.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            current_ = queue_.front();
            queue_.pop_front();
            const std::string name = current_;
            const size_t allowed = doneBytes_ < kMaxPrefetchedBytes
                                       ? std::min(Image::kMaxDecodedBytes, kMaxPrefetchedBytes - doneBytes_)
                                       : 0;
            lock.unlock();
            Decoded picture;
            bool ok = false;
            if (allowed > 0)
                if (auto bytes = FileUtils::readBytes(name)) ok = decodePicture(*bytes, allowed, picture);
            lock.lock();
            // A picture the main thread took meanwhile (a new start, a cancel) is not kept.
            if (ok && current_ == name && !done_.count(name)) {
                doneBytes_ += picture.pixels.size() * 4;
                done_.emplace(name, std::move(picture));
            }
            current_.clear();
            finished_.notify_all();
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<std::string> queue_;
    std::string current_;  // the name in work, "" when none
    std::unordered_map<std::string, Decoded> done_;
    size_t doneBytes_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

TextureCache::~TextureCache() = default;

void TextureCache::prefetch(const std::vector<std::string>& names, bool keepEarlier) {
    std::vector<std::string> wanted;
    for (const std::string& name : names)
        if (!find(name) && std::find(wanted.begin(), wanted.end(), name) == wanted.end()) wanted.push_back(name);
    if (!prefetcher_) prefetcher_ = std::make_unique<Prefetcher>();
    prefetcher_->start(std::move(wanted), keepEarlier);
}

bool TextureCache::prefetching() const { return prefetcher_ && prefetcher_->busy(); }

void TextureCache::cancelPrefetch() {
    if (prefetcher_) prefetcher_->cancel();
}

Texture* TextureCache::adopt(const std::string& name, int width, int height, std::vector<uint32_t> pixels) {
    RefPtr<Texture> texture = new Texture();
    texture->release();
    if (!texture->initWithPixels(width, height, std::move(pixels))) return nullptr;
    texture->setPath(name);
    textures_[name] = texture;
    hold(*texture);
    ++reads_;
    return texture.get();
}

Texture* Texture::create(const Image* image) { return createObject<Texture>(image); }

Texture::Texture() {
    static std::atomic<uint64_t> next{1};
    identity_ = next.fetch_add(1, std::memory_order_relaxed);
}

bool Texture::isOpaque() const {
    if (opaqueRevision_ != revision_) {
        opaque_ = !pixels_.empty() &&
                  std::all_of(pixels_.begin(), pixels_.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
        opaqueRevision_ = revision_;
    }
    return opaque_;
}

bool Texture::init(const Image* image) {
    if (!image) return false;
    width_ = image->getWidth();
    height_ = image->getHeight();
    const uint8_t* src = image->getData();
    pixels_.resize(static_cast<size_t>(width_) * height_);
    for (size_t i = 0; i < pixels_.size(); ++i, src += 4) pixels_[i] = premultiply(src[0], src[1], src[2], src[3]);
    markChanged();
    return true;
}

bool Texture::initWithPixels(int width, int height, std::vector<uint32_t> pixels) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
    markChanged();
    return true;
}

std::vector<uint8_t> Texture::toRGBA() const {
    std::vector<uint8_t> out(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) unpremultiply(pixels_[i], &out[i * 4]);
    return out;
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::find(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

Texture* TextureCache::addImage(const std::string& name) {
    if (Texture* known = find(name)) return known;
    if (Decoded picture; prefetcher_ && prefetcher_->take(name, picture) &&
                         picture.pixels.size() * 4 <= bytesLeft())
        if (Texture* texture = adopt(name, picture.width, picture.height, std::move(picture.pixels))) {
            counted(name, true);
            return texture;
        }
    RefPtr<Image> image = Image::create();
    image->initWithImageFile(name, bytesLeft());
    ++reads_;
    RefPtr<Texture> texture = Texture::create(image);
    texture->setPath(name);
    textures_[name] = texture;
    hold(*texture);
    if (!texture->empty()) counted(name, false);
    return texture;
}

void TextureCache::preload(const std::vector<std::string>& names) {
    struct Job {
        std::string name;
        std::vector<uint8_t> bytes;
        Decoded picture;
        bool ok = false;
    };
    std::vector<Job> jobs;
    for (const std::string& name : names) {
        if (find(name) || std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.name == name; }))
            continue;
        if (Decoded picture; prefetcher_ && prefetcher_->take(name, picture)) {
            if (picture.pixels.size() * 4 <= bytesLeft() &&
                adopt(name, picture.width, picture.height, std::move(picture.pixels))) {
                counted(name, true);
                continue;
            }
        }
        auto bytes = FileUtils::readBytes(name);
        if (!bytes) {
            // A file there that cannot be read is cached empty now (addImage logs it), so no
            // later layout reads it again; a missing one is left to addImage when a node asks.
            if (FileUtils::exists(name)) addImage(name);
            continue;
        }
        jobs.emplace_back();
        jobs.back().name = name;
        jobs.back().bytes = std::move(*bytes);
    }
    if (jobs.empty()) return;
    // The codecs and the premultiplying touch nothing shared; the cache is filled afterwards.
    // The pictures together stay inside what the cache may still hold (a picture that does not
    // fit is left to addImage, which says so); at most one picture a thread is over it mid-way.
    std::atomic<size_t> next{0};
    std::atomic<long long> budget{static_cast<long long>(bytesLeft())};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            Job& job = jobs[i];
            const long long left = budget.load();
            if (left <= 0) continue;
            const size_t allowed = std::min(Image::kMaxDecodedBytes, static_cast<size_t>(left));
            job.ok = decodePicture(job.bytes, allowed, job.picture);
            if (!job.ok) continue;
            const long long size = static_cast<long long>(job.picture.pixels.size() * 4);
            if (budget.fetch_sub(size) < size) {
                budget.fetch_add(size);
                job.ok = false;
            }
        }
    };
    const size_t threads = std::min<size_t>({jobs.size(), 8, std::max(1u, std::thread::hardware_concurrency())});
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    for (Job& job : jobs)
        if (job.ok && adopt(job.name, job.picture.width, job.picture.height, std::move(job.picture.pixels)))
            counted(job.name, false);
}

void TextureCache::counted(const std::string& name, bool prefetched) {
    ++(prefetched ? takenFromPrefetch_ : decodedByCaller_);
    if (watch_) watch_(name, prefetched);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    held_ = 0;
}

void TextureCache::putBack(const std::string& name, Texture* texture) {
    if (!texture || find(name)) return;
    textures_[name] = texture;
    hold(*texture);
}

// The picture total is kept here, beside the cache, and bounds each new decode.
size_t TextureCache::bytesLeft() const { return held_ < kMaxHeldBytes ? kMaxHeldBytes - held_ : 0; }

void TextureCache::hold(const Texture& texture) {
    held_ += static_cast<size_t>(texture.getPixelsWide()) * static_cast<size_t>(texture.getPixelsHigh()) * 4;
}

}  // namespace qe
