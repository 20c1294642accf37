// The window and menu service: conformance of the menu functions (a table of call sequences and
// the menus they leave), bad handles, UTF-8 captions, window procedures, observers, cascades on
// destruction and a 1,000-deep popup chain.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/window_service/window_service.h"
#include "platform/window_service/window_service_audit.h"
#include "tests/support/menu_tree_text.h"

namespace {

// ---- Menus written as text -------------------------------------------------------------------
// "[Open=1 Recent{a.txt=2} Quit=3]": the tests' menu tree notation in brackets, so that a menu is
// one token of a case's log. An invalid handle renders as "invalid".

using TestSupport::CaptionAt;

// A count below zero is how the service reports a bad handle, so that is the test here; an empty
// menu has count 0 and still gets its brackets.
std::string Render(HMENU menu) {
    return GetMenuItemCount(menu) < 0 ? "invalid" : "[" + TestSupport::MenuTreeText(menu) + "]";
}

// Builds menus from the same notation.
void AppendEntries(HMENU menu, const char*& at) {
    // The closing brace ends the loop but is left unread for the caller. The position is shared by
    // reference through the recursion, so for "P{X=2} B=3" the inner call stops at the brace and
    // the outer one carries on from there.
    while (*at && *at != '}') {
        if (*at == ' ') {
            ++at;
            continue;
        }
        std::string caption;
        // A caption runs up to the next '=' or '{', so it may hold blanks inside but neither of
        // those two characters. Text that ends before either of them adds no entry.
        while (*at && *at != '=' && *at != '{') {
            caption += *at++;
        }
        if (*at == '=') {
            char* end = nullptr;
            // strtol accepts a sign and leaves end at the first character after the number. For
            // "=1 P{" that is the blank, where the loop goes on.
            const long id = std::strtol(at + 1, &end, 10);
            at = end;
            AppendMenuA(menu, MF_STRING, static_cast<UINT>(id), caption.c_str());
        } else if (*at == '{') {
            ++at;
            const HMENU popup = CreatePopupMenu();
            AppendEntries(popup, at);
            // Steps over the closing brace only if there is one. At the end of the text it adds 0,
            // so an unclosed popup does not run past the terminator.
            at += *at == '}';
            // The popup is filled first and hung afterwards. MF_POPUP makes the service read the
            // identifier as a menu handle rather than as a command number.
            AppendMenuA(menu, MF_POPUP, PopupItemId(popup), caption.c_str());
        }
    }
}

// The result hangs nowhere. It lives until a test destroys it or hangs it in a menu that is
// destroyed.
HMENU Popup(const char* text) {
    const HMENU menu = CreatePopupMenu();
    AppendEntries(menu, text);
    return menu;
}

// The difference from Popup is the kind of menu made: a window takes this one through SetMenu,
// while an entry with MF_POPUP refuses it.
HMENU Bar(const char* text) {
    const HMENU menu = CreateMenu();
    AppendEntries(menu, text);
    return menu;
}

// What a case saw, one token per result, separated by blanks.
class Log {
  public:
    // Truth values and counts arrive here too, so a successful call logs as 1. The cases chain
    // calls that change a menu, as in "log << RemoveMenu(m, 1, MF_BYPOSITION) << m"; they rely on
    // C++17 evaluating the operands of << from left to right.
    Log& operator<<(long long value) { return Add(std::to_string(value)); }
    // The menu is turned into text at once, so a token shows the menu as it stood at that point of
    // the chain and later edits do not alter it.
    Log& operator<<(HMENU menu) { return Add(Render(menu)); }
    Log& operator<<(const std::string& text) { return Add(text); }
    const std::string& Text() const { return text_; }

  private:
    // The blank goes in front of each token but the first: "1" followed by "[A=1]" gives "1
    // [A=1]". Expected texts must therefore have no blank at either end.
    Log& Add(const std::string& token) {
        text_ += (text_.empty() ? "" : " ") + token;
        return *this;
    }
    std::string text_;
};

// Its answer of 0 is also what SendMessageA gives for a dead window, so tests that must tell
// whether a procedure ran use one of the others below.
LRESULT QuietProc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

// Reports without stopping the test, so the checks and the clean-up after it still run. The check
// fills in the problem text, which is printed only on failure.
void ExpectInvariants() {
    std::string problem;
    EXPECT_TRUE(CheckWindowServiceInvariants(&problem)) << problem;
}

// ---- The conformance table -------------------------------------------------------------------

struct MenuCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores only, as GoogleTest demands.
    const char* name;
    // A plain function pointer: the lambdas in the table cannot capture, and they see nothing but
    // the log.
    void (*run)(Log& log);
    // Compared with the whole log text, so both the order of the tokens and the single blanks
    // between them count.
    const char* expected;
};

