// quiltera: for now the engine demo. Runs headless, draws a small scene and writes a screenshot.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "action/Action.h"
#include "base/Log.h"
#include "core/Director.h"
#include "image/Image.h"
#include "platform/Headless.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

using namespace qe;

namespace {

// A picture made in memory: a rounded tile with a vertical colour ramp.
Texture* makeTile(Color3B top, Color3B bottom, int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float t = static_cast<float>(y) / (h - 1);
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(top.r + (bottom.r - top.r) * t);
            p[1] = static_cast<uint8_t>(top.g + (bottom.g - top.g) * t);
            p[2] = static_cast<uint8_t>(top.b + (bottom.b - top.b) * t);
            int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y);
            p[3] = (dx < 8 && dy < 8 && (8 - dx) * (8 - dx) + (8 - dy) * (8 - dy) > 64) ? 0 : 255;
        }
    RefPtr<Image> image = Image::create();
    image->initWithRawData(w, h, std::move(px));
    return Texture::create(image);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = "out/demo.png";
    for (int i = 1; i < argc; ++i)
        if (!strcmp(argv[i], "--shot") && i + 1 < argc) out = argv[++i];
    Director* director = Director::getInstance();
    director->setWindowSize(Size(768, 1024));
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(40, 44, 80, 255)));
    const Color3B colours[] = {{240, 120, 160}, {120, 200, 240}, {250, 210, 90}, {150, 230, 150}};
    for (int i = 0; i < 12; ++i) {
        Sprite* sprite = Sprite::createWithTexture(makeTile(colours[i % 4], {255, 255, 255}, 160, 120));
        sprite->setPosition(140.0f + (i % 3) * 240, 180.0f + (i / 3) * 220);
        sprite->setRotation(i * 15.0f);
        sprite->setScale(0.8f + 0.05f * i);
        sprite->setOpacity(static_cast<uint8_t>(150 + i * 8));
        scene->addChild(sprite, i);
    }
    director->runWithScene(scene);
    HeadlessFrontend frontend;
    frontend.advance(0.5);
    mkdir("out", 0755);
    if (!frontend.screenshot(out)) return 1;
    printf("quiltera: demo screenshot written to %s\n", out.c_str());
    Director::destroyInstance();
    return 0;
}
