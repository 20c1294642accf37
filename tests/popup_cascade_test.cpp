// The program's own popups (platform/qt/popup_cascade.*) through real input: Qt's window
// system events (QTest on the popups' windows), offscreen, on a screen of Qt's offscreen size.
// The menus are the service's; a chosen item reaches a window of the service as WM_COMMAND.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

#include "platform/qt/popup_cascade.h"
#include "platform/window_service/window_service.h"
#include "tests/support/widgets.h"

using Forms::QtRendering::PopupCascade;
using Forms::QtRendering::PopupWindow;
using TestSupport::Settle;

namespace {

std::vector<int> commands;

LRESULT RecordCommands(HWND, UINT uMsg, WPARAM wParam, LPARAM) {
    if (uMsg == WM_COMMAND) {
        commands.push_back(static_cast<int>(wParam));
    }
    return 0;
}

// A popup of `count` items "Item_<id>" with identifiers from `firstId`.
HMENU Items(int count, int firstId, const std::string& prefix = "Item_") {
    const HMENU menu = CreatePopupMenu();
    for (int i = 0; i < count; ++i) {
        AppendMenuA(menu, MF_STRING, static_cast<UINT>(firstId + i),
                    (prefix + std::to_string(firstId + i)).c_str());
    }
    return menu;
}

// A chain: each level one item and then the next level, `depth` levels; the innermost only its
// item. Returns the outermost.
HMENU Chain(int depth) {
    std::vector<HMENU> levels(static_cast<size_t>(depth));
    for (HMENU& level : levels) {
        level = CreatePopupMenu();
    }
    for (int i = depth - 1; i >= 0; --i) {
        const auto at = static_cast<size_t>(i);
        AppendMenuA(levels[at], MF_STRING, static_cast<UINT>(1000 + i),
                    ("Item_" + std::to_string(i)).c_str());
        if (i + 1 < depth) {
            AppendMenuA(levels[at], MF_POPUP, PopupItemId(levels[at + 1]),
                        ("Level_" + std::to_string(i + 1)).c_str());
        }
    }
    return levels[0];
}

class PopupCascadeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A Wayland compositor lets a popup take the pointer and keyboard only with the serial
        // of a real input event, which a test's events carry none of: it dismisses such popups.
        if (const QString why = TestSupport::WhyTestKeysCannotWalkMenus(); !why.isEmpty()) {
            GTEST_SKIP() << why.toStdString();
        }
        commands.clear();
        hWnd_ = CreateWindowA(&RecordCommands, HWND{});
        owner_.setGeometry(0, 0, 400, 40);
        owner_.show();
        // The application stays active while the popups are open: Qt closes every popup when it
        // becomes inactive, as the desktop's menus close.
        ASSERT_TRUE(TestSupport::WaitUntilActive(&owner_));
        cascade_ = std::make_unique<PopupCascade>(hWnd_, &owner_);
        screen_ = QGuiApplication::primaryScreen()->availableGeometry();
    }
    void TearDown() override {
        if (!cascade_) {
            return;
        }
        cascade_.reset();
        DestroyWindow(hWnd_);
        for (HMENU menu : menus_) {
            DestroyMenu(menu);
        }
    }

    HMENU Keep(HMENU menu) {
        menus_.push_back(menu);
        return menu;
    }

    // Opens the menu below a bar entry at the top left, as the bar does.
    void Open(HMENU menu, bool keyboard = false, QRect anchor = QRect(10, 10, 60, 20)) {
        cascade_->Open(menu, 0, QStringLiteral("Popup"), anchor, keyboard);
        Settle();
    }

    static QWidget* Active() { return QApplication::activePopupWidget(); }

    void Type(int key, const QString& text = {}) {
        QWidget* popup = Active();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, static_cast<Qt::Key>(key), Qt::NoModifier);
        (void)text;
        Settle();
    }
    void TypeLetter(char letter) {
        QWidget* popup = Active();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, letter);
        Settle();
    }

    // The mouse as the window system gives it: to the popup on top, which has the grab.
    static void MouseTo(QPoint global) {
        QWidget* popup = Active();
        ASSERT_NE(popup, nullptr);
        QTest::mouseMove(popup->windowHandle(), global - popup->geometry().topLeft());
        Settle();
    }
    static void ClickAt(QPoint global) {
        QWidget* popup = Active();
        ASSERT_NE(popup, nullptr);
        const QPoint local = global - popup->geometry().topLeft();
        QTest::mouseMove(popup->windowHandle(), local);
        QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, local);
        Settle();
    }
    QPoint RowCenter(int level, int row) const {
        PopupWindow* window = cascade_->WindowOf(level);
        return window ? window->mapToGlobal(window->RowRect(row).center()) : QPoint(-1, -1);
    }
    int Current() const {
        return cascade_->IsOpen() ? cascade_->LevelAt(cascade_->Depth() - 1).current : -2;
    }

    HWND hWnd_{};
    QWidget owner_;
    std::unique_ptr<PopupCascade> cascade_;
    std::vector<HMENU> menus_;
    QRect screen_;
};