// The cases share one process when run together, and menus that a case does not destroy outlive
// it. A new case must build its own menus and compare live counts with a count it took at its
// start.
const MenuCase kMenuCases[] = {
    {"EntriesReadBackByPosition",
     [](Log& log) {
         // A popup entry has no command number and answers -1 for its identifier; a plain entry
         // answers handle 0 for its submenu.
         const HMENU m = Popup("A=1 P{X=2} B=3");
         log << m << GetMenuItemCount(m) << GetMenuItemID(m, 0) << GetMenuItemID(m, 1)
             << IsMenu(GetSubMenu(m, 1)) << GetSubMenu(m, 0).value;
     },
     "[A=1 P{X=2} B=3] 3 1 -1 1 0"},
    {"PositionsOutsideTheMenuReadAsNothing",
     [](Log& log) {
         const HMENU m = Popup("A=1 P{X=2}");
         // The word put in beforehand shows that a failed read leaves the caller's buffer as it
         // was, without even a terminator.
         char buffer[8] = "keep";
         log << GetMenuItemID(m, -1) << GetMenuItemID(m, 2) << GetMenuItemID(m, 0x7FFFFFFF)
             << GetSubMenu(m, -1).value << GetSubMenu(m, 2).value
             << GetMenuStringA(m, 2, buffer, sizeof buffer, MF_BYPOSITION)
             << GetMenuStringA(m, UINT(-1), buffer, sizeof buffer, MF_BYPOSITION) << buffer;
     },
     "-1 -1 -1 0 0 0 0 keep"},
    {"InsertByPositionGoesBeforeAndAppendsAtOrPastTheEnd",
     [](Log& log) {
         const HMENU m = Popup("A=1 B=2");
         // After F the menu is F, A, B, so position 2 puts M before B. Position 4 then equals the
         // count and appends E; 99 and the largest UINT append as well instead of failing.
         log << InsertMenuA(m, 0, MF_BYPOSITION, 10, "F")
             << InsertMenuA(m, 2, MF_BYPOSITION, 11, "M")
             << InsertMenuA(m, 4, MF_BYPOSITION, 12, "E")
             << InsertMenuA(m, 99, MF_BYPOSITION, 13, "G")
             << InsertMenuA(m, UINT(-1), MF_BYPOSITION, 14, "H") << m;
     },
     "1 1 1 1 1 [F=10 A=1 M=11 B=2 E=12 G=13 H=14]"},
    {"InsertPopupByPosition",
     [](Log& log) {
         const HMENU m = Popup("A=1 B=2");
         const HMENU p = Popup("X=3");
         log << InsertMenuA(m, 1, MF_BYPOSITION | MF_POPUP, PopupItemId(p), "P") << m
             << (GetParentMenuOf(p) == m);
     },
     "1 [A=1 P{X=3} B=2] 1"},
    {"NegativeIdentifiersKeepTheirLow32Bits",
     [](Log& log) {
         const HMENU m = CreatePopupMenu();
         // On a 64-bit build the value passed has its upper half filled with ones by sign
         // extension. The service keeps 0xFFFF8000, which is what the 32-bit lookup by command
         // asks for.
         AppendMenuA(m, MF_STRING, static_cast<UINT_PTR>(intptr_t{-32768}), "N");
         char buffer[8];
         log << m << GetMenuStringA(m, static_cast<UINT>(-32768), buffer, 8, MF_BYCOMMAND);
     },
     "[N=-32768] 1"},
    {"RemoveByPositionMovesLaterEntriesUp",
     [](Log& log) {
         const HMENU m = Popup("A=1 B=2 C=3 D=4");
         // Positions are those of the moment: removing 1 takes B, then 0 takes A, then 1 takes D.
         // Only C is left, so position 1 no longer exists and the call fails; unlike an insert, a
         // remove past the end does nothing.
         log << RemoveMenu(m, 1, MF_BYPOSITION) << m << RemoveMenu(m, 0, MF_BYPOSITION) << m
             << RemoveMenu(m, 1, MF_BYPOSITION) << RemoveMenu(m, 1, MF_BYPOSITION)
             << RemoveMenu(m, UINT(-1), MF_BYPOSITION) << m;
     },
     "1 [A=1 C=3 D=4] 1 [C=3 D=4] 1 0 0 [C=3]"},
    {"RemovingAPopupEntryDetachesThePopupWhole",
     [](Log& log) {
         const HMENU bar = Bar("A=1 P{X=2 Q{Y=3}}");
         // The handle is fetched before the removal, because the bar gives no way to reach the
         // popup afterwards.
         const HMENU p = GetSubMenu(bar, 1);
         log << RemoveMenu(bar, 1, MF_BYPOSITION) << bar << p << IsMenu(p)
             << GetParentMenuOf(p).value;
         // A detached popup is free again: it can be hung in another menu and brings its own
         // popups along.
         const HMENU other = Popup("B=4");
         log << AppendMenuA(other, MF_POPUP, PopupItemId(p), "P") << other;
     },
     "1 [A=1] [X=2 Q{Y=3}] 1 0 1 [B=4 P{X=2 Q{Y=3}}]"},
    {"ByCommandInsertAndRemoveWorkInTheMenuThatHoldsTheItem",
     [](Log& log) {
         const HMENU bar = Bar("A=1 P{X=2 Y=3} B=4");
         // Identifier 3 belongs to Y inside P, so N lands before Y in P and not in the bar on
         // which the call was made. Identifier 2 is likewise found and removed inside P.
         log << InsertMenuA(bar, 3, MF_BYCOMMAND, 9, "N") << RemoveMenu(bar, 2, MF_BYCOMMAND)
             << RemoveMenu(bar, 77, MF_BYCOMMAND) << bar;
     },
     "1 1 0 [A=1 P{N=9 Y=3} B=4]"},
    {"ByCommandInsertWithNoMatchAppendsToTheMenuGiven",
     [](Log& log) {
         const HMENU bar = Bar("A=1 P{X=2}");
         const HMENU p = GetSubMenu(bar, 1);
         const HMENU q = Popup("Y=3");
         // No item has identifier 77, so Z goes to the end of the bar and W to the end of P. The
         // refused calls must not leave an entry behind either, which the final picture of the bar
         // shows.
         log << InsertMenuA(bar, 77, MF_BYCOMMAND, 8, "Z")
             << InsertMenuA(p, 77, MF_BYCOMMAND, 9, "W")
             << InsertMenuA(bar, 78, MF_BYCOMMAND | MF_POPUP, PopupItemId(q), "Q")
             // The tree stays a tree on this path too.
             << InsertMenuA(bar, 79, MF_BYCOMMAND | MF_POPUP, PopupItemId(p), "twice")
             << InsertMenuA(p, 79, MF_BYCOMMAND | MF_POPUP, PopupItemId(p), "itself")
             << InsertMenuA(bar, 79, MF_BYCOMMAND | MF_POPUP, UINT_PTR{0}, "none")
             << InsertMenuA(bar, 79, MF_BYCOMMAND | 0x800, 10, "unknown flag") << bar;
     },
     "1 1 1 0 0 0 0 [A=1 P{X=2 W=9} Z=8 Q{Y=3}]"},
    {"ByCommandTakesTheFirstMatchInPreOrder",
     [](Log& log) {
         // Identifier 5 occurs twice. The search enters P and Q before it goes on to Z, so the
         // deeper X is found first although Z sits in the bar itself.
         const HMENU bar = Bar("P{Q{X=5} Y=6} Z=5 W=7");
         char buffer[16] = "keep";
         // The length returned does not count the terminator, so it can cut the text out of the
         // buffer directly.
         const int first = GetMenuStringA(bar, 5, buffer, sizeof buffer, MF_BYCOMMAND);
         log << first << std::string(buffer, static_cast<size_t>(first))
             << GetMenuStringA(bar, 7, buffer, sizeof buffer, MF_BYCOMMAND) << buffer;
         // The previous lookup left "W" in the buffer; the known word goes back in so that the
         // failed lookup can be seen to write nothing.
         std::strcpy(buffer, "keep");
         log << GetMenuStringA(bar, 99, buffer, sizeof buffer, MF_BYCOMMAND) << buffer;
     },
     "1 X 1 W 0 keep"},
    {"ByCommandNamesAPopupEntryByItsPopupsHandle",
     [](Log& log) {
         const HMENU bar = Bar("A=1 P{X=2 Q{Y=3}} B=4");
         const HMENU p = GetSubMenu(bar, 1);
         const HMENU q = GetSubMenu(p, 1);
         char buffer[16];
         // With MF_BYCOMMAND a popup's handle finds the entry that holds it, so N goes before the
         // Q entry inside P. Once P is taken out, Q can no longer be found from the bar, though P
         // still holds it.
         log << GetMenuStringA(bar, p.value, buffer, sizeof buffer, MF_BYCOMMAND) << buffer
             << GetMenuStringA(bar, q.value, buffer, sizeof buffer, MF_BYCOMMAND) << buffer
             << InsertMenuA(bar, q.value, MF_BYCOMMAND, 9, "N")
             << RemoveMenu(bar, p.value, MF_BYCOMMAND) << bar << p << GetParentMenuOf(p).value
             << GetMenuStringA(bar, q.value, buffer, sizeof buffer, MF_BYCOMMAND);
     },
     "1 P 1 Q 1 1 [A=1 B=4] [X=2 N=9 Q{Y=3}] 0 0"},
    {"ByCommandModifyOfAPopupEntryKeepsOrDetachesItsPopup",
     [](Log& log) {
         const HMENU bar = Bar("P{X=2 Q{Y=3}}");
         const HMENU p = GetSubMenu(bar, 0);
         const HMENU q = GetSubMenu(p, 1);
         const HMENU r = Popup("Z=4");
         // Giving an entry the popup it already has changes just the caption. Giving it P, which
         // contains the entry, is refused. With R in its place Q is detached, so the last call
         // finds no entry for Q and fails; modify does not fall back to appending as insert does.
         log << ModifyMenuA(bar, q.value, MF_BYCOMMAND | MF_POPUP, PopupItemId(q), "Q2") << bar
             << (GetParentMenuOf(q) == p)
             << ModifyMenuA(bar, q.value, MF_BYCOMMAND | MF_POPUP, PopupItemId(p), "cycle")
             << ModifyMenuA(bar, q.value, MF_BYCOMMAND | MF_POPUP, PopupItemId(r), "R") << bar
             << GetParentMenuOf(q).value << ModifyMenuA(bar, r.value, MF_BYCOMMAND, 7, "plain")
             << bar << GetParentMenuOf(r).value << r
             << ModifyMenuA(bar, q.value, MF_BYCOMMAND, 8, "gone");
     },
     "1 [P{X=2 Q2{Y=3}}] 1 0 1 [P{X=2 R{Z=4}}] 0 1 [P{X=2 plain=7}] 0 [Z=4] 0"},
    // Handles start at 0x10000, so only an identifier that large can equal one.
    {"ByCommandAPopupEntryIsItsMenusLastResort",
     [](Log& log) {
         const HMENU bar = CreateMenu();
         const HMENU p = Popup("X=1");
         const HMENU q = Popup("Y=2");
         const HMENU r = Popup("Z=3");
         const HMENU s = Popup("W=4");
         AppendMenuA(bar, MF_POPUP, PopupItemId(p), "P");
         // Without MF_POPUP a handle is only a number, so this is a plain item whose identifier
         // equals the handle of P. The further items below with q, r and s work the same way.
         AppendMenuA(p, MF_STRING, p.value, "inside P");
         AppendMenuA(bar, MF_STRING, q.value, "before Q");
         AppendMenuA(bar, MF_POPUP, PopupItemId(q), "Q");
         AppendMenuA(bar, MF_POPUP, PopupItemId(r), "R");
         AppendMenuA(bar, MF_STRING, r.value, "after R");
         AppendMenuA(r, MF_POPUP, PopupItemId(s), "S");
         AppendMenuA(bar, MF_STRING, s.value, "after S");
         char buffer[16];
         // An item inside the popup, before it or after it in the same menu comes first; a popup
         // entry deeper down still wins over what follows its own menu.
         log << GetMenuStringA(bar, p.value, buffer, sizeof buffer, MF_BYCOMMAND) << buffer
             << GetMenuStringA(bar, q.value, buffer, sizeof buffer, MF_BYCOMMAND) << buffer
             << GetMenuStringA(bar, r.value, buffer, sizeof buffer, MF_BYCOMMAND) << buffer
             << GetMenuStringA(bar, s.value, buffer, sizeof buffer, MF_BYCOMMAND) << buffer
             << RemoveMenu(bar, q.value, MF_BYCOMMAND)
             << GetMenuStringA(bar, q.value, buffer, sizeof buffer, MF_BYCOMMAND) << buffer;
     },
     "8 inside P 8 before Q 7 after R 1 S 1 1 Q"},
    {"CaptionsComeBackExactly",
     [](Log& log) {
         // The caption is 12 bytes long: five for "&File", one for the tab and six for "Ctrl+F".
         // That is the result when there is no buffer or its size is 0.
         const HMENU m = CreatePopupMenu();
         AppendMenuA(m, MF_STRING, 1, "&File\tCtrl+F");
         AppendMenuA(m, MF_STRING, 2, nullptr);
         // Starts with other text so that the 0 logged for its first byte proves a write: a buffer
         // of size 1 has room for the terminator alone.
         char buffer[4] = "abc";
         log << (CaptionAt(m, 0) == "&File\tCtrl+F")
             << static_cast<long long>(CaptionAt(m, 1).size())
             << GetMenuStringA(m, 0, buffer, 1, MF_BYPOSITION) << std::to_string(buffer[0])
             << GetMenuStringA(m, 0, nullptr, 0, MF_BYPOSITION)
             << GetMenuStringA(m, 0, buffer, 0, MF_BYPOSITION);
     },
     "1 0 0 0 12 12"},
    {"ModifyReplacesInPlaceAndDetachesAFormerPopup",
     [](Log& log) {
         const HMENU bar = Bar("A=1 P{X=2} B=3");
         const HMENU p = GetSubMenu(bar, 1);
         const HMENU q = Popup("Y=4");
         // The second call keeps P in its entry under a new caption; the third puts Q there and
         // detaches P. Y2 is changed inside Q, so the edit is still there when Q is detached in
         // turn.
         log << ModifyMenuA(bar, 0, MF_BYPOSITION, 10, "A2")
             << ModifyMenuA(bar, 1, MF_BYPOSITION | MF_POPUP, PopupItemId(p), "P2")
             << ModifyMenuA(bar, 1, MF_BYPOSITION | MF_POPUP, PopupItemId(q), "Q") << bar
             << GetParentMenuOf(p).value << p << ModifyMenuA(bar, 3, MF_BYCOMMAND, 11, "B2")
             << ModifyMenuA(bar, 4, MF_BYCOMMAND, 12, "Y2")  // inside Q
             << ModifyMenuA(bar, 77, MF_BYCOMMAND, 15, "nowhere")
             << ModifyMenuA(bar, 1, MF_BYPOSITION, 13, "plain") << GetParentMenuOf(q).value
             << ModifyMenuA(bar, 3, MF_BYPOSITION, 14, "past the end") << bar << q;
     },
     "1 1 1 [A2=10 Q{Y=4} B=3] 0 [X=2] 1 1 0 1 0 0 [A2=10 plain=13 B2=11] [Y2=12]"},
    {"TheTreeStaysATree",
     [](Log& log) {
         const HMENU bar = Bar("A=1 P{Q{X=2}}");
         const HMENU p = GetSubMenu(bar, 1);
         const HMENU q = GetSubMenu(p, 0);
         const HMENU loose = Popup("L=3");
         const HMENU otherBar = CreateMenu();
         const HMENU dead = CreatePopupMenu();
         DestroyMenu(dead);
         const HWND window = CreateWindowA(QuietProc, {});
         // P is taken out of the bar before the cycle attempts, so they cannot be refused merely
         // because P hangs somewhere already. Each refusal must leave both menus unchanged, which
         // the three pictures at the end confirm.
         log << AppendMenuA(bar, MF_POPUP, PopupItemId(q), "twice")              // hangs already
             << AppendMenuA(loose, MF_POPUP, PopupItemId(loose), "itself")       // inside itself
             << RemoveMenu(bar, 1, MF_BYPOSITION)                                // detach p
             << AppendMenuA(q, MF_POPUP, PopupItemId(p), "below itself")         // cycle
             << InsertMenuA(q, 0, MF_BYPOSITION | MF_POPUP, PopupItemId(p), "")  // cycle
             << ModifyMenuA(q, 0, MF_BYPOSITION | MF_POPUP, PopupItemId(p), "")  // cycle
             << AppendMenuA(bar, MF_POPUP, PopupItemId(otherBar), "a bar")
             << AppendMenuA(bar, MF_POPUP, PopupItemId(dead), "dead")
             << AppendMenuA(bar, MF_POPUP, window.value, "a window")
             << AppendMenuA(bar, MF_POPUP, UINT_PTR{0}, "none")
             << AppendMenuA(bar, 0x800 /* a flag the service does not know */, 5, "sep") << bar << p
             << loose;
         DestroyWindow(window);
     },
     "0 0 1 0 0 0 0 0 0 0 0 [A=1] [Q{X=2}] [L=3]"},
    {"DestroyMenuTakesItsPopupsButNotDetachedOnes",
     [](Log& log) {
         // Taken relative to the start because menus from earlier cases may still be alive. Four
         // are made here; R was detached before the bar is destroyed and is the one left.
         const size_t before = LiveMenuCount();
         const HMENU bar = Bar("A=1 P{X=2 Q{Y=3}} R{Z=4}");
         const HMENU p = GetSubMenu(bar, 1);
         const HMENU q = GetSubMenu(p, 1);
         const HMENU r = GetSubMenu(bar, 2);
         RemoveMenu(bar, 2, MF_BYPOSITION);
         log << DestroyMenu(bar) << IsMenu(bar) << IsMenu(p) << IsMenu(q) << r
             << static_cast<long long>(LiveMenuCount() - before) << DestroyMenu(bar);
     },
     "1 0 0 0 [Z=4] 1 0"},
    {"DestroyingAnAttachedPopupTakesItsEntryOut",
     [](Log& log) {
         const HMENU bar = Bar("A=1 P{X=2 Q{Y=3}} B=4");
         const HMENU p = GetSubMenu(bar, 1);
         const HMENU q = GetSubMenu(p, 1);
         // Once P is gone with its entry, B moves up from position 2 to 1, so the identifier read
         // there is 4.
         log << DestroyMenu(p) << bar << IsMenu(q) << GetMenuItemID(bar, 1);
     },
     "1 [A=1 B=4] 0 4"},
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of MenuCase. Without it the struct would be printed as raw bytes.
void PrintTo(const MenuCase& menuCase, std::ostream* out) {
    *out << menuCase.name;
}

// Holds no state of its own; it ties the test body below to the table through the suite name.
class MenuConformance : public testing::TestWithParam<MenuCase> {};

// The invariants are checked even when the log differs, because EXPECT_EQ does not end the test.
TEST_P(MenuConformance, Case) {
    Log log;
    GetParam().run(log);
    EXPECT_EQ(log.Text(), GetParam().expected);
    ExpectInvariants();
}

// The last argument names each test after its case instead of its index, as in
// "WindowService/MenuConformance.Case/InsertPopupByPosition". Filters then keep working when rows
// are added or moved.
INSTANTIATE_TEST_SUITE_P(WindowService, MenuConformance, testing::ValuesIn(kMenuCases),
                         [](const testing::TestParamInfo<MenuCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Captions cut at the buffer's end --------------------------------------------------------

struct CutCase {
    const char* caption;
    // Counts bytes with the terminator included, so a size of 3 leaves two bytes of text. It must
    // stay below 16, because the test reads the byte at this index in a 16-byte buffer.
    int cchMax;
    // The bytes that must come back, without the terminator; their number is also the expected
    // return value.
    const char* expected;
};

// Bytes that form no well-formed UTF-8 sequence count as one character each.
const CutCase kCutCases[] = {
    {"a\xC3\xA9", 3, "a"},  // é would lose its second byte
    {"a\xC3\xA9", 4, "a\xC3\xA9"},
    {"\xE2\x82\xAC"
     "x",
     3, ""},
    {"\xE2\x82\xAC"
     "x",
     4, "\xE2\x82\xAC"},
    {"\xF0\x9F\x98\x80"
     "b",
     4, ""},
    {"\xF0\x9F\x98\x80"
     "b",
     5, "\xF0\x9F\x98\x80"},
    {"a\xFF"
     "bc",
     3, "a\xFF"},                     // a byte UTF-8 never uses
    {"\x80\x80\x80", 3, "\x80\x80"},  // stray continuation bytes
    {"ab\xE2\x82", 4, "ab\xE2"},      // a sequence cut short at the caption's end
    {"\xE2\x82"
     "x",
     3, "\xE2\x82"},
    {"\xE0\x80\x80", 3, "\xE0\x80"},      // overlong three-byte form
    {"\xF0\x8F\xBF\xBF", 3, "\xF0\x8F"},  // overlong four-byte form
    {"\xC0\xAF"
     "x",
     2, "\xC0"},  // overlong form
    {"\xED\xA0\x80"
     "x",
     3, "\xED\xA0"},                      // surrogate
    {"\xF4\x90\x80\x80", 3, "\xF4\x90"},  // above U+10FFFF
};

// Runs the table on one entry, then repeats the cut at the size of a real buffer, by position and
// by command.
TEST(WindowService, CaptionCutAtTheBufferEndNeverSplitsAUtf8Character) {
    const HMENU m = CreatePopupMenu();
    for (const CutCase& cut : kCutCases) {
        SCOPED_TRACE(testing::PrintToString(std::string(cut.caption)) + " into " +
                     std::to_string(cut.cchMax));
        // On the first pass the menu is empty, so the change fails and the entry is appended.
        // Later passes replace that entry, which keeps the caption under test at position 0.
        if (!ModifyMenuA(m, 0, MF_BYPOSITION, 1, cut.caption)) {
            AppendMenuA(m, MF_STRING, 1, cut.caption);
        }
        char buffer[16];
        // The filler makes stray writes visible. For "a" and a two-byte character into 3 bytes,
        // the text is one byte, the terminator is at index 1 and index 3 must still hold the
        // filler.
        std::memset(buffer, '#', sizeof buffer);
        const int length = GetMenuStringA(m, 0, buffer, cut.cchMax, MF_BYPOSITION);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), cut.expected);
        EXPECT_EQ(buffer[length], '\0');
        EXPECT_EQ(buffer[cut.cchMax], '#');  // nothing written past the buffer
    }

    // The program's 256-byte buffer: ASCII gives its first 255 bytes; a two-byte character
    // that would end at byte 256 is left out whole. By command the same cut applies.
    const std::string ascii(300, 'x');
    // 254 bytes plus a two-byte character make 256, so the whole caption needs a buffer of 257
    // bytes with its terminator.
    const std::string accented = std::string(254, 'x') + "\xC3\xA9";
    // Position 0 still holds the last row of the table, so this caption is at position 1.
    AppendMenuA(m, MF_STRING, 2, ascii.c_str());
    AppendMenuA(m, MF_STRING, 3, accented.c_str());
    // One byte more than 256, for the last read, in which the whole accented caption fits.
    char buffer[257];
    EXPECT_EQ(GetMenuStringA(m, 1, buffer, 256, MF_BYPOSITION), 255);
    EXPECT_EQ(std::string(buffer), ascii.substr(0, 255));
    EXPECT_EQ(GetMenuStringA(m, 3, buffer, 256, MF_BYCOMMAND), 254);
    EXPECT_EQ(std::string(buffer), accented.substr(0, 254));
    EXPECT_EQ(GetMenuStringA(m, 3, buffer, 257, MF_BYCOMMAND), 256);
    DestroyMenu(m);
}

// ---- Handles ---------------------------------------------------------------------------------

TEST(WindowService, HandlesAreNeverSmallNeverSharedAndNeverReused) {
    const HMENU menu = CreatePopupMenu();
    const HMENU bar = CreateMenu();
    const HWND window = CreateWindowA(QuietProc, {});
    EXPECT_GE(menu.value, 0x10000u);
    EXPECT_GE(bar.value, 0x10000u);
    EXPECT_GE(window.value, 0x10000u);
    EXPECT_LE(window.value, 0x7FFFFFFFu);  // positive as a 32-bit signed number
    EXPECT_NE(menu.value, window.value);

    // Both are destroyed before the next ones are made, so a service that gave freed numbers out
    // again would show it here.
    DestroyMenu(menu);
    DestroyWindow(window);
    const HMENU nextMenu = CreatePopupMenu();
    const HWND nextWindow = CreateWindowA(QuietProc, {});
    EXPECT_NE(nextMenu, menu);
    EXPECT_NE(nextWindow, window);
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(IsWindow(window));
    // Menus and windows do not answer to each other's numbers: a live window's handle is no menu,
    // and the reverse.
    EXPECT_FALSE(IsMenu(HMENU{nextWindow.value}));
    EXPECT_FALSE(IsWindow(HWND{nextMenu.value}));
    DestroyMenu(nextMenu);
    DestroyMenu(bar);
    DestroyWindow(nextWindow);
}

// One live menu is enough for a refusal, and the refused call must leave that menu alive.
TEST(WindowService, ResetForTestingRefusesWhileAnythingLives) {
    const HMENU menu = CreatePopupMenu();
    EXPECT_FALSE(ResetWindowServiceForTesting());
    EXPECT_TRUE(IsMenu(menu));
    DestroyMenu(menu);
}

TEST(WindowService, EveryMenuFunctionFailsSoftlyOnABadMenuHandle) {
    const HWND window = CreateWindowA(QuietProc, {});
    const HMENU destroyed = CreatePopupMenu();
    DestroyMenu(destroyed);
    const HMENU good = Popup("A=1 P{X=2}");
    // Covers zero, large numbers not given out here, a menu that has been destroyed, a live
    // window's handle, and 0xFFFF just below the first possible handle.
    const HMENU bad[] = {HMENU{0},      HMENU{0x7FFFFFFE}, destroyed, HMENU{window.value},
                         HMENU{0xFFFF}, HMENU{0xFFFFFFFF}};
    for (const HMENU m : bad) {
        SCOPED_TRACE(m.value);
        char buffer[8] = "keep";
        EXPECT_EQ(GetMenuItemCount(m), -1);
        EXPECT_EQ(GetMenuItemID(m, 0), -1);
        EXPECT_EQ(GetSubMenu(m, 0), HMENU{});
        EXPECT_EQ(GetMenuStringA(m, 0, buffer, sizeof buffer, MF_BYPOSITION), 0);
        EXPECT_EQ(GetMenuStringA(m, 1, buffer, sizeof buffer, MF_BYCOMMAND), 0);
        // Neither of the two failed reads above may touch the buffer.
        EXPECT_STREQ(buffer, "keep");
        EXPECT_FALSE(AppendMenuA(m, MF_STRING, 5, "x"));
        EXPECT_FALSE(InsertMenuA(m, 0, MF_BYPOSITION, 5, "x"));
        EXPECT_FALSE(ModifyMenuA(m, 0, MF_BYPOSITION, 5, "x"));
        EXPECT_FALSE(RemoveMenu(m, 0, MF_BYPOSITION));
        EXPECT_FALSE(DestroyMenu(m));
        EXPECT_FALSE(IsMenu(m));
        EXPECT_EQ(GetParentMenuOf(m), HMENU{});
        // Here the bad handle is the popup to be hung, not the menu acted on; the good menu must
        // come out unchanged, as checked after the loop.
        EXPECT_FALSE(AppendMenuA(good, MF_POPUP, PopupItemId(m), "p"));
        // Handle zero is left out because SetMenu takes it as a request to remove the bar, which
        // succeeds.
        if (m) {
            EXPECT_FALSE(SetMenu(window, m));
        }
    }
    EXPECT_EQ(Render(good), "[A=1 P{X=2}]");
    EXPECT_EQ(GetMenu(window), HMENU{});
    DestroyMenu(good);
    DestroyWindow(window);
    ExpectInvariants();
}

// Hears everything, into one shared transcript.
// Writes what it hears into a transcript shared with other observers: "name:event ", with
// "(other)" for a window other than the one watched.
class Recorder final : public WindowServiceObserver {
  public:
    // Keeps a reference to the transcript, so the string must outlive the recorder. Recorders that
    // share a string show the order in which they were called.
    Recorder(std::string name, std::string& transcript)
        : name_(std::move(name)), transcript_(transcript) {}

    void MenuBarSet(HWND hWnd) override { Note("set", hWnd); }
    void MenuBarDrawn(HWND hWnd) override { Note("drawn", hWnd); }
    void WindowDestroyed(HWND hWnd) override {
        // Records whether the window can still be used while the observer is told of its end.
        Note(IsWindow(hWnd) ? "destroyed(alive)" : "destroyed(dead)", hWnd);
    }

    // Until a test sets this, notes about real windows are marked as "(other)".
    HWND watched{};
    // A plain function pointer, so a callback cannot capture; it gets the recorder as its argument
    // instead.
    void (*then)(Recorder& self) = nullptr;  // runs after each note

  private:
    void Note(const char* event, HWND hWnd) {
        transcript_ += name_ + ":" + event + (hWnd == watched ? " " : "(other) ");
        // The note is already written when the callback runs, so a recorder that removes itself in
        // it has still left its trace.
        if (then) {
            then(*this);
        }
    }

    std::string name_;
    std::string& transcript_;
};

TEST(WindowService, EveryWindowFunctionFailsSoftlyOnABadWindowHandle) {
    std::string transcript;
    Recorder recorder("r", transcript);
    AddWindowServiceObserver(&recorder);
    const HWND destroyed = CreateWindowA(QuietProc, {});
    DestroyWindow(destroyed);
    // Destroying a real window was itself reported; clearing here means that whatever the
    // transcript holds later came from a bad handle.
    transcript.clear();
    const HMENU bar = CreateMenu();
    const HWND bad[] = {HWND{0}, HWND{0x7FFFFFFF}, destroyed, HWND{bar.value}};
    for (const HWND w : bad) {
        SCOPED_TRACE(w.value);
        EXPECT_FALSE(IsWindow(w));
        EXPECT_EQ(GetMenu(w), HMENU{});
        EXPECT_FALSE(SetMenu(w, bar));
        EXPECT_FALSE(SetMenu(w, HMENU{}));
        EXPECT_FALSE(DrawMenuBar(w));
        EXPECT_EQ(SetWindowLongA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&QuietProc)), 0);
        EXPECT_EQ(SendMessageA(w, WM_COMMAND, 1, 0), 0);
        EXPECT_FALSE(DestroyWindow(w));
        // A zero parent is no error: it asks for a window without a parent, so that handle is
        // skipped.
        if (w) {
            EXPECT_EQ(CreateWindowA(QuietProc, w), HWND{});
        }
    }
    EXPECT_EQ(transcript, "");  // no observer hears of a bad window
    EXPECT_EQ(CreateWindowA(nullptr, {}), HWND{});
    // The recorder is a local variable, so it has to be taken off the service's list before the
    // test returns.
    RemoveWindowServiceObserver(&recorder);
    DestroyMenu(bar);
}

