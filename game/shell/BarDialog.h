// BarDialog: the speech bubble a room's character talks in - it slides up, shows its lines one
// after another with a voice each, moves the speaker's mouth and tells the room when it is over.
#pragma once
#include <functional>
#include <string>

#include "scene/Node.h"

class BarDialog : public qe::Node {
public:
    // kind 0 DIY, 1 spa, 2 makeup, 3 dress-up, 4 flower, 5 carriage; part 1 opening, 2 closing.
    static BarDialog* create(int kind, int part) { return qe::createObject<BarDialog>(kind, part); }
    using qe::Node::init;
    bool init(int kind, int part);

    virtual int getNum() { return num; }
    virtual void setNum(int value) { num = value; }

    void onEnter() override;
    void onRun();
    void updateDialog(float dt);
    void updateStop(float dt);
    void updateMouth(float dt);
    void showDialog(qe::Node* line);
    void hideDialog();

    // The fixed line table: lines of a dialogue (0 for an unknown one), a line's voice file and
    // how long it stays before the dialogue moves on by itself.
    static int lineCount(int kind, int part);
    static std::string voiceFile(int kind, int part, int line);
    static float lineDuration(const std::string& voice);

    // Observers of the room hooks, for tests; called just before the room hears it (the room
    // may remove the bubble there).
    static std::function<void(int kind, int over)> dialogOverHook;
    static std::function<void(int kind, bool talking)> mouthHook;

    int kind = 0;
    int part = 1;
    qe::Node* bubble = nullptr;
    qe::Node* lines = nullptr;
    qe::Node* currentLine = nullptr;
    int nextLineTag = 1;
    int num = 0;
    bool ready = true;

private:
    void tellDialogOver();
    // The room's changeMouth(0) (talking) or changeMouth() (at rest), for the kinds that move one.
    void tellMouth(bool talking);
    void restartFairy();
    bool built = false;
};
