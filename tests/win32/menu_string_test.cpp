// Reading captions back from user32 menus: UTF-8 captions come back whole, and a caption cut at
// the end of the buffer never ends in half a character.
#include <gtest/gtest.h>

#include <string>

#include "menu/menu.h"
#include "tests/support/captions.h"
#include "tests/support/test_handles.h"

namespace {

// "é" is two bytes and "€" three in UTF-8.
const std::string kTwoBytes = "\xC3\xA9";
// Both strings spell their bytes out as escapes, so the expected lengths do not depend on the
// encoding the compiler assumes for the source.
const std::string kThreeBytes = "\xE2\x82\xAC";

TEST(MenuString, UnicodeCaptionsComeBackByteForByte) {
    const HMENU hMenu = CreatePopupMenu();
    // "\x9F" and "e " are separate literals because a hex escape takes in each hex digit after it:
    // "\x9Fe" would be read as one number too large for a char.
    const std::string caption = "Gr" + kTwoBytes + "\xC3\x9F" + "e " + kThreeBytes;
    AppendMenuA(hMenu, MF_STRING, 100, caption.c_str());
    char buffer[256];
    const int length = GetMenuStringA(hMenu, 0, buffer, sizeof buffer, MF_BYPOSITION);
    // The string is built from the returned length, so a wrong byte count fails here even when the
    // bytes in the buffer are right.
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), caption);
    EXPECT_EQ(TestSupport::CaptionAt(hMenu, 0), caption);
    DestroyMenu(hMenu);
}

TEST(MenuString, ACutCaptionEndsBeforeACharacterThatDoesNotFit) {
    struct Case {
        const char* what;
        std::string caption;
        std::string expected;  // what a buffer of 256 gets
    };
    // A buffer of 256 holds 255 bytes and the terminator. After 254 letters one byte is left, too
    // few for either character; after 253 two are left, so "é" ends exactly at 255 and "€" is
    // dropped.
    const std::string a254(254, 'a');
    const std::string a253(253, 'a');
    const Case cases[] = {
        {"a two-byte character across the end", a254 + kTwoBytes + "z", a254},
        {"a three-byte character across the end", a253 + kThreeBytes + "z", a253},
        {"a three-byte character one byte further", a254 + kThreeBytes, a254},
        {"a character that ends right at the end", a253 + kTwoBytes + "z", a253 + kTwoBytes},
        {"ASCII is cut at 255", std::string(300, 'x'), std::string(255, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HMENU hMenu = CreatePopupMenu();
        AppendMenuA(hMenu, MF_STRING, 100, c.caption.c_str());
        char buffer[256];
        const int byPosition = GetMenuStringA(hMenu, 0, buffer, sizeof buffer, MF_BYPOSITION);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(byPosition)), c.expected);
        // The terminator must stand right after the shortened text, not at the end of the buffer.
        EXPECT_EQ(buffer[byPosition], '\0');
        const int byCommand = GetMenuStringA(hMenu, 100, buffer, sizeof buffer, MF_BYCOMMAND);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(byCommand)), c.expected);
        DestroyMenu(hMenu);
    }
}

TEST(MenuString, TheEngineReadsWholeCharactersOnly) {
    const HWND hWnd = TestSupport::CreatePlainWindow();
    const HMENU hBar = CreateMenu();
    const HMENU hPopup = CreatePopupMenu();
    // 254 letters and a three-byte character make 257 bytes, so the caption is cut as in the table
    // above, this time through Menu::GetMenuCaption.
    const std::string caption = std::string(254, 'a') + kThreeBytes;
    AppendMenuA(hPopup, MF_STRING, 100, caption.c_str());
    AppendMenuA(hBar, MF_POPUP, PopupItemId(hPopup), "P");
    SetMenu(hWnd, hBar);
    EXPECT_EQ(Menu::GetMenuCaption(hWnd, 100), std::string(254, 'a'));
    DestroyWindow(hWnd);
}

}  // namespace
