// BarDialog: the bubble's build, its line cycle with voices and durations, and the mouth timers.
#include "shell/BarDialog.h"

#include <cstdio>
#include <cstring>

#include "action/Actions.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "mediators/ButtonMediator.h"
#include "mediators/GameReaderManager.h"
#include "mediators/GameSoundManager.h"
#include "shell/StartScene.h"

using namespace qe;

// Both hooks are optional and are called before the parent room is told, even when the parent is
// no ButtonMediator.
std::function<void(int, int)> BarDialog::dialogOverHook;
std::function<void(int, bool)> BarDialog::mouthHook;

namespace {

const char* const kAdvanceKey = "updateDialog";
const char* const kMouthKey = "updateMouth";
const char* const kStopKey = "updateStop";

struct Dialogue {
    const char* layout;
    int lines[2];  // part 1, part 2
};
// The row number is the dialogue kind, so the order matters and the 0..5 range in validDialogue
// must follow the number of rows.
const Dialogue kDialogues[] = {
    {"diy_duihua.csb", {2, 1}},     {"mask_duihua.csb", {3, 2}},  {"makeup_duihua.csb", {3, 2}},
    {"dressup_duihua.csb", {3, 1}}, {"huaduo_duihua.csb", {4, 3}}, {"mache_duihua.csb", {2, 2}},
};

struct Timed {
    float seconds;
    // Slots a row does not fill are null, and lineDuration skips them.
    const char* voices[9];
};
// Lines not listed stay 4.5 s.
const Timed kDurations[] = {
    {2, {"2_2_1.mp3", "5_2_1.mp3"}},
    {3, {"2_1_2.mp3", "3_1_2.mp3", "3_2_1.mp3", "3_2_2.mp3", "5_2_2.mp3", "5_2_3.mp3", "6_1_2.mp3"}},
    {4, {"2_1_3.mp3", "3_1_3.mp3", "4_1_1.mp3", "4_1_2.mp3", "5_1_2.mp3", "6_1_1.mp3"}},
    {5, {"1_1_1.mp3", "1_2_1.mp3", "2_2_2.mp3", "4_1_3.mp3", "5_1_1.mp3", "5_1_3.mp3", "5_1_4.mp3"}},
    {6, {"1_1_2.mp3", "3_1_1.mp3", "4_2_1.mp3"}},
};
constexpr float kOtherDuration = 4.5f;

bool validDialogue(int kind, int part) { return kind >= 0 && kind <= 5 && (part == 1 || part == 2); }

}  // namespace

int BarDialog::lineCount(int kind, int part) {
    return validDialogue(kind, part) ? kDialogues[kind].lines[part - 1] : 0;
}

std::string BarDialog::voiceFile(int kind, int part, int line) {
    char name[48];
    std::snprintf(name, sizeof name, "%d_%d_%d.mp3", kind + 1, part, line);
    return name;
}

float BarDialog::lineDuration(const std::string& voice) {
    for (const Timed& row : kDurations)
        for (const char* v : row.voices)
            if (v && voice == v) return row.seconds;
    return kOtherDuration;
}

bool BarDialog::init(int kindIn, int partIn) {
    Node::init();
    // The later steps index the dialogue table with kind and part unchecked, so a pair out of
    // range has to be refused here.
    if (!validDialogue(kindIn, partIn)) {
        qe::log("BarDialog: no dialogue %d part %d", kindIn, partIn);
        return false;
    }
    kind = kindIn;
    part = partIn;
    return true;
}

void BarDialog::onEnter() {
    if (!built) onRun();  // a bubble moved to another parent keeps its lines where they were
    Node::onEnter();
}

void BarDialog::onRun() {
    built = true;
    bubble = GameReaderManager::getNodeReaderFile(kDialogues[kind].layout, "bottom", 0);
    // Both parts of this dialogue share one layout, so the picture that belongs to the current
    // part is switched on.
    if (kind == 4)
        if (Node* plate = bubble->getChildByName(part == 1 ? "huaxian_duihua_huaduo" : "gongzhu_duihua_huaduo"))
            plate->setVisible(true);
    addChild(bubble);
    lines = bubble->getChildByName("duihua" + std::to_string(part));
    if (!lines) qe::log("BarDialog: %s has no \"duihua%d\"", kDialogues[kind].layout, part);

    // Starts 400 below its place and rises by the same amount, ending where the layout put it.
    bubble->setPositionY(bubble->getPositionY() - 400);
    // The first line waits for the bubble to arrive.
    bubble->runAction(Sequence::create(MoveBy::create(0.6f, Vec2(0, 400)), CallFunc::create([this] { updateDialog(0); })));

    if (StartScene::isSound) {
        AudioEngine::getInstance()->setBackgroundMusicVolume(0.5f);
        AudioEngine::getInstance()->setEffectsVolume(1.0f);
    }
}

