// The Debug window through the real program: it shows what standard error gets, row for row;
// it appears beside the main window without taking the keyboard from the main window, a prompt
// or the dialog; a modal window does not disable it; it goes with the last form; and a build
// without the debug output shows none.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/forms_runtime/debug_output.h"
#include "platform/forms_runtime/debug_window_place.h"
#include "platform/qt/debug_window.h"
#include "platform/qt/input_guard.h"
#include "tests/support/dump_rows.h"
#include "tests/support/menu_tree_text.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/program_fixture.h"
#include "tests/support/real_input.h"
#include "tests/support/widgets.h"

using namespace TestSupport;
using Forms::QtRendering::DebugWindow;
using Forms::QtRendering::DebugWindowText;

namespace {

constexpr const char* kDump = "Dump  to Debug Window";

// What the window shows, as the lines standard error got: each line with its line break.
std::string Shown() {
    QPlainTextEdit* text = DebugWindowText();
    return text != nullptr ? text->toPlainText().toStdString() + "\n" : "";
}

std::string PressDump() {
    return DebugOutputOf([] { PressMainButton(kDump); });
}

// The menu bar given to the main window, drawn.
void GiveMainWindowBar(HMENU hBar) {
    const HWND hWnd = Main().hWnd();
    SetMenu(hWnd, hBar);
    DrawMenuBar(hWnd);
    Settle();
}

// The window's frame on the screen does not meet the other's.
bool Apart(const QWidget* a, const QWidget* b) {
    return !a->frameGeometry().intersects(b->frameGeometry());
}

class DebugWindowTest : public ProgramFixture {
  protected:
    void SetUp() override {
        if (!Forms::Debug::Enabled) {
            GTEST_SKIP() << "only a debugging build has the Debug window";
        }
        ProgramFixture::SetUp();
    }
    void TearDown() override {
        if (Forms::Debug::Enabled) {
            ProgramFixture::TearDown();
        }
    }
};

// Captions that a rich-text view would take for markup or entities, and long ones; enough
// popups that the dump goes out in several 64 KiB blocks.
TEST_F(DebugWindowTest, ShowsEveryRowInOrderAsStandardErrorGetsIt) {
    const HMENU bar = CreateMenu();
    AppendPopupOfItems(bar, "<b>bold</b>", {{"&amp; <br/>", 100}, {"<img src=x>", 101}});
    AppendPopupOfItems(bar, "\xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80",
                       {{std::string(255, 'W'), 102}});
    for (int i = 0; i < 1500; ++i) {
        AppendPopupOfItems(bar, "Popup " + std::to_string(i),
                           {{"Item " + std::to_string(i), static_cast<UINT_PTR>(200 + i)}});
    }
    GiveMainWindowBar(bar);

    const std::string first = PressDump();
    ASSERT_GT(first.size(), 2 * Forms::Debug::Block::kBlockBytes);
    ASSERT_NE(DebugWindow(), nullptr);
    EXPECT_TRUE(DebugWindow()->isVisible());
    EXPECT_EQ(DebugWindow()->windowTitle(), "Debug");
    EXPECT_EQ(Shown(), first);
    EXPECT_NE(first.find("<b>bold</b>"), std::string::npos) << "the trace keeps them as typed";

    const std::string second = PressDump();
    EXPECT_EQ(second, first);
    EXPECT_EQ(Shown(), first + second) << "appended, in order";
    QScrollBar* scroll = DebugWindowText()->verticalScrollBar();
    EXPECT_EQ(scroll->value(), scroll->maximum()) << "scrolled to the end";

    QTest::mouseClick(DebugWindow()->findChild<QPushButton*>("DebugClear"), Qt::LeftButton);
    EXPECT_EQ(DebugWindowText()->toPlainText(), "") << "Clear empties it";
    const std::string third = PressDump();
    EXPECT_EQ(Shown(), third) << "and it goes on from there";
}

TEST_F(DebugWindowTest, AppearsBesideTheMainWindowWithoutTakingTheKeyboard) {
    QPushButton* dump = MainButton(kDump);
    ASSERT_TRUE(WaitUntilActive(window_));
    dump->setFocus();
    QTest::keyClick(dump, Qt::Key_Space);  // the keyboard's press of the button
    Settle();
    ASSERT_NE(DebugWindow(), nullptr);
    ASSERT_TRUE(DebugWindow()->isVisible());
    EXPECT_NE(Shown().find("Menu Caption"), std::string::npos);
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        QTest::qWait(300);  // what the window system does with the new window comes later
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() != nullptr; }, 1000));
    EXPECT_EQ(QApplication::activeWindow(), window_) << "the main window keeps the keyboard";
    EXPECT_EQ(QApplication::focusWidget(), dump);
    // The keyboard goes on in the main window: Tab moves to the other button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), MainButton("Add Item to Menu Bar"));

    if (!WhyWindowsCannotBePlaced().isEmpty()) {
        GTEST_SKIP() << WhyWindowsCannotBePlaced().toStdString();
    }
    EXPECT_TRUE(Apart(DebugWindow(), window_)) << "never over the main window";
    EXPECT_TRUE(window_->screen()->availableGeometry().contains(DebugWindow()->frameGeometry()))
        << "inside the screen's work area";
}

