// The base of the paint engine: the canvas, source and stencil images with their caches, the
// brush settings, the stencil test and pushing the painted canvas back onto its sprite.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "image/Image.h"
#include "paint/BatchScratch.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

enum DRAWTYPE {
    DRAWTYPE_COPY = 0,
    DRAWTYPE_COVER = 1,
    DRAWTYPE_CLEAR = 2,
    DRAWTYPE_RANSE = 3,
};

// One stamp: an inclusive rectangle of canvas positions around a centre.
struct DrawRect {
    int left = 0;
    int right = 0;
    int bottom = 0;
    int top = 0;
    int centerX = 0;
    int centerY = 0;
    bool isPoint = true;  // round point stamp; false: a line strip covering the whole rectangle
};

// A cached image and the file name it was loaded from; the cache holds one reference to it.
struct DrawImageIcon {
    std::string name;
    qe::Image* image = nullptr;
};

class DrawManager : public qe::Node {
public:
    ~DrawManager() override;

    virtual qe::Image* getInitImage() const { return _initImage; }
    virtual void setInitImage(qe::Image* image) { _initImage = image; }
    virtual qe::Image* getDrawImage() const { return _drawImage; }
    virtual void setDrawImage(qe::Image* image) { _drawImage = image; }
    virtual qe::Image* getRangeImage() const { return _rangeImage; }
    virtual void setRangeImage(qe::Image* image) { _rangeImage = image; }
    virtual bool getIsAuto() const { return _isAuto; }
    virtual void setIsAuto(bool isAuto) { _isAuto = isAuto; }
    virtual int getRadius() const { return _radius; }
    virtual void setRadius(int radius) { _radius = radius; }
    virtual DRAWTYPE getDrawType() const { return _drawType; }
    virtual void setDrawType(DRAWTYPE drawType) { _drawType = drawType; }

    // Cached by exact file name: the first lookup reads the file, later ones return the same image.
    qe::Image* getInitImageIcon(const std::string& name);
    qe::Image* getDrawImageIcon(const std::string& name);
    // Null for "" or a name without ".png": no stencil then.
    qe::Image* getRangeImageIcon(const std::string& name);

    // Whether the stencil lets (x, y) be painted.
    bool getIsRange(int x, int y) const;
    // Gives the target sprite a new texture of the canvas, only when a canvas pixel was written.
    void addSpriteTexture();
    // Reloads every cached canvas of that name in place, discarding its paint.
    void clearDrawImage(const std::string& name);

    qe::Sprite* getTargetSprite() const { return _targetSprite; }
    bool isCanvasChanged() const { return _canvasChanged; }
    const std::vector<DrawRect>& getStampQueue() const { return _stampQueue; }
    const std::vector<DrawImageIcon>& getCanvasCache() const { return _canvasCache; }
    const std::vector<DrawImageIcon>& getSourceCache() const { return _sourceCache; }
    const std::vector<DrawImageIcon>& getStencilCache() const { return _stencilCache; }

    // Every image file the paint engine reads goes through here; the count lets tests see caching.
    static bool readImageFile(qe::Image* image, const std::string& name);
    static size_t getFileReadCount() { return s_fileReads; }

protected:
    // Drops the stroke's source and stencil images and forgets the target sprite.
    void releaseStrokeImages();
    // The byte offset of paint position (x, y) when both the canvas and the source hold that
    // pixel; -1 otherwise (no images, or outside either). The per-pixel operations start here.
    long long sharedPixelOffset(int x, int y) const;

    std::vector<DrawRect> _stampBatch;
    paint::BatchScratch _batchScratch;  // the batch forms' reusable memory
    std::vector<DrawRect> _stampQueue;
    std::vector<DrawImageIcon> _canvasCache;
    std::vector<DrawImageIcon> _sourceCache;
    std::vector<DrawImageIcon> _stencilCache;
    bool _canvasChanged = false;
    qe::Sprite* _targetSprite = nullptr;
    qe::Image* _initImage = nullptr;
    qe::Image* _drawImage = nullptr;
    qe::Image* _rangeImage = nullptr;
    bool _isAuto = false;
    int _radius = 0;
    DRAWTYPE _drawType = DRAWTYPE_COPY;

private:
    static qe::Image* findOrLoad(std::vector<DrawImageIcon>& cache, const std::string& name);
    static void releaseAll(std::vector<DrawImageIcon>& cache);

    static size_t s_fileReads;
};
