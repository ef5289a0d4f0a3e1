// The spa's shell: the greeting and the tray's arrival, the mask list and its panel, the trip to
// the DIY room and back, leaving for the map, and the layouts on other screens.
#include "SpaFixture.h"

#include <functional>
#include <utility>

#include "audio/RecordingAudio.h"
#include "lists/ListIconMediator.h"
#include "lists/ListMediator.h"
#include "paint/DrawImageManager.h"
#include "shell/BarDialog.h"
#include "shell/Dailog.h"
#include "shell/MenuLayer.h"

using namespace spa;

TEST(SpaFlow, TheGreetingEndsOnceAndTheTrayArrivesInItsPlace) {
    Spa s(false);
    MaskMediator* room = s.room();
    ASSERT_NE(room->getDialog(), nullptr);
    EXPECT_EQ(room->childTouchMode, ButtonMediator::kGreetingTouch);
    EXPECT_FALSE(MenuLayer::rightMenuSprite->isVisible());
    EXPECT_EQ(room->getUiBottom()->getPositionY(), 512 - 400);
    for (int line = 0; line < 3; ++line) {
        s.stage.advance(0.7);  // each line has faded in
        s.stage.tap(Vec2(300, 300));
    }
    EXPECT_EQ(room->getDialog()->getNum(), 3);
    s.stage.tap(Vec2(300, 300));  // over
    EXPECT_FALSE(room->isListClickEnabled());
    s.stage.advance(0.1);
    s.stage.tap(Vec2(300, 300));  // during the bubble's exit: nothing more
    s.stage.advance(0.5);
    s.stage.tap(Vec2(300, 300));  // during the tray's arrival
    s.stage.advance(5);           // the bubble's own timer would have ended it too
    EXPECT_EQ(room->getDialog(), nullptr);
    EXPECT_EQ(room->childTouchMode, ButtonMediator::kTrayTouch);
    EXPECT_EQ(room->getUiBottom()->getPositionY(), 512);
    EXPECT_TRUE(room->isListClickEnabled());
    EXPECT_TRUE(MenuLayer::rightMenuSprite->isVisible());
}

namespace {
// The highest world y of anything visible drawn below `node`.
float topOfVisible(Node* node) {
    // The start value lies below any real coordinate, so a subtree with nothing visible in it
    // never wins the max in its parent.
    float top = -1e9f;
    // A hidden node hides its children too, so the walk stops here instead of counting visible
    // children under an invisible parent.
    if (!node->isVisible()) return top;
    // Sprites count as something drawn, while other nodes pass on what their children give. Just y
    // is used, so the x of the converted point may be 0.
    if (dynamic_cast<Sprite*>(node)) top = node->convertToWorldSpace(Vec2(0, node->getContentSize().height)).y;
    for (Node* child : node->getChildren()) top = std::max(top, topOfVisible(child));
    return top;
}
}  // namespace

// World y 0 is the bottom edge of the screen, so a top below 0 means that no sprite of the tray
// can be seen, however the layout is scaled.
TEST(SpaFlow, OnEveryScreenTheTrayWaitsOutOfViewDuringTheGreetingAndComesBackToItsPlace) {
    for (Size window : {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        Spa s(false, window);
        Node* tray = s.room()->getUiBottom();
        EXPECT_LT(topOfVisible(tray), 0);
        s.stage.advance(1);
        // The null check comes first because a greeting that has already ended leaves no dialog to
        // ask for its line number. It also ends the loop in that case.
        while (s.room()->getDialog() && s.room()->getDialog()->getNum() < 3) {
            s.stage.tap(Vec2(10, window.height / 2));
            s.stage.advance(0.7);
        }
        s.stage.tap(Vec2(10, window.height / 2));
        s.stage.advance(1);
        // The resting height scales with the window's width alone: 512 at 768, 720 at 1080 and
        // about 1365.3 at 2048, whatever the window's height.
        EXPECT_FLOAT_EQ(tray->getPositionY(), 512 * window.width / 768);
    }
}

TEST(SpaFlow, TheFarewellLeavesForTheMapAndResetsTheSpa) {
    Spa s;
    GameOther::spaQueban = true;
    s.stage.tap(Vec2(710, 971));  // next
    s.stage.advance(0.25);  // "next" acts once its button has shrunk
    ASSERT_NE(s.room()->getDialog(), nullptr);
    EXPECT_EQ(s.room()->childTouchMode, ButtonMediator::kClosingTouch);
    s.stage.advance(10);
    s.settle();
    EXPECT_EQ(GameMain::gameMainInstance->houseType, houseSelect);
    EXPECT_FALSE(GameOther::spaQueban);
}

// The plus item comes first in the list and adds one to the icons: 3 masks give 4 icons and 4
// masks give 5. With 6 masks it is gone, so the count is again 6.
TEST(SpaFlow, TheListHoldsThePlusItemUntilSixMasksAreMade) {
    struct Case { int masks; size_t icons; bool plus; bool scrollsAtOnce; };
    for (Case c : {Case{0, 1, true, true}, Case{3, 4, true, true}, Case{4, 5, true, false}, Case{6, 6, false, false}}) {
        SCOPED_TRACE(c.masks);
        Spa s;
        // The masks are marked as made before the tap on the bottle, because the list's items are
        // checked right after that tap.
        for (int k = 0; k < c.masks; ++k) GameOther::mianmos[static_cast<size_t>(k)] = 1;
        s.showPage(2);
        s.stage.tap(Spa::at(s.tool(2, "bottle2")));
        ASSERT_TRUE(s.room()->isListShown());
        ListMediator* list = s.room()->getList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getItems().size(), c.icons);
        Sprite* first = list->getItems()[0]->getItemPicture();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getName() == "jiahao_mask.png", c.plus);
        // Lists of 1 and 4 icons can be moved from the start, while those of 5 and 6 icons are
        // held still at first. After 0.6 seconds all of them must move.
        EXPECT_EQ(list->getTableView()->isMoveEnabled(), c.scrollsAtOnce);
        s.stage.advance(0.6);
        EXPECT_TRUE(list->getTableView()->isMoveEnabled());
    }
}

