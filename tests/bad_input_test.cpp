// Input a new user might well give the program, tried through its real widgets: odd captions
// typed into the prompts, a popup chain a thousand levels deep, and counters that have run out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QWindow>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/forms_runtime/debug_output.h"
#include "platform/qt/runtime_internal.h"
#include "platform/window_service/window_service_audit.h"
#include "tests/support/captions.h"
#include "tests/support/dialog_options.h"
#include "tests/support/lines.h"
#include "tests/support/menu_bar.h"
#include "tests/support/menu_tree_text.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/program_fixture.h"
#include "tests/support/widgets.h"

using namespace TestSupport;

namespace {

HMENU Bar() {
    return GetMenu(Main().hWnd());
}

bool IsWholeUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString() ==
           text;
}

void Add(const std::string& popup, const std::string& item) {
    PressMainButton("Add Item to Menu Bar", {PromptOk(popup), PromptOk(item)});
}

// A menu command for the main window, queued as the screen's menus deliver it.
void Command(int32_t id, const std::vector<ModalAnswer>& answers) {
    AnswerNextModals(answers);
    Forms::QtRendering::PostMessageQueued(Main().hWnd(), WM_COMMAND, static_cast<WPARAM>(id), 0);
    EXPECT_TRUE(WaitUntilAnswered());
    Settle();
}

// What the action dialog showed: its title as the window system shows it, and its frame.
struct DialogSeen {
    std::string title;
    std::string frame;
};
ModalAnswer ContinueRecording(DialogSeen& seen) {
    return [&seen](QWidget* modal) {
        seen.title = (modal->windowHandle() ? modal->windowHandle()->title() : modal->windowTitle())
                         .toStdString();
        if (auto* frame = modal->findChild<QGroupBox*>()) {
            seen.frame = frame->title().toStdString();
        }
        DialogChoose(kContinue)(modal);
    };
}

std::string Dump() {
    std::ostringstream trace;
    std::ostream* previous = Forms::Debug::SetSink(&trace);
    PressMainButton("Dump  to Debug Window");
    Forms::Debug::SetSink(previous);
    return trace.str();
}

// The texts of a popup of the screen's menu bar, read while it is open.
std::vector<std::string> ScreenPopupTexts(int barPosition) {
    std::vector<std::string> texts;
    MenuBarWidget* bar = ScreenMenuBarOf(Main().hWnd());
    if (PopupWindow* menu = barPosition < bar->EntryCount() ? bar->Open(barPosition) : nullptr) {
        texts = RowTexts(menu);
        menu->hide();
        Settle();
    }
    return texts;
}

std::vector<std::string> ScreenBarTexts() {
    return BarTexts(ScreenMenuBarOf(Main().hWnd()));
}

// Every test starts with a fresh main window holding File{Open} (the design-time popup) and
// Edit{Copy=100}.
class BadInputTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        AddNeighbours();
    }
    void Restart() {
        EndProgram();
        StartProgram();
        AddNeighbours();
    }
    static void AddNeighbours() {
        Add("File", "Open");
        Add("Edit", "Copy");
    }
    std::string Neighbours() const { return "File{Open=" + std::to_string(DesignId()) + "}"; }
    static int32_t DesignId() { return Main().mnuMenuItem.CommandId(); }
};

// ---- Captions ---------------------------------------------------------------------------------

struct CaptionCase {
    const char* what;
    std::string caption;
    std::string readBack;  // what comes back through a buffer of 256 bytes
    std::string traced{};  // how its trace row begins, when that differs from readBack
};

