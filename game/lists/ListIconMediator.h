// ListIconMediator: one entry of an item tray - a copy of the item's picture with an optional
// background plate and label, sized for its cell, and a few display switches.
#pragma once
#include <string>

#include "mediators/GameMediator.h"

class ListIconMediator : public GameMediator {
public:
    static ListIconMediator* create() { return qe::createObject<ListIconMediator>(); }

    // A passive container: the tray routes touches here, so no listener of its own.
    void onEnter() override;
    void onExit() override;

    // Touches handed on by the tray; the base ignores them.
    using GameMediator::onTouchBegan;
    virtual void onBeginTouch(qe::Touch*) {}
    virtual void onMoveTouch(qe::Touch*) {}
    virtual void onEndTouch(qe::Touch*) {}
    virtual void onTouchBegan(qe::Touch*) {}
    virtual void onClick(bool, bool) {}
    virtual const std::string& getFileName() { return fileName; }
    virtual void setFileName(const std::string& name) { fileName = name; }

    // Builds the picture copy (tag 111), the plate and the label, and the icon's content size.
    void addFileName(qe::Sprite* item, const std::string& bgName, const std::string& labelName,
                     const qe::Size& size);
    // A plain picture (and an optional one over it) filling the icon.
    void addFadeFileNmae(const std::string& name, const std::string& overName);

    // Display switches on the picture copy.
    void onClickVisi();
    void onClickAlpha();
    void onNoClick();
    // The check mark in the lower-right corner.
    void addClickIcon();
    void noClickIcon();

    // The picture copy (child 111), or null before addFileName.
    qe::Sprite* getItemPicture() const;

    static constexpr int kPictureTag = 111;
    static constexpr int kCheckTag = 222;

protected:
    std::string fileName;
};
