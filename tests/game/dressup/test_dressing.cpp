// Dressing through real taps on the list: each category's items re-skin their slots and store
// their index; the grey-to-white fade and its timing; the occasional reaction.
#include <gtest/gtest.h>

#include "game/dressup/Wardrobe.h"

using namespace qe;
using namespace wardrobe;

namespace {

// One row of the table: tapping cell `index` in the list behind `button` should leave each of
// `slots` on `skin`. The row also names the getter whose stored number must change, and how often
// the lift sound plays.
struct Item {
    int button;  // 1..5
    long index;
    std::vector<std::string> slots;  // all show `skin` afterwards
    std::string skin;
    // Pointer to a GameData getter, so one loop body can read the hair, jewel, dress, shoe or
    // handheld field without a switch.
    int (GameData::*stored)();
    int value;
    int liftSounds;
};

// In each row a stored value n goes with skin pifu(n+1). Hair, dress and shoe lists have no item
// for the default, so cell i stores i+1: hair cell 11 stores 12 and shows pifu13. The jewel and
// handheld lists start with an "x" cell, so cell i stores i. Jewel cells from 13 on count afresh
// for the necklace: cell 25 stores 25 - 13 = 12.
const Item kItems[] = {
    {1, 0, {"chushihair_dressup", "_chushihair_dressup"}, "pifu2", &GameData::getHairIndex, 1, 3},
    {1, 11, {"chushihair_dressup", "_chushihair_dressup"}, "pifu13", &GameData::getHairIndex, 12, 3},
    {2, 0, {"earring1_dressup"}, "pifu1", &GameData::getEarringIndex, 0, 2},
    {2, 5, {"earring1_dressup"}, "pifu6", &GameData::getEarringIndex, 5, 2},
    {2, 12, {"earring1_dressup"}, "pifu13", &GameData::getEarringIndex, 12, 2},
    {2, 13, {"necklace1_dressup"}, "pifu1", &GameData::getNecklaceIndex, 0, 2},
    {2, 25, {"necklace1_dressup"}, "pifu13", &GameData::getNecklaceIndex, 12, 2},
    {3, 0, {"chushidress_1", "chushidress_2", "chushidress_3", "chushidress_4", "dress4_5", "dress4_6", "youshou2", "zuoshou"},
     "pifu2", &GameData::getDressIndex, 1, 0},
    {3, 9, {"chushidress_1", "zuoshou"}, "pifu11", &GameData::getDressIndex, 10, 0},
    {4, 0, {"shoes1_1", "shoes1_2", "shoes9_1", "shoes9_2"}, "pifu2", &GameData::getXiegengIndex, 1, 2},
    {4, 9, {"shoes1_1", "shoes9_2"}, "pifu11", &GameData::getXiegengIndex, 10, 2},
    {5, 0, {"shouchi1", "shouchi3", "shouchi5"}, "pifu1", &GameData::getZhuangshiIndex, 0, 2},
    {5, 6, {"shouchi1", "shouchi3", "shouchi5"}, "pifu7", &GameData::getZhuangshiIndex, 6, 2},
};

}  // namespace

// Each row gets its own room, but GameData is shared and outlives it, so the stored choices are
// reset before every pass.
TEST(WardrobeDressing, EachItemReskinsItsSlotsAndStoresItsIndex) {
    for (const Item& item : kItems) {
        SCOPED_TRACE(testing::Message() << "button " << item.button << " item " << item.index);
        GameData::getInstance()->initDressupData();
        // These go in before the Wardrobe is built because the room puts the stored look on as it
        // opens. No row expects 3, so a tap that stored nothing would show up in the jewel and
        // handheld rows.
        GameData::getInstance()->setEarringIndex(3);  // so the "x" items visibly put the default back
        GameData::getInstance()->setNecklaceIndex(3);
        GameData::getInstance()->setZhuangshiIndex(3);
        Wardrobe w;
        w.settleButtons();
        w.openCategory(item.button);
        // Forgets the sounds of opening the category, so the count below covers just the item tap.
        RecordingAudioEngine::current()->clearCalls();
        w.tapItem(item.index);
        for (const std::string& slot : item.slots) EXPECT_EQ(w.skinOf(slot), item.skin) << slot;
        EXPECT_EQ((GameData::getInstance()->*item.stored)(), item.value);
        // The count is exact: a dress row expects no lift sound at all, and hair expects three.
        EXPECT_EQ(w.effects("liftbutton.mp3"), item.liftSounds);
    }
}