// The list scrolls across by itself after the panel is in: the table slides by its own ticks,
// and a second tap on the bottle then must not build the list again.
TEST(SpaFlow, ASecondTapOnTheBottleWhileTheListSlidesKeepsTheList) {
    for (Size window : {Size(768, 1024), Size(1080, 1920), Size(2048, 1536)})
    for (double after : {0.1, 0.3}) {  // the panel sliding in; the new list scrolling back across
        SCOPED_TRACE(testing::Message() << window.width << " after " << after);
        Spa s(true, window);
        for (int k = 0; k < 4; ++k) GameOther::mianmos[static_cast<size_t>(k)] = 1;
        s.showPage(2);
        s.stage.tap(Spa::at(s.tool(2, "bottle2")));
        RefPtr<ListMediator> first(s.room()->getList());
        ASSERT_NE(first.get(), nullptr);
        s.stage.advance(after);
        s.stage.tap(Spa::at(s.tool(2, "bottle2")));
        EXPECT_EQ(s.room()->getList(), first.get());
        EXPECT_TRUE(s.room()->isListShown());
    }
}

// One touch has two effects here: it closes the list and still reaches the tray, where it lifts
// the brush. A panel that swallowed the touch would leave the drop target null.
TEST(SpaFlow, ATouchOutsideThePanelClosesItAndOnTheMaskBrushStillLiftsTheBrush) {
    Spa s;
    s.showPage(2);
    s.stage.tap(Spa::at(s.tool(2, "bottle2")));
    s.stage.advance(0.3);
    ASSERT_TRUE(s.room()->isListShown());
    s.hold(2, "brush1");
    // The list counts as closed as soon as the touch lands, but the panel node is asked for its
    // visibility later, after it has had time to slide out.
    EXPECT_FALSE(s.room()->isListShown());
    ASSERT_NE(s.room()->getDropTargetNode(), nullptr);
    EXPECT_EQ(s.room()->getDropTargetNode()->getName(), "brush1");
    s.release();
    s.stage.advance(0.3);
    EXPECT_FALSE(s.room()->getListPanel()->isVisible());
}