// ---- Window procedures -----------------------------------------------------------------------

std::string g_seen;  // what the test procedures saw
// The procedure that SecondProc passes messages on to, in the integer form that SetWindowLongA
// returns. A test must set it before SecondProc gets its first message.
LONG_PTR g_previous = 0;
constexpr UINT kSelfDestruct = 0x8001;
// Transcripts write message numbers in decimal, so this one appears as 32770.
constexpr UINT kThrow = 0x8002;

// The result is ten times wParam, so the caller can tell from it which value arrived.
LRESULT FirstProc(HWND, UINT uMsg, WPARAM wParam, LPARAM) {
    g_seen += "first(" + std::to_string(uMsg) + "," + std::to_string(wParam) + ") ";
    return static_cast<LRESULT>(wParam) * 10;
}

// Changes both directions: wParam goes on one higher and the result comes back one higher. A 4
// reaches FirstProc as 5, which answers 50, and the sender gets 51.
LRESULT SecondProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    g_seen += "second ";
    return CallWindowProcA(reinterpret_cast<WNDPROC>(g_previous), hWnd, uMsg, wParam + 1, lParam) +
           1;
}

TEST(WindowService, ProceduresChainThroughSetWindowLongAndCallWindowProc) {
    static_assert(sizeof(LONG_PTR) >= sizeof(void*), "the procedure slot holds an address");
    const HWND window = CreateWindowA(FirstProc, {});
    // The string is shared by several tests, so each one clears it right before the part it
    // observes.
    g_seen.clear();
    EXPECT_EQ(SendMessageA(window, WM_COMMAND, 4, 0), 40);

    g_previous = SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SecondProc));
    EXPECT_EQ(g_previous, reinterpret_cast<LONG_PTR>(&FirstProc));
    EXPECT_EQ(SendMessageA(window, WM_COMMAND, 4, 0), 51);
    // Runs the procedure passed in, not the one installed: the result is 20 and "second" is
    // missing from the transcript for this call.
    EXPECT_EQ(CallWindowProcA(FirstProc, window, WM_CLOSE, 2, 0), 20);  // the one given
    EXPECT_EQ(CallWindowProcA(nullptr, window, WM_CLOSE, 2, 0), 0);
    // Another index or a null procedure changes nothing.
    EXPECT_EQ(SetWindowLongA(window, -16, reinterpret_cast<LONG_PTR>(&FirstProc)), 0);
    EXPECT_EQ(SetWindowLongA(window, GWL_WNDPROC, 0), 0);
    // Returning SecondProc proves that the two rejected calls above left the installed procedure
    // in place.
    EXPECT_EQ(SetWindowLongA(window, GWL_WNDPROC, g_previous),
              reinterpret_cast<LONG_PTR>(&SecondProc));
    EXPECT_EQ(SendMessageA(window, WM_COMMAND, 4, 0), 40);
    // WM_COMMAND is 273 and WM_CLOSE is 16. The calls with a null procedure and with rejected
    // arguments add nothing.
    EXPECT_EQ(g_seen, "first(273,4) second first(273,5) first(16,2) first(273,4) ");
    DestroyWindow(window);
}

