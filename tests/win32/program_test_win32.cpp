// The whole program on Win32 through its real windows: the main window's layout, a person's
// sessions with its menu bar and the action dialog, the keyboard, an error report, the window
// hook on its own, and the program's end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "forms/frmMenuItem.h"
#include "forms/frmOrvane.h"
#include "menu/menu.h"
#include "platform/forms_runtime/debug_output.h"
#include "tests/support/captions.h"
#include "tests/support/dump_rows.h"
#include "tests/support/lines.h"
#include "tests/support/program_end.h"
#include "tests/support/session_player.h"
#include "tests/support/window_hook_host.h"
#include "tests/win32/windows_driver.h"

using namespace WinTest;

namespace {

using TestSupport::CaptionAt;
using TestSupport::Lines;

// The options are found in the dialog by their exact text, so a change of wording in the form must
// be made here too.
const std::string kContinue = "Continue.";
const std::string kItemBefore = "Insert Item Before this Point.";
const std::string kItemAfter = "Insert Item After this Point.";
const std::string kSubMenuBefore = "Insert Sub-menu Before this Point.";
const std::string kSubMenuAfter = "Insert Sub-menu After this Point.";
const std::string kDelete = "Delete Item.";

// The form's shared default instance, the same object on each call, so a test's checks see the
// form that the fixture loaded.
frmOrvane& Main() {
    return Forms::DefaultInstance<frmOrvane>();
}
frmMenuItem& Dialog() {
    return Forms::DefaultInstance<frmMenuItem>();
}

// Entries joined by ", ": a plain item as caption#id (#mnu for the design-time item), a popup
// entry as caption{entries}.
std::string Render(HMENU hMenu) {
    std::string text;
    // GetMenuItemCount gives -1 for a null menu, so the loop does not run and a window without a
    // menu bar renders as "".
    for (int position = 0; position < GetMenuItemCount(hMenu); ++position) {
        text += (position > 0 ? ", " : "") + CaptionAt(hMenu, position);
        // A null popup marks a plain item. A popup is rendered by the same function, so "Edit"
        // holding "Copy" with identifier 100 becomes "Edit{Copy#100}".
        if (const HMENU hPopup = GetSubMenu(hMenu, position)) {
            text += "{" + Render(hPopup) + "}";
        } else {
            // The identifier comes back unsigned. As a signed 32-bit number it can be compared
            // with CommandId(), and the design-time item is written "#mnu" so that no expected
            // text depends on its number.
            const auto id = static_cast<int32_t>(GetMenuItemID(hMenu, position));
            text += id == Main().mnuMenuItem.CommandId() ? "#mnu" : "#" + std::to_string(id);
        }
    }
    return text;
}

// Reads the menu from the live window rather than from the program's own records, so a step is
// judged by what a person would see on the menu bar.
std::string Tree() {
    return Render(GetMenu(Main().hWnd()));
}

// Found by title, independently of the form's own handle; StartsWithTwoButtonsAndNoMenuBar checks
// that both give the same window.
HWND MainWindow() {
    return FindWindowTitled("Orvane");
}

HWND Button(const std::string& caption) {
    return FindChild(MainWindow(), "Button", caption);
}

// ---- Steps of a session -----------------------------------------------------------------------

using Act = std::function<void()>;
using Answers = std::vector<ModalAnswer>;

// The answers are queued in the order in which the windows will open. This has to happen before
// the action, because the windows open while the action is still being carried out.
void Arm(const Answers& answers) {
    for (const ModalAnswer& answer : answers) {
        AnswerNextModal(answer);
    }
}

// Presses one of the main window's buttons; the answers take the windows it opens.
void Press(const std::string& caption, const Answers& answers = {}) {
    const HWND button = Button(caption);
    // A failed ASSERT leaves only this function, before an answer is queued; RunSession notices
    // the failure and stops.
    ASSERT_NE(button, nullptr) << caption;
    Arm(answers);
    Click(button);
    Settle();
    EXPECT_TRUE(AllAnswered()) << "a window expected did not come";
}

// The captions are captured by value, because the step runs later, when the arguments it was built
// from may be gone. The first prompt asks for the popup's caption and the second for its item's.
Act Add(const std::string& popup, const std::string& item) {
    return [=] { Press("Add Item to Menu Bar", {PromptOk(popup), PromptOk(item)}); };
}
// For an Add that does not go the plain way: a prompt cancelled or emptied, or a message box
// following the prompts.
Act AddAnswered(const Answers& answers) {
    return [=] { Press("Add Item to Menu Bar", answers); };
}

// A menu command as the window system's menu posts it to the window: WM_COMMAND with the
// identifier in wParam and lParam 0, taken from the queue by the runtime's loop.
Act Command(WPARAM wParam, const ModalAnswer& dialog, const Answers& prompts = {}) {
    return [=] {
        // The action dialog opens first and the caption prompts follow from the option chosen in
        // it, so its answer is queued ahead of theirs.
        AnswerNextModal(dialog);
        Arm(prompts);
        PostMessageA(Main().hWnd(), WM_COMMAND, wParam, 0);
        Settle();
        EXPECT_TRUE(AllAnswered()) << "a window expected did not come";
    };
}

Act Pick(const std::string& caption, const ModalAnswer& dialog, const Answers& prompts = {}) {
    return [=] {
        // Looked up when the step runs, not when the list of steps is built: the item is usually
        // added by an earlier step of the same list, and its identifier does not exist before
        // that. The result -1 means that the caption was not found.
        const int32_t id = TestSupport::CommandIdOf(GetMenu(Main().hWnd()), caption);
        ASSERT_NE(id, -1) << "no item " << caption;
        Command(static_cast<WPARAM>(id), dialog, prompts)();
    };
}

// One action of a session, with the menu bar expected after it in the notation of Render. The text
// what names the step in a failure message.
struct Step {
    const char* what;
    Act act;
    std::string tree;
};

// Loads the main form afresh for each test and unloads it afterwards, so each one starts without a
// menu bar.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counters are global and outlive the form. Without the reset, identifiers and default
        // captions would depend on the tests run before; from 0, the first run-time item takes
        // identifier 100.
        Menu::MenuIdCounter = 0;
        Menu::ItemNameCounter = 0;
        Menu::SubmenuNameCounter = 0;
        ClearSeenModals();
        Main().Load();
        Settle();
        ASSERT_NE(MainWindow(), nullptr) << "the Load event shows the main window";
    }
    void TearDown() override {
        Main().Unload();
        Settle();
        // An answer left in the queue means that a window did not open, and it would otherwise be
        // given to a window of the next test.
        EXPECT_EQ(DiscardUnusedAnswers(), 0) << "an answer was not used";
    }

    // Runs the steps in order on one menu bar, each building on the tree left by the one before.
    // After each step the dialog must be unloaded and the main window enabled again.
    void RunSession(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            EXPECT_EQ(Tree(), step.tree);
            EXPECT_FALSE(Dialog().IsLoaded());
            EXPECT_TRUE(IsWindowEnabled(Main().hWnd())) << "the main window takes input again";
            // An ASSERT that fails inside a step returns from that step only. The session is
            // stopped here, since the later steps would fail merely because their starting tree is
            // missing.
            if (HasFatalFailure()) {
                return;
            }
        }
    }
};

