// orvane.exe under Wine's X11 driver, on a real X server with a window manager, driven from
// outside its process as a person drives it: every key and mouse click goes through the X
// server (xdotool, run from here), and what is asserted is read from the real windows (their
// rectangles, the keyboard focus, the popup menus' windows, titles) and from the dump the
// program writes to its standard error. Run by forms_on_screen_test.sh, which starts the X
// server and the window manager and gives the screen's size.
//
// Building hundreds of popups through the prompts by keystroke would take minutes, so the tests
// build many with messages instead (the Add button and the prompts' OK pressed with BM_CLICK,
// menu items chosen with WM_COMMAND, as a menu click sends it): the program does the same work
// as for a click, and every assertion after that is made with real input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/window_system.h"

namespace {

constexpr DWORD kWaitMs = 10000;

// ---- Input through the X server ----------------------------------------------------------------

// The Unix directory the script gave for files shared with the commands run from here.
std::string WorkDirectory() {
    const char* work = std::getenv("ORVANE_X_WORK");
    return work ? work : "/tmp";
}

// Delivers what the test's own windows were sent.
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool Exists(const std::string& unixPath) {
    return GetFileAttributesA(("Z:" + unixPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs a Unix shell command and waits until it is done. Wine starts a Unix program from
// CreateProcess but gives no exit status to wait on, so the command touches a file when it ends.
void RunUnix(const std::string& command) {
    static int count = 0;
    const std::string done = WorkDirectory() + "/done." + std::to_string(++count);
    std::string line = "/bin/sh -c \"" + command + "; : > " + done + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << line;
    // For a Unix program Wine fills in no usable handles: closing what is there could close one
    // of this process's own (its output, the program's pipe), so they are left alone.
    const DWORD start = GetTickCount();
    while (!Exists(done)) {
        ASSERT_LT(GetTickCount() - start, kWaitMs) << "did not finish: " << command;
        Pump();
        Sleep(2);
    }
    DeleteFileA(("Z:" + done).c_str());
}

// What a Unix command wrote to its standard output.
std::string UnixOutput(const std::string& command) {
    const std::string file = WorkDirectory() + "/output.txt";
    RunUnix("{ " + command + "; } > " + file + " 2>/dev/null");
    std::string text;
    if (FILE* in = std::fopen(("Z:" + file).c_str(), "rb")) {
        char buffer[512];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
            text.append(buffer, n);
        }
        std::fclose(in);
    }
    return text;
}

// The X window that has the keyboard focus: its identifier and its name, one line each.
std::string XFocus() {
    return UnixOutput("xdotool getwindowfocus; xdotool getwindowfocus getwindowname");
}

// xdotool with the arguments, on the display Wine draws on.
void X(const std::string& arguments) {
    RunUnix("xdotool " + arguments);
}

void Key(const std::string& keys) {
    X("key --delay 20 " + keys);
}

void ClickAt(POINT point) {
    X("mousemove --sync " + std::to_string(point.x) + " " + std::to_string(point.y) + " click 1");
}

// Types the UTF-8 text as keystrokes (xdotool maps a spare key to each character it types).
void Type(const std::string& text) {
    const std::string file = WorkDirectory() + "/typed.txt";
    FILE* out = std::fopen(("Z:" + file).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    X("type --delay 40 --file " + file);
    // xdotool gives the keyboard its keys back when it ends; Wine reads the new mapping when it
    // sees it, and a key pressed before that is lost.
    Sleep(300);
}

// ---- Waiting and the windows -------------------------------------------------------------------

template <typename Found>
auto WaitFor(const Found& found, DWORD ms = kWaitMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        Pump();
        auto result = found();
        if (result || GetTickCount() - start >= ms) {
            return result;
        }
        Sleep(5);
    }
}

std::string ClassOf(HWND hWnd) {
    char name[64] = {};
    GetClassNameA(hWnd, name, sizeof name);
    return name;
}

std::wstring TitleOf(HWND hWnd) {
    wchar_t title[512] = {};
    DWORD_PTR result = 0;
    SendMessageTimeoutW(hWnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(title), SMTO_ABORTIFHUNG,
                        kWaitMs, &result);
    return title;
}

std::string Narrow(const std::wstring& text) {
    std::string out(text.size() * 4 + 1, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                      out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(static_cast<size_t>(std::max(n, 0)));
    return out;
}

struct WindowQuery {
    DWORD process;
    std::function<bool(HWND)> wanted;
    HWND found = nullptr;
};

BOOL CALLBACK TryWindow(HWND hWnd, LPARAM query) {
    auto& q = *reinterpret_cast<WindowQuery*>(query);
    DWORD process = 0;
    GetWindowThreadProcessId(hWnd, &process);
    if (process == q.process && IsWindowVisible(hWnd) && q.wanted(hWnd)) {
        q.found = hWnd;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of the process that the predicate wants.
HWND TopWindow(DWORD process, const std::function<bool(HWND)>& wanted) {
    WindowQuery query{process, wanted};
    EnumWindows(&TryWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

BOOL CALLBACK CollectChild(HWND hWnd, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hWnd);
    return TRUE;
}

HWND Child(HWND parent, const std::wstring& text) {
    std::vector<HWND> children;
    EnumChildWindows(parent, &CollectChild, reinterpret_cast<LPARAM>(&children));
    for (const HWND child : children) {
        if (TitleOf(child) == text) {
            return child;
        }
    }
    return nullptr;
}

RECT WindowRect(HWND hWnd) {
    RECT rect{};
    GetWindowRect(hWnd, &rect);
    return rect;
}

// The client area in screen coordinates.
RECT ClientRect(HWND hWnd) {
    RECT rect{};
    GetClientRect(hWnd, &rect);
    MapWindowPoints(hWnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

POINT Center(const RECT& rect) {
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string Show(const RECT& rect) {
    std::ostringstream out;
    out << "(" << rect.left << "," << rect.top << ")-(" << rect.right << "," << rect.bottom << ") "
        << rect.right - rect.left << "x" << rect.bottom - rect.top;
    return out.str();
}

RECT WorkArea(HWND hWnd) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoA(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

void Press(HWND button) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &result);
}

bool Gone(HWND hWnd) {
    return WaitFor([hWnd] { return !IsWindow(hWnd) || !IsWindowVisible(hWnd); });
}

// Waits until the X server gives the keyboard to a window with that title other than the one
// that had it before (keys typed earlier would go to the window that had the focus).
void WaitForXFocus(const std::string& title, const std::string& before) {
    const bool moved = WaitFor([&] {
        const std::string now = XFocus();
        return now != before && now.size() > title.size() &&
               now.compare(now.size() - title.size() - 1, title.size(), title) == 0;
    });
    EXPECT_TRUE(moved) << "the X server did not give the keyboard to \"" << title << "\"";
}

// ---- The program -------------------------------------------------------------------------------

class Program {
  public:
    Program() {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE writeEnd = nullptr;
        CreatePipe(&output_, &writeEnd, &inherit, 1 << 16);
        SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        std::string command = "\"" ORVANE_PROGRAM "\"";
        started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process_) != FALSE;
        CloseHandle(writeEnd);
        reader_ = std::thread([this] {
            char buffer[4096];
            DWORD read = 0;
            while (ReadFile(output_, buffer, sizeof buffer, &read, nullptr) && read > 0) {
                const std::lock_guard<std::mutex> lock(mutex_);
                text_.append(buffer, read);
            }
        });
        if (started_) {
            main_ = WaitFor([this] {
                return TopWindow(Id(), [](HWND hWnd) {
                    return ClassOf(hWnd) == "OrvaneForm" && TitleOf(hWnd) == L"Orvane";
                });
            });
        }
        if (main_) {
            thread_ = GetWindowThreadProcessId(main_, nullptr);
            // The first frame: the window has its place once it is painted and active.
            WaitFor([this] { return Focus() != nullptr; });
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    ~Program() {
        if (started_) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT && main_) {
                PostMessageA(main_, WM_CLOSE, 0, 0);
            }
            if (WaitForSingleObject(process_.hProcess, kWaitMs) != WAIT_OBJECT_0) {
                ADD_FAILURE() << "the program did not end when its window closed";
                TerminateProcess(process_.hProcess, 1);
            }
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        reader_.join();
        CloseHandle(output_);
    }

    DWORD Id() const { return process_.dwProcessId; }
    HWND Main() const { return main_; }
    HWND Button(const wchar_t* caption) const { return Child(main_, caption); }

    std::string Output() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }

    HWND Focus() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(thread_, &info);
        return info.hwndFocus;
    }

    // Whether the program's thread is in menu mode (F10, Alt, a click on the bar).
    bool InMenuMode() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        GetGUIThreadInfo(thread_, &info);
        return (info.flags & GUI_INMENUMODE) != 0;
    }

    HWND Prompt() const {
        return TopWindow(Id(), [](HWND hWnd) { return ClassOf(hWnd) == "OrvanePrompt"; });
    }
    // The action dialog: the form window other than the main one.
    HWND Dialog() const {
        return TopWindow(
            Id(), [this](HWND hWnd) { return hWnd != main_ && ClassOf(hWnd) == "OrvaneForm"; });
    }
    HWND PopupMenu() const {
        return TopWindow(Id(), [](HWND hWnd) { return ClassOf(hWnd) == "#32768"; });
    }

    // Waits until the program has handled what it was given: a message sent to its window is
    // answered only once the program is back in its message loop.
    void Settle() const {
        for (int i = 0; i < 2; ++i) {
            DWORD_PTR result = 0;
            SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, kWaitMs, &result);
            Sleep(50);  // and the window manager has seen what the window did
        }
    }

    // Popups made the fast way: "Add Item to Menu Bar" and both prompts' OK pressed with
    // BM_CLICK, the default captions kept.
    void AddPopups(int count) {
        for (int i = 0; i < count; ++i) {
            Press(Button(L"Add Item to Menu Bar"));
            for (int prompt = 0; prompt < 2; ++prompt) {
                const HWND window = WaitFor([this] { return Prompt(); });
                ASSERT_NE(window, nullptr) << "no prompt";
                Press(Child(window, L"OK"));
                ASSERT_TRUE(Gone(window));
            }
        }
        Settle();
    }

    // The menu items of the last dump: caption and identifier, in the dump's order.
    std::vector<std::pair<std::string, int>> DumpedItems() {
        const size_t headings = Count("Menu Caption ");
        Press(Button(L"Dump  to Debug Window"));
        WaitFor([&] { return Count("Menu Caption ") > headings; });
        // The rows come line by line: the dump is whole once the output stays the same.
        for (size_t size = 0; size != Output().size();) {
            size = Output().size();
            Sleep(150);
        }
        // The dump's rows follow the last heading; the program writes nothing else.
        std::string text = Output();
        std::vector<std::pair<std::string, int>> items;
        std::istringstream lines(text.substr(text.rfind("Menu Caption ")));
        std::string line;
        std::getline(lines, line);
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::vector<std::string> words;
            for (std::string word; fields >> word;) {
                words.push_back(word);
            }
            if (words.size() >= 4 && words[words.size() - 2] != "-1") {
                items.emplace_back(words[0], std::stoi(words[words.size() - 2]));
            }
        }
        return items;
    }

    // Deletes every item the fast way: WM_COMMAND as its click, "Delete Item." and "Ok" pressed.
    void DeleteAll() {
        const std::vector<std::pair<std::string, int>> items = DumpedItems();
        std::printf("[ deleting %d items ]\n", static_cast<int>(items.size()));
        for (const auto& item : items) {
            PostMessageA(main_, WM_COMMAND, static_cast<WPARAM>(item.second), 0);
            const HWND dialog = WaitFor([this] { return Dialog(); });
            ASSERT_NE(dialog, nullptr) << item.first;
            Press(Child(dialog, L"Delete Item."));
            Press(Child(dialog, L"Ok"));
            ASSERT_TRUE(Gone(dialog));
        }
        Settle();
    }

    size_t Count(const std::string& what) {
        const std::string text = Output();
        size_t count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++count;
        }
        return count;
    }

  private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    HANDLE output_ = nullptr;
    std::thread reader_;
    std::mutex mutex_;
    std::string text_;
    HWND main_ = nullptr;
    DWORD thread_ = 0;
};

// A point on the window's title bar (the window manager's or Wine's own), near its left end.
POINT TitleBar(HWND hWnd) {
    const RECT window = WindowRect(hWnd);
    return {window.left + 40,
            window.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
}

// Drags the window by its title bar so that its top-left corner lands near the point.
void DragTo(HWND hWnd, POINT topLeft) {
    const RECT window = WindowRect(hWnd);
    const POINT grip = TitleBar(hWnd);
    const POINT to{grip.x + topLeft.x - window.left, grip.y + topLeft.y - window.top};
    X("mousemove --sync " + std::to_string(grip.x) + " " + std::to_string(grip.y) +
      " mousedown 1 sleep 0.1 mousemove --sync " + std::to_string((grip.x + to.x) / 2) + " " +
      std::to_string((grip.y + to.y) / 2) + " sleep 0.1 mousemove --sync " + std::to_string(to.x) +
      " " + std::to_string(to.y) + " sleep 0.1 mouseup 1");
    WaitFor([&] {
        const RECT now = WindowRect(hWnd);
        return now.left != window.left || now.top != window.top;
    });
    Sleep(200);
}

// The keyboard on the main window for what follows. Wine activates the main window when a prompt
// closes, but the window manager does not always give it the X server's keyboard focus when the
// prompt was answered by messages rather than by keys; then the user clicks on its title bar, as
// this does.
void KeyboardToMain(Program& program) {
    const bool focused = WaitFor(
        [] {
            const std::string focus = XFocus();
            return focus.size() > 7 && focus.compare(focus.size() - 7, 7, "Orvane\n") == 0;
        },
        2000);
    if (!focused) {
        std::printf("[ the X focus was not on the main window: its title bar clicked ]\n");
        ClickAt(TitleBar(program.Main()));
        WaitForXFocus("Orvane", "");
    }
}

// ---- The checks --------------------------------------------------------------------------------

// Where the popup of each bar entry opens, walking the bar with the keyboard: F10, Down opens the
// first entry's popup, Right each next one. A popup opens below its entry, from its left edge.
std::vector<POINT> WalkBarByKeyboard(Program& program, int entries) {
    std::vector<POINT> at;
    EXPECT_EQ(GetForegroundWindow(), program.Main()) << "the main window is not active";
    KeyboardToMain(program);
    Key("F10");
    EXPECT_TRUE(WaitFor([&] { return program.InMenuMode(); }, 3000)) << "F10 did not enter the bar";
    Key("Down");
    HWND popup = WaitFor([&] { return program.PopupMenu(); });
    EXPECT_NE(popup, nullptr) << "F10 and Down opened no popup";
    if (!popup) {
        Key("Escape Escape");
        return at;
    }
    RECT rect = WindowRect(popup);
    at.push_back({rect.left, rect.top});
    for (int i = 1; i < entries; ++i) {
        Key("Right");
        const POINT before = at.back();
        const bool moved = WaitFor([&] {
            popup = program.PopupMenu();
            rect = popup ? WindowRect(popup) : RECT{};
            return popup && (rect.left != before.x || rect.top != before.y);
        });
        if (!moved) {
            ADD_FAILURE() << "Right did not reach entry " << i + 1;
            break;
        }
        at.push_back({rect.left, rect.top});
    }
    Key("Escape Escape");
    WaitFor([&] { return program.PopupMenu() == nullptr; });
    return at;
}

// What the bar's entries, the buttons and the window show after a change: the client area as
// designed, both buttons in it, the whole window in the work area, every entry on the bar
// reachable by keyboard and every entry the window shows by mouse, and the buttons pressed by
// real clicks.
struct Expected {
    SIZE client;
    int entries;
};

void ExpectWholeForm(Program& program, const Expected& expected) {
    const HWND main = program.Main();
    const RECT window = WindowRect(main);
    const RECT client = ClientRect(main);
    const RECT work = WorkArea(main);
    SCOPED_TRACE(std::to_string(expected.entries) + " popups: window " + Show(window) +
                 ", client " + Show(client) + ", work area " + Show(work));
    EXPECT_EQ(client.right - client.left, expected.client.cx);
    EXPECT_EQ(client.bottom - client.top, expected.client.cy);
    EXPECT_TRUE(Inside(window, work)) << "the window leaves the work area";
    for (const wchar_t* caption : {L"Add Item to Menu Bar", L"Dump  to Debug Window"}) {
        EXPECT_TRUE(Inside(WindowRect(program.Button(caption)), client))
            << Narrow(caption) << " is not whole";
    }

    // Every entry by keyboard; those on the bar's visible rows also by mouse, hovering from one
    // to the next once the first is open.
    const std::vector<POINT> popups = WalkBarByKeyboard(program, expected.entries);
    EXPECT_EQ(static_cast<int>(popups.size()), expected.entries) << "entries reached by keyboard";
    int hidden = 0;
    bool open = false;
    for (const POINT& at : popups) {
        const POINT entry{at.x + 6, at.y - 6};
        if (entry.y >= client.top) {
            ++hidden;  // below the rows the window shows: the keyboard's alone
            continue;
        }
        if (!open) {
            ClickAt(entry);
            open = true;
        } else {
            X("mousemove --sync " + std::to_string(entry.x) + " " + std::to_string(entry.y));
        }
        const bool reached = WaitFor(
            [&] {
                const HWND popup = program.PopupMenu();
                const RECT rect = popup ? WindowRect(popup) : RECT{};
                return popup && rect.left == at.x && rect.top == at.y;
            },
            3000);
        EXPECT_TRUE(reached) << "the mouse at (" << entry.x << "," << entry.y
                             << ") did not open the entry's popup";
    }
    if (open) {
        Key("Escape Escape");
        WaitFor([&] { return program.PopupMenu() == nullptr; });
    }
    if (hidden > 0) {
        EXPECT_EQ(window.bottom - window.top, work.bottom - work.top)
            << hidden << " entries are hidden while the window could still grow";
    }
    std::printf(
        "[ %d popups ] window %s, client %s, work area %s; %d entries below the rows "
        "shown\n",
        expected.entries, Show(window).c_str(), Show(client).c_str(), Show(work).c_str(), hidden);

    // Both buttons by real clicks: Dump writes a dump, Add asks for a caption (Esc cancels).
    const size_t dumps = program.Count("Menu Caption ");
    ClickAt(Center(WindowRect(program.Button(L"Dump  to Debug Window"))));
    EXPECT_TRUE(WaitFor([&] { return program.Count("Menu Caption ") > dumps; }))
        << "a click on Dump wrote no dump";
    ClickAt(Center(WindowRect(program.Button(L"Add Item to Menu Bar"))));
    const HWND prompt = WaitFor([&] { return program.Prompt(); });
    EXPECT_NE(prompt, nullptr) << "a click on Add asked nothing";
    if (prompt) {
        Key("Escape");
        EXPECT_TRUE(Gone(prompt));
    }
}

// The main window with 1, 5, 13, 40 and 200 popups, moved by the user near the bottom right
// first: whole and inside the work area at each count, and back where the user left it, at its
// size, once every popup is deleted.
TEST(FormsOnScreen, TheMainWindowStaysWholeAndInsideTheWorkArea) {
    Program program;
    const HWND main = program.Main();
    ASSERT_NE(main, nullptr) << "the main window did not show";
    const RECT client = ClientRect(main);
    const SIZE designed{client.right - client.left, client.bottom - client.top};
    const RECT work = WorkArea(main);

    // The user puts it near the bottom right corner, so growing would cross the bottom edge.
    DragTo(main, {work.right - 300, work.bottom - 160});
    const RECT home = WindowRect(main);
    std::printf("[ start ] window %s, client %ldx%ld\n", Show(home).c_str(), designed.cx,
                designed.cy);
    ASSERT_TRUE(Inside(home, work)) << Show(home);

    int entries = 0;
    for (const int count : {1, 5, 13, 40, 200}) {
        program.AddPopups(count - entries);
        if (HasFatalFailure()) {
            return;
        }
        entries = count;
        ExpectWholeForm(program, {designed, entries});
        const RECT window = WindowRect(main);
        if (window.bottom - window.top < work.bottom - work.top) {
            EXPECT_EQ(window.left, home.left) << "the left edge stays where the user put it";
        }
    }

    program.DeleteAll();
    const RECT back = WindowRect(main);
    EXPECT_EQ(ClientRect(main).bottom - ClientRect(main).top, designed.cy);
    EXPECT_EQ(Show(back), Show(home)) << "back at its size and where the user left it";
}

// The text typed into the prompts reaches the menu whole: the dump, and the title of the action
// dialog that a click on the item opens.
TEST(FormsOnScreen, TypedTextReachesTheMenuWhole) {
    const std::string text =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC \xCE\x95\xCE\xBB";
    Program program;
    ASSERT_NE(program.Main(), nullptr);
    std::string focus = XFocus();
    ClickAt(Center(WindowRect(program.Button(L"Add Item to Menu Bar"))));
    for (int prompt = 0; prompt < 2; ++prompt) {
        const HWND window = WaitFor([&] { return program.Prompt(); });
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(WaitFor([&] { return GetParent(program.Focus()) == window; }))
            << "the prompt's field has no focus";
        WaitForXFocus("Add menu", focus);
        focus = XFocus();
        Type(text);  // replaces the default, which is selected
        Key("Return");
        ASSERT_TRUE(Gone(window));
    }
    const std::vector<std::pair<std::string, int>> items = program.DumpedItems();
    EXPECT_NE(program.Output().find(text + " "), std::string::npos) << program.Output();
    EXPECT_EQ(program.Count(text), 2u) << "the popup's and the item's caption in the dump:\n"
                                       << program.Output();

    WaitForXFocus("Orvane", focus);
    Key("F10");
    ASSERT_TRUE(WaitFor([&] { return program.InMenuMode(); }, 3000)) << "F10 did not enter the bar";
    Key("Down");
    ASSERT_NE(WaitFor([&] { return program.PopupMenu(); }), nullptr);
    Key("Return");
    const HWND dialog = WaitFor([&] { return program.Dialog(); });
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Narrow(TitleOf(dialog)), text);
    ClickAt(Center(WindowRect(Child(dialog, L"Ok"))));
    EXPECT_TRUE(Gone(dialog));
}

// The control that had the focus has it again when the form is active again: after a prompt,
// after a click on the title bar, after another window was active. Space then presses it.
TEST(FormsOnScreen, TheFocusComesBack) {
    Program program;
    const HWND main = program.Main();
    ASSERT_NE(main, nullptr);
    const HWND add = program.Button(L"Add Item to Menu Bar");
    const HWND dump = program.Button(L"Dump  to Debug Window");
    ASSERT_EQ(program.Focus(), add) << "the first control has the focus at the start";

    // A prompt opened with Space and cancelled: Space opens it again.
    for (int round = 0; round < 2; ++round) {
        Key("space");
        const HWND prompt = WaitFor([&] { return program.Prompt(); });
        ASSERT_NE(prompt, nullptr) << "Space did not press Add (round " << round << ")";
        Key("Escape");
        ASSERT_TRUE(Gone(prompt));
        EXPECT_TRUE(WaitFor([&] { return program.Focus() == add; }, 3000))
            << "the focus did not come back to Add after the prompt";
    }

    // Tab to Dump, a click on the title bar: Space presses Dump.
    Key("Tab");
    ASSERT_TRUE(WaitFor([&] { return program.Focus() == dump; }));
    ClickAt(TitleBar(main));
    Sleep(300);
    size_t dumps = program.Count("Menu Caption ");
    Key("space");
    EXPECT_TRUE(WaitFor([&] { return program.Count("Menu Caption ") > dumps; }, 3000))
        << "Space after a title-bar click did not press Dump";

    // Another window active, then a click on the main window's title bar.
    const HWND other = CreateWindowExA(0, "STATIC", "Another window", WS_OVERLAPPEDWINDOW, 10, 10,
                                       200, 100, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(other, SW_SHOW);
    ClickAt(TitleBar(other));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == other; }, 3000));
    ClickAt(TitleBar(main));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == main; }, 3000));
    Sleep(300);
    dumps = program.Count("Menu Caption ");
    Key("space");
    EXPECT_TRUE(WaitFor([&] { return program.Count("Menu Caption ") > dumps; }, 3000))
        << "Space after switching back did not press Dump";
    DestroyWindow(other);
}

}  // namespace
