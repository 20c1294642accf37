// A form moved to a monitor of another dpi: WM_DPICHANGED, as the window system sends it, with
// the new dpi and the suggested rectangle. The form's layout is then the one a start at that dpi
// gives (every size the design's twips at 1440 to the inch, the desktop's font at that dpi:
// 144 dpi gives the main window a client area of 384 x 155), and going back gives the layout
// it started with, font and all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/frmMenuItem.h"
#include "forms/frmOrvane.h"
#include "menu/menu.h"
#include "tests/win32/program_process.h"
#include "tests/win32/windows_driver.h"

using namespace WinTest;

namespace {

frmOrvane& Main() {
    return Forms::DefaultInstance<frmOrvane>();
}

// What a form looks like: its client area, each control's place in it (in window order) and
// font height, and the window's top-left corner.
struct Layout {
    SIZE client{};
    std::vector<RECT> places;
    std::vector<LONG> fontHeights;
    POINT corner{};
};

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

std::string Text(const Layout& layout) {
    std::string text = "client " + std::to_string(layout.client.cx) + "x" +
                       std::to_string(layout.client.cy) + " at " + std::to_string(layout.corner.x) +
                       "," + std::to_string(layout.corner.y);
    for (size_t i = 0; i < layout.places.size(); ++i) {
        text += "; " + Text(layout.places[i]) + " font " + std::to_string(layout.fontHeights[i]);
    }
    return text;
}

Layout LayoutOf(HWND form) {
    Layout layout;
    RECT client{};
    GetClientRect(form, &client);
    layout.client = {client.right, client.bottom};
    RECT window{};
    GetWindowRect(form, &window);
    layout.corner = {window.left, window.top};
    const HWND clientWindow = GetWindow(form, GW_CHILD);
    for (HWND control = GetWindow(clientWindow, GW_CHILD); control;
         control = GetWindow(control, GW_HWNDNEXT)) {
        RECT place{};
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, clientWindow, reinterpret_cast<POINT*>(&place), 2);
        layout.places.push_back(place);
        LOGFONTA font{};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof(font),
                   &font);
        layout.fontHeights.push_back(std::abs(font.lfHeight));
    }
    return layout;
}

int ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The layout a start at dpi gives: the twips of the design (client area, each control's place,
// a control in a frame placed from the frame's corner), the start's font scaled to the dpi.
Layout AtDpi(const Layout& start, const std::vector<RECT>& twips, int clientWidth, int clientHeight,
             int dpi, POINT corner) {
    const int from = ScreenDpi();
    Layout layout;
    layout.client = {MulDiv(clientWidth, dpi, 1440), MulDiv(clientHeight, dpi, 1440)};
    layout.corner = corner;
    for (size_t i = 0; i < twips.size(); ++i) {
        const RECT& t = twips[i];
        const int left = MulDiv(t.left, dpi, 1440);
        const int top = MulDiv(t.top, dpi, 1440);
        layout.places.push_back(
            {left, top, left + MulDiv(t.right, dpi, 1440), top + MulDiv(t.bottom, dpi, 1440)});
        layout.fontHeights.push_back(MulDiv(start.fontHeights[i], dpi, from));
    }
    return layout;
}

// WM_DPICHANGED as the window system sends it: the dpi in both words of wParam, the suggested
// rectangle (the window at its corner, scaled) in lParam.
void ChangeDpi(HWND form, int dpi, POINT corner) {
    RECT window{};
    GetWindowRect(form, &window);
    const int from = ScreenDpi();
    RECT suggested{corner.x, corner.y, corner.x + MulDiv(window.right - window.left, dpi, from),
                   corner.y + MulDiv(window.bottom - window.top, dpi, from)};
    SendMessageA(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    Settle();
}

// Left, top, width, height in twips, in window order.
const std::vector<RECT> kMainControls = {{803, 240, 2235, 375}, {803, 720, 2235, 375}};
const std::vector<RECT> kDialogControls = {
    {60, 60, 5775, 1935},  // the frame
    {240, 840, 2355, 315},   {240, 420, 1695, 315},
    {2700, 420, 3015, 315},  // options in tab order
    {2700, 1260, 1695, 315}, {240, 1260, 2235, 315},
    {2700, 840, 3015, 315},  {120, 2100, 1155, 435},  // "Ok"
};

class DpiChangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Menu::MenuIdCounter = 0;
        Main().Load();
        Settle();
        ASSERT_NE(Main().hWnd(), nullptr);
    }
    void TearDown() override {
        Main().Unload();
        Settle();
        EXPECT_EQ(DiscardUnusedAnswers(), 0) << "an answer was not used";
    }
};