// A window procedure has no parameter for the test's own data, so the menus made inside it are
// handed back through this global for the test to destroy.
std::vector<HMENU> g_madeInsideProc;

// Runs nested: DestroyWindow calls it again with WM_DESTROY while the first call is still active.
// That inner note is therefore written before "destroyed".
LRESULT SelfDestructingProc(HWND hWnd, UINT uMsg, WPARAM, LPARAM) {
    if (uMsg == WM_DESTROY) {
        g_seen += "WM_DESTROY ";
    }
    if (uMsg == kSelfDestruct) {
        // The tables grow while this window's call is on the stack.
        for (int i = 0; i < 500; ++i) {
            g_madeInsideProc.push_back(CreatePopupMenu());
            CreateWindowA(QuietProc, {});
        }
        g_seen += DestroyWindow(hWnd) ? "destroyed " : "refused ";
        g_seen += IsWindow(hWnd) ? "alive " : "gone ";
        // The window is gone by now, so the message must not reach this procedure again and yields
        // 0.
        g_seen += SendMessageA(hWnd, WM_COMMAND, 1, 0) == 0 ? "silent " : "answered ";
        // An answer from a window that no longer exists: the sender must still receive this 7.
        return 7;
    }
    return 0;
}

TEST(WindowService, WindowDestroyedFromInsideItsOwnProcedure) {
    const size_t menusBefore = LiveMenuCount();
    const HWND window = CreateWindowA(SelfDestructingProc, {});
    const HMENU bar = Bar("P{X=1}");
    const HMENU p = GetSubMenu(bar, 0);
    // Hands the bar to the window, so destroying the window must take the bar and the popup in it
    // as well.
    SetMenu(window, bar);
    g_seen.clear();
    EXPECT_EQ(SendMessageA(window, kSelfDestruct, 0, 0), 7);
    EXPECT_EQ(g_seen, "WM_DESTROY destroyed gone silent ");
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(p));
    // The same message now gives 0 instead of 7, so the procedure is not reached through the dead
    // handle.
    EXPECT_EQ(SendMessageA(window, kSelfDestruct, 0, 0), 0);
    for (const HMENU m : g_madeInsideProc) {
        DestroyMenu(m);
    }
    // The bar and its popup went with the window and the 500 menus were destroyed by the loop, so
    // the count is back where it began.
    EXPECT_EQ(LiveMenuCount(), menusBefore);
    ExpectInvariants();
}