// A line written while a prompt or the action dialog is up: the window appears, the modal window
// keeps the keyboard, and the Debug window takes real input (its Clear button, clicked).
TEST_F(DebugWindowTest, AModalWindowKeepsTheKeyboardAndDoesNotDisableIt) {
    PressMainButton("Add Item to Menu Bar", {PromptOk("File"), PromptOk("Open")});
    const int openId = Main().mnuMenuItem.CommandId();
    struct Modal {
        const char* what;
        std::function<void()> open;
        ModalAnswer answer;
    };
    const std::vector<Modal> modals = {
        {"the prompt", [] { PressMainButton("Add Item to Menu Bar"); }, PromptCancel()},
        {"the action dialog",
         [&] { SendMessageA(Main().hWnd(), WM_COMMAND, static_cast<WPARAM>(openId), 0); },
         [](QWidget* modal) { CloseByCloseBox(modal); }},
    };
    for (const Modal& m : modals) {
        SCOPED_TRACE(m.what);
        if (DebugWindow() != nullptr) {
            DebugWindow()->close();
        }
        bool activeKept = false;
        bool clearWorked = false;
        bool notDisabled = false;
        AnswerNextModal([&](QWidget* modal) {
            // Under a window manager the modal window's activation comes a moment after it is
            // shown, and the Debug window's would come as long after it.
            const bool onDisplay = QGuiApplication::platformName() != QStringLiteral("offscreen");
            EXPECT_TRUE(WaitUntilActive(modal));
            Forms::Debug::WriteLine("written while the modal window is up");
            Settle();
            QWidget* debug = DebugWindow();
            if (debug == nullptr || !debug->isVisible()) {
                m.answer(modal);
                return;
            }
            if (onDisplay) {
                QTest::qWait(300);
            }
            activeKept = QApplication::activeWindow() == modal;
            if (!activeKept) {
                ADD_FAILURE() << "active: "
                              << (QApplication::activeWindow()
                                      ? QApplication::activeWindow()->windowTitle().toStdString()
                                      : std::string("none"));
            }
            notDisabled = !Forms::QtRendering::DisabledByModal(debug);
            auto* clear = debug->findChild<QPushButton*>("DebugClear");
            Burst(debug->windowHandle(), clear->mapTo(debug, clear->rect().center()), 1);
            Settle();
            clearWorked = DebugWindowText()->toPlainText().isEmpty();
            m.answer(modal);
        });
        m.open();
        EXPECT_TRUE(WaitUntilAnswered());
        ASSERT_NE(DebugWindow(), nullptr);
        EXPECT_TRUE(activeKept) << "the modal window keeps the keyboard";
        EXPECT_TRUE(notDisabled);
        EXPECT_TRUE(clearWorked) << "a click on the Debug window reaches it";
        Settle();
    }
}

TEST_F(DebugWindowTest, ClosedItOpensAgainAtTheNextDump) {
    const std::string first = PressDump();
    ASSERT_NE(DebugWindow(), nullptr);
    DebugWindow()->close();
    Settle();
    EXPECT_FALSE(DebugWindow()->isVisible());
    EXPECT_EQ(Forms::LoadedFormCount(), 1) << "closing it unloads nothing";
    const std::string second = PressDump();
    ASSERT_NE(DebugWindow(), nullptr);
    EXPECT_TRUE(DebugWindow()->isVisible());
    EXPECT_EQ(Shown(), first + second);
}

// A window narrower than the rows (as a compositor that places and sizes windows itself may
// leave it) shows the rows from their start, the captions in view, scrolled to the last row.
TEST_F(DebugWindowTest, ANarrowWindowShowsTheRowsFromTheirStart) {
    PressDump();
    ASSERT_NE(DebugWindow(), nullptr);
    DebugWindow()->resize(200, 300);
    Settle();
    PressDump();
    QPlainTextEdit* text = DebugWindowText();
    ASSERT_NE(text, nullptr);
    ASSERT_GT(text->horizontalScrollBar()->maximum(), 0) << "the rows are wider than the window";
    EXPECT_EQ(text->horizontalScrollBar()->value(), text->horizontalScrollBar()->minimum());
    EXPECT_EQ(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum());
}