// The flags are set by hand instead of by treating the face, so the test covers how a newly built
// room turns stored flags into what is shown. Freckles are left untreated and must still be
// visible.
TEST(SpaFlow, TheTripToTheWorkshopKeepsEveryTreatmentAndTheMapResetsThem) {
    Spa s;
    GameOther::spaToufa = GameOther::spaHaitou = GameOther::spaYandai = true;
    // Index 2 stands for the spot named acne3. The first array belongs to the needle and the
    // second to the swab, so with both set the two parts of the spot must be transparent.
    GameOther::spaFengci[2] = GameOther::spaFengci2[2] = true;
    // The flags of brow_Copy begin at index 6, so index 7 is its second hair, the child at
    // position 1. The child at position 0 must stay.
    GameOther::spaZamei[7] = true;
    GameOther::isFormSpa = true;  // the plus item's "yes"
    GameScene::setLoading(GameScene::gameScene, houseDIY, 0);
    s.settle();
    EXPECT_TRUE(GameOther::spaToufa);
    EXPECT_TRUE(GameOther::isFormSpa);
    GameScene::setLoading(GameScene::gameScene, houseMask, 0);
    s.settle();
    MaskMediator* room = s.room();
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(GameOther::isFormSpa);
    // Pages count downwards from 0, so -1 is page 2, and the page node stands one page width of
    // 768 to the left. This is the page with the mask list, which must be open again.
    EXPECT_EQ(room->currentPage, -1);
    EXPECT_EQ(MaskMediator::_node->getPositionX(), -768);
    EXPECT_TRUE(room->isListShown());
    // A count of -1 marks the hair as finished. Child 0 of the holder is the hair itself and stays
    // opaque, while the tangles after it are transparent.
    EXPECT_EQ(room->getCombCount(), -1);
    EXPECT_EQ(s.face()->getChildByName("hair")->getChildren()[1]->getOpacity(), 0);
    EXPECT_EQ(s.face()->getChildByName("hair")->getChildren()[0]->getOpacity(), 255);
    EXPECT_FALSE(s.zawu("heitou_mask")->isVisible());
    EXPECT_FALSE(s.zawu("pouch")->isVisible());
    EXPECT_TRUE(s.zawu("freckles")->isVisible());
    Node* spot = s.zawu("acne")->getChildByName("acne3");
    EXPECT_EQ(spot->getChildByName("acne")->getOpacity(), 0);
    EXPECT_EQ(spot->getChildByName("_acne")->getOpacity(), 0);
    EXPECT_FALSE(s.zawu("brow_Copy")->getChildren()[1]->isVisible());
    EXPECT_TRUE(s.zawu("brow_Copy")->getChildren()[0]->isVisible());

    GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
    s.settle();
    EXPECT_FALSE(GameOther::spaToufa);
    EXPECT_FALSE(GameOther::spaFengci[2]);
    EXPECT_FALSE(GameOther::spaZamei[7]);
}

TEST(SpaFlow, AFirstVisitFromTheWorkshopClearsTheTripFlag) {
    Spa s(false, Size(768, 1024), true);
    EXPECT_FALSE(GameOther::isFormSpa);
    EXPECT_NE(s.room()->getDialog(), nullptr);  // still the greeting
}

// The paint lives in a canvas that is read again after the room has gone, so leaving has to wipe
// the pixels and not just drop the sprite that shows them.
TEST(SpaFlow, PaintLeftOnTheFaceDoesNotComeBackOnTheNextVisit) {
    Spa s;
    s.hold(1, "brush1_mask");
    Vec2 centre = Spa::at(s.zawu("mianmo_kongbai"));
    s.tipOver({centre, centre + Vec2(30, 0)}, combTip);
    s.release(0.2);
    DrawImageManager* paint = DrawImageManager::_s_instance;
    ASSERT_NE(paint, nullptr);
    Image* canvas = paint->getInitImageIcon("mianmo_kongbai.png");
    auto alphaAtCentre = [canvas] {
        // The canvas is 280 pixels wide with 4 bytes each, so this is column 140 of row 160, and
        // the 3 picks the alpha byte. The lambda reads the data anew on each call.
        return canvas->getData()[(140 + 280 * 160) * 4 + 3];
    };
    // Without this check the last one would also pass if the stroke had missed the face and
    // painted nothing.
    EXPECT_NE(alphaAtCentre(), 0);
    GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
    s.settle();
    EXPECT_EQ(alphaAtCentre(), 0);
}

// The alpha of a paint canvas under a window point of the sprite it paints (rows top first).
int canvasAlpha(Sprite* sprite, const char* canvas, Vec2 world) {
    Image* image = DrawImageManager::_s_instance ? DrawImageManager::_s_instance->getInitImageIcon(canvas) : nullptr;
    if (!image || !sprite) return -1;
    Vec2 p = sprite->convertToNodeSpace(world);
    int x = static_cast<int>(p.x), y = image->getHeight() - 1 - static_cast<int>(p.y);
    if (x < 0 || y < 0 || x >= image->getWidth() || y >= image->getHeight()) return -1;
    return image->getData()[(static_cast<size_t>(y) * image->getWidth() + x) * 4 + 3];
}