// A client rectangle starts at 0, 0, so its right and bottom are the width and height.
RECT ClientRectOf(HWND hWnd) {
    RECT rect{};
    GetClientRect(hWnd, &rect);
    return rect;
}

// A child's place in its parent's client area.
RECT PlaceOf(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // The rectangle is passed as two points, its top left and bottom right corners; the null
    // window stands for screen coordinates.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The screen's logical dots per inch, across and down.
std::pair<int, int> ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    const std::pair<int, int> dpi{GetDeviceCaps(screen, LOGPIXELSX),
                                  GetDeviceCaps(screen, LOGPIXELSY)};
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The window's client area is the design's size in twips at the screen's dpi: at 96 dpi, the
// pixels given.
void ExpectClientArea(HWND hWnd, int widthTwips, int heightTwips, int width96, int height96) {
    const auto [dpiX, dpiY] = ScreenDpi();
    const RECT client = ClientRectOf(hWnd);
    // MulDiv rounds to the nearest pixel. At 96 dpi, a width of 3840 twips gives 3840 * 96 / 1440
    // = 256 pixels and a height of 1545 gives 103.
    EXPECT_EQ(client.right, MulDiv(widthTwips, dpiX, 1440));
    EXPECT_EQ(client.bottom, MulDiv(heightTwips, dpiY, 1440));
    // The pixel sizes given hold at 96 dpi alone; on a screen with another scale only the computed
    // sizes are checked.
    if (dpiX == 96 && dpiY == 96) {
        EXPECT_EQ(client.right, width96);
        EXPECT_EQ(client.bottom, height96);
    }
}

// ---- Layout -----------------------------------------------------------------------------------

TEST_F(ProgramTest, StartsWithTwoButtonsAndNoMenuBar) {
    const HWND main = MainWindow();
    EXPECT_EQ(main, Main().hWnd());
    EXPECT_EQ(Tree(), "");
    EXPECT_EQ(GetMenu(main), nullptr) << "a hidden design-time menu leaves no menu bar";
    // Loading the form has already hooked the window: the runtime's procedure is kept as the
    // previous one, and the window's current procedure is the menu's.
    EXPECT_EQ(Menu::PreviousWindowProc,
              reinterpret_cast<LONG_PTR>(&Forms::Form::RuntimeWindowProc));
    EXPECT_EQ(GetWindowLongPtrA(main, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Menu::WindowProc));

    // 1440 twips to the logical inch.
    ExpectClientArea(main, 3840, 1545, 256, 103);
    const auto [dpiX, dpiY] = ScreenDpi();

    const HWND add = Button("Add Item to Menu Bar");
    const HWND dump = Button("Dump  to Debug Window");
    ASSERT_NE(add, nullptr);
    ASSERT_NE(dump, nullptr);
    const RECT addPlace = PlaceOf(add);
    // The expected places are rounded as the form's are: at 96 dpi, 803 twips are 53.53 pixels and
    // become 54.
    EXPECT_EQ(addPlace.left, MulDiv(803, dpiX, 1440));
    EXPECT_EQ(addPlace.top, MulDiv(240, dpiY, 1440));
    EXPECT_EQ(addPlace.right - addPlace.left, MulDiv(2235, dpiX, 1440));
    EXPECT_EQ(PlaceOf(dump).top, MulDiv(720, dpiY, 1440));
    EXPECT_EQ(GetWindowLongA(add, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON) << "not a default";
    EXPECT_EQ(GetFocus(), add) << "the first control in tab order has the focus";
    EXPECT_EQ(GetNextDlgTabItem(GetParent(add), add, FALSE), dump) << "tab order";

    const LONG style = GetWindowLongA(main, GWL_STYLE);
    EXPECT_FALSE(style & WS_THICKFRAME) << "the window cannot be resized";
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_NE(SendMessageA(main, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageA(main, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(ProgramTest, TheDialogShowsTheClickedCaptionAndSixOptions) {
    Add("File", "Open")();
    bool checked = false;
    // The checks are handed over as the answer, so they run while the dialog is open. They have to
    // end by closing it, or the modal loop would go on waiting.
    AnswerNextModal([&](HWND dialog) {
        checked = true;
        EXPECT_EQ(WindowText(dialog), "Open");
        EXPECT_FALSE(IsWindowEnabled(Main().hWnd())) << "the main window takes no input";
        ExpectClientArea(dialog, 5910, 2625, 394, 175);
        EXPECT_NE(FindChild(dialog, "Button", "Open was clicked."), nullptr);
        for (const std::string& option :
             {kContinue, kItemBefore, kItemAfter, kSubMenuBefore, kSubMenuAfter, kDelete}) {
            const HWND radio = FindChild(dialog, "Button", option);
            ASSERT_NE(radio, nullptr) << option;
            EXPECT_EQ(GetWindowLongA(radio, GWL_STYLE) & BS_TYPEMASK, BS_AUTORADIOBUTTON);
            // Holds for each of the six options: "Continue." must be checked and the other five
            // must not be.
            EXPECT_EQ(SendMessageA(radio, BM_GETCHECK, 0, 0) == BST_CHECKED, option == kContinue)
                << option;
        }
        EXPECT_EQ(GetFocus(), FindChild(dialog, "Button", kContinue))
            << "the selected option has the focus";
        Click(FindChild(dialog, "Button", "Ok"));
    });
    PostMessageA(Main().hWnd(), WM_COMMAND, static_cast<WPARAM>(Main().mnuMenuItem.CommandId()), 0);
    Settle();
    // Without this flag the test would pass even if the dialog never opened, because the checks
    // inside the answer would not have run.
    EXPECT_TRUE(checked);
    EXPECT_EQ(Tree(), "File{Open#mnu}");
}

// ---- Sessions ---------------------------------------------------------------------------------

TEST_F(ProgramTest, AddingPopupsAndInsertingItems) {
    // The trees of the later steps, written once. Identifiers follow the order in which items were
    // added, not their place: Copy 100, Cut 101, Paste 102, New 103, Item_06 104, Next 105, Plain
    // 106, Previous 107. Popups and the design-time item use none. Item_06 is the sixth item
    // caption asked for, after Open, Copy, Cut, Paste and New.
    const std::string file = "File{New#103, Open#mnu, Item_06#104}";
    const std::string edit =
        "Edit{Find{Next#105, Previous#107}, Cut#101, Copy#100, Paste#102, Extras{Plain#106}}";
    // The order of the steps matters, as each tree grows from the last. The final step sends
    // 0x10000 + 100 = 65636, which belongs to no item, so Delete changes nothing; if just the low
    // 16 bits were used, it would remove Copy#100.
    RunSession({
        {"the first Add fills in and shows the design-time popup", Add("File", "Open"),
         "File{Open#mnu}"},
        {"the second Add appends a run-time popup; its item takes 100", Add("Edit", "Copy"),
         "File{Open#mnu}, Edit{Copy#100}"},
        {"an item before the first item of a popup",
         Pick("Copy", DialogChoose(kItemBefore), {PromptOk("Cut")}),
         "File{Open#mnu}, Edit{Cut#101, Copy#100}"},
        {"an item after the last item of a popup",
         Pick("Copy", DialogChoose(kItemAfter), {PromptOk("Paste")}),
         "File{Open#mnu}, Edit{Cut#101, Copy#100, Paste#102}"},
        {"the design-time item is clicked like any other",
         Pick("Open", DialogChoose(kItemBefore), {PromptOk("New")}),
         "File{New#103, Open#mnu}, Edit{Cut#101, Copy#100, Paste#102}"},
        {"the prompt offers a new default caption",
         Pick("Open", DialogChoose(kItemAfter), {PromptKeepDefault()}),
         "File{New#103, Open#mnu, Item_06#104}, Edit{Cut#101, Copy#100, Paste#102}"},
        {"a sub-menu before an item, inside the same popup",
         Pick("Cut", DialogChoose(kSubMenuBefore), {PromptOk("Find"), PromptOk("Next")}),
         file + ", Edit{Find{Next#105}, Cut#101, Copy#100, Paste#102}"},
        {"a sub-menu after the last item, answered with Enter",
         Pick("Paste", DialogChoose(kSubMenuAfter), {PromptEnter("Extras"), PromptEnter("Plain")}),
         file + ", Edit{Find{Next#105}, Cut#101, Copy#100, Paste#102, Extras{Plain#106}}"},
        {"an item after an item of a nested popup",
         Pick("Next", DialogChoose(kItemAfter), {PromptOk("Previous")}), file + ", " + edit},
        {"Continue changes nothing", Pick("Previous", DialogChoose(kContinue)), file + ", " + edit},
        {"the close box is Continue", Pick("Previous", DialogCloseBox()), file + ", " + edit},
        {"the whole wParam is the identifier", Command(0x10000 + 100, DialogChoose(kDelete)),
         file + ", " + edit},
    });
}

// A cancelled or emptied prompt must leave no trace, neither a half-added popup nor a used
// identifier: Save still takes 100 after the insertion before it was left with Esc.
TEST_F(ProgramTest, CancelledPromptsChangeNothing) {
    RunSession({
        {"Add cancelled at the first prompt", AddAnswered({PromptCancel()}), ""},
        {"Add with the second answer emptied", AddAnswered({PromptOk("File"), PromptEmptied()}),
         ""},
        {"the next Add still uses the design-time popup", Add("File", "Open"), "File{Open#mnu}"},
        {"an item insertion left with Esc", Pick("Open", DialogChoose(kItemBefore), {PromptEsc()}),
         "File{Open#mnu}"},
        {"the next insertion takes the identifier a cancelled one would have used",
         Pick("Open", DialogChoose(kItemAfter), {PromptOk("Save")}), "File{Open#mnu, Save#100}"},
    });
    EXPECT_EQ(SeenModals().at(0).title, "Add menu");
    EXPECT_EQ(SeenModals().at(0).text, "Please enter the new menu caption:");
}

// Deleting Next empties Find, and removing Find empties Edit, so both go and "File{Open#mnu}"
// remains. Identifiers are not given out again: after 100 and 101 have been deleted, About takes
// 102.
TEST_F(ProgramTest, DeletingTakesEmptiedPopupsWithIt) {
    RunSession({
        {"design-time popup", Add("File", "Open"), "File{Open#mnu}"},
        {"run-time popup", Add("Edit", "Copy"), "File{Open#mnu}, Edit{Copy#100}"},
        {"a sub-menu after Copy",
         Pick("Copy", DialogChoose(kSubMenuAfter), {PromptOk("Find"), PromptOk("Next")}),
         "File{Open#mnu}, Edit{Copy#100, Find{Next#101}}"},
        {"the first entry of a popup", Pick("Copy", DialogChoose(kDelete)),
         "File{Open#mnu}, Edit{Find{Next#101}}"},
        {"the last item two popups down takes both", Pick("Next", DialogChoose(kDelete)),
         "File{Open#mnu}"},
        {"the design-time item, the last one", Pick("Open", DialogChoose(kDelete)), ""},
        {"Add now appends a run-time popup", Add("Help", "About"), "Help{About#102}"},
    });
}

TEST_F(ProgramTest, AnOverflowIsReportedAndTheProgramGoesOn) {
    const std::string before = "File{Open#mnu}, Edit{Copy#100}";
    // Both errors were reported in a message box titled with the program's name.
    auto reported = [] {
        int reports = 0;
        for (const SeenModal& seen : SeenModals()) {
            if (seen.title == "Orvane" && seen.text.find("Overflow") != std::string::npos) {
                ++reports;
            }
        }
        EXPECT_EQ(reports, 2);
    };
    RunSession({
        {"design-time popup", Add("File", "Open"), "File{Open#mnu}"},
        {"run-time popup", Add("Edit", "Copy"), before},
    });
    // The largest signed 16-bit value, so the next identifier overflows. It is set after the first
    // session because Copy must already have its ordinary identifier 100. The unchanged tree
    // afterwards shows that the failed Add left no empty "Help" popup behind.
    Menu::MenuIdCounter = 32767;
    RunSession({
        {"Add", AddAnswered({PromptOk("Help"), PromptOk("About"), DismissMessageBox()}), before},
        {"an item insertion from the menu",
         Pick("Copy", DialogChoose(kItemBefore), {PromptOk("Cut"), DismissMessageBox()}), before},
        {"the program goes on", Pick("Copy", DialogChoose(kDelete)), "File{Open#mnu}"},
    });
    reported();
}

// ---- Keyboard ---------------------------------------------------------------------------------

TEST_F(ProgramTest, KeyboardTabEnterAndTheOptionArrows) {
    const HWND add = Button("Add Item to Menu Bar");
    const HWND dump = Button("Dump  to Debug Window");
    SetFocus(add);
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), dump);
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), add) << "Tab goes round";

    // Enter on a focused button presses it; Esc is no menu command (no dialog opens). The
    // form's window passes the focus it is given on to the control that had it, as a dialog
    // does, so Enter never reaches the window itself.
    AnswerNextModal(PromptCancel());
    PressKey(VK_RETURN);
    EXPECT_TRUE(AllAnswered()) << "Enter pressed the focused button";
    Add("File", "Open")();
    SetFocus(dump);
    SetFocus(Main().hWnd());
    EXPECT_EQ(GetFocus(), dump) << "the focus goes back to the control that had it";
    PressKey(VK_ESCAPE);
    // One prompt from Enter, cancelled, and two from the Add. A dialog opened by Esc would make it
    // four.
    EXPECT_EQ(SeenModals().size(), 3u) << "the prompts only";

    // In the dialog, the arrows move the selection through the option group in tab order, and
    // Enter on "Ok" closes it with the option chosen by keyboard.
    AnswerNextModal([](HWND dialog) {
        const HWND continueOption = FindChild(dialog, "Button", kContinue);
        EXPECT_EQ(GetFocus(), continueOption);
        PressKey(VK_UP);  // tab order: "Insert Item Before" (1) comes before "Continue" (2)
        EXPECT_EQ(GetFocus(), FindChild(dialog, "Button", kItemBefore));
        EXPECT_EQ(SendMessageA(GetFocus(), BM_GETCHECK, 0, 0), BST_CHECKED);
        // Tab leaves the option group as a whole instead of going to the next option, so it lands
        // on "Ok".
        PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), FindChild(dialog, "Button", "Ok"));
        PressKey(VK_RETURN);
    });
    // Queued after the dialog's answer because the prompt comes once the dialog has closed with
    // "Insert Item Before" chosen.
    AnswerNextModal(PromptOk("Before"));
    PostMessageA(Main().hWnd(), WM_COMMAND, static_cast<WPARAM>(Main().mnuMenuItem.CommandId()), 0);
    Settle();
    EXPECT_TRUE(AllAnswered());
    // Before takes 100: neither the cancelled prompt nor the design-time item used an identifier.
    EXPECT_EQ(Tree(), "File{Before#100, Open#mnu}");
}

