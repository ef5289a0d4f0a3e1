// A frame (768 x 1024, 1080 x 1920 and 2048 x 1536) of 60 overlapping rotated, scaled, tinted sprites drawn through the engine
// (director render: visit, queue, sort, composite), beside pixman drawing the same pictures with
// the same transforms directly. `vs_pixman` = engine frame time / pixman frame time.
//
// The pixman side is the least work pixman can do for this frame: images and transforms built once,
// then per sprite one bilinear OVER of the transformed picture through a solid per-channel mask
// (tint x opacity) over the sprite's bounding box. That one-step form only approximates a tint
// under OVER; the engine draws it exactly, which costs it a second, untransformed step.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/Random.h"
#include "render/Renderer.h"
#include "core/Director.h"
#include "image/Image.h"
#include "image/Texture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#if QE_HAVE_GL
#include <GLES2/gl2.h>

#include "gpu/OffscreenGpu.h"
#endif

using namespace qe;

namespace {

constexpr int kSprites = 60, kSide = 128;
// The window of the running benchmark (its two arguments).
int kWidth = 768, kHeight = 1024;

void useSize(const benchmark::State& state) {
    kWidth = static_cast<int>(state.range(0));
    kHeight = static_cast<int>(state.range(1));
}

// A soft-edged disc with a colour ramp: alpha everywhere from opaque to clear.
RefPtr<Texture> picture(int variant) {
    std::vector<uint8_t> rgba(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            float dx = (x + 0.5f) / kSide - 0.5f, dy = (y + 0.5f) / kSide - 0.5f;
            float edge = std::clamp((0.5f - std::sqrt(dx * dx + dy * dy)) * 12, 0.0f, 1.0f);
            uint8_t* p = &rgba[(y * kSide + x) * 4];
            p[0] = uint8_t(80 + variant * 40 + x / 2), p[1] = uint8_t(255 - y), p[2] = uint8_t(60 + x), p[3] = uint8_t(edge * 255);
        }
    RefPtr<Image> image = Image::create();
    image->initWithRawData(kSide, kSide, std::move(rgba));
    return Texture::create(image);
}

// Each size the benchmarks run at: the design size and two large tablet windows.
void windowSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"w", "h"});
    for (auto [w, h] : {std::pair{768, 1024}, {1080, 1920}, {2048, 1536}}) b->Args({w, h});
}

struct SpriteSpec {
    int texture;
    Vec2 position;
    float rotation, scaleX, scaleY;
    Color3B tint;
    uint8_t opacity;
};

std::vector<SpriteSpec> specs() {
    // Fixed numbers (not the shared random source) so every run draws the same frame.
    std::vector<SpriteSpec> out;
    uint32_t s = 12345;
    auto next = [&s](float lo, float hi) {
        s = s * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(s >> 8) / float(1u << 24);
    };
    for (int i = 0; i < kSprites; ++i) {
        SpriteSpec spec;
        spec.texture = i % 4;
        spec.position = Vec2(next(0, kWidth), next(0, kHeight));
        spec.rotation = next(0, 360);
        spec.scaleX = next(0.8f, 2.0f);
        spec.scaleY = spec.scaleX * next(0.8f, 1.2f);
        spec.tint = Color3B(uint8_t(next(128, 255)), uint8_t(next(128, 255)), uint8_t(next(128, 255)));
        spec.opacity = uint8_t(next(160, 255));
        out.push_back(spec);
    }
    return out;
}

// The engine side: a scene of sprites under the director.
struct EngineFrame {
    std::vector<RefPtr<Texture>> textures;
    std::vector<Sprite*> sprites;
    EngineFrame() {
        Director::destroyInstance();
        Director* director = Director::getInstance();
        director->setWindowSize(Size(kWidth, kHeight));
        for (int i = 0; i < 4; ++i) textures.push_back(picture(i));
        Scene* scene = Scene::create();
        for (const SpriteSpec& spec : specs()) {
            Sprite* sprite = Sprite::createWithTexture(textures[spec.texture]);
            sprite->setPosition(spec.position);
            sprite->setRotation(spec.rotation);
            sprite->setScale(spec.scaleX, spec.scaleY);
            sprite->setColor(spec.tint);
            sprite->setOpacity(spec.opacity);
            scene->addChild(sprite);
            sprites.push_back(sprite);
        }
        director->runWithScene(scene);
        director->mainLoop(1.0f / 60);
    }
    ~EngineFrame() { Director::destroyInstance(); }
    // Every frame drawn in full: the renderer would otherwise keep the same frame from the last.
    void draw() {
        Renderer::instance().dropCaches();
        benchmark::DoNotOptimize(Director::getInstance()->render().pixels());
    }
};

