// The carriage workshop through real taps: the tray of won parts, a part's flight onto the
// carriage with its slots, fade and stored choice, the gate, won parts hopping in, the finish
// button and its bubble.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "core/TableView.h"
#include "harness/Stage.h"
#include "host/RecordingHost.h"
#include "lists/ListIconMediator.h"
#include "lists/ListMediator.h"
#include "rooms/MacheMediator.h"
#include "shell/ADManager.h"
#include "shell/BarDialog.h"
#include "shell/GameScene.h"
#include "shell/MenuLayer.h"
#include "skeleton/Skeleton.h"
#include "state/GameData.h"
#include "state/SpineNode.h"
#include "utils/GameOther.h"

using namespace qe;

namespace {

// The outer index is the part's type, the tens digit of a part code, and the inner list names the
// slots that change together. Code 12 is type 1, so it dresses both cheshen1_mache and
// _cheshen1_mache. The tests loop over the types by number, so the rows must keep this order.
const std::vector<std::vector<std::string>> kSlots = {
    {"chuanglian1_mache"},
    {"cheshen1_mache", "_cheshen1_mache"},
    {"cheding1_mache"},
    {"chejia1_mache", "_chejia1_mache"},
    {"chelun1_mache3", "chelun1_mache4", "chelun1_mache5", "chelun1_mache7"},
};
// Three flags in a row for each of the five types. Ten of the fifteen parts reach the tray,
// because choice 0 of each type is already on the carriage.
const std::array<int, 15> kAllWon = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Only the first flag of each type is set, which is the part the carriage starts with, so nothing
// is left over for the tray.
const std::array<int, 15> kNoneWon = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
const Size kWindows[] = {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)};

// A node's box in window points.
Rect worldBox(Node* n) {
    // Two opposite corners are converted and then sorted with min and fabs, so a mirrored node
    // still gives a positive size. The box is exact only for nodes that are not rotated.
    Vec2 a = n->convertToWorldSpace(Vec2()), b = n->convertToWorldSpace(Vec2(n->getContentSize().width, n->getContentSize().height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

struct Workshop {
    explicit Workshop(const std::array<int, 15>& won, std::vector<std::array<int, 2>> justWon = {},
                      void (*stored)() = nullptr, Size window = Size(768, 1024))
        : stage(window) {
        FileUtils::setSearchRoot(QT_PACK_DIR);
        Host::install<RecordingHost>();
        ADManager::registerCallbacks();
        GameData::getInstance()->initMacheData();
        if (stored) stored();
        GameOther::duihua.fill(0);
        GameOther::macheItems = won;
        GameOther::macheIndexVector = std::move(justWon);
        Director::getInstance()->replaceScene(GameScene::createScene(houseMache, false));
        stage.frames(1);
    }
    MacheMediator* room() const { return MacheMediator::macheMediatorInstance; }
    std::vector<ListIconMediator*> icons() const { return room()->_list->getItems(); }
    ListIconMediator* icon(int code) const {
        for (ListIconMediator* i : icons())
            if (i->getTag() == code) return i;
        return nullptr;
    }
    std::vector<int> codes() const {
        std::vector<int> out;
        for (ListIconMediator* i : icons()) out.push_back(i->getTag());
        return out;
    }
    Vec2 centre(Node* n) const {
        return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }
    // Scrolls the tray so the part's cell is in view, then taps its picture.
    void tapPart(int code) {
        ListIconMediator* i = icon(code);
        ASSERT_NE(i, nullptr) << code;
        ListMediator* list = room()->_list;
        float x = 0;
        std::vector<ListIconMediator*> all = icons();
        for (size_t k = 0; k < all.size() && all[k] != i; ++k) x += list->getIconSize(static_cast<long>(k)).width;
        TableView* table = list->getTableView();
        Vec2 offset(std::clamp(-x, table->minContainerOffset().x, table->maxContainerOffset().x), 0);
        table->setContentOffset(offset);
        stage.frames(1);
        stage.tap(centre(i->getItemPicture()));
    }
    // The slot shows what skin `skin` holds for it.
    bool wears(const std::string& slot, const std::string& skin) const {
        SpineNode* mache = room()->_mache;
        const Slot* s = mache->findSlot(slot);
        return s && s->getAttachment() && s->getAttachment() == mache->getSkinAttachment(skin, slot, slot);
    }
    float alpha(const std::string& slot) const { return room()->_mache->findSlot(slot)->color.a; }
    Node* finishButton() const { return room()->_buttonPanel->getChildByName("anniu_mache"); }
    void tapFinish() {
        Rect box = worldBox(finishButton());
        stage.tap(Vec2(box.getMidX(), box.getMidY()));
    }
    test::Stage stage;
};

}  // namespace

TEST(Carriage, AFreshWorkshopHasAnEmptyTrayAndAFullOneTenParts) {
    {
        // The inner scope destroys the first workshop before the second one is built.
        Workshop w(kNoneWon);
        EXPECT_TRUE(w.icons().empty());
    }
    Workshop w(kAllWon);
    // Choices 1 and 2 of every type, in order of type. Choice 0 is missing because the carriage
    // wears it.
    EXPECT_EQ(w.codes(), (std::vector<int>{1, 2, 11, 12, 21, 22, 31, 32, 41, 42}));
}

// Skin numbers run one ahead of choices: choice 0 shows pifu1 and choice 2 shows pifu3. Each type
// gets its own workshop, so a part put on in one pass cannot affect the next.
TEST(Carriage, APartFliesOnWearsItsSkinOnEverySlotOfItsTypeAndTheTrayOffersTheOldOne) {
    for (int type = 0; type < 5; ++type) {
        SCOPED_TRACE(type);
        Workshop w(kAllWon);
        w.stage.advance(0.6);
        w.tapPart(type * 10 + 2);
        // Still in flight at 0.5 s, so the carriage must keep its old look until the copy lands.
        w.stage.advance(0.5);
        for (const auto& slot : kSlots[static_cast<size_t>(type)]) EXPECT_TRUE(w.wears(slot, "pifu1")) << slot;
        w.stage.advance(0.5);  // the copy has landed (0.9 s)
        for (const auto& slot : kSlots[static_cast<size_t>(type)]) EXPECT_TRUE(w.wears(slot, "pifu3")) << slot;
        for (int other = 0; other < 5; ++other) {
            if (other == type) continue;
            for (const auto& slot : kSlots[static_cast<size_t>(other)]) EXPECT_TRUE(w.wears(slot, "pifu1")) << slot;
        }
        // About 2.1 s after the tap the exchange in the tray is over. The count stays at ten,
        // because the part put on leaves and choice 0 takes its place.
        w.stage.advance(1.1);
        std::vector<int> codes = w.codes();
        EXPECT_EQ(codes.size(), 10u);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), type * 10 + 0), 1) << "the part taken off is offered";
        EXPECT_EQ(std::count(codes.begin(), codes.end(), type * 10 + 2), 0);
        EXPECT_EQ(w.icon(type * 10)->getItemPicture()->getName(), std::string(type == 0 ? "chuanglian1_gongjulan.png"
                                                                         : type == 1 ? "cheshen1_gongjulan.png"
                                                                         : type == 2 ? "cheding1_gongjulan.png"
                                                                         : type == 3 ? "chejia1_gongjulan.png"
                                                                                     : "chelun1_gongjulan.png"));
    }
}