// One room serves all five passes, so every category after the first is opened while another list
// is already showing.
TEST(WardrobeDressing, EachCategoryListsItsIcons) {
    const struct {
        int button, category;
        long items;
        // The 26 jewels are two runs of 13, an "x" and twelve pictures each, which is why kItems
        // has its first necklace at cell 13.
        const char* first;
        const char* last;
    } lists[] = {
        {1, listHair, 12, "list_hair1_dressup.png", "list_hair12_dressup.png"},
        {2, listJewel, 26, "x.png", "list_necklace12_dressup.png"},
        {3, listDress, 10, "list_dress1.png", "list_dress10.png"},
        {4, listShoes, 10, "list_shoes1.png", "list_shoes10.png"},
        {5, listHandheld, 7, "x.png", "list_shouchi6.png"},
    };
    Wardrobe w;
    w.settleButtons();
    for (const auto& l : lists) {
        SCOPED_TRACE(l.button);
        RecordingAudioEngine::current()->clearCalls();
        w.openCategory(l.button);
        EXPECT_EQ(w.effects("jump.mp3"), 1);
        EXPECT_EQ(DropMediator::_curListType, l.category);
        ASSERT_NE(w.list(), nullptr);
        const auto& items = w.list()->getItems();
        // Must stop the test on a mismatch: front() and back() below are undefined on an empty
        // vector.
        ASSERT_EQ(static_cast<long>(items.size()), l.items);
        EXPECT_EQ(items.front()->getFileName(), l.first);
        EXPECT_EQ(items.back()->getFileName(), l.last);
        EXPECT_TRUE(w.pressed(l.button)->isVisible());
        EXPECT_FALSE(w.button(l.button)->isVisible());
        // The pressed picture stands at x 66, 14 units right of where the idle button rests (52),
        // and at the same height.
        EXPECT_FLOAT_EQ(w.pressed(l.button)->getPositionX(), 66);
        EXPECT_FLOAT_EQ(w.pressed(l.button)->getPositionY(), w.button(l.button)->getPositionY());
    }
}

TEST(WardrobeDressing, ADressCallsTheFireworks) {
    Wardrobe w;
    w.settleButtons();
    w.openCategory(3);
    RecordingAudioEngine::current()->clearCalls();
    w.tapItem(1);
    EXPECT_EQ(w.effects("buttonclothes.mp3"), 1);
    bool fireworks = false;
    // The cast gives null for children that are not particle systems, so the z-order is looked at
    // for particles alone.
    for (Node* child : w.room()->getChildren())
        fireworks = fireworks || (dynamic_cast<ParticleSystem*>(child) && child->getLocalZOrder() == 100);
    EXPECT_TRUE(fireworks);
}

// ---- the fade ----

TEST(WardrobeDressing, TheChangedPartsFadeFromGreyToWhiteIn23Frames) {
    Wardrobe w;
    w.settleButtons();
    w.openCategory(4);
    w.tapItem(2);
    // The fade starts from 166/255, about 0.65, in all four shoe slots, while the dress checked
    // next stays white.
    for (const char* slot : {"shoes1_1", "shoes1_2", "shoes9_1", "shoes9_2"})
        EXPECT_FLOAT_EQ(w.red(slot), 166.0f / 255) << slot;
    EXPECT_FLOAT_EQ(w.red("chushidress_1"), 1.0f);
    // The boundary is exact: after 22 frames the slot is still below white, the 23rd brings it to
    // 1.0, and the 24th empties the queue and unschedules the update.
    w.stage.frames(22);
    EXPECT_LT(w.red("shoes1_1"), 1.0f);
    w.stage.frames(1);
    for (const char* slot : {"shoes1_1", "shoes1_2", "shoes9_1", "shoes9_2"}) EXPECT_EQ(w.red(slot), 1.0f) << slot;
    EXPECT_FALSE(w.room()->_highlightQueue.empty());  // finished entries go one frame later
    w.stage.frames(1);
    EXPECT_TRUE(w.room()->_highlightQueue.empty());
    EXPECT_FALSE(w.room()->isScheduled("updateGrayToWhite"));
}