// Keys as the window system's menu takes them from the queue.
void PostKey(HWND hWnd, UINT down, UINT up, WPARAM key, LPARAM flags = 0) {
    PostMessageA(hWnd, down, key, 1 | flags);
    if (up != 0) {
        PostMessageA(hWnd, up, key, static_cast<LPARAM>(0xC0000001u) | flags);
    }
}

TEST_F(ProgramTest, AltTheArrowsAndTheMnemonicsPickMenuItemsFromTheKeyboard) {
    Add("File", "Open")();
    // The ampersands give this menu and its item the mnemonics T and O. They stay in the caption,
    // so the dialog's title is expected to be "&Options".
    Add("&Tools", "&Options")();
    struct Case {
        const char* what;
        std::function<void(HWND)> keys;
        const char* clicked;
    };
    const Case cases[] = {
        {"Alt, Down, Enter: the first item of the first menu",
         [](HWND focus) {
             PostKey(focus, WM_SYSKEYDOWN, WM_SYSKEYUP, VK_MENU, 0x20000000);
             PostKey(focus, WM_KEYDOWN, WM_KEYUP, VK_DOWN);
             PostKey(focus, WM_KEYDOWN, WM_KEYUP, VK_RETURN);
         },
         "Open"},
        {"Alt, Right, Down, Enter: the first item of the next menu",
         [](HWND focus) {
             PostKey(focus, WM_SYSKEYDOWN, WM_SYSKEYUP, VK_MENU, 0x20000000);
             PostKey(focus, WM_KEYDOWN, WM_KEYUP, VK_RIGHT);
             PostKey(focus, WM_KEYDOWN, WM_KEYUP, VK_DOWN);
             PostKey(focus, WM_KEYDOWN, WM_KEYUP, VK_RETURN);
         },
         "&Options"},
        {"Alt+T, then O: the menus' mnemonics",
         [](HWND) {
             // The key and its character are posted as separate messages, because the menu picks a
             // mnemonic by the character.
             PostKey(Main().hWnd(), WM_SYSKEYDOWN, 0, 'T', 0x20000000);
             PostKey(Main().hWnd(), WM_SYSCHAR, 0, 't', 0x20000000);
             PostKey(Main().hWnd(), WM_KEYDOWN, 0, 'O');
             PostKey(Main().hWnd(), WM_CHAR, 0, 'o');
         },
         "&Options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the prompts of the two Adds and the dialog of the case before, so that the count
        // of one below belongs to this case.
        ClearSeenModals();
        // "Continue." leaves the menus as they are, so each case finds the same two.
        AnswerNextModal(DialogChoose(kContinue));
        SetFocus(Button("Add Item to Menu Bar"));
        c.keys(GetFocus());
        Settle();
        EXPECT_TRUE(AllAnswered()) << "the keyboard picked no item";
        // After a case that picked no item, its answer is still queued and would be taken by the
        // next case's dialog.
        DiscardUnusedAnswers();
        ASSERT_EQ(SeenModals().size(), 1u);
        EXPECT_EQ(SeenModals()[0].title, c.clicked);
    }
}

// ---- Dump -------------------------------------------------------------------------------------

TEST_F(ProgramTest, DumpWritesTheHeadingAndOneRowPerEntry) {
    Add("File", "Open")();
    Add("Edit", "Copy")();
    const std::string trace = TestSupport::DebugOutputOf([] { Press("Dump  to Debug Window"); });
    // With debug output disabled the button writes nothing at all, and that is what is checked
    // instead of the rows.
    if (!Forms::Debug::Enabled) {
        EXPECT_EQ(trace, "");
        return;
    }
    // The dump begins with an empty line, which separates it from earlier debug output.
    std::vector<std::string> expected = {
        "",
        "Menu Caption              Menu Handle  Menu ID  Position",
        "------------              -----------  -------  --------",
    };
    for (const std::string& row : TestSupport::FileOpenEditCopyRows()) {
        expected.push_back(row);
    }
    EXPECT_EQ(Lines(trace), expected);
}

// ---- The session every system plays ------------------------------------------------------

Answers Prompts(const TestSupport::SessionStep& step) {
    Answers prompts;
    for (const std::string& answer : step.answers) {
        // An empty answer in the script stands for Cancel: the answers "File" and "" become an OK
        // with "File" and then a cancelled prompt.
        prompts.push_back(answer.empty() ? PromptCancel() : PromptOk(answer));
    }
    return prompts;
}

TEST_F(ProgramTest, TheScriptedSessionEndsWithTheSharedDump) {
    TestSupport::SessionPlayer player;
    // Each callback builds an act from the script's step and runs it at once, by the second pair
    // of parentheses. The player thus drives the same buttons and menu commands as the sessions
    // above.
    player.add = [](const TestSupport::SessionStep& step) { AddAnswered(Prompts(step))(); };
    player.pick = [](const TestSupport::SessionStep& step) {
        Pick(step.item, DialogChoose(step.option), Prompts(step))();
    };
    player.dump = [] { Press("Dump  to Debug Window"); };
    TestSupport::PlayScriptedSession(player, ORVANE_SESSION_DUMP);
}

// ---- The window hook on its own ---------------------------------------------------------------

using TestSupport::g_recording;
using TestSupport::Recorder;

TEST(WindowHook, EveryMessageGoesOnUnchangedAndOnlyMenuCommandsOpenTheDialog) {
    TestSupport::HostForm host;
    host.Load();
    const HWND hWnd = host.hWnd();
    // Recorder is put in before the hook, so a message passes from Menu::WindowProc to Recorder,
    // which notes what the hook handed on. The runtime's procedure is kept to be put back at the
    // end.
    const LONG_PTR runtimeProc =
        SetWindowLongA(hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Recorder));
    TestSupport::GiveLettersMenuBar(hWnd);
    Menu::HookWindow(host);
    EXPECT_EQ(Menu::PreviousWindowProc, reinterpret_cast<LONG_PTR>(&Recorder));

    // Switched on only now, so that the messages caused by setting up the window and its menu are
    // not recorded.
    g_recording = true;
    for (const TestSupport::HookCase& c : TestSupport::HookCases()) {
        SCOPED_TRACE(c.what);
        ClearSeenModals();
        // An answer is queued for every case, also where no dialog is expected. Whether it is used
        // tells if the dialog opened: in the other cases exactly one answer must be left to
        // discard.
        AnswerNextModal(DialogChoose(""));
        TestSupport::SendAndExpectPassedOn(hWnd, c.message);
        if (c.dialogTitle) {
            EXPECT_TRUE(AllAnswered());
            ASSERT_EQ(SeenModals().size(), 1u);
            EXPECT_EQ(SeenModals()[0].title, c.dialogTitle);
        } else {
            EXPECT_EQ(DiscardUnusedAnswers(), 1) << "no dialog";
        }
    }
    g_recording = false;

    // Undone in the reverse order: the hook gives the window back to Recorder, then the runtime's
    // procedure returns, and only then is the form unloaded, with its own procedure in place.
    Menu::UnhookWindow(host);
    EXPECT_EQ(GetWindowLongPtrA(hWnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Recorder));
    SetWindowLongA(hWnd, GWL_WNDPROC, runtimeProc);
    host.Unload();
    Settle();
}