TEST(Carriage, ThePartIsStoredAsSoonAsItIsOnTheCarriage) {
    Workshop w(kAllWon);
    w.stage.advance(0.6);
    w.tapPart(42);
    w.stage.advance(1.0);  // on the carriage, the tray picture still growing
    EXPECT_EQ(GameData::getInstance()->getChelunIndex(), 2);
    // Leaving while the tray is still animating must not lose the choice, so storing cannot wait
    // for that animation to end.
    w.stage.back();  // leave at once
    w.stage.advance(0.5);
    EXPECT_EQ(GameData::getInstance()->getChelunIndex(), 2);
}

TEST(Carriage, ANewPartFadesInByTimeWhileOtherPartsStayOpaque) {
    Workshop w(kAllWon);
    w.stage.advance(0.6);
    w.tapPart(12);  // the body
    // One frame past the landing at 0.9 s, when the fade has only just begun.
    w.stage.advance(0.9 + 1.0 / 60);
    EXPECT_LT(w.alpha("cheshen1_mache"), 0.1f);
    EXPECT_LT(w.alpha("_cheshen1_mache"), 0.1f);
    EXPECT_FLOAT_EQ(w.alpha("chuanglian1_mache"), 1);
    w.stage.advance(0.5);
    // The fade gains 240 of 255 opacity steps a second, so half a second gives about 0.47. The
    // tolerance covers the few frames around the landing.
    EXPECT_NEAR(w.alpha("cheshen1_mache"), 0.5f * 240 / 255, 0.05f);
    w.stage.advance(1.0);
    EXPECT_FLOAT_EQ(w.alpha("cheshen1_mache"), 1);
    EXPECT_FLOAT_EQ(w.alpha("_cheshen1_mache"), 1);
}