// Throws for kThrow and for WM_DESTROY and answers 1 to ordinary messages, so a result of 1 shows
// that the window still works after an exception.
LRESULT ThrowingProc(HWND hWnd, UINT uMsg, WPARAM, LPARAM) {
    if (uMsg == kThrow || uMsg == WM_DESTROY) {
        g_seen += "throw(" + std::to_string(uMsg) + ") ";
        throw std::runtime_error("runtime error in a procedure");
    }
    if (uMsg == WM_CLOSE) {
        // Destroyed while a procedure further down the stack throws afterwards.
        DestroyWindow(hWnd);
        throw std::runtime_error("after destroying itself");
    }
    return 1;
}

TEST(WindowService, ExceptionsFromProceduresPassThroughAndLeaveTheServiceSound) {
    const size_t menusBefore = LiveMenuCount();
    const size_t windowsBefore = LiveWindowCount();
    const HWND window = CreateWindowA(ThrowingProc, {});
    // The child uses the same throwing procedure, so destroying the parent meets an exception at
    // two windows.
    const HWND child = CreateWindowA(ThrowingProc, window);
    SetMenu(window, Bar("P{X=1}"));
    const HMENU detached = Popup("Y=2");
    g_seen.clear();

    EXPECT_THROW(SendMessageA(window, kThrow, 0, 0), std::runtime_error);
    EXPECT_THROW(CallWindowProcA(ThrowingProc, window, kThrow, 0, 0), std::runtime_error);
    // An exception from a procedure must not cost the window anything: it stays alive and answers
    // the next message.
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(SendMessageA(window, WM_COMMAND, 0, 0), 1);

    // Both WM_DESTROY handlers throw: destruction still completes, the first exception comes out.
    EXPECT_THROW(DestroyWindow(window), std::runtime_error);
    // 32770 is kThrow, once through SendMessageA and once through CallWindowProcA. The 2 is
    // WM_DESTROY, for the window and its child: the first exception did not stop the second
    // handler from being called.
    EXPECT_EQ(g_seen, "throw(32770) throw(32770) throw(2) throw(2) ");
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(child));
    // Three menus were made; the bar and its popup went with the window, and only the detached one
    // is left.
    EXPECT_EQ(LiveMenuCount(), menusBefore + 1);
    EXPECT_EQ(Render(detached), "[Y=2]");
    ExpectInvariants();

    const HWND other = CreateWindowA(ThrowingProc, {});
    EXPECT_THROW(SendMessageA(other, WM_CLOSE, 0, 0), std::runtime_error);
    EXPECT_FALSE(IsWindow(other));
    EXPECT_EQ(LiveWindowCount(), windowsBefore);
    DestroyMenu(detached);
    ExpectInvariants();
}