// Each of the spa's three canvases painted, the room left soon after (the gem's and the hair
// mask's fades still running) and entered again: a new stroke elsewhere on each leaves the old spot clear.
TEST(SpaFlow, NoCanvasBringsItsOldPaintBackWithTheNextVisitsStroke) {
    struct Canvas {
        int page;
        const char* tool;
        const char* canvas;
        Vec2 (*tip)(Sprite*);
        std::function<Sprite*(Spa&)> sprite;
    };
    const Canvas canvases[] = {
        {1, "brush1_mask", "mianmo_kongbai.png", combTip,
         [](Spa& s) { return dynamic_cast<Sprite*>(s.zawu("mianmo_kongbai")); }},
        {4, "baoshi4_mask", MaskMediator::kGemCanvas, maskBrushTip,
         [](Spa& s) { return dynamic_cast<Sprite*>(s.face()->getChildByName("mianmo_kongbai")); }},
        {1, "bottle1", "famo_kongbai.png", combTip,
         [](Spa& s) { return dynamic_cast<Sprite*>(s.room()->getPlayerNode()->getChildByName("famo_kongbai")); }},
    };
    auto spots = [](Sprite* sprite) {
        Vec2 centre = Spa::at(sprite);
        return std::pair{centre - Vec2(50, 0), centre + Vec2(50, 0)};
    };
    auto stroke = [](Spa& s, const Canvas& c, Vec2 at) {
        s.hold(c.page, c.tool);
        s.rub(at, 3, c.tip);
        s.release(0.4);  // the tool home again; the gem's and the hair mask's 2 s fades not over
    };
    Spa s;
    for (const Canvas& c : canvases) {
        SCOPED_TRACE(c.canvas);
        Sprite* sprite = c.sprite(s);
        ASSERT_NE(sprite, nullptr);
        stroke(s, c, spots(sprite).first);
        EXPECT_GT(canvasAlpha(sprite, c.canvas, spots(sprite).first), 0) << "the first visit painted nothing";
    }
    GameScene::setLoading(GameScene::gameScene, houseSelect, 0);
    s.settle();
    ASSERT_EQ(GameScene::_houseIndex, houseSelect);
    GameScene::setLoading(GameScene::gameScene, houseMask, 0);
    s.settle();
    s.stage.advance(3.1);  // the pages' opening roll
    for (const Canvas& c : canvases) {
        SCOPED_TRACE(c.canvas);
        Sprite* sprite = c.sprite(s);
        ASSERT_NE(sprite, nullptr);
        auto [old, fresh] = spots(sprite);
        stroke(s, c, fresh);
        EXPECT_GT(canvasAlpha(sprite, c.canvas, fresh), 0);
        EXPECT_EQ(canvasAlpha(sprite, c.canvas, old), 0) << "the old stroke came back with the new one";
    }
}

TEST(SpaFlow, OnTallAndWideScreensTheTrayFitsAndTheListSlidesInFromOffScreen) {
    for (Size window : {Size(1080, 1920), Size(2048, 1536)}) {
        SCOPED_TRACE(window.width);
        Spa s(true, window);
        for (const char* name : {"comb", "bottle1", "brush1_mask", "spone1_mask"}) {
            Vec2 p = Spa::at(s.tool(1, name));
            EXPECT_GT(p.x, 0) << name;
            EXPECT_LT(p.x, window.width) << name;
            EXPECT_GT(p.y, 0) << name;
            EXPECT_LT(p.y, window.height * 0.4f) << name;
        }
        Node* body = s.room()->getListPanel()->getChildByName("1houceng_dressup");
        // The edges are lambdas because the body moves: each call converts its corner again,
        // before the slide and after it.
        auto left = [body] { return body->convertToWorldSpace(Vec2()).x; };
        auto right = [body] { return body->convertToWorldSpace(Vec2(body->getContentSize().width, 0)).x; };
        EXPECT_GE(left(), window.width);
        s.room()->jiaziMoveIn();
        s.stage.advance(0.3);
        // One pixel of slack allows for rounding in the scaled layout. The other bound keeps the
        // panel in the right half of the screen.
        EXPECT_LE(right(), window.width + 1);
        EXPECT_GT(left(), window.width / 2);
    }
}

TEST(SpaFlow, TheCameraOnTheLastPageOpensThePhotoFrame) {
    Spa s;
    s.showPage(5);
    s.stage.tap(Spa::at(s.tool(5, "photo")));
    EXPECT_NE(GameScene::gameScene->getParent()->getChildByName("printScreen"), nullptr);
    EXPECT_FALSE(GameScene::gameScene->menuLayer->isVisible());
}