// ---- The end ----------------------------------------------------------------------------------

// A run of the program as the test watches it: the main window, the end the timer brings it to,
// and the window's procedure at its very end (WM_NCDESTROY, after every WM_DESTROY).
struct EndWatch : TestSupport::ProgramEnd {
    // Null until EndTheProgram sets it, so WatchEnd ignores the windows destroyed before that.
    HWND watched = nullptr;
    // What brings the program to its end. Left empty, no timer is set and the program has to end
    // by itself.
    std::function<void(HWND)> end;
};
// The hook and timer procedures have no parameter for the test's own data, so they reach the
// current run through this pointer. It is null outside RunUntilItEnds.
EndWatch* g_end = nullptr;

LRESULT CALLBACK WatchEnd(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && g_end && sent->hwnd == g_end->watched &&
        sent->message == WM_NCDESTROY) {
        // The hook is called before the window's own procedure gets the message, so the handle can
        // still be asked for its procedure. After the run it would be too late, as the window is
        // gone.
        g_end->procAtEnd = GetWindowLongPtrA(sent->hwnd, GWLP_WNDPROC);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK EndTheProgram(HWND, UINT, UINT_PTR timer, DWORD) {
    // A timer set with SetTimer repeats, so it is stopped first; otherwise it could fire again
    // while the program is ending.
    KillTimer(nullptr, timer);
    g_end->watched = Main().hWnd();
    // Read before end is called, because end may destroy the window before it returns.
    g_end->hookedWhileRunning = GetWindowLongPtrA(g_end->watched, GWLP_WNDPROC) ==
                                reinterpret_cast<LONG_PTR>(&Menu::WindowProc);
    g_end->end(g_end->watched);
}

// Keeps a program that does not end from hanging the test run: after ten seconds the loop is told
// to quit with 1, and byFailsafe lets the test tell this from a proper end.
void CALLBACK Failsafe(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    g_end->byFailsafe = true;
    PostQuitMessage(1);
}

// Runs the program with the arguments until it ends, end(main window) called from a timer once
// it runs.
int RunUntilItEnds(EndWatch& watch, std::vector<std::string> arguments) {
    // Set before the hook and the timers, whose procedures use it.
    g_end = &watch;
    const HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, &WatchEnd, nullptr, GetCurrentThreadId());
    // The timer is delivered by the message loop, so it fires only once the program is running its
    // loop, although it is set beforehand.
    const UINT_PTR endTimer = watch.end ? SetTimer(nullptr, 0, 50, &EndTheProgram) : 0;
    const UINT_PTR failsafe = SetTimer(nullptr, 0, 10000, &Failsafe);
    // The program's name comes first, as in a real argv. It is inserted before the pointers are
    // taken, since the insertion may move the strings.
    arguments.insert(arguments.begin(), "orvane");
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // The count leaves out the closing null: for "--quit-after-first-frame" it is 2, while argv
    // has three entries.
    const int exitCode = Forms::RunProgram(static_cast<int>(arguments.size()), argv.data(),
                                           []() -> Forms::Form& { return Main(); });
    KillTimer(nullptr, failsafe);
    if (endTimer) {
        // Needed when the program ended before the timer fired. If EndTheProgram has already
        // stopped it, this call merely fails.
        KillTimer(nullptr, endTimer);
    }
    UnhookWindowsHookEx(hook);
    g_end = nullptr;
    // Lets messages still in the queue be handled here, so they do not reach the next test.
    Settle();
    return exitCode;
}

