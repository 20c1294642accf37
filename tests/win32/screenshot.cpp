// Takes a picture of the program's real Win32 windows: the main window with a few menus made
// through the prompts, and the action dialog open for one of its items. The picture of the
// screen part that holds both windows is written as a BMP file to the path given.
//   orvane_screenshot.exe <file.bmp>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "forms/frmOrvane.h"
#include "tests/win32/windows_driver.h"

using namespace WinTest;

namespace {

// Builds a small menu through the real prompts, opens the action dialog on one item and saves the
// screen area holding both windows as a 24-bit BMP. The armed answers drive it: for each of three
// popups two prompts are answered, then the answer to the dialog places it below the main window,
// waits for it to be painted and takes the picture before pressing Ok. The exit code is 2 for
// wrong arguments, 1 when no picture was written and 0 otherwise.
bool SaveScreen(const RECT& area, const std::string& path) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    // GDI may still hold the copy in its batch; it must be carried out before the bits are read
    // directly.
    GdiFlush();
    SelectObject(memory, previous);

    // BMP rows are padded to a multiple of 4 bytes: 101 pixels take 303 bytes, and (303 + 3) / 4 *
    // 4 makes 304.
    const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
    const DWORD size = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + size;
    bool written = false;
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
                  std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                  std::fwrite(bits, size, 1, out) == 1;
        // fclose stands first so that the file is closed even after a failed write, and its result
        // counts because buffered data may fail only here.
        written = std::fclose(out) == 0 && written;
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return written;
}

RECT Around(const std::vector<HWND>& windows, int margin) {
    RECT all{};
    bool first = true;
    for (const HWND hWnd : windows) {
        RECT rect{};
        GetWindowRect(hWnd, &rect);
        if (first) {
            all = rect;
            first = false;
        } else {
            UnionRect(&all, &all, &rect);
        }
    }
    // Adds the margin but stays on the screen: with a margin of 12, a left edge of 80 becomes 68
    // and one of 5 becomes 0.
    all.left = std::max(0L, static_cast<long>(all.left - margin));
    all.top = std::max(0L, static_cast<long>(all.top - margin));
    all.right = std::min(static_cast<long>(GetSystemMetrics(SM_CXSCREEN)), all.right + margin);
    all.bottom = std::min(static_cast<long>(GetSystemMetrics(SM_CYSCREEN)), all.bottom + margin);
    return all;
}

void Pause(int milliseconds) {
    const DWORD until = GetTickCount() + static_cast<DWORD>(milliseconds);
    // Messages are delivered while waiting, since a plain sleep would keep the windows from
    // painting. Called inside an answer, it cannot set off the next one, as the driver's watch
    // does not re-enter.
    while (GetTickCount() < until) {
        Settle();
        Sleep(10);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvane_screenshot <file.bmp>\n");
        return 2;
    }
    const std::string path = argv[1];
    auto& main = Forms::DefaultInstance<frmOrvane>();
    main.Load();
    Settle();
    const HWND mainWindow = main.hWnd();
    SetWindowPos(mainWindow, nullptr, 80, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    for (const auto& [popup, item] : {std::pair<const char*, const char*>{"File", "Open"},
                                      {"Edit", "Copy"},
                                      {"Help", "About"}}) {
        AnswerNextModal(PromptOk(popup));
        AnswerNextModal(PromptOk(item));
        Click(FindChild(mainWindow, "Button", "Add Item to Menu Bar"));
        Settle();
    }

    bool saved = false;
    AnswerNextModal([&](HWND dialog) {
        RECT mainRect{};
        GetWindowRect(mainWindow, &mainRect);
        SetWindowPos(dialog, nullptr, mainRect.left + 60, mainRect.bottom + 16, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        Click(FindChild(dialog, "Button", "Insert Item After this Point."));
        Pause(500);
        saved = SaveScreen(Around({mainWindow, dialog}, 12), path);
        Click(FindChild(dialog, "Button", "Ok"));
    });
    // Queued after the dialog's answer, as answers are taken in order: it cancels the prompt that
    // follows Ok.
    AnswerNextModal(PromptCancel());
    // "Copy" is the item of the popup at position 1: a click on it as the menu sends it.
    const HMENU hEdit = GetSubMenu(GetMenu(mainWindow), 1);
    PostMessageA(mainWindow, WM_COMMAND, GetMenuItemID(hEdit, 0), 0);
    Settle();
    main.Unload();
    Settle();
    if (!saved) {
        std::fprintf(stderr, "orvane_screenshot: the picture was not written\n");
        return 1;
    }
    std::printf("orvane_screenshot: %s written\n", path.c_str());
    return 0;
}