// Both ignored taps are on wheel parts, so a wheel index of 0 shows that neither got through. The
// first comes at 0.3 s in mid-flight, the second at about 1.5 s, after the landing but before the
// gate opens. The same tap on 42 works once the gate is open.
TEST(Carriage, ATapDuringAFlightAndBeforeTheGateReopensDoesNothing) {
    Workshop w(kAllWon);
    w.stage.advance(0.6);
    w.tapPart(1);
    w.stage.advance(0.3);
    w.tapPart(41);
    w.stage.advance(1.2);  // landed at 0.9 s, gate open again at 1.9 s
    w.tapPart(42);
    w.stage.advance(3);
    EXPECT_EQ(GameData::getInstance()->getChuanglianIndex(), 1);
    EXPECT_EQ(GameData::getInstance()->getChelunIndex(), 0);
    w.tapPart(42);
    w.stage.advance(1);
    EXPECT_EQ(GameData::getInstance()->getChelunIndex(), 2);
}

TEST(Carriage, TheTrayCannotBeSwipedInItsFirstHalfSecond) {
    Workshop w(kAllWon);
    EXPECT_FALSE(w.room()->_list->getTableView()->isMoveEnabled());
    w.stage.advance(0.5);
    EXPECT_FALSE(w.room()->_list->getTableView()->isMoveEnabled());
    w.stage.advance(0.1);
    EXPECT_TRUE(w.room()->_list->getTableView()->isMoveEnabled());
}

// Won in tray order or not, each part won since the last visit hops with its burst; the rest of
// the tray stays still.
TEST(Carriage, PartsWonSinceTheLastVisitHopWithABurstAndAreThenForgotten) {
    for (const auto& justWon : {std::vector<std::array<int, 2>>{{2, 1}, {4, 2}}, std::vector<std::array<int, 2>>{{4, 2}, {2, 1}}}) {
        SCOPED_TRACE(justWon[0][0]);
        Workshop w(kAllWon, justWon);
        Node* roof = w.icon(21)->getItemPicture();
        Node* wheel = w.icon(42)->getItemPicture();
        Node* still = w.icon(11)->getItemPicture();
        float roofY = roof->getPositionY(), wheelY = wheel->getPositionY(), stillY = still->getPositionY();
        w.stage.advance(0.8 + 0.3);
        EXPECT_GT(roof->getPositionY(), roofY + 1) << "the won roof is not hopping";
        EXPECT_GT(wheel->getPositionY(), wheelY + 1) << "the won wheel is not hopping";
        EXPECT_FLOAT_EQ(still->getPositionY(), stillY);
        EXPECT_EQ(GameOther::macheIndexVector.size(), 2u) << "forgotten before the hop ended";
        w.stage.advance(0.3 + 1.0 / 60);
        EXPECT_TRUE(GameOther::macheIndexVector.empty());
        int bursts = 0;
        w.room()->getReaderUINode()->walkInDrawOrder([&](Node* n) { bursts += dynamic_cast<ParticleSystem*>(n) != nullptr; });
        EXPECT_EQ(bursts, 2);
    }
}

TEST(Carriage, TheWorkshopWearsTheStoredPartsAndARefreshTakesThemOff) {
    Workshop w(kAllWon, {}, [] {
        GameData::getInstance()->setCheshenIndex(2);
        GameData::getInstance()->setChelunIndex(1);
    });
    for (const auto& slot : kSlots[1]) EXPECT_TRUE(w.wears(slot, "pifu3")) << slot;
    for (const auto& slot : kSlots[4]) EXPECT_TRUE(w.wears(slot, "pifu2")) << slot;
    EXPECT_TRUE(w.wears("cheding1_mache", "pifu1"));
    // The refresh button is reached in two taps, with a pause for the first to take effect. The
    // points fit the default 768 by 1024 window.
    w.stage.tap(Vec2(53, 971));
    w.stage.advance(1.1);
    w.stage.tap(Vec2(53, 779));  // refresh
    w.stage.advance(0.5);
    for (const auto& slots : kSlots)
        for (const auto& slot : slots) EXPECT_TRUE(w.wears(slot, "pifu1")) << slot;
}

