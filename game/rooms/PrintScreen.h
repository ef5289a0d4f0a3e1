// The photo frame: a capture of the room without its panels and menu, with a watermark, shown in
// a frame with close, share, e-mail and album; the three actions go to the host activity.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "mediators/GameMediator.h"
#include "scene/RenderTexture.h"

// The process-wide capture and hand-over record.
class PrintScreenManager {
public:
    static PrintScreenManager* getInstance();

    // A fresh capture of the hub (menu and panels already hidden by the caller), in the one
    // reused render texture; null without a hub.
    qe::RenderTexture* printScreen();
    void savePrintScreen();       // action 1: the album
    void sharePrintScreen();      // action 2
    void sendEmailPrintScreen();  // action 3
    // Writes the capture once (to the path the host gives), then asks the host for the action
    // pressed 0.2 s later. A capture that could not be written asks nothing.
    void beginSavePrintScreen();
    // Asks the host for `action` (1 save, 2 share, 3 e-mail; anything else asks nothing).
    void savePrintScreening(int action);
    void savePrintScreening() { savePrintScreening(_action); }

    bool _saved = false;
    int _action = 0;
    qe::RefPtr<qe::RenderTexture> _renderTexture;

    // Where a capture may be written: an absolute path to a ".png" or ".jpg" file (not a link,
    // not a folder) in a folder that exists, with no ".." in it. False when refused, with why.
    static bool isWritablePhotoPath(const std::string& path, std::string* why);
    // Writes `texture` to `path` whole or not at all (nothing left behind on failure, with why).
    static bool writePhoto(const qe::RenderTexture& texture, const std::string& path, std::string* why);
};

class PrintScreen : public GameMediator {
public:
    static PrintScreen* create() { return qe::createObject<PrintScreen>(); }
    // Starts decoding the frame's pictures off the frame (when the menu column that holds the
    // photo button opens), so that the frame's opening does not decode them.
    static void prefetchPictures();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onRun();
    bool onTouchBegan(qe::Touch* touch, qe::Event* event) override;

    qe::Sprite* _closeButton = nullptr;
    qe::Sprite* _emailButton = nullptr;
    qe::Sprite* _albumButton = nullptr;
    qe::Sprite* _shareButton = nullptr;
    qe::RenderTexture* _photo = nullptr;

private:
    void hidePanels();
    void guarded(std::function<void()> toHost);
    void close();
    bool _built = false;
    // The room's panels this frame hid (a panel hidden before the photo stays hidden after it).
    std::array<qe::RefPtr<qe::Node>, 4> _hiddenPanels;
};
