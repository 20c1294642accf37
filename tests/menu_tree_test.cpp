// The menu engine's tree operations against the real window and menu service: the caption of a
// command, the searches, the removal with its cascade, the walk and its debug trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/forms_runtime/debug_output.h"
#include "platform/window_system.h"
#include "tests/support/lines.h"
#include "tests/support/menu_builder.h"
#include "tests/support/menu_tree_text.h"
#include "tests/support/test_handles.h"

namespace {

using TestSupport::Item;
using TestSupport::MenuTreeText;
using TestSupport::Popup;
using TestSupport::SubMenuAt;

// A window with no menu bar yet; tests give it one with SetMenu. Destroying the window destroys
// its menu bar and every popup still attached.
class MenuTreeTest : public ::testing::Test {
  protected:
    void SetUp() override { hWnd = TestSupport::CreatePlainWindow(); }
    // This reaches the menus still hanging from the window. Popups that a test detaches or never
    // attaches lie outside it, so those tests call DestroyMenu on them themselves.
    void TearDown() override { DestroyWindow(hWnd); }

    // After SetMenu the bar belongs to the window, so callers may use the returned handle for
    // lookups but must not destroy it.
    HMENU AttachBar(const std::vector<TestSupport::Entry>& entries) {
        const HMENU hBar = TestSupport::BuildBar(entries);
        SetMenu(hWnd, hBar);
        return hBar;
    }