// Closed by its close box, or its window destroyed by someone else: either way the Unload event
// unhooks the window and the program ends with 0.
TEST(ProgramEnd, TheMainWindowGoingUnhooksItAndEndsTheProgram) {
    // The first case asks the window to close through a posted message; the second destroys it
    // directly, with no close request before it. Both must lead to the same end.
    const TestSupport::MainWindowEnd cases[] = {
        {"the close box, as the window system sends it",
         [](HWND hWnd) { PostMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"the window destroyed from outside", [](HWND hWnd) { DestroyWindow(hWnd); }},
    };
    for (const TestSupport::MainWindowEnd& c : cases) {
        SCOPED_TRACE(c.what);
        EndWatch watch;
        watch.end = c.end;
        watch.exitCode = RunUntilItEnds(watch, {});
        TestSupport::ExpectEndedByTheMainWindowGoing(watch);
        EXPECT_FALSE(IsWindow(watch.watched));
        // Unhooking gives the window its procedure back but leaves the remembered value as it was.
        EXPECT_EQ(Menu::PreviousWindowProc,
                  reinterpret_cast<LONG_PTR>(&Forms::Form::RuntimeWindowProc));
    }
}

// The message loop's WM_QUIT: the startup window is on screen and painted, controls included.
bool g_paintedAtQuit = false;

LRESULT CALLBACK WatchQuit(int code, WPARAM wParam, LPARAM lParam) {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    // A message may be looked at without being taken from the queue, and the hook is called then
    // too; PM_REMOVE limits the check to the moment the loop takes WM_QUIT.
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_QUIT) {
        const HWND main = MainWindow();
        const HWND button = Button("Add Item to Menu Bar");
        // GetUpdateRect gives zero when nothing waits to be painted. The button is asked
        // separately, as a child window has an update region of its own.
        g_paintedAtQuit = main && IsWindowVisible(main) && !GetUpdateRect(main, nullptr, FALSE) &&
                          button && !GetUpdateRect(button, nullptr, FALSE);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(ProgramEnd, QuitAfterFirstFrameEndsWithZeroOnceTheWindowIsPainted) {
    // The windows are gone when RunProgram returns, so their painting has to be observed from a
    // hook during the run. The flag starts as false, so a WM_QUIT that was never seen fails the
    // test as well.
    const HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, &WatchQuit, nullptr, GetCurrentThreadId());
    EndWatch watch;
    // No end is given, so only the argument, or else the failsafe, can stop the loop.
    EXPECT_EQ(RunUntilItEnds(watch, {"--quit-after-first-frame"}), 0);
    UnhookWindowsHookEx(hook);
    EXPECT_FALSE(watch.byFailsafe) << "ended by the program, not by the failsafe";
    EXPECT_TRUE(g_paintedAtQuit);
    EXPECT_FALSE(Main().IsLoaded()) << "the forms still loaded go with the loop";
    EXPECT_EQ(Forms::LoadedFormCount(), 0);
}

}  // namespace