// Runs once for each line and once more to finish. With two lines, the first two calls show them
// and the third finds num equal to the count and reports the end. ready then stays false, so
// further calls do nothing.
void BarDialog::updateDialog(float) {
    if (!ready) return;  // the line on show is still fading in
    unschedule(kAdvanceKey);
    if (num == lineCount(kind, part)) {
        ready = false;
        tellDialogOver();
        return;
    }

    GameSoundManager::getInstance()->stopAllEffect();
    hideDialog();
    // Must come before showDialog, which sets it back to true at once when the line is missing.
    // Otherwise it returns after the 0.6 s fade, well inside the shortest duration of 2 s, so the
    // timer's next call is not turned away.
    ready = false;

    Node* line = lines ? lines->getChildByTag(nextLineTag) : nullptr;
    if (!line) qe::log("BarDialog: %s has no line %d in \"duihua%d\"", kDialogues[kind].layout, nextLineTag, part);
    showDialog(line);

    std::string voice = voiceFile(kind, part, nextLineTag);
    GameSoundManager::getInstance()->playEffect(voice.c_str());
    ++nextLineTag;
    ++num;
    float duration = lineDuration(voice);
    scheduleOnce([this](float dt) { updateDialog(dt); }, duration, kAdvanceKey);

    // A stop left over from the line before would otherwise cut off the mouth of the new one.
    unschedule(kStopKey);
    if (kind == 0 || kind == 1 || kind == 2 || kind == 5) {
        schedule([this](float dt) { updateMouth(dt); }, 0.2f, kMouthKey);
        // The mouth rests for the last second of the line: one of 4.5 s talks until 3.5 s, ticking
        // every 0.2 s.
        scheduleOnce([this](float dt) { updateStop(dt); }, duration - 1, kStopKey);
    } else if (kind == 4 && part == 1) {
        restartFairy();
    }
}

void BarDialog::showDialog(Node* line) {
    if (!line) {
        ready = true;  // a missing picture must not freeze the dialogue
        return;
    }
    line->setVisible(true);
    line->setOpacity(0);
    line->runAction(Sequence::create(FadeIn::create(0.6f), CallFunc::create([this, line] {
        ready = true;
        // The line becomes the current one only when fully shown, so hideDialog has no half-faded
        // line to deal with.
        currentLine = line;
    })));
}

void BarDialog::hideDialog() {
    Node* line = currentLine;
    if (!line) return;
    // Cleared before the fade starts, so a second call cannot fade and remove the same line again.
    currentLine = nullptr;
    line->runAction(Sequence::create(FadeOut::create(0.1f), CallFunc::create([line] {
        line->setVisible(false);
        line->setOpacity(255);
        line->removeFromParent();
    })));
}

void BarDialog::updateMouth(float) { tellMouth(true); }

void BarDialog::updateStop(float) {
    unschedule(kStopKey);
    // The room hears that talking has stopped only if the mouth timer was running.
    if (isScheduled(kMouthKey)) {
        unschedule(kMouthKey);
        tellMouth(false);
    }
}

// The room the bubble was added to hears dialogOver(part - 1); what follows is the room's.
void BarDialog::tellDialogOver() {
    qe::debug("BarDialog: dialogue %d part %d over", kind, part);
    if (dialogOverHook) dialogOverHook(kind, part - 1);
    auto* room = dynamic_cast<ButtonMediator*>(getParent());
    if (!room) return;
    room->dialogOver(part - 1);
}

void BarDialog::tellMouth(bool talking) {
    // The mouth timer also runs for kind 5 and for part 2 of kind 2, but their ticks end here and
    // reach neither the hook nor the room.
    if (!(kind == 0 || kind == 1 || (kind == 2 && part == 1))) return;
    if (mouthHook) mouthHook(kind, talking);
    if (auto* room = dynamic_cast<ButtonMediator*>(getParent())) {
        if (talking)
            room->changeMouth(0);
        else
            room->changeMouth();
    }
}

// The flower fairy talks through her skeleton's "shuohua": the room restarts it.
void BarDialog::restartFairy() {
    if (auto* room = dynamic_cast<ButtonMediator*>(getParent())) room->speakerNextLine();
}