// The window keeps the last lines only, waiting ones included.
TEST_F(DebugWindowTest, KeepsTheLastLinesOnly) {
    constexpr int kLines = Forms::QtRendering::kDebugWindowLines;
    {
        const Forms::Debug::Block block;
        DebugOutputOf([] {
            for (int i = 0; i < 2 * kLines + 10; ++i) {
                Forms::Debug::WriteLine("line " + std::to_string(i));
            }
        });
    }
    Settle();
    QPlainTextEdit* text = DebugWindowText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->blockCount(), kLines);
    EXPECT_EQ(text->document()->firstBlock().text().toStdString(),
              "line " + std::to_string(kLines + 10));
    EXPECT_EQ(text->document()->lastBlock().text().toStdString(),
              "line " + std::to_string(2 * kLines + 9));

    // Into the full window: as many go as come.
    DebugOutputOf([] {
        const Forms::Debug::Block block;
        for (int i = 0; i < 5000; ++i) {
            Forms::Debug::WriteLine("more " + std::to_string(i));
        }
    });
    Settle();
    EXPECT_EQ(text->blockCount(), kLines);
    EXPECT_EQ(text->document()->firstBlock().text().toStdString(),
              "line " + std::to_string(kLines + 5010));
    EXPECT_EQ(text->document()->lastBlock().text().toStdString(), "more 4999");
    EXPECT_EQ(text->document()->findBlockByNumber(kLines - 5001).text().toStdString(),
              "line " + std::to_string(2 * kLines + 9));
}

// What a screen reader is given: a window named Debug, and in it read-only text it can read.
TEST_F(DebugWindowTest, ScreenReadersReadTheText) {
    PressDump();
    ASSERT_NE(DebugWindow(), nullptr);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(DebugWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Debug");
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(DebugWindowText());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->role(), QAccessible::EditableText);
    EXPECT_TRUE(text->state().readOnly);
    EXPECT_EQ(text->text(QAccessible::Name), "Debug output");
    ASSERT_NE(text->textInterface(), nullptr);
    const QString all = text->textInterface()->text(0, text->textInterface()->characterCount());
    EXPECT_TRUE(all.contains("Menu Caption")) << all.toStdString();
}

// It is not a form: it goes with the last one, and the program ends with it open.
TEST(DebugWindowEnd, TheProgramStillEndsWhenItsLastFormGoes) {
    if (!Forms::Debug::Enabled) {
        GTEST_SKIP() << "only a debugging build has the Debug window";
    }
    bool shownWhileRunning = false;
    QTimer::singleShot(0, [&] {
        PressMainButton(kDump);
        shownWhileRunning = DebugWindow() != nullptr && DebugWindow()->isVisible();
        SendMessageA(Main().hWnd(), WM_CLOSE, 0, 0);
    });
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    failsafe.start(10000);
    char name[] = "orvane";
    char* argv[] = {name, nullptr};
    const int exitCode = Forms::RunProgram(1, argv, []() -> Forms::Form& { return Main(); });
    EXPECT_TRUE(failsafe.isActive()) << "ended by the program, not by the failsafe";
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_EQ(DebugWindow(), nullptr) << "gone with the last form";
    Settle();
}

TEST(DebugWindowOff, ABuildWithoutTheDebugOutputShowsNone) {
    if (Forms::Debug::Enabled) {
        GTEST_SKIP() << "a debugging build has the Debug window";
    }
    Main().Load();
    Settle();
    PressMainButton(kDump);
    EXPECT_EQ(DebugWindow(), nullptr);
    EXPECT_EQ(VisibleWindowTitled("Debug"), nullptr);
    Main().Unload();
    Settle();
}

// ---- Where it goes -----------------------------------------------------------------------------

TEST(DebugWindowPlace, BesideTheMainWindowInsideTheWorkArea) {
    using Forms::Debug::PlaceBeside;
    using Forms::Debug::ScreenRect;
    const ScreenRect work{0, 30, 1280, 994};
    struct Case {
        const char* what;
        ScreenRect main;
        ScreenRect expected;
    };
    const Case cases[] = {
        {"room on the right: there, level with the main window",
         {100, 200, 300, 150},
         {400, 200, 600, 500}},
        {"less room on the right: narrower", {500, 200, 300, 150}, {800, 200, 480, 500}},
        {"no room on the right: on the left", {1000, 200, 260, 150}, {400, 200, 600, 500}},
        {"nor on the left: below", {100, 100, 1100, 150}, {100, 250, 600, 500}},
        {"low on the screen: moved up to stay inside", {100, 800, 300, 150}, {400, 524, 600, 500}},
        {"the main window fills the work area: the minimum, inside it, over the main window",
         {0, 30, 1280, 994},
         {1080, 30, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenRect placed = PlaceBeside(c.main, work, 600, 500, 200, 100);
        EXPECT_EQ(placed, c.expected)
            << placed.left << "," << placed.top << " " << placed.width << "x" << placed.height;
    }
}

}  // namespace