TEST_F(PopupCascadeTest, APopupTallerThanTheScreenScrollsInsideItAndEveryEntryCanBeClicked) {
    const int count = 300;
    const HMENU menu = Keep(Items(count, 1));
    for (int row = 0; row < count; ++row) {
        SCOPED_TRACE(row);
        Open(menu);
        PopupWindow* window = cascade_->Innermost();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(screen_.contains(window->geometry())) << "nothing outside the screen";
        ASSERT_LT(cascade_->LevelAt(0).rows, count) << "it scrolls";
        // The wheel over the popup, then the arrows under the mouse, bring the row into view.
        while (window->RowRect(row).isEmpty()) {
            ASSERT_TRUE(cascade_->IsOpen());
            const QPoint down = window->mapToGlobal(window->DownArrow().center());
            if (row > cascade_->LevelAt(0).top + 40) {
                QWheelEvent wheel(window->mapFromGlobal(down), down, {}, QPoint(0, -120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(window, &wheel);
            } else {
                ClickAt(down);
            }
        }
        ClickAt(RowCenter(0, row));
        ASSERT_FALSE(cascade_->IsOpen());
        ASSERT_EQ(commands.size(), static_cast<size_t>(row + 1));
        ASSERT_EQ(commands.back(), row + 1);
    }
}

TEST_F(PopupCascadeTest, TheKeyboardWalksAScrollingPopupAndKeepsTheHighlightInView) {
    const HMENU menu = Keep(Items(500, 1));
    Open(menu, true);
    const int rows = cascade_->LevelAt(0).rows;
    struct Step {
        int key;
        int current;
    };
    const Step steps[] = {
        {Qt::Key_Up, 499},  // wraps round to the last
        {Qt::Key_Down, 0},
        {Qt::Key_End, 499},
        {Qt::Key_Home, 0},
        {Qt::Key_PageDown, rows - 1},
        {Qt::Key_PageDown, 2 * (rows - 1)},
        {Qt::Key_PageUp, rows - 1},
        {Qt::Key_Down, rows},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        Type(step.key);
        EXPECT_EQ(Current(), step.current);
        EXPECT_FALSE(cascade_->Innermost()->RowRect(step.current).isEmpty()) << "in view";
    }
    Type(Qt::Key_Return);
    EXPECT_FALSE(cascade_->IsOpen());
    ASSERT_EQ(commands.size(), 1U);
    EXPECT_EQ(commands.back(), rows + 1);
}

TEST_F(PopupCascadeTest, AMarkedLetterChoosesItsEntryEvenScrolledAwayAndTwoMarksCycle) {
    const HMENU menu = Keep(Items(400, 1));
    AppendMenuA(menu, MF_STRING, 7001, "&Qux");
    AppendMenuA(menu, MF_STRING, 7002, "&Zeta one");
    AppendMenuA(menu, MF_STRING, 7003, "&Zeta two");
    AppendMenuA(menu, MF_STRING, 7004, "Fish && Chips");
    Open(menu);
    TypeLetter('z');
    EXPECT_EQ(Current(), 401) << "two entries mark Z: the first is highlighted";
    EXPECT_FALSE(cascade_->Innermost()->RowRect(401).isEmpty());
    TypeLetter('z');
    EXPECT_EQ(Current(), 402);
    TypeLetter('c');
    EXPECT_TRUE(cascade_->IsOpen()) << "\"&&\" marks nothing";
    cascade_->Scroll(0, -1000);
    TypeLetter('q');
    EXPECT_FALSE(cascade_->IsOpen());
    ASSERT_EQ(commands.size(), 1U);
    EXPECT_EQ(commands.back(), 7001);
}

TEST_F(PopupCascadeTest, RightOpensANestedPopupLeftAndEscCloseOneLevelAndTheBarIsTold) {
    const HMENU inner = Items(3, 20);
    const HMENU outer = Keep(Items(2, 10));
    AppendMenuA(outer, MF_POPUP, PopupItemId(inner), "&Inner");
    std::vector<int> steps;
    int escapes = 0;
    cascade_->stepBar = [&](int delta) { steps.push_back(delta); };
    cascade_->escaped = [&] { ++escapes; };
    Open(outer, true);
    Type(Qt::Key_Right);
    EXPECT_EQ(cascade_->Depth(), 1) << "a plain item: the bar moves on";
    EXPECT_EQ(steps, std::vector<int>{1});
    Type(Qt::Key_End);
    Type(Qt::Key_Right);
    ASSERT_EQ(cascade_->Depth(), 2);
    EXPECT_EQ(Current(), 0) << "the nested popup's first item";
    EXPECT_EQ(Active(), cascade_->WindowOf(1));
    Type(Qt::Key_Left);
    EXPECT_EQ(cascade_->Depth(), 1);
    EXPECT_EQ(Active(), cascade_->WindowOf(0));
    TypeLetter('i');
    ASSERT_EQ(cascade_->Depth(), 2) << "a letter opens the popup its entry marks";
    Type(Qt::Key_Escape);
    EXPECT_EQ(cascade_->Depth(), 1);
    EXPECT_EQ(escapes, 0);
    Type(Qt::Key_Left);
    EXPECT_EQ(steps, (std::vector<int>{1, -1}));
    Type(Qt::Key_Escape);
    EXPECT_FALSE(cascade_->IsOpen());
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(Active(), nullptr);
    EXPECT_TRUE(commands.empty());
}

TEST_F(PopupCascadeTest, TheMouseHoversIntoNestedPopupsAndAClickOutsideClosesThem) {
    const HMENU inner = Items(3, 20);
    const HMENU outer = Keep(Items(2, 10));
    AppendMenuA(outer, MF_POPUP, PopupItemId(inner), "Inner");
    Open(outer);
    MouseTo(RowCenter(0, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cascade_->Depth() == 2; }, 2000))
        << "hovering a popup's entry opens it";
    const QRect outerRect = cascade_->WindowOf(0)->geometry();
    const QRect innerRect = cascade_->WindowOf(1)->geometry();
    EXPECT_EQ(innerRect.left(), outerRect.right() + 1) << "to the right of its entry";
    MouseTo(RowCenter(1, 1));
    EXPECT_EQ(cascade_->LevelAt(0).current, 2) << "its entry stays highlighted";
    EXPECT_EQ(cascade_->LevelAt(1).current, 1);
    // Back over a plain item of the outer popup: the nested one closes.
    MouseTo(RowCenter(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cascade_->Depth() == 1; }, 2000));
    ClickAt(QPoint(screen_.right() - 5, screen_.bottom() - 5));
    EXPECT_FALSE(cascade_->IsOpen());
    EXPECT_TRUE(commands.empty());

    // Pressed on the bar's entry (which opens the popup), dragged onto an item and released
    // there: the item is chosen.
    Open(outer);
    QWidget* popup = Active();
    const QPoint item = RowCenter(0, 1) - popup->geometry().topLeft();
    QTest::mouseMove(popup->windowHandle(), item);
    QTest::mouseRelease(popup->windowHandle(), Qt::LeftButton, {}, item);
    Settle();
    EXPECT_FALSE(cascade_->IsOpen());
    EXPECT_EQ(commands, std::vector<int>{11});
}