TEST(Carriage, TheFinishButtonOpensTheClosingBubbleOnceThenLeadsToTheFlowerRoom) {
    Workshop w(kNoneWon);
    w.tapFinish();
    EXPECT_EQ(w.room()->childTouchMode, ButtonMediator::kTrayTouch) << "the bubble comes after the button's bounce";
    w.stage.advance(0.45);
    ASSERT_NE(w.room()->_dialog, nullptr);
    EXPECT_EQ(w.room()->childTouchMode, ButtonMediator::kClosingTouch);
    EXPECT_EQ(GameOther::duihua[GameOther::kCarriageClosing], 1);
    EXPECT_FALSE(MenuLayer::rightMenuSprite->isVisible());
    // Taps move the bubble on; a tap on its last line ends it and the room goes to the flowers.
    for (int i = 0; i < 8 && GameScene::_houseIndex == houseMache; ++i) {
        w.stage.advance(1.0);
        w.stage.tap(Vec2(384, 600));
        w.stage.advance(0.3);
    }
    w.stage.advance(0.5);
    EXPECT_EQ(GameScene::_houseIndex, houseFlower);

    Workshop again(kNoneWon);
    GameOther::duihua[GameOther::kCarriageClosing] = 1;
    again.tapFinish();
    again.stage.advance(0.8);
    EXPECT_EQ(GameScene::_houseIndex, houseFlower);
}

TEST(Carriage, TheMenusNextOpensTheSameBubbleWhichLeadsToTheMap) {
    Workshop w(kNoneWon);
    w.stage.tap(Vec2(710, 971));
    w.stage.advance(0.25);  // "next" acts once its button has shrunk
    ASSERT_NE(w.room()->_dialog, nullptr);
    EXPECT_EQ(w.room()->childTouchMode, ButtonMediator::kClosingTouch);
    w.stage.advance(30);  // the bubble ends by itself
    EXPECT_EQ(GameScene::_houseIndex, houseSelect);
}

TEST(Carriage, TheFinishButtonStandsClearOfTheTrayOnEveryWindow) {
    for (Size window : kWindows) {
        SCOPED_TRACE(window.width);
        Workshop w(kAllWon, {}, nullptr, window);
        Rect button = worldBox(w.finishButton());
        Rect tray = worldBox(w.room()->getReaderUINode()->getChildByName("_bg_gongjulan_mache"));
        EXPECT_FALSE(button.intersectsRect(tray)) << "the button covers the tray's last cards";
        EXPECT_TRUE(Rect(0, 0, window.width, window.height).containsPoint(button.origin));
        EXPECT_TRUE(Rect(0, 0, window.width, window.height)
                        .containsPoint(Vec2(button.getMaxX(), button.getMaxY())));
        w.tapFinish();
        w.stage.advance(0.45);
        EXPECT_EQ(w.room()->childTouchMode, ButtonMediator::kClosingTouch);
    }
}

// A swipe along the tray scrolls it (or, in its first half second, is refused) and puts nothing
// on the carriage, wherever it began; a tap after it still does.
TEST(Carriage, ASwipeOnTheTrayPutsNothingOn) {
    for (Size window : {Size(768, 1024), Size(2048, 1536)}) {
        for (double wait : {0.1, 0.6}) {
            SCOPED_TRACE(testing::Message() << window.width << " after " << wait << " s");
            Workshop w(kAllWon, {}, nullptr, window);
            w.stage.advance(wait);
            Vec2 from = w.centre(w.icons()[2]->getItemPicture());
            w.stage.drag(from, from - Vec2(window.width * 0.6f, 0), 0.5);
            w.stage.advance(2);
            EXPECT_EQ(w.room()->_mache->getNumberOfRunningActions(), 0u);
            for (const auto& slots : kSlots)
                for (const auto& slot : slots) EXPECT_TRUE(w.wears(slot, "pifu1")) << slot;
            EXPECT_EQ(w.codes().size(), 10u);
            w.tapPart(2);
            w.stage.advance(1.5);
            EXPECT_TRUE(w.wears("chuanglian1_mache", "pifu3"));
        }
    }
}

// A finger resting on a part ends without choosing it when the touch is cancelled (the host took
// it, the game went to the background); the same press lifted puts the part on.
TEST(Carriage, ACancelledPressOnAPartPutsNothingOn) {
    using End = test::Stage::TouchEnd;
    for (Size window : {Size(768, 1024), Size(2048, 1536)}) {
        for (End end : {End::Lift, End::HostCancel, End::Background}) {
            SCOPED_TRACE(testing::Message() << window.width << " end " << static_cast<int>(end));
            Workshop w(kAllWon, {}, nullptr, window);
            w.stage.advance(0.6);
            Vec2 at = w.centre(w.icon(2)->getItemPicture());
            w.stage.down(at);
            w.stage.advance(0.1);
            w.stage.end(end, at);
            w.stage.advance(1.5);
            EXPECT_EQ(w.wears("chuanglian1_mache", "pifu3"), end == End::Lift);
            EXPECT_EQ(w.wears("chuanglian1_mache", "pifu1"), end != End::Lift);
        }
    }
}
