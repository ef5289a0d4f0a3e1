#include "image/Texture.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/FileUtils.h"
#include "image/Image.h"

namespace qe {

uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto mul = [a](uint8_t c) { return static_cast<uint32_t>((c * a + 127) / 255); };
    return (static_cast<uint32_t>(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

void unpremultiply(uint32_t argb, uint8_t out[4]) {
    uint32_t a = argb >> 24;
    auto un = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
    out[0] = un((argb >> 16) & 0xFF);
    out[1] = un((argb >> 8) & 0xFF);
    out[2] = un(argb & 0xFF);
    out[3] = static_cast<uint8_t>(a);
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
    RefPtr<Image> image = Image::create();
    image->initWithImageFile(name, bytesLeft());
    ++reads_;
    RefPtr<Texture> texture = Texture::create(image);
    texture->setPath(name);
    textures_[name] = texture;
    hold(*texture);
    return texture;
}

void TextureCache::preload(const std::vector<std::string>& names) {
    struct Job {
        std::string name;
        std::vector<uint8_t> bytes;
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        bool ok = false;
    };
    std::vector<Job> jobs;
    for (const std::string& name : names) {
        if (find(name) || std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.name == name; }))
            continue;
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
            const uint8_t* b = job.bytes.data();
            const size_t n = job.bytes.size();
            const long long left = budget.load();
            if (left <= 0) continue;
            const size_t allowed = std::min(Image::kMaxDecodedBytes, static_cast<size_t>(left));
            std::vector<uint8_t> rgba;
            const bool isPng = n >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
            const bool isJpeg = n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
            job.ok = isPng ? decodePng(b, n, job.width, job.height, rgba, allowed)
                           : isJpeg && decodeJpeg(b, n, job.width, job.height, rgba, allowed);
            if (!job.ok) continue;
            const long long size = static_cast<long long>(rgba.size());
            if (budget.fetch_sub(size) < size) {
                budget.fetch_add(size);
                job.ok = false;
                continue;
            }
            job.pixels.resize(rgba.size() / 4);
            for (size_t p = 0; p < job.pixels.size(); ++p)
                job.pixels[p] = premultiply(rgba[p * 4], rgba[p * 4 + 1], rgba[p * 4 + 2], rgba[p * 4 + 3]);
        }
    };
    const size_t threads = std::min<size_t>({jobs.size(), 8, std::max(1u, std::thread::hardware_concurrency())});
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    for (Job& job : jobs) {
        if (!job.ok) continue;
        RefPtr<Texture> texture = new Texture();
        texture->release();
        if (!texture->initWithPixels(job.width, job.height, std::move(job.pixels))) continue;
        texture->setPath(job.name);
        textures_[job.name] = texture;
        hold(*texture);
        ++reads_;
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    held_ = 0;
}

// The picture total is kept here, beside the cache, and bounds each new decode.
size_t TextureCache::bytesLeft() const { return held_ < kMaxHeldBytes ? kMaxHeldBytes - held_ : 0; }

void TextureCache::hold(const Texture& texture) {
    held_ += static_cast<size_t>(texture.getPixelsWide()) * static_cast<size_t>(texture.getPixelsHigh()) * 4;
}

}  // namespace qe