TEST_F(DpiChangeTest, TheMainWindowTakesTheNewDpiAndGoesBack) {
    const HWND main = Main().hWnd();
    const Layout start = LayoutOf(main);
    ASSERT_EQ(start.places.size(), kMainControls.size());
    const POINT moved{start.corner.x + 40, start.corner.y + 30};

    ChangeDpi(main, 144, moved);
    const Layout at144 = LayoutOf(main);
    EXPECT_EQ(Text(at144), Text(AtDpi(start, kMainControls, 3840, 1545, 144, moved)));
    EXPECT_EQ(at144.client.cx, 384);
    EXPECT_EQ(at144.client.cy, 155);

    // Back on the first monitor.
    ChangeDpi(main, ScreenDpi(), start.corner);
    EXPECT_EQ(Text(LayoutOf(main)), Text(start));
}

TEST_F(DpiChangeTest, TheActionDialogTakesTheNewDpi) {
    AnswerNextModal(PromptOk("File"));
    AnswerNextModal(PromptOk("Open"));
    Click(FindChild(Main().hWnd(), "Button", "Add Item to Menu Bar"));
    Settle();
    bool checked = false;
    AnswerNextModal([&](HWND dialog) {
        checked = true;
        const Layout start = LayoutOf(dialog);
        ASSERT_EQ(start.places.size(), kDialogControls.size());
        ChangeDpi(dialog, 144, start.corner);
        EXPECT_EQ(Text(LayoutOf(dialog)),
                  Text(AtDpi(start, kDialogControls, 5910, 2625, 144, start.corner)));
        ChangeDpi(dialog, ScreenDpi(), start.corner);
        EXPECT_EQ(Text(LayoutOf(dialog)), Text(start));
        Click(FindChild(dialog, "Button", "Ok"));
    });
    PostMessageA(Main().hWnd(), WM_COMMAND, static_cast<WPARAM>(Main().mnuMenuItem.CommandId()), 0);
    Settle();
    EXPECT_TRUE(checked) << "the dialog did not come";
}

// orvane.exe started at the dpi (the desktop's LogPixels, which a program reads when it starts;
// put back as it was once the program's window is there): its main window's client area and its
// controls' places, read from outside.
Layout StartedAt(int dpi) {
    HKEY desktop = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, &desktop),
              ERROR_SUCCESS);
    DWORD previous = 0;
    DWORD size = sizeof(previous);
    const bool hadValue =
        RegQueryValueExA(desktop, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&previous),
                         &size) == ERROR_SUCCESS;
    const auto value = static_cast<DWORD>(dpi);
    RegSetValueExA(desktop, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));
    StartedProgram started = StartProgram(ORVANE_PROGRAM, "");
    const HWND main = WaitForWindow("Orvane", Main().hWnd());
    if (hadValue) {
        RegSetValueExA(desktop, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&previous),
                       sizeof(previous));
    } else {
        RegDeleteValueA(desktop, "LogPixels");
    }
    RegCloseKey(desktop);
    Layout layout;
    EXPECT_NE(main, nullptr) << "orvane.exe did not show its window";
    if (main) {
        Sleep(200);  // its first focus and paint
        layout = LayoutOf(main);
        PostMessageA(main, WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(WaitForSingleObject(started.process.hProcess, kProcessWaitMs), WAIT_OBJECT_0);
    FinishProgram(started);
    return layout;
}

// The places and the client area, without the fonts (another process's font is not this one's
// to read) and the corner.
std::string Places(const Layout& layout) {
    Layout places = layout;
    places.fontHeights.assign(places.places.size(), 0);
    places.corner = {};
    return Text(places);
}

TEST_F(DpiChangeTest, AfterTheChangeTheMainWindowIsLaidOutAsAStartAtThatDpi) {
    const Layout started = StartedAt(144);
    ASSERT_EQ(started.client.cx, 384) << "the program did not start at 144 dpi";
    ChangeDpi(Main().hWnd(), 144, LayoutOf(Main().hWnd()).corner);
    EXPECT_EQ(Places(LayoutOf(Main().hWnd())), Places(started));
}

}  // namespace