// The same frame with pixman alone.
struct PixmanFrame {
    struct Item {
        pixman_image_t* src;
        pixman_image_t* mask;
        pixman_transform transform;
        int x0, y0, x1, y1;
    };
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight);
    pixman_image_t* dst;
    std::vector<Item> items;
    pixman_color_t clear{0, 0, 0, 0xFFFF};

    explicit PixmanFrame(const EngineFrame& engine) {
        dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
        std::vector<SpriteSpec> all = specs();
        for (size_t i = 0; i < all.size(); ++i) {
            const SpriteSpec& spec = all[i];
            const Texture& tex = *engine.textures[spec.texture];
            // The sprite's own placement: local (0..128) to world, world y up; device y down.
            AffineTransform t = engine.sprites[i]->getNodeToWorldTransform();
            pixman_f_transform world{};  // device -> local texel (texel y down)
            double det = double(t.a) * t.d - double(t.b) * t.c;
            double ia = t.d / det, ib = -t.b / det, ic = -t.c / det, id = t.a / det;
            double itx = -(ia * t.tx + ic * t.ty), ity = -(ib * t.tx + id * t.ty);
            world.m[0][0] = ia, world.m[0][1] = -ic, world.m[0][2] = ic * kHeight + itx;
            world.m[1][0] = -ib, world.m[1][1] = id, world.m[1][2] = kSide - (id * kHeight + ity);
            world.m[2][2] = 1;
            Item item;
            pixman_transform_from_pixman_f_transform(&item.transform, &world);
            item.src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, const_cast<uint32_t*>(tex.pixels()), kSide * 4);
            pixman_image_set_filter(item.src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            auto wide = [&](uint8_t c) { return uint16_t(c * spec.opacity / 255 * 257); };
            pixman_color_t m{wide(spec.tint.r), wide(spec.tint.g), wide(spec.tint.b), uint16_t(spec.opacity * 257)};
            item.mask = pixman_image_create_solid_fill(&m);
            pixman_image_set_component_alpha(item.mask, 1);
            Rect box = t.applyToRect(Rect(0, 0, kSide, kSide));
            item.x0 = std::max(0, int(std::floor(box.getMinX())));
            item.x1 = std::min(kWidth, int(std::ceil(box.getMaxX())));
            item.y0 = std::max(0, int(std::floor(kHeight - box.getMaxY())));
            item.y1 = std::min(kHeight, int(std::ceil(kHeight - box.getMinY())));
            items.push_back(item);
        }
    }
    ~PixmanFrame() {
        for (Item& item : items) {
            pixman_image_unref(item.src);
            pixman_image_unref(item.mask);
        }
        pixman_image_unref(dst);
    }
    void draw() {
        pixman_image_t* fill = pixman_image_create_solid_fill(&clear);
        pixman_image_composite32(PIXMAN_OP_SRC, fill, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        pixman_image_unref(fill);
        for (Item& item : items) {
            if (item.x0 >= item.x1 || item.y0 >= item.y1) continue;
            pixman_image_set_transform(item.src, &item.transform);
            pixman_image_composite32(PIXMAN_OP_OVER, item.src, item.mask, dst, item.x0, item.y0, 0, 0, item.x0,
                                     item.y0, item.x1 - item.x0, item.y1 - item.y0);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
};

void BM_RenderFrame(benchmark::State& state) {
    useSize(state);
    EngineFrame engine;
    PixmanFrame direct(engine);
    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0, pixmanSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine.draw();
        auto t1 = Clock::now();
        direct.draw();
        auto t2 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        pixmanSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineSeconds / n * 1e3;
    state.counters["pixman_ms"] = pixmanSeconds / n * 1e3;
    state.counters["vs_pixman"] = engineSeconds / pixmanSeconds;
    // Both sides must draw the same frame for the ratio to mean anything (tints differ slightly).
    const uint32_t* a = Director::getInstance()->getFramebuffer().pixels();
    double diff = 0;
    for (size_t i = 0; i < direct.pixels.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            diff += std::abs(int((a[i] >> shift) & 0xFF) - int((direct.pixels[i] >> shift) & 0xFF));
    state.counters["mean_channel_diff"] = diff / (direct.pixels.size() * 4.0);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->Apply(windowSizes);

void BM_EngineFrame(benchmark::State& state) {
    useSize(state);
    EngineFrame engine;
    for (auto _ : state) engine.draw();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->Apply(windowSizes);

void BM_PixmanFrame(benchmark::State& state) {
    useSize(state);
    EngineFrame engine;
    PixmanFrame direct(engine);
    for (auto _ : state) direct.draw();
}
BENCHMARK(BM_PixmanFrame)->Unit(benchmark::kMillisecond)->Apply(windowSizes);

#if QE_HAVE_GL
// The same frame with the GPU back-end beside the software renderer, on an offscreen context
// (llvmpipe here rasterises on the CPU too: only the ratio and the draw calls say anything).
// `gl_vs_software` = GPU frame time (drawn and finished, no read-back) / software frame time.
void BM_BackendsFrame(benchmark::State& state) {
    EngineFrame engine;
    OffscreenGpu gpu;
    Director* director = Director::getInstance();
    if (!gpu.start(kWidth, kHeight)) {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double glSeconds = 0, softwareSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        director->drawFrame();
        glFinish();
        auto t1 = Clock::now();
        director->setFrameBackend(nullptr);
        benchmark::DoNotOptimize(director->render().pixels());
        director->setFrameBackend(&gpu.renderer());
        auto t2 = Clock::now();
        glSeconds += std::chrono::duration<double>(t1 - t0).count();
        softwareSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["gl_ms"] = glSeconds / n * 1e3;
    state.counters["software_ms"] = softwareSeconds / n * 1e3;
    state.counters["gl_vs_software"] = glSeconds / softwareSeconds;
    state.counters["draw_calls"] = static_cast<double>(gpu.renderer().drawCalls());
}
BENCHMARK(BM_BackendsFrame)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