// ---- Windows and their menu bars -------------------------------------------------------------

TEST(WindowService, SetMenuTakesOnlyAMenuBarThatNoOtherWindowHas) {
    const HWND first = CreateWindowA(QuietProc, {});
    const HWND second = CreateWindowA(QuietProc, {});
    const HMENU bar = Bar("P{X=1}");
    const HMENU popup = GetSubMenu(bar, 0);
    const HMENU spare = CreateMenu();

    EXPECT_FALSE(SetMenu(first, popup));
    // A popup that hangs nowhere is refused like an attached one: the kind of menu decides, not
    // where it hangs.
    EXPECT_FALSE(SetMenu(first, Popup("Y=2")));
    EXPECT_TRUE(SetMenu(first, bar));
    EXPECT_TRUE(SetMenu(first, bar));  // again: no change
    EXPECT_FALSE(SetMenu(second, bar));
    EXPECT_EQ(GetMenu(first), bar);
    EXPECT_EQ(GetMenu(second), HMENU{});

    EXPECT_TRUE(SetMenu(first, spare));  // the bar replaced is kept, owned by no window
    EXPECT_TRUE(IsMenu(bar));
    // The second window was refused this bar while the first had it; replacing it there has set it
    // free.
    EXPECT_TRUE(SetMenu(second, bar));
    EXPECT_TRUE(SetMenu(first, HMENU{}));
    EXPECT_EQ(GetMenu(first), HMENU{});
    EXPECT_TRUE(IsMenu(spare));
    ExpectInvariants();

    // Destroying a window's bar leaves the window without one.
    DestroyMenu(bar);
    EXPECT_EQ(GetMenu(second), HMENU{});
    // The first window gave this bar up when its menu was cleared, so the second may take it and
    // now decides how long it lives.
    EXPECT_TRUE(SetMenu(second, spare));
    ExpectInvariants();
    DestroyWindow(first);
    DestroyWindow(second);
    EXPECT_FALSE(IsMenu(spare));
}