TEST(SpaFlow, ThePlusItemAsksAndYesGoesToTheWorkshopWithTheMaskWashedOff) {
    Spa s;
    GameOther::spaQueban = true;
    Sprite* faceMask = dynamic_cast<Sprite*>(s.zawu("mianmo_kongbai"));
    faceMask->setTexture("mask2.png");  // a mask on the face
    s.showPage(2);
    s.stage.tap(Spa::at(s.tool(2, "bottle2")));
    s.stage.advance(0.7);
    Sprite* plus = s.room()->getList()->getItems()[0]->getItemPicture();
    ASSERT_EQ(plus->getName(), "jiahao_mask.png");
    s.stage.tap(plus->convertToWorldSpace(Vec2(plus->getContentSize().width / 2, plus->getContentSize().height / 2)));
    Node* hubScene = GameScene::gameScene->getParent();
    Dailog* ask = nullptr;
    // The question is a child of the scene that holds the game scene, not of the room, so it is
    // looked for there by its type.
    for (Node* child : hubScene->getChildren())
        if (auto* box = dynamic_cast<Dailog*>(child)) ask = box;
    ASSERT_NE(ask, nullptr);
    s.stage.advance(1.2);  // dropped in
    s.stage.tap(ask->yesButton->getParent()->convertToWorldSpace(ask->yesButton->getPosition()));
    s.stage.advance(1.5);
    // The sprite is checked before the switch is allowed to finish, because it belongs to the room
    // and the pointer must not be used once that room is gone.
    EXPECT_EQ(faceMask->getTexture()->getPath(), "mianmo_kongbai.png");
    s.settle();
    EXPECT_EQ(GameMain::gameMainInstance->houseType, houseDIY);
    EXPECT_TRUE(GameOther::isFormSpa);
    EXPECT_TRUE(GameOther::spaQueban);  // kept for the way back
}

TEST(SpaFlow, WithTheListInATouchOnThePanelBodyKeepsItAndOneOnItsArrowClosesIt) {
    Spa s;
    s.showPage(2);
    s.stage.tap(Spa::at(s.tool(2, "bottle2")));
    s.stage.advance(0.7);
    Node* panel = s.room()->getListPanel();
    Node* body = panel->getChildByName("1houceng_dressup");
    // The point lies 6 units inside the body's right edge and 12 above its lower edge, so the
    // touch meets the panel but none of the items.
    Vec2 bodyEdge = body->convertToWorldSpace(Vec2(body->getContentSize().width - 6, 12));  // off the list area
    s.stage.tap(bodyEdge);
    s.stage.advance(0.3);
    EXPECT_TRUE(s.room()->isListShown());
    s.stage.tap(Spa::at(panel->getChildByName("5jiantou_dressup")));
    s.stage.advance(0.3);
    EXPECT_FALSE(s.room()->isListShown());
    EXPECT_FALSE(panel->isVisible());
    // Closing also lets go of the list itself, so a caller of getList has to expect null while the
    // panel is shut.
    EXPECT_EQ(s.room()->getList(), nullptr);
}

// Dragging the mask list scrolls it: no mask is chosen and the plus item asks nothing.
TEST(SpaFlow, DraggingTheMaskListChoosesNothing) {
    for (Size window : {Size(768, 1024), Size(2048, 1536)}) {
        for (int masks : {0, 6}) {
            SCOPED_TRACE(testing::Message() << window.width << " with " << masks << " masks");
            Spa s(true, window);
            for (int k = 0; k < masks; ++k) GameOther::mianmos[static_cast<size_t>(k)] = 1;
            s.showPage(2);
            s.stage.tap(Spa::at(s.tool(2, "bottle2")));
            s.stage.advance(0.7);
            ListMediator* list = s.room()->getList();
            ASSERT_NE(list, nullptr);
            RecordingAudioEngine::current()->clearCalls();
            Sprite* first = list->getItems()[0]->getItemPicture();
            Vec2 from = first->convertToWorldSpace(Vec2(first->getContentSize().width / 2, first->getContentSize().height / 2));
            float k = GameOther::getWindowSmallScale();
            s.stage.drag(from, from + Vec2(0, 120 * k), 0.4);
            s.stage.advance(0.5);
            s.stage.drag(from, from - Vec2(0, 60 * k), 0.3);
            s.stage.advance(1.5);
            EXPECT_FALSE(s.room()->isMaskChosen());
            int lifts = 0;
            for (const auto& c : RecordingAudioEngine::current()->calls()) lifts += c.file == "liftbutton.mp3";
            EXPECT_EQ(lifts, 0);
            for (Node* child : GameScene::gameScene->getParent()->getChildren())
                EXPECT_EQ(dynamic_cast<Dailog*>(child), nullptr);
        }
    }
}