    HWND hWnd;
};

// Handles that no menu ever had: the outputs of a search start as these and must stay so when
// the search writes nothing.
const HMENU kUntouchedMenu = TestSupport::MenuHandleFromNumber(0x7ABC);
// Positions count from 0, so a negative start value cannot pass for a real result. It also differs
// from -1, the identifier that popup entries report.
constexpr int32_t kUntouchedPosition = -77;

// A path of positions from the menu bar to a menu of the tree ({} is the bar itself).
using Path = std::vector<int>;

// ---- GetMenuCaption --------------------------------------------------------------------------

TEST_F(MenuTreeTest, GetMenuCaptionReadsAnyItemByItsIdentifier) {
    // The text is longer than the 255 characters a lookup returns, so the case for identifier 103
    // shows the cut: 300 go in and 255 come out.
    const std::string longCaption(300, 'x');
    AttachBar({Popup("File", {Item("Open", 100), Popup("Recent", {Item("Deep", 101)})}),
               Item("Top", 102), Popup("Long", {Item(longCaption, 103)})});

    struct Case {
        int32_t nID;
        std::string expected;
    };
    const Case cases[] = {
        {100, "Open"},
        {101, "Deep"},                 // inside a nested popup
        {102, "Top"},                  // on the bar itself
        {103, std::string(255, 'x')},  // only 255 characters come back
        {999, ""},                     // nowhere in the tree
        {-1, ""},                      // popup entries are not commands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nID);
        EXPECT_EQ(Menu::GetMenuCaption(hWnd, c.nID), c.expected);
    }
}

TEST_F(MenuTreeTest, GetMenuCaptionOfAWindowWithoutMenuBarIsEmpty) {
    // A window without a bar and a null window handle both give the empty string, the same answer
    // as for an unknown identifier. A caller cannot tell these situations apart by the result.
    EXPECT_EQ(Menu::GetMenuCaption(hWnd, 100), "");
    EXPECT_EQ(Menu::GetMenuCaption(HWND{}, 100), "");
}

// ---- FindMenuItem ----------------------------------------------------------------------------

TEST_F(MenuTreeTest, FindMenuItemReportsTheMenuThatHoldsTheFirstMatchInPreOrder) {
    // Identifier 105 stands twice: deep inside the popup at 0, and in the popup at 1.
    const HMENU hBar =
        AttachBar({Popup("P0", {Item("a", 100), Popup("P00", {Item("b", 101), Item("dup", 105)})}),
                   Popup("P1", {Item("c", 102), Item("d", 103), Item("e", 104), Item("dup", 105)}),
                   Item("f", 106)});

    struct Case {
        const char* what;
        int32_t nID;
        Path foundMenu;
        int32_t foundPosition;
    };
    // Pre-order visits P0, a, P00, b and then the dup inside P00, so 105 is answered with path {0,
    // 1}, position 1, before the dup at position 3 of P1 is reached. Popup entries carry -1 as
    // their identifier, so a search for -1 stops at P0, position 0 of the bar.
    const Case cases[] = {
        {"position 2 of the popup at 1", 104, {1}, 2}, {"in a nested popup", 101, {0, 1}, 0},
        {"first in pre-order wins", 105, {0, 1}, 1},   {"on the bar", 106, {}, 2},
        {"-1 finds the first popup entry", -1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both outputs are reset for each case, so a value left by the case before cannot satisfy
        // the checks of the next one.
        HMENU hFound = kUntouchedMenu;
        int32_t nFound = kUntouchedPosition;
        EXPECT_EQ(Menu::FindMenuItem(hBar, c.nID, hFound, nFound), Forms::True)
            << MenuTreeText(hBar);
        EXPECT_EQ(hFound, SubMenuAt(hBar, c.foundMenu));
        EXPECT_EQ(nFound, c.foundPosition);
    }
}

TEST_F(MenuTreeTest, FindMenuItemThatFindsNothingLeavesItsOutputsAlone) {
    const HMENU hBar = AttachBar({Popup("P", {Item("a", 100)}), Item("b", 101)});
    // This popup is never attached to the window, so the test has to destroy it at its end.
    const HMENU hEmpty = CreatePopupMenu();

    struct Case {
        const char* what;
        HMENU hMenu;
        int32_t nID;
    };
    // The first two cases search valid menus in vain, the last two start from a handle that is no
    // menu. All four must end the same way: a result of False and no write to the outputs.
    const Case cases[] = {
        {"identifier nowhere in the tree", hBar, 999},
        {"empty menu", hEmpty, 100},
        {"invalid handle", TestSupport::StaleMenuHandle(), 100},
        {"no menu", HMENU{}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HMENU hFound = kUntouchedMenu;
        int32_t nFound = kUntouchedPosition;
        EXPECT_EQ(Menu::FindMenuItem(c.hMenu, c.nID, hFound, nFound), Forms::False);
        EXPECT_EQ(hFound, kUntouchedMenu);
        EXPECT_EQ(nFound, kUntouchedPosition);
    }
    DestroyMenu(hEmpty);
}

// ---- FindParentMenu --------------------------------------------------------------------------

TEST_F(MenuTreeTest, FindParentMenuFindsTheEntryAPopupHangsFrom) {
    // R hangs at position 3 of Q, which hangs at position 2 of P.
    const HMENU hBar = AttachBar({Item("x", 1),
                                  Popup("P", {Item("a", 2), Item("b", 3),
                                              Popup("Q", {Item("c", 4), Item("d", 5), Item("e", 6),
                                                          Popup("R", {Item("f", 7)})})}),
                                  Popup("S", {Item("g", 8)})});
    // The handles are read from the live tree by position: P is entry 1 of the bar, Q entry 2 of
    // P, R entry 3 of Q, and S entry 2 of the bar.
    const HMENU hP = SubMenuAt(hBar, {1});
    const HMENU hQ = SubMenuAt(hBar, {1, 2});
    const HMENU hR = SubMenuAt(hBar, {1, 2, 3});
    const HMENU hS = SubMenuAt(hBar, {2});

    struct Case {
        const char* what;
        HMENU hStart;
        HMENU hPopup;
        HMENU parent;
        int32_t parentPosition;
    };
    // To reach S the search first passes through P, Q and R, so it must report position 2 on the
    // bar and not a position from a deeper level. A start at P gives the same answer for R as a
    // start at the bar, because the result names the direct holder.
    const Case cases[] = {
        {"nested two levels down", hBar, hR, hQ, 3},
        {"on the bar", hBar, hP, hBar, 1},
        {"after a deeper popup", hBar, hS, hBar, 2},
        {"searched from a popup", hP, hR, hQ, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HMENU hParent = kUntouchedMenu;
        int32_t nParent = kUntouchedPosition;
        // Success is the exact value -1, so an implementation that returned 1 for a hit would fail
        // here.
        EXPECT_EQ(Menu::FindParentMenu(c.hStart, c.hPopup, hParent, nParent), -1)
            << MenuTreeText(hBar);
        EXPECT_EQ(hParent, c.parent);
        EXPECT_EQ(nParent, c.parentPosition);
    }
}

TEST_F(MenuTreeTest, FindParentMenuOfAMenuThatHangsNowhereInTheTreeIsZero) {
    const HMENU hBar = AttachBar({Popup("P", {Item("a", 1), Popup("Q", {Item("b", 2)})})});
    // The popup is valid and holds an item, but no entry of the bar's tree opens it. That
    // separates "not in this tree" from "not a menu".
    const HMENU hDetached = CreatePopupMenu();
    AppendMenuA(hDetached, MF_STRING, 3, "c");

    struct Case {
        const char* what;
        HMENU hStart;
        HMENU hPopup;
    };
    // The search looks at entries below the start, so a menu is not its own parent, and a start at
    // Q cannot find P above it. In the last case the popup is valid and the start is not.
    const Case cases[] = {
        {"the bar from the bar", hBar, hBar},
        {"a popup from itself", SubMenuAt(hBar, {0}), SubMenuAt(hBar, {0})},
        {"a popup above the start", SubMenuAt(hBar, {0, 1}), SubMenuAt(hBar, {0})},
        {"a detached popup", hBar, hDetached},
        {"invalid start", TestSupport::StaleMenuHandle(), SubMenuAt(hBar, {0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HMENU hParent = kUntouchedMenu;
        int32_t nParent = kUntouchedPosition;
        EXPECT_EQ(Menu::FindParentMenu(c.hStart, c.hPopup, hParent, nParent), 0);
        EXPECT_EQ(hParent, kUntouchedMenu);
        EXPECT_EQ(nParent, kUntouchedPosition);
    }
    DestroyMenu(hDetached);
}

// ---- DeleteMenuItem --------------------------------------------------------------------------

TEST_F(MenuTreeTest, DeleteMenuItemRemovesTheEntryAndEveryPopupItEmptiesUpward) {
    struct Case {
        const char* what;
        std::vector<TestSupport::Entry> tree;
        Path menu;  // the menu holding the entry, from the bar
        int32_t position;
        std::string expected;
    };
    // In the case of several levels, removing b empties S, so its entry leaves R. That empties R,
    // then Q, whose entry at position 1 of P goes too. P still holds a, so the cascade stops there
    // with "x=9 P{a=1}". In the chain up to the bar, P goes from position 1 and C moves from 2 to
    // 1.
    const Case cases[] = {
        {"one of several items: later ones move up, no cascade",
         {Popup("P", {Item("a", 1), Item("b", 2), Item("c", 3)})},
         {0},
         0,
         "P{b=2 c=3}"},
        {"the last position of a popup",
         {Popup("P", {Item("a", 1), Item("b", 2)})},
         {0},
         1,
         "P{a=1}"},
        {"one level: the nested popup goes, the outer keeps its others",
         {Popup("P", {Item("a", 1), Popup("Q", {Item("b", 2)}), Item("c", 3)})},
         {0, 1},
         0,
         "P{a=1 c=3}"},
        {"several levels up to a menu that keeps other entries",
         {Item("x", 9),
          Popup("P", {Item("a", 1), Popup("Q", {Popup("R", {Popup("S", {Item("b", 2)})})})})},
         {1, 1, 0, 0},
         0,
         "x=9 P{a=1}"},
        {"the last popup on the bar leaves an empty bar", {Popup("P", {Item("a", 1)})}, {0}, 0, ""},
        {"a chain up to the bar: later popups on the bar move up",
         {Popup("A", {Item("x", 1)}), Popup("P", {Popup("Q", {Item("b", 2)})}),
          Popup("C", {Item("y", 3)})},
         {1, 0},
         0,
         "A{x=1} C{y=3}"},
        {"the bar's only plain item: the bar hangs from nothing", {Item("t", 1)}, {}, 0, ""},
        {"a popup entry itself", {Popup("P", {Item("a", 1)}), Item("b", 2)}, {}, 0, "b=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HMENU hBar = AttachBar(c.tree);
        // The text is taken before the removal because the call changes the tree in place. A
        // failure message can then show both states.
        const std::string before = MenuTreeText(hBar);
        Menu::DeleteMenuItem(hBar, SubMenuAt(hBar, c.menu), c.position);
        EXPECT_EQ(MenuTreeText(hBar), c.expected) << "before: " << before;
    }
}

TEST_F(MenuTreeTest, DeleteMenuItemCascadeStopsAtTheTopMenuItWasGiven) {
    // With P as the top menu, P's own entry on the bar is out of reach: P is left empty.
    const HMENU hBar = AttachBar({Popup("P", {Popup("Q", {Item("b", 2)})}), Item("c", 3)});
    const HMENU hP = SubMenuAt(hBar, {0});
    // Removing b empties Q, so Q's entry leaves P. P is then empty as well, but it is the top menu
    // of this call, so its entry on the bar stays and shows as "P{}".
    Menu::DeleteMenuItem(hP, SubMenuAt(hBar, {0, 0}), 0);
    EXPECT_EQ(MenuTreeText(hBar), "P{} c=3");
}

TEST_F(MenuTreeTest, DeleteMenuItemDetachesPopupsAndDestroysNothing) {
    const HMENU hBar =
        AttachBar({Popup("P", {Popup("Q", {Item("b", 2)}), Item("c", 3)}),
                   Popup("Keep", {Popup("Whole", {Item("d", 4), Item("e", 5)}), Item("k", 6)})});
    // Both handles must be saved before the removals, since afterwards no path from the bar leads
    // to these popups.
    const HMENU hQ = SubMenuAt(hBar, {0, 0});
    const HMENU hWhole = SubMenuAt(hBar, {1, 0});

    Menu::DeleteMenuItem(hBar, hQ, 0);                    // the cascade takes Q's entry out of P
    // Position 0 of Keep is the entry Whole. It leaves together with its popup, and k keeps Keep
    // from becoming empty, so there is no cascade.
    Menu::DeleteMenuItem(hBar, SubMenuAt(hBar, {1}), 0);  // a popup entry with its popup

    EXPECT_EQ(MenuTreeText(hBar), "P{c=3} Keep{k=6}");
    // Q was emptied by the first removal and Whole was taken out in one piece, yet both handles
    // must still be valid menus, and Whole must still hold d and e.
    EXPECT_TRUE(IsMenu(hQ));
    EXPECT_EQ(GetMenuItemCount(hQ), 0);
    EXPECT_TRUE(IsMenu(hWhole));
    EXPECT_EQ(MenuTreeText(hWhole), "d=4 e=5");
    // Detached popups are no longer reached when the window is destroyed, so the test frees them.
    DestroyMenu(hQ);
    DestroyMenu(hWhole);
}

// ---- A popup chain 1,000 levels deep ---------------------------------------------------------

TEST_F(MenuTreeTest, AChainThousandLevelsDeepIsSearchedDumpedAndDeleted) {
    constexpr int kDepth = 1000;
    const HMENU hBar = AttachBar({Item("keep", 1)});
    std::vector<HMENU> chain;
    // The holder moves down one level per turn: C0 goes on the bar at position 1, after keep, and
    // each later popup becomes the sole entry of the one before. So chain[0] holds C1, and
    // chain[999] ends up holding the leaf.
    HMENU hHolder = hBar;
    for (int level = 0; level < kDepth; ++level) {
        const HMENU hPopup = CreatePopupMenu();
        AppendMenuA(hHolder, MF_POPUP, PopupItemId(hPopup), ("C" + std::to_string(level)).c_str());
        chain.push_back(hPopup);
        hHolder = hPopup;
    }
    AppendMenuA(chain.back(), MF_STRING, 100, "leaf");

    EXPECT_EQ(Menu::GetMenuCaption(hWnd, 100), "leaf");

    HMENU hFound{};
    int32_t nFound = -1;
    // ASSERT stops the test here because the outputs mean nothing when the search has failed.
    ASSERT_EQ(Menu::FindMenuItem(hBar, 100, hFound, nFound), Forms::True);
    EXPECT_EQ(hFound, chain.back());
    EXPECT_EQ(nFound, 0);

    HMENU hParent{};
    int32_t nParent = -1;
    ASSERT_EQ(Menu::FindParentMenu(hBar, chain.back(), hParent, nParent), -1);
    // The last popup is chain[999], and its entry is the single one in chain[998], which is kDepth
    // - 2, at position 0.
    EXPECT_EQ(hParent, chain[kDepth - 2]);
    EXPECT_EQ(nParent, 0);

    std::ostringstream sink;
    std::ostream* previous = Forms::Debug::SetSink(&sink);
    Menu::DumpMenu(hBar);
    // The old sink must be put back before the local stream goes out of scope, or later debug
    // output would go to a destroyed object.
    Forms::Debug::SetSink(previous);
    if constexpr (Forms::Debug::Enabled) {
        const std::string text = sink.str();
        // One row for keep, 1000 for the chain and one for the leaf make 1002 line ends. DumpMenu
        // writes no heading, so nothing is added for it.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kDepth + 2);  // keep, chain, leaf
        EXPECT_NE(text.find(Menu::FormatTraceRow("leaf", chain.back(), 100, 0)), std::string::npos);
    } else {
        EXPECT_EQ(sink.str(), "");
    }

    // Removing the leaf empties chain[999], whose entry then leaves chain[998], and so on up to C0
    // on the bar. The bar still holds keep, so it is where the cascade ends.
    Menu::DeleteMenuItem(hBar, chain.back(), 0);
    EXPECT_EQ(MenuTreeText(hBar), "keep=1");
    for (const HMENU hPopup : chain) {
        EXPECT_EQ(GetMenuItemCount(hPopup), 0);  // detached, still valid, emptied one by one
    }
    // The popups no longer hang from one another, so destroying one does not take the next with
    // it, and each handle has to be destroyed once.
    for (const HMENU hPopup : chain) {
        DestroyMenu(hPopup);
    }
}

// ---- DumpMenu and the debug trace -------------------------------------------------------------

class DebugTraceTest : public MenuTreeTest {
  protected:
    void SetUp() override {
        // The base fixture creates the window first, then the output is redirected. TearDown
        // undoes the two steps in reverse order.
        MenuTreeTest::SetUp();
        previousSink = Forms::Debug::SetSink(&sink);
    }
    void TearDown() override {
        // The stream is a member of this fixture, so the former sink must be back in place before
        // the fixture is destroyed.
        Forms::Debug::SetSink(previousSink);
        MenuTreeTest::TearDown();
    }

    std::vector<std::string> Lines() const { return TestSupport::Lines(sink.str()); }

    std::ostringstream sink;
    std::ostream* previousSink = nullptr;
};

TEST(DebugTraceLayout, RowsLineUpUnderTheHeadings) {
    // A row is the caption padded to 24 columns, then the handle right-aligned in 13, the
    // identifier in 9 and the position in 10, which ends each number under the end of its heading.
    // A caption of 30 characters is not cut but shifts the numbers 6 columns right. The handle
    // 0x80000001 is shown as a signed number, -2147483647.
    struct Case {
        const char* what;
        std::string caption;
        HMENU hMenu;
        int32_t nID;
        int32_t nPosition;
        std::string expected;
    };
    // Heading for reference:
    // "Menu Caption              Menu Handle  Menu ID  Position"
    const Case cases[] = {
        {"plain item", "Item_01", TestSupport::MenuHandleFromNumber(65538), 100, 0,
         "Item_01                         65538      100         0"},
        {"popup entry", "Submenu_32767", TestSupport::MenuHandleFromNumber(65537), -1, 12,
         "Submenu_32767                   65537       -1        12"},
        {"handle as 32-bit signed", "x", TestSupport::MenuHandleFromNumber(0x80000001u), 32767, 3,
         "x                         -2147483647    32767         3"},
        {"empty caption", "", TestSupport::MenuHandleFromNumber(65536), 101, 1,
         "                                65536      101         1"},
        {"non-ASCII caption padded by characters", "Größe",
         TestSupport::MenuHandleFromNumber(65538), 102, 2,
         "Größe                           65538      102         2"},
        {"long caption pushes its row right", std::string(30, 'c'),
         TestSupport::MenuHandleFromNumber(65538), 103, 4,
         std::string(30, 'c') + "        65538      103         4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Menu::FormatTraceRow(c.caption, c.hMenu, c.nID, c.nPosition), c.expected);
    }
}

// The caption column of a row whose caption begins with '<' and ends with '>': the numbers after
// it hold neither.
std::string TracedCaption(const std::string& row) {
    // The last '>' is the closing mark, even when the byte under test is itself '>', as in "<>>".
    // A search for the first one would cut that caption short. Cutting here also drops the padding
    // and the numbers.
    return row.substr(0, row.rfind('>') + 1);
}

// Reads the trace's escapes back: \\ \n \r \t \xHH (a byte) and \uHHHH (a character, in UTF-8).
std::string Unescape(const std::string& traced) {
    std::string text;
    for (size_t i = 0; i < traced.size(); ++i) {
        // Ordinary characters are copied as they are, and so is a backslash at the very end, where
        // no escape letter follows.
        if (traced[i] != '\\' || i + 1 == traced.size()) {
            text += traced[i];
            continue;
        }
        const char kind = traced[++i];
        if (kind == 'x' || kind == 'u') {
            const size_t digits = kind == 'x' ? 2 : 4;
            const auto value =
                static_cast<uint32_t>(std::stoul(traced.substr(i + 1, digits), nullptr, 16));
            // This skips the digits just read. The loop's own increment then moves past the last
            // of them.
            i += digits;
            if (kind == 'x' || value < 0x80) {
                text += static_cast<char>(value);
            } else {
                // Two bytes are enough for the C1 range: 0x9B gives 0xC0 | 2 = 0xC2 and 0x80 |
                // 0x1B = 0x9B, the pair C2 9B.
                text += static_cast<char>(0xC0 | (value >> 6));
                text += static_cast<char>(0x80 | (value & 0x3F));
            }
        } else {
            // Any other letter stands for itself, which is how a doubled backslash becomes a
            // single one.
            text += kind == 'n' ? '\n' : kind == 'r' ? '\r' : kind == 't' ? '\t' : kind;
        }
    }
    return text;
}

// Nothing in the row can act on a terminal: no C0 control, no DEL, no C1 character.
bool HoldsNoControl(const std::string& row) {
    for (size_t i = 0; i < row.size(); ++i) {
        // The cast matters where char is signed: without it, bytes from 0x80 up would be negative
        // and count as below 0x20. The limit 0xA0 for the byte after C2 lets the no-break space C2
        // A0 through.
        const auto c = static_cast<unsigned char>(row[i]);
        if (c < 0x20 || c == 0x7F ||
            (c == 0xC2 && i + 1 < row.size() && static_cast<unsigned char>(row[i + 1]) < 0xA0)) {
            return false;
        }
    }
    return true;
}

TEST(DebugTraceLayout, ControlsShowAsEscapesAndABackslashAsTwo) {
    struct Case {
        const char* what;
        std::string caption;
        std::string traced;
        // The width is given by hand because it differs from the byte count: the accented letter
        // and the four-byte character take 6 bytes but count as 2 columns, so 22 spaces follow.
        int columns;  // on screen
    };
    const Case cases[] = {
        {"a backslash is doubled", R"(C:\new)", R"(C:\\new)", 7},
        {"a typed backslash-n is not a line break", R"(a\nb)", R"(a\\nb)", 5},
        {"line break, carriage return, TAB", "a\nb\rc\td", R"(a\nb\rc\td)", 10},
        {"an escape sequence", "\x1B[31mred\x1B[0m", R"(\x1B[31mred\x1B[0m)", 18},
        {"the terminal's title", "\x1B]0;owned\x07", R"(\x1B]0;owned\x07)", 16},
        {"NUL, the last C0 control and DEL", std::string("\0\x1F\x7F", 3), R"(\x00\x1F\x7F)", 12},
        {"C1 controls as characters", "\xC2\x80\xC2\x85\xC2\x9B\xC2\x9F",
         R"(\u0080\u0085\u009B\u009F)", 24},
        {"a no-break space is no control",
         "a\xC2\xA0"
         "b",
         "a\xC2\xA0"
         "b",
         3},
        {"accented and four-byte characters as they are", "\xC3\xA9\xF0\x9F\x98\x80",
         "\xC3\xA9\xF0\x9F\x98\x80", 2},
        {"a stray C1 byte",
         "\x9B"
         "2J",
         R"(\x9B2J)", 6},
        {"a character cut short", "x\xC3", R"(x\xC3)", 5},
        {"an overlong NUL", "\xC0\x80", R"(\xC0\x80)", 8},
        {"a surrogate", "\xED\xA0\x80", R"(\xED\xA0\x80)", 12},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", R"(\xF4\x90\x80\x80)", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string row =
            Menu::FormatTraceRow(c.caption, TestSupport::MenuHandleFromNumber(65538), 100, 0);
        // The padding follows the escaped text, not the raw caption. The max keeps a width above
        // 24 from giving a negative number, which would turn into a huge size_t.
        EXPECT_EQ(row, c.traced +
                           std::string(static_cast<size_t>(std::max(24 - c.columns, 0)), ' ') +
                           "        65538      100         0");
        EXPECT_TRUE(HoldsNoControl(row)) << row;
        // Reading the escapes back must give the exact caption, so two different captions cannot
        // look alike in the trace.
        EXPECT_EQ(Unescape(c.traced), c.caption) << "read back unambiguously";
    }
}

// Every byte on its own, and every two-byte character of the C1 range, between two marks.
TEST(DebugTraceLayout, NoByteReachesTheTerminalAsAControl) {
    std::vector<std::string> captions;
    captions.reserve(256 + 0x40);
    for (int byte = 0; byte < 256; ++byte) {
        // The one-character string is built by count, so byte 0 stays in the caption instead of
        // ending it. Bytes from 0x80 up stand alone between the marks and are therefore invalid
        // UTF-8.
        captions.push_back("<" + std::string(1, static_cast<char>(byte)) + ">");
    }
    // The second bytes 0x80 to 0x9F make C1 controls, and 0xA0 to 0xBF make ordinary characters.
    // Both halves must survive the round trip, which checks the border between them.
    for (int second = 0x80; second < 0xC0; ++second) {
        captions.push_back("<\xC2" + std::string(1, static_cast<char>(second)) + ">");
    }
    for (const std::string& caption : captions) {
        const std::string row =
            Menu::FormatTraceRow(caption, TestSupport::MenuHandleFromNumber(65538), 100, 0);
        EXPECT_TRUE(HoldsNoControl(row)) << row;
        EXPECT_EQ(Unescape(TracedCaption(row)), caption) << row;
    }
}

TEST_F(DebugTraceTest, HeadingIsAnEmptyLineTheHeadingsAndTheirUnderlines) {
    Menu::WriteTraceHeading();
    if constexpr (Forms::Debug::Enabled) {
        EXPECT_EQ(Lines(), (std::vector<std::string>{
                               "",
                               "Menu Caption              Menu Handle  Menu ID  Position",
                               "------------              -----------  -------  --------",
                           }));
    } else {
        EXPECT_EQ(sink.str(), "");
    }
}

TEST_F(DebugTraceTest, DumpMenuWritesOneRowPerEntryPopupRowBeforeItsBlock) {
    const std::string longCaption(300, 'L');
    const HMENU hBar = AttachBar({Popup("P", {Item("a", 100), Popup("Q", {Item("b", 101)})}),
                                  Item(longCaption, 102), Popup("R", {Item("  ", 103)})});
    const HMENU hP = SubMenuAt(hBar, {0});
    const HMENU hQ = SubMenuAt(hBar, {0, 1});
    const HMENU hR = SubMenuAt(hBar, {2});
    const std::string before = MenuTreeText(hBar);

    Menu::DumpMenu(hBar);

    // This check stands outside the build condition, since the tree must stay the same whether or
    // not the trace is written.
    EXPECT_EQ(MenuTreeText(hBar), before);  // the walk changes nothing
    if constexpr (Forms::Debug::Enabled) {
        // The handle in a row is the menu that holds the entry, not the popup it opens: P is
        // listed with hBar, its item a with hP. After the block of P and Q the walk returns to the
        // bar at position 1, where the caption of 300 characters is cut to 255.
        EXPECT_EQ(Lines(), (std::vector<std::string>{
                               Menu::FormatTraceRow("P", hBar, -1, 0),
                               Menu::FormatTraceRow("a", hP, 100, 0),
                               Menu::FormatTraceRow("Q", hP, -1, 1),
                               Menu::FormatTraceRow("b", hQ, 101, 0),
                               Menu::FormatTraceRow(std::string(255, 'L'), hBar, 102, 1),
                               Menu::FormatTraceRow("R", hBar, -1, 2),
                               Menu::FormatTraceRow("  ", hR, 103, 0),
                           }));
    } else {
        EXPECT_EQ(sink.str(), "");
    }
}

TEST_F(DebugTraceTest, DumpMenuOfAnEmptyOrInvalidMenuWritesNoRows) {
    const HMENU hBar = AttachBar({});
    Menu::DumpMenu(hBar);
    Menu::DumpMenu(TestSupport::StaleMenuHandle());
    Menu::DumpMenu(HMENU{});
    // No build condition is needed here: with no entries to list, the output is empty whether
    // debug output is on or off.
    EXPECT_EQ(sink.str(), "");
}

TEST_F(DebugTraceTest, NothingIsWrittenWhenDebugOutputIsOff) {
    if constexpr (Forms::Debug::Enabled) {
        GTEST_SKIP() << "a debugging build writes the trace";
    } else {
        // The tree has entries, so an empty sink can be put down to the build setting and not to
        // an empty menu.
        AttachBar({Popup("P", {Item("a", 100)}), Item("b", 101)});
        Menu::WriteTraceHeading();
        Menu::DumpMenu(GetMenu(hWnd));
        EXPECT_EQ(sink.str(), "");
    }
}

}  // namespace
