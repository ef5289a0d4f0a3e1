// The paint engine of a scene: strokes from touches, the stamp queue, the paint tick, and the
// dye mode (solid dye colour wherever the source is opaque).
#pragma once
#include <string>

#include "base/Geometry.h"
#include "paint/DrawCopyManager.h"

class DrawImageManager : public DrawCopyManager {
public:
    static DrawImageManager* create() { return qe::createObject<DrawImageManager>(); }
    // The scene's one instance, made and added to the running scene (z 1000) on first use.
    static DrawImageManager* getInstance();
    ~DrawImageManager() override;

    void onEnter() override;
    void onExit() override;

    // Starts a stroke's setup: the target sprite, brush and the three images by file name.
    void addDrawImage(qe::Sprite* sprite, std::string initName, std::string drawName, std::string rangeName,
                      DRAWTYPE drawType, int radius, bool isAuto);
    // Points are in the target sprite's own space.
    void onBeganTouch(const qe::Vec2& point);
    void onMovedTouch(const qe::Vec2& point, bool updateLast);
    void onEndTouch();
    // Forgets the stroke at once - queued stamps, its images and its target sprite - because the
    // room that owns the sprite is going. The canvases stay cached.
    void dropStroke();

    void decodePointVector(const qe::Vec2& point);
    void decodeLineVector(const qe::Vec2& point, bool alongY);

    // One paint tick: applies up to 100 queued stamps (50 in cover mode), or ends a drained stroke.
    void drawTick(float dt);

    void drawRanseData();
    void onDrawRanseImage(int x, int y);

    const qe::Vec2& getLastPoint() const { return _lastPoint; }
    bool isStrokeEnded() const { return _isEnd; }

    static DrawImageManager* _s_instance;

private:
    void queueStamp(const qe::Vec2& point, int halfX, int halfY, bool isPoint);

    qe::Vec2 _lastPoint;
    bool _isEnd = false;
};