// A popup that opens over the mouse (placed over its bar entry where the screen leaves no room
// below or above) takes the release of the click that opened it for nothing: only once the
// mouse has moved does it highlight and choose.
TEST_F(PopupCascadeTest, TheReleaseOfTheClickThatOpenedAPopupOverTheMouseChoosesNothing) {
    const HMENU menu = Keep(Items(5, 1));
    Open(menu);
    const QPoint onRow = RowCenter(0, 2);
    cascade_->Close();
    QCursor::setPos(onRow);
    Open(menu);
    QWidget* popup = Active();
    ASSERT_NE(popup, nullptr);
    const QPoint local = onRow - popup->geometry().topLeft();
    QTest::mouseRelease(popup->windowHandle(), Qt::LeftButton, {}, local);
    Settle();
    EXPECT_TRUE(cascade_->IsOpen());
    EXPECT_EQ(Current(), -1);
    EXPECT_TRUE(commands.empty());
    ClickAt(onRow + QPoint(0, cascade_->Metrics().rowHeight));
    EXPECT_EQ(commands, std::vector<int>{4}) << "moved onto the next row, it chooses";
}

TEST_F(PopupCascadeTest, PopupsStayOnTheScreenFlippingLeftAndUpAndLongCaptionsAreCut) {
    const HMENU inner = Items(3, 20);
    const HMENU outer = Keep(CreatePopupMenu());
    AppendMenuA(outer, MF_STRING, 99, std::string(2000, 'W').c_str());
    AppendMenuA(outer, MF_POPUP, PopupItemId(inner), "Inner");
    // A bar entry at the bottom right corner.
    const QRect corner(screen_.right() - 30, screen_.bottom() - 20, 30, 20);
    Open(outer, false, corner);
    PopupWindow* window = cascade_->Innermost();
    EXPECT_TRUE(screen_.contains(window->geometry()))
        << window->geometry().x() << "," << window->geometry().y() << " "
        << window->geometry().width() << "x" << window->geometry().height();
    EXPECT_LE(window->geometry().bottom(), corner.top() - 1) << "flipped up above its entry";
    EXPECT_EQ(window->width(), screen_.width()) << "the long caption is cut at the screen's width";
    // Both rows show their captions (the long one cut): more than the row's plain background.
    const QImage pixels = window->grab().toImage();
    for (int row = 0; row < 2; ++row) {
        const QRect place = window->RowRect(row);
        std::set<QRgb> colours;
        for (int x = place.left(); x <= place.right(); ++x) {
            colours.insert(pixels.pixel(x, place.center().y()));
        }
        EXPECT_GT(colours.size(), 2U) << "row " << row << " shows no caption";
    }
    cascade_->Close();
    const HMENU narrow = Keep(Items(3, 10));
    const HMENU nested = Items(3, 20);
    AppendMenuA(narrow, MF_POPUP, PopupItemId(nested), "Inner");
    Open(narrow, true, corner);
    Type(Qt::Key_End);
    Type(Qt::Key_Right);
    ASSERT_EQ(cascade_->Depth(), 2);
    EXPECT_EQ(cascade_->WindowOf(1)->geometry().right(),
              cascade_->WindowOf(0)->geometry().left() - 1)
        << "flipped left of its popup";
    EXPECT_TRUE(screen_.contains(cascade_->WindowOf(1)->geometry()));
}