std::vector<CaptionCase> CaptionCases() {
    const std::string e = "\xC3\xA9";             // é, two bytes
    const std::string grin = "\xF0\x9F\x98\x80";  // an emoji, four bytes
    std::string tenThousand;
    for (int i = 0; tenThousand.size() < 10000; ++i) {
        tenThousand += static_cast<char>('a' + i % 26);
    }
    return {
        {"two blanks", "  ", "  "},
        {"blanks around", " File ", " File "},
        {"255 characters", std::string(255, 'x'), std::string(255, 'x')},
        {"256 characters", std::string(256, 'x'), std::string(255, 'x')},
        {"10,000 characters", tenThousand, tenThousand.substr(0, 255)},
        {"a two-byte character that just fits", std::string(253, 'x') + e,
         std::string(253, 'x') + e},
        {"a two-byte character across the cut", std::string(254, 'x') + e, std::string(254, 'x')},
        {"a four-byte character across the cut", std::string(253, 'x') + grin + "y",
         std::string(253, 'x')},
        {"accents", "Caf" + e + " cr\xC3\xA8me", "Caf" + e + " cr\xC3\xA8me"},
        {"CJK", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {"emoji", grin + " party", grin + " party"},
        {"right-to-left", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc",
         "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc"},
        {"combining mark", "e\xCC\x81t\xCC\x81", "e\xCC\x81t\xCC\x81"},
        {"an ampersand", "Save & Quit", "Save & Quit"},
        {"an access key", "&Open", "&Open"},
        {"a doubled ampersand", "&&", "&&"},
        {"TAB and a shortcut", "Open\tCtrl+O", "Open\tCtrl+O", R"(Open\tCtrl+O)"},
        {"an escape sequence", "\x1B[2J\x1B]0;owned\x07", "\x1B[2J\x1B]0;owned\x07",
         R"(\x1B[2J\x1B]0;owned\x07)"},
        {"a typed backslash", "C:\\new", "C:\\new", R"(C:\\new)"},
        {"a number", "42", "42"},
        {"a negative number", "-1", "-1"},
        {"Qt's title placeholder", "Draft [*]", "Draft [*]"},
    };
}

TEST_F(BadInputTest, OddCaptionsAreStoredShownAndReadBackAsTyped) {
    for (const CaptionCase& c : CaptionCases()) {
        SCOPED_TRACE(c.what);
        Restart();
        const HMENU hBar = Bar();
        const HMENU hEdit = GetSubMenu(hBar, 1);

        // Typed into the prompt of "Insert Item After this Point." on Copy.
        Command(100, {DialogChoose(kItemAfter), PromptOk(c.caption)});
        ASSERT_EQ(GetMenuItemCount(hEdit), 2);
        ASSERT_EQ(GetMenuItemID(hEdit, 1), 101);
        EXPECT_EQ(CaptionAt(hEdit, 1), c.caption) << "stored as typed, untrimmed";
        EXPECT_EQ(CaptionAt(hEdit, 0), "Copy");
        EXPECT_EQ(CaptionAt(hBar, 1), "Edit");
        EXPECT_EQ(MenuTreeText(GetSubMenu(hBar, 0)), "Open=" + std::to_string(DesignId()));

        const std::string readBack = Menu::GetMenuCaption(Main().hWnd(), 101);
        EXPECT_EQ(readBack, c.readBack);
        EXPECT_TRUE(IsWholeUtf8(readBack)) << "no character cut in two";

        EXPECT_EQ(ScreenPopupTexts(1), (std::vector<std::string>{"Copy", c.caption}));

        DialogSeen seen;
        Command(101, {ContinueRecording(seen)});
        EXPECT_EQ(seen.title, c.readBack);
        EXPECT_EQ(seen.frame, c.readBack + " was clicked.");

        const std::vector<std::string> rows = Lines(Dump());
        if (Forms::Debug::Enabled) {
            ASSERT_EQ(rows.size(), 3u + 5u) << "the heading and one line per entry";
            EXPECT_EQ(rows[7].rfind(c.traced.empty() ? c.readBack : c.traced, 0), 0u)
                << "the row starts with the caption";
            EXPECT_EQ(rows[7], Menu::FormatTraceRow(c.readBack, hEdit, 101, 1));
            EXPECT_EQ(rows[6], Menu::FormatTraceRow("Copy", hEdit, 100, 0));
        }

        // The same text as a popup's caption on the menu bar, and as its item's.
        PressMainButton("Add Item to Menu Bar", {PromptOk(c.caption), PromptOk(c.caption)});
        ASSERT_EQ(GetMenuItemCount(hBar), 3);
        EXPECT_EQ(CaptionAt(hBar, 2), c.caption);
        EXPECT_EQ(CaptionAt(GetSubMenu(hBar, 2), 0), c.caption);
        EXPECT_EQ(ScreenBarTexts(), (std::vector<std::string>{"File", "Edit", c.caption}));
        EXPECT_EQ(CaptionAt(hBar, 1), "Edit");
        EXPECT_EQ(Forms::QtRendering::FormClientArea(Main().hWnd())->size(), QSize(256, 103))
            << "the window keeps its client area whatever the menu bar holds";

        std::string problem;
        EXPECT_TRUE(CheckWindowServiceInvariants(&problem)) << problem;
    }
}

// A line break pasted into the prompt is kept in the caption, and its trace row stays one line.
TEST_F(BadInputTest, ALineBreakInACaptionSplitsItsDumpRow) {
    const std::string caption = "Line one\nLine two\r";
    Command(100, {DialogChoose(kItemAfter), PromptOk(caption)});
    EXPECT_EQ(CaptionAt(GetSubMenu(Bar(), 1), 1), caption);
    EXPECT_EQ(Menu::FormatTraceRow(caption, Bar(), 101, 1).find_first_of("\r\n"),
              std::string::npos);
    if (!Forms::Debug::Enabled) {
        return;  // only a debugging build writes the trace
    }
    const std::vector<std::string> rows = Lines(Dump());
    ASSERT_EQ(rows.size(), 3u + 5u) << "the heading and one line per entry";
    EXPECT_EQ(rows[7].rfind("Line one\\nLine two\\r  ", 0), 0u) << rows[7];
    EXPECT_NE(rows[7].find("  101  "), std::string::npos) << rows[7];
}

TEST_F(BadInputTest, AnEmptyCaptionIsNoAnswerAndChangesNothing) {
    const std::string before = MenuTreeText(Bar());
    Command(100, {DialogChoose(kItemAfter), PromptOk("")});
    Command(100, {DialogChoose(kSubMenuAfter), PromptOk("Popup"), PromptOk("")});
    PressMainButton("Add Item to Menu Bar", {PromptOk("")});
    EXPECT_EQ(MenuTreeText(Bar()), before);
    EXPECT_EQ(Menu::MenuIdCounter, 100) << "no identifier spent";
}

// ---- Nesting -----------------------------------------------------------------------------------

TEST_F(BadInputTest, APopupChainAThousandLevelsDeepIsSearchedDumpedAndDeleted) {
    constexpr int kDepth = 1000;
    constexpr int kKeepAt = 400;  // this level also holds "Stay", so the first cascade stops there
    const HMENU hBar = Bar();
    // Edit{Copy=100 Chain{Level 2{... Level 1000{Innermost}}}}: each level made as the program
    // makes a sub-menu, inside the one before, whose placeholder item then goes.
    const HMENU hEdit = GetSubMenu(hBar, 1);
    // The popup that AddSubMenu just put at the end of hParent.
    const auto addLevel = [](HMENU hParent, const std::string& caption) {
        Menu::AddSubMenu(hParent, caption, "Innermost");
        return GetSubMenu(hParent, GetMenuItemCount(hParent) - 1);
    };
    std::vector<HMENU> levels{hEdit, addLevel(hEdit, "Chain")};
    for (int level = 2; level <= kDepth; ++level) {
        const HMENU hPrevious = levels.back();
        RemoveMenu(hPrevious, 0, MF_BYPOSITION);
        levels.push_back(addLevel(hPrevious, "Level " + std::to_string(level)));
        if (level - 1 == kKeepAt) {
            AppendMenuA(hPrevious, MF_STRING, 9999, "Stay");
        }
    }
    const HMENU hInnermost = levels.back();
    const int32_t innermostId = GetMenuItemID(hInnermost, 0);
    ASSERT_NE(innermostId, -1);

    HMENU hFound{};
    int32_t nFound = -7;
    EXPECT_TRUE(Menu::FindMenuItem(hBar, innermostId, hFound, nFound));
    EXPECT_EQ(hFound, hInnermost);
    EXPECT_EQ(nFound, 0);
    EXPECT_EQ(Menu::GetMenuCaption(Main().hWnd(), innermostId), "Innermost");
    std::string problem;
    EXPECT_TRUE(CheckWindowServiceInvariants(&problem)) << problem;

    const std::vector<std::string> rows = Lines(Dump());
    if (Forms::Debug::Enabled) {
        // Heading, File and Open, Edit and Copy, then the chain: one popup entry per level,
        // the innermost item, and "Stay".
        ASSERT_EQ(rows.size(), 3u + 4u + kDepth + 1u + 1u);
        EXPECT_EQ(rows[3 + 4 + kDepth],
                  Menu::FormatTraceRow("Innermost", hInnermost, innermostId, 0));
        EXPECT_EQ(rows.back(), Menu::FormatTraceRow("Stay", levels[kKeepAt], 9999, 1))
            << "after the whole popup that hangs before it";
    }

    // Through the dialog, as a person deletes it: the chain goes up to the level that keeps
    // "Stay"; then "Stay" takes the rest of the chain, and Edit keeps Copy.
    DialogSeen seen;
    Command(innermostId, {ContinueRecording(seen)});
    EXPECT_EQ(seen.title, "Innermost");
    Command(innermostId, {DialogChoose(kDelete)});
    EXPECT_EQ(MenuTreeText(levels[kKeepAt]), "Stay=9999");
    EXPECT_EQ(GetParentMenuOf(levels[kKeepAt + 1]), HMENU{}) << "detached";
    EXPECT_TRUE(IsMenu(hInnermost)) << "detached, not destroyed";
    Command(9999, {DialogChoose(kDelete)});
    EXPECT_EQ(MenuTreeText(hBar), Neighbours() + " Edit{Copy=100}");
    EXPECT_TRUE(CheckWindowServiceInvariants(&problem)) << problem;
}

// ---- Counters that have run out ---------------------------------------------------------------

struct OverflowCase {
    const char* what;
    Forms::Integer* counter;
    bool byButton;  // "Add Item to Menu Bar"; otherwise a menu command on Copy
    QString option;
    std::vector<ModalAnswer> prompts;  // answered before the report
};

TEST_F(BadInputTest, EachCounterThatRunsOutIsReportedAndTheProgramGoesOn) {
    const OverflowCase cases[] = {
        {"identifier, Add", &Menu::MenuIdCounter, true, {}, {PromptOk("P"), PromptOk("I")}},
        {"identifier, item", &Menu::MenuIdCounter, false, kItemBefore, {PromptOk("I")}},
        {"identifier, sub-menu",
         &Menu::MenuIdCounter,
         false,
         kSubMenuBefore,
         {PromptOk("P"), PromptOk("I")}},
        {"item caption, Add", &Menu::ItemNameCounter, true, {}, {PromptOk("P")}},
        {"item caption, item", &Menu::ItemNameCounter, false, kItemAfter, {}},
        {"item caption, sub-menu", &Menu::ItemNameCounter, false, kSubMenuAfter, {PromptOk("P")}},
        {"popup caption, Add", &Menu::SubmenuNameCounter, true, {}, {}},
        {"popup caption, sub-menu", &Menu::SubmenuNameCounter, false, kSubMenuAfter, {}},
    };
    for (const OverflowCase& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        const std::string before = MenuTreeText(Bar());
        *c.counter = 32767;
        ClearSeenModals();
        std::vector<ModalAnswer> answers = c.prompts;
        answers.push_back(DismissMessageBox());
        if (c.byButton) {
            PressMainButton("Add Item to Menu Bar", answers);
        } else {
            answers.insert(answers.begin(), DialogChoose(c.option));
            Command(100, answers);
        }
        ASSERT_FALSE(SeenModals().empty());
        EXPECT_EQ(SeenModals().back().title, "Orvane");
        EXPECT_TRUE(SeenModals().back().text.contains("Overflow"));
        EXPECT_EQ(SeenModals().size(), answers.size()) << "no prompt after the report";
        EXPECT_EQ(MenuTreeText(Bar()), before);
        EXPECT_EQ(*c.counter, 32767);
        EXPECT_FALSE(Forms::DefaultInstance<frmMenuItem>().IsLoaded());

        // The program goes on: Copy can still be deleted through the dialog.
        Command(100, {DialogChoose(kDelete)});
        EXPECT_EQ(MenuTreeText(Bar()), Neighbours());
    }
}

TEST_F(BadInputTest, TheFirstAddNeedsNoIdentifierEvenWhenTheyHaveRunOut) {
    Main().Unload();
    Settle();
    Menu::MenuIdCounter = 32767;
    Main().Load();
    Settle();
    ClearSeenModals();
    Add("File", "Open");
    EXPECT_EQ(SeenModals().size(), 2u) << "two prompts and no report";
    EXPECT_EQ(MenuTreeText(Bar()), Neighbours());
}

}  // namespace