// Notes whether the window still exists while it handles WM_DESTROY, so that a procedure can rely
// on its own handle during clean-up.
LRESULT RecordingProc(HWND hWnd, UINT uMsg, WPARAM, LPARAM) {
    if (uMsg == WM_DESTROY) {
        g_seen += "WM_DESTROY(" + std::string(IsWindow(hWnd) ? "alive" : "dead") + ") ";
    }
    return 0;
}

TEST(WindowService, DestroyWindowTakesChildrenAndMenuBarsButNotDetachedPopups) {
    const size_t menusBefore = LiveMenuCount();
    const HWND parent = CreateWindowA(RecordingProc, {});
    const HWND child = CreateWindowA(RecordingProc, parent);
    const HWND grandchild = CreateWindowA(RecordingProc, child);
    SetMenu(parent, Bar("P{X=1 Q{Y=2}} R{Z=3}"));
    SetMenu(grandchild, Bar("S{W=4}"));
    // Fetched before the removal, since the bar no longer leads to this popup afterwards.
    const HMENU r = GetSubMenu(GetMenu(parent), 1);
    RemoveMenu(GetMenu(parent), 1, MF_BYPOSITION);
    // Four menus for the parent's bar, P, Q and R, and two for the grandchild's bar and S.
    // Detaching R does not change the count.
    EXPECT_EQ(LiveMenuCount(), menusBefore + 6);
    g_seen.clear();

    EXPECT_TRUE(DestroyWindow(parent));
    // One note for each of the three windows, and each was still alive when its procedure was
    // told.
    EXPECT_EQ(g_seen, "WM_DESTROY(alive) WM_DESTROY(alive) WM_DESTROY(alive) ");
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_EQ(LiveMenuCount(), menusBefore + 1);
    EXPECT_EQ(Render(r), "[Z=3]");
    EXPECT_FALSE(DestroyWindow(parent));
    DestroyMenu(r);
    ExpectInvariants();
}

// ---- Observers -------------------------------------------------------------------------------

TEST(WindowService, ObserversHearSetMenuDrawMenuBarAndDestroyWindow) {
    std::string transcript;
    Recorder recorder("r", transcript);
    AddWindowServiceObserver(&recorder);
    AddWindowServiceObserver(&recorder);  // once only
    const HWND window = CreateWindowA(QuietProc, {});
    const HWND child = CreateWindowA(QuietProc, window);
    // Only the parent is watched, so the child's destruction shows up marked as "(other)".
    recorder.watched = window;
    const HMENU bar = CreateMenu();

    SetMenu(window, bar);
    DrawMenuBar(window);
    // Reported as a menu change like SetMenu itself. The next call clears a menu that is already
    // gone and is reported all the same, which makes three "set" notes in all.
    DestroyMenu(bar);  // the window loses its bar
    SetMenu(window, HMENU{});
    DestroyWindow(window);
    EXPECT_EQ(transcript,
              "r:set r:drawn r:set r:set r:destroyed(alive) r:destroyed(alive)(other) ");
    (void)child;
    RemoveWindowServiceObserver(&recorder);
}