TEST_F(PopupCascadeTest, ACascadeFourThousandDeepIsWalkedByKeyboardAndMouseWithFewWindows) {
    const int depth = 4000;
    const HMENU chain = Keep(Chain(depth));
    Open(chain, true);
    for (int level = 1; level < depth; ++level) {
        QTest::keyClick(Active(), Qt::Key_End);
        QTest::keyClick(Active(), Qt::Key_Right);
    }
    Settle();
    ASSERT_EQ(cascade_->Depth(), depth);
    EXPECT_LE(cascade_->WindowsMade(), PopupCascade::kShownLevels);
    EXPECT_EQ(Active(), cascade_->Innermost()) << "the innermost level has the keyboard";
    EXPECT_EQ(cascade_->LevelAt(depth - 1).current, 0);
    // Back up by Esc and Left to the first level: every level on the way has the keyboard.
    for (int level = depth - 1; level > 0; --level) {
        QTest::keyClick(Active(), level % 2 ? Qt::Key_Escape : Qt::Key_Left);
        ASSERT_EQ(cascade_->Depth(), level);
        ASSERT_EQ(Active(), cascade_->Innermost()) << level;
    }
    // By mouse: a click on each level's popup entry opens the next; the innermost item is chosen.
    for (int level = 0; level + 1 < depth; ++level) {
        ClickAt(RowCenter(level, 1));
        ASSERT_EQ(cascade_->Depth(), level + 2);
    }
    ClickAt(RowCenter(depth - 1, 0));
    EXPECT_FALSE(cascade_->IsOpen());
    EXPECT_EQ(commands, std::vector<int>{1000 + depth - 1});
    EXPECT_EQ(Active(), nullptr);
    EXPECT_LE(cascade_->WindowsMade(), PopupCascade::kShownLevels);
}

}  // namespace
