// Image caches, the stencil test and the texture hand-back of the paint engine.
#include "paint/DrawManager.h"

#include <cstring>

#include "image/Texture.h"
#include "paint/PaintSpans.h"

using namespace qe;

size_t DrawManager::s_fileReads = 0;

DrawManager::~DrawManager() {
    releaseAll(_canvasCache);
    releaseAll(_sourceCache);
    releaseAll(_stencilCache);
}

bool DrawManager::readImageFile(Image* image, const std::string& name) {
    ++s_fileReads;
    return image->initWithImageFile(name);
}

Image* DrawManager::findOrLoad(std::vector<DrawImageIcon>& cache, const std::string& name) {
    // Names compare as C strings, like the file names they are.
    for (const DrawImageIcon& icon : cache)
        if (strcmp(icon.name.c_str(), name.c_str()) == 0) return icon.image;
    auto* image = new Image();  // the cache's one reference
    readImageFile(image, name);  // an unreadable file stays cached as an empty image
    cache.push_back({name, image});
    return image;
}

void DrawManager::releaseAll(std::vector<DrawImageIcon>& cache) {
    for (DrawImageIcon& icon : cache) icon.image->release();
    cache.clear();
}

Image* DrawManager::getInitImageIcon(const std::string& name) { return findOrLoad(_canvasCache, name); }

Image* DrawManager::getDrawImageIcon(const std::string& name) { return findOrLoad(_sourceCache, name); }

Image* DrawManager::getRangeImageIcon(const std::string& name) {
    if (name.empty() || name.find(".png") == std::string::npos) return nullptr;
    return findOrLoad(_stencilCache, name);
}

bool DrawManager::getIsRange(int x, int y) const { return paint::stencilAllows(getRangeImage(), x, y); }

long long DrawManager::sharedPixelOffset(int x, int y) const {
    const Image* canvas = getInitImage();
    const Image* source = getDrawImage();
    if (!canvas || !source) return -1;
    const long long o = paint::pixelOffset(canvas->getWidth(), canvas->getHeight(), x, y);
    if (o < 0 || o + 4 > static_cast<long long>(canvas->getDataLen()) ||
        o + 4 > static_cast<long long>(source->getDataLen()))
        return -1;
    return o;
}

void DrawManager::addSpriteTexture() {
    if (!_canvasChanged || !_targetSprite || !getInitImage()) return;
    _targetSprite->setTexture(Texture::create(getInitImage()));
}

void DrawManager::clearDrawImage(const std::string& name) {
    for (DrawImageIcon& icon : _canvasCache)
        if (strcmp(icon.name.c_str(), name.c_str()) == 0) readImageFile(icon.image, name);
}

void DrawManager::releaseStrokeImages() {
    // The draw and range properties pointed into these caches; clear them rather than leave them dangling.
    for (const DrawImageIcon& icon : _sourceCache)
        if (icon.image == _drawImage) _drawImage = nullptr;
    for (const DrawImageIcon& icon : _stencilCache)
        if (icon.image == _rangeImage) _rangeImage = nullptr;
    releaseAll(_sourceCache);
    releaseAll(_stencilCache);
    _targetSprite = nullptr;
}