TEST(WardrobeDressing, AJewelTapFadesTheEarringOrTheNecklaceByItsPosition) {
    // Items 0 to 12 are the earrings (0 takes them off), 13 to 25 the necklaces (13 takes it off).
    for (long index : {0L, 9L, 12L, 13L, 14L, 20L, 25L}) {
        SCOPED_TRACE(index);
        Wardrobe w;
        w.settleButtons();
        w.openCategory(2);
        w.tapItem(index);
        bool necklace = index >= 13;
        EXPECT_LT(w.red(necklace ? "necklace1_dressup" : "earring1_dressup"), 1.0f);
        EXPECT_EQ(w.red(necklace ? "earring1_dressup" : "necklace1_dressup"), 1.0f);
    }
}

// The newer tap takes over the fade: the earring is neither finished nor reset, it keeps the grey
// it had reached.
TEST(WardrobeDressing, ASecondTapLeavesTheFirstFadeWhereItWas) {
    Wardrobe w;
    w.settleButtons();
    w.openCategory(2);
    w.tapItem(5);  // an earring
    w.stage.frames(5);
    w.tapItem(15);  // a necklace
    // Read after the second tap, so it is the value the earring must still have once the necklace
    // is done.
    float held = w.red("earring1_dressup");
    EXPECT_GT(held, 166.0f / 255);
    EXPECT_LT(held, 1.0f);
    EXPECT_FLOAT_EQ(w.red("necklace1_dressup"), 166.0f / 255);
    // 40 frames are well past the 23 a fade takes, so an earring still fading would have reached
    // white by now.
    w.stage.frames(40);
    EXPECT_EQ(w.red("necklace1_dressup"), 1.0f);
    EXPECT_FLOAT_EQ(w.red("earring1_dressup"), held);
    EXPECT_FALSE(w.room()->isScheduled("updateGrayToWhite"));
}

// ---- the reaction ----

TEST(WardrobeDressing, TheReactionPlaysNowAndThenAndRearmsWhenItEnds) {
    Wardrobe w;
    w.settleButtons();
    w.openCategory(5);
    int taps = 0;
    // The flag drops as soon as a reaction starts, which ends the loop on that very tap. The cap
    // of 40 keeps it from running forever, and % 7 stays within the seven handheld items.
    while (w.room()->_canPlayAction && taps < 40) {
        w.tapItem(taps % 7);
        ++taps;
    }
    ASSERT_FALSE(w.room()->_canPlayAction) << "no reaction in 40 taps";
    // The reaction runs on track 1 of both layers, over the idle on track 0, so the two halves of
    // the princess move together.
    for (SpineNode* s : {w.upper(), w.lower()}) {
        ASSERT_NE(s->getCurrentAnimation(1), nullptr);
        EXPECT_EQ(s->getCurrentAnimation(1)->name, "donghua1");
    }
    w.stage.advance(0.6);  // "donghua1" lasts 0.5 s
    EXPECT_TRUE(w.room()->_canPlayAction);
    EXPECT_EQ(w.upper()->getCurrentAnimation(0)->name, "daiji");
}

TEST(WardrobeDressing, NoReactionStartsWhileDisarmed) {
    Wardrobe w;
    w.settleButtons();
    w.openCategory(5);
    w.room()->_canPlayAction = false;
    // Twelve taps go through all seven items and then the first five again, with the flag held
    // down by hand.
    for (int i = 0; i < 12; ++i) w.tapItem(i % 7);
    EXPECT_EQ(w.upper()->getCurrentAnimation(1), nullptr);
    EXPECT_EQ(w.lower()->getCurrentAnimation(1), nullptr);
}