TEST(WindowService, ObserversAddedOrRemovedDuringACallbackAreSafe) {
    std::string transcript;
    // The callbacks are plain function pointers and cannot capture the local recorders, so they
    // reach them through these statics.
    static Recorder* s_first;
    static Recorder* s_second;
    static Recorder* s_late;
    Recorder first("a", transcript);
    Recorder second("b", transcript);
    Recorder late("c", transcript);
    s_first = &first;
    s_second = &second;
    s_late = &late;
    // The first observer, on its first call, removes the second and itself and adds a third:
    // the second is not called any more, the third only from the next notification on.
    first.then = [](Recorder&) {
        RemoveWindowServiceObserver(s_second);
        RemoveWindowServiceObserver(s_first);
        AddWindowServiceObserver(s_late);
        AddWindowServiceObserver(s_first);  // back at the end, called from the next one on
        // Makes the rearrangement happen once. The pointer may be cleared while its function runs,
        // since the recorder does not read it again after the call.
        s_first->then = nullptr;
    };
    AddWindowServiceObserver(&first);
    AddWindowServiceObserver(&second);
    const HWND window = CreateWindowA(QuietProc, {});
    first.watched = second.watched = late.watched = window;

    DrawMenuBar(window);
    DrawMenuBar(window);
    DrawMenuBar(HWND{});  // no window, nobody hears of it
    // The first drawing reaches only "a". The second reaches "c" before "a", which is the order in
    // which they were added again.
    EXPECT_EQ(transcript, "a:drawn c:drawn a:drawn ");

    // An observer that removes itself from inside WindowDestroyed.
    transcript.clear();
    // Removing the current observer must not make the service skip the next one, so "a" still
    // hears of the same destruction.
    late.then = [](Recorder& self) { RemoveWindowServiceObserver(&self); };
    DestroyWindow(window);
    EXPECT_EQ(transcript, "c:destroyed(alive) a:destroyed(alive) ");
    // The recorders are about to go out of scope, so each is removed whether or not it is still
    // registered.
    RemoveWindowServiceObserver(&first);
    RemoveWindowServiceObserver(&second);
    RemoveWindowServiceObserver(&late);
}

// ---- Depth and size --------------------------------------------------------------------------

TEST(WindowService, ThousandDeepPopupChainIsSearchedCheckedAndDestroyed) {
    constexpr int kDepth = 1000;
    const size_t menusBefore = LiveMenuCount();
    const HWND window = CreateWindowA(QuietProc, {});
    const HMENU bar = CreateMenu();
    SetMenu(window, bar);
    const HMENU top = CreatePopupMenu();
    AppendMenuA(bar, MF_POPUP, PopupItemId(top), "top");
    HMENU deepest = top;
    // Makes 999 menus below the top one, 1,000 in the chain. They are hung from the top down, so
    // each new popup joins a chain that already hangs in the window's bar.
    for (int depth = 1; depth < kDepth; ++depth) {
        const HMENU next = CreatePopupMenu();
        AppendMenuA(deepest, MF_STRING, static_cast<UINT>(depth), "filler");
        // Stops the test at once on failure, because all the following steps assume an unbroken
        // chain.
        ASSERT_TRUE(AppendMenuA(deepest, MF_POPUP, PopupItemId(next), "deeper"));
        deepest = next;
    }
    AppendMenuA(deepest, MF_STRING, 5000, "bottom");

    char buffer[256];
    EXPECT_EQ(GetMenuStringA(bar, 5000, buffer, sizeof buffer, MF_BYCOMMAND), 6);
    EXPECT_STREQ(buffer, "bottom");
    // A failed search has to go through the whole chain before it gives up.
    EXPECT_EQ(GetMenuStringA(bar, 5001, buffer, sizeof buffer, MF_BYCOMMAND), 0);
    EXPECT_TRUE(InsertMenuA(bar, 5000, MF_BYCOMMAND, 5001, "above the bottom"));
    EXPECT_EQ(Render(deepest), "[above the bottom=5001 bottom=5000]");
    // Hung below itself, 1,000 levels down: refused, attached or detached.
    EXPECT_FALSE(AppendMenuA(deepest, MF_POPUP, PopupItemId(top), "cycle"));
    // With the chain taken out of the bar, the second refusal cannot come from the popup already
    // hanging somewhere; only the check for cycles is left to explain it.
    EXPECT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
    EXPECT_FALSE(AppendMenuA(deepest, MF_POPUP, PopupItemId(top), "cycle"));
    EXPECT_TRUE(AppendMenuA(bar, MF_POPUP, PopupItemId(top), "top"));
    ExpectInvariants();
    // The 1,000 popups of the chain plus the bar.
    EXPECT_EQ(LiveMenuCount(), menusBefore + kDepth + 1);

    DestroyWindow(window);
    EXPECT_FALSE(IsMenu(deepest));
    EXPECT_EQ(LiveMenuCount(), menusBefore);
    ExpectInvariants();
}

// A long menu edited at random positions reads back like a plain list. Set ORVANE_SEED to
// replay a run.
TEST(WindowService, LongMenuEditsAgreeWithAPlainList) {
    const char* seedText = std::getenv("ORVANE_SEED");
    const unsigned seed =
        seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261222u;
    // Printed in every run, so that a failure that depends on the sequence can be repeated from
    // the output.
    std::cout << "seed " << seed << "\n";
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The C++ standard fixes this generator's output for a given seed. Taking remainders instead
    // of using a distribution, whose results may differ between libraries, keeps a replay the same
    // everywhere.
    std::mt19937 rng(seed);
    const HMENU menu = CreatePopupMenu();
    std::vector<UINT> model;
    // Compares the count first and then each identifier in order. Captions are not compared, so a
    // lost caption would not be noticed here.
    const auto agrees = [&] {
        if (GetMenuItemCount(menu) != static_cast<int>(model.size())) {
            return false;
        }
        for (size_t i = 0; i < model.size(); ++i) {
            if (GetMenuItemID(menu, static_cast<int>(i)) != static_cast<int>(model[i])) {
                return false;
            }
        }
        return true;
    };
    // Built by appending first, as the program builds its menus; then grown to a few thousand
    // entries at random places and shrunk to none, so runs split and merge.
    for (UINT id = 0; id < 1000; ++id) {
        // These identifiers start at 100000, above every step number used later, so an original
        // entry cannot be confused with an edited one.
        ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 100000 + id, "appended"));
        model.push_back(100000 + id);
    }
    ASSERT_TRUE(agrees());
    for (UINT step = 0; step < 26000; ++step) {
        const bool growing = step < 16000;
        const unsigned roll = rng() % 10;
        // Reaches from 0 to one past the end, so inserts and removes also meet positions without
        // an entry. Adding 2 keeps the divisor above zero when the list is empty.
        const UINT position = static_cast<UINT>(rng() % (model.size() + 2));
        // While growing, rolls 0 to 5 insert, which is six in ten; later only 0 and 1 do. An empty
        // list gets an insert whatever the roll.
        if (model.empty() || roll < (growing ? 6u : 2u)) {
            ASSERT_TRUE(InsertMenuA(menu, position, MF_BYPOSITION, step, "item"));
            // The position is limited to the list's size because the menu appends when given a
            // position past its end. With 10 entries, position 11 must act like 10.
            model.insert(model.begin() +
                             static_cast<std::ptrdiff_t>(std::min<size_t>(position, model.size())),
                         step);
        } else if (roll == 9 && position < model.size()) {
            ASSERT_TRUE(ModifyMenuA(menu, position, MF_BYPOSITION, step, "changed"));
            model[position] = step;
        } else {
            // The removal must succeed exactly when the position has an entry. A roll of 9 with a
            // position past the end also comes here and expects a refusal.
            ASSERT_EQ(RemoveMenu(menu, position, MF_BYPOSITION), position < model.size());
            if (position < model.size()) {
                model.erase(model.begin() + position);
            }
        }
        // Reading back the whole menu costs time that grows with its length, so it is done every
        // 500 steps; the message tells which stretch of edits went wrong.
        if (step % 500 == 0) {
            ASSERT_TRUE(agrees()) << "after step " << step;
            ExpectInvariants();
        }
    }
    ASSERT_TRUE(agrees());
    ExpectInvariants();
    DestroyMenu(menu);
}

}  // namespace
