// libFuzzer target for the window and menu service.
//
// The input bytes are read as a sequence of service calls on a small pool of handles: valid,
// destroyed, never issued, and window handles passed as menus. After every call the service's
// own invariant check runs, and the harness compares what it can cheaply predict: a failed call
// changes nothing, a successful insert or removal moves the count by one and leaves the entry
// where it was asked for, a destroyed handle stays invalid, captions come back whole or cut at a
// character boundary without a byte written past the NUL.
//
// Some window procedures call back into the service (send to themselves, destroy themselves or
// other windows, give themselves a menu bar while being destroyed), because the program's own
// procedures re-enter the service from inside a message.
//
// Every input starts and ends with an empty service: whatever it made is destroyed at its end,
// the service is checked to hold nothing, and its handle values start over
// (ResetWindowServiceForTesting), so a crash input replays on its own with the same handles.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/window_service/window_service.h"
#include "platform/window_service/window_service_audit.h"

namespace {

// The service's own view of itself (window_service_audit.h).
std::string CheckInvariants() {
    // An empty string means the audit passed, and AfterCall tests nothing else. A failed audit
    // that gives no text is therefore turned into a placeholder, or it would read as a pass.
    std::string problem;
    if (CheckWindowServiceInvariants(&problem))
        return {};
    return problem.empty() ? "(no description)" : problem;
}
size_t LiveMenus() {
    return LiveMenuCount();
}
size_t LiveWindows() {
    return LiveWindowCount();
}

// The separate declaration carries the format attribute, which lets the compiler check each call's
// arguments against its format string.
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Fail(const char* format, ...) {
    std::fprintf(stderr, "window_service_fuzzer: ");
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, "\n");
    // Aborting does not unwind, so a failed expectation inside a window procedure cannot be
    // swallowed by the catch for ProcError. libFuzzer reports the abort as a crash and keeps the
    // input.
    std::abort();
}

// Checks a harness expectation; the message says what the service did instead.
#define EXPECT(cond, ...)                                                                         \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            std::fprintf(stderr, "window_service_fuzzer.cpp:%d: expected %s\n", __LINE__, #cond); \
            Fail(__VA_ARGS__);                                                                    \
        }                                                                                         \
    } while (0)

// The pool limits count handles ever issued in an input, not live ones, because g.menus and
// g.windows do not shrink when something is destroyed. After the 28th menu NewMenu returns a null
// handle until CleanUp replaces the state.
constexpr size_t kMaxWindows = 10;
constexpr size_t kMaxMenus = 28;
constexpr int kMaxCalls = 400;
// Bounds the procedures that re-enter the service: Echo sends to itself and a Chainer can end up
// chained to itself, so without a limit they would recurse until the stack ran out.
constexpr int kMaxDepth = 3;
// Larger than any caption the harness makes (the long ones stop just past 400 bytes), so Caption
// can read each one whole and a snapshot does not depend on truncation.
constexpr int kBigBuffer = 4096;

// A strict decoder: besides badly formed sequences it refuses overlong forms, surrogates and
// values above 0x10FFFF. DoGetMenuString relies on it to decide when the rule about cutting at a
// character boundary applies.
bool IsValidUtf8(const std::string& s) {
    size_t i = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    while (i < s.size()) {
        unsigned char c = p[i];
        size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // n is the number of continuation bytes still to come, and cp starts with the payload
            // bits of the lead byte.
            n = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // i + n is the index of the last continuation byte, so a sequence that runs past the end
        // is refused before any of its bytes is read.
        if (i + n >= s.size())
            return false;
        for (size_t k = 1; k <= n; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            // For E2 82 AC, cp starts as 0x2, becomes 0x82 after the second byte and 0x20AC after
            // the third.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // C1 81, for instance, decodes to 0x41, which fits in one byte, so the two-byte form is
        // overlong and refused.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// The longest prefix of a valid UTF-8 caption that fits in limit bytes without cutting a
// character.
size_t Utf8PrefixLength(const std::string& s, size_t limit) {
    if (s.size() <= limit)
        return s.size();
    // s[n] is the first byte left out. While it is a continuation byte the cut lies inside a
    // character, so the cut moves back to that character's lead byte. For "x" followed by E2 82 AC
    // and a limit of 3, n goes from 3 to 1 and only "x" stays.
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// ---- What the harness knows -----------------------------------------------------------------

enum class Proc : uint8_t {
    Plain,
    Echo,
    SelfDestroy,
    MenuMeddler,
    Killer,
    Spawner,
    Chainer,
    Thrower
};
// Has to equal the number of enumerators in Proc: procedures are drawn as an integer from 0 to
// kProcCount - 1 and cast, so a new procedure is not drawn until this grows with it.
constexpr int kProcCount = 8;

// What Thrower throws, the way a runtime error leaves a window procedure.
struct ProcError {};

// The harness's model of one input, keyed by raw handle values. The expectations compare the
// service with it, so whatever issues a handle or replaces a procedure has to record it here.
// CleanUp puts a fresh State in place when the service's handles start over.
struct State {
    std::vector<HMENU> menus;  // every menu issued in this input, live or destroyed
    std::vector<HWND> windows;
    // Kept apart by kind: a value must not be issued twice as a menu or twice as a window, but
    // nothing here forbids a menu and a window from sharing one.
    std::set<uint32_t> issuedMenus, issuedWindows;
    // Filled by AfterCall the first time it sees a handle invalid. From then on, the same handle
    // turning valid again is a failure.
    std::set<uint32_t> deadMenus, deadWindows;
    std::set<uint32_t> menuBars;              // made by CreateMenu
    std::map<uint32_t, uint32_t> parentOf;    // window -> owner window (0: top level)
    std::map<uint32_t, WNDPROC> currentProc;  // what SetWindowLongA must return next
    std::map<uint32_t, WNDPROC> chainedProc;  // what a Chainer passes messages on to
    std::map<uint32_t, int> destroyNotices;   // WindowDestroyed calls per window
    std::set<uint32_t> inOwnDestroy;          // SelfDestroy windows inside their WM_DESTROY
    // The number of DepthGuard objects alive, that is, how many guarded window procedures are
    // nested at the moment.
    int depth = 0;
    bool procsTouchedMenus = false;  // a procedure changed menus during the last call
};
State g;

// Declared ahead because NewWindow needs it, while some of the procedures it returns call
// NewWindow or NewMenu themselves.
WNDPROC ProcPointer(Proc p);

// Returns a null handle when the pool is full, so callers have to cope with 0. Menus made by the
// harness have to come through here: one that is not in g.menus would be missing from snapshots
// and from the clean-up.
HMENU NewMenu(bool bar) {
    if (g.menus.size() >= kMaxMenus)
        return HMENU{};
    HMENU m = bar ? CreateMenu() : CreatePopupMenu();
    EXPECT(m.value != 0, "Create%sMenu failed", bar ? "" : "Popup");
    // This also keeps the small identifiers that Id deals out, such as 100 to 107, from coinciding
    // with a handle. Only the cases that draw a real handle or an arbitrary value can collide with
    // one.
    EXPECT(m.value >= 0x10000, "menu handle %#x below 0x10000", m.value);
    EXPECT(!g.issuedMenus.count(m.value), "menu handle %#x issued twice", m.value);
    EXPECT(IsMenu(m), "new menu %#x not valid", m.value);
    EXPECT(GetMenuItemCount(m) == 0, "new menu %#x not empty", m.value);
    g.menus.push_back(m);
    g.issuedMenus.insert(m.value);
    if (bar)
        g.menuBars.insert(m.value);
    return m;
}

HWND NewWindow(Proc proc, HWND parent) {
    if (g.windows.size() >= kMaxWindows)
        return HWND{};
    // Judged before the call, with 0 counted as valid because it means a top-level window. An
    // invalid owner must make the creation fail.
    bool parentValid = parent.value == 0 || IsWindow(parent);
    HWND w = CreateWindowA(ProcPointer(proc), parent);
    if (!parentValid) {
        EXPECT(w.value == 0, "CreateWindowA with invalid parent %#x gave %#x", parent.value,
               w.value);
        return w;
    }
    if (w.value == 0)
        return w;  // a parent being destroyed may refuse new children
    EXPECT(w.value >= 0x10000, "window handle %#x below 0x10000", w.value);
    EXPECT(!g.issuedWindows.count(w.value), "window handle %#x issued twice", w.value);
    EXPECT(IsWindow(w), "new window %#x not valid", w.value);
    EXPECT(GetMenu(w).value == 0, "new window %#x has a menu bar", w.value);
    g.windows.push_back(w);
    g.issuedWindows.insert(w.value);
    // The owner is kept for the check that owned windows do not outlive it, and the procedure for
    // the value that the next SetWindowLongA must return.
    g.parentOf[w.value] = parent.value;
    g.currentProc[w.value] = ProcPointer(proc);
    return w;
}

// ---- Window procedures ----------------------------------------------------------------------

// A result changed on its way back up a chain, wrapping as 32-bit results do.
LRESULT Plus(LRESULT result, uint32_t n) {
    // The sum is done unsigned because signed overflow is undefined. A result of -1 plus 1 goes
    // through 0xFFFFFFFF and wraps to 0.
    return static_cast<LRESULT>(static_cast<uint32_t>(result) + n);
}

// Depends on nothing but its three arguments, so DoSend can work out the expected result itself
// and notice an argument that was lost or altered on the way to the procedure.
LRESULT Mix(UINT msg, WPARAM wParam, LPARAM lParam) {
    return static_cast<LRESULT>((msg * 2654435761u) ^ wParam ^ static_cast<uint32_t>(lParam));
}

// Reads a window's whole menu tree without changing it, the way a renderer would.
void ReadTree(HMENU m, int level) {
    // A well-formed tree has no loops, so the level limit turns an endless recursion into a clear
    // failure message.
    if (level > 64)
        Fail("menu tree deeper than 64: a cycle?");
    // An invalid menu counts -1, so the loop below does not run for it.
    int count = GetMenuItemCount(m);
    // Shorter than some of the captions made by Input::Caption (200 bytes and more), so this walk
    // also goes through truncated reads.
    char buffer[256];
    for (int i = 0; i < count; ++i) {
        GetMenuStringA(m, static_cast<UINT>(i), buffer, sizeof buffer, MF_BYPOSITION);
        // An identifier of -1 is not proof of a popup: a plain item with identifier 0xFFFFFFFF
        // reads the same. The handle from GetSubMenu decides.
        if (GetMenuItemID(m, i) == -1) {
            HMENU sub = GetSubMenu(m, i);
            if (sub.value)
                ReadTree(sub, level + 1);
        }
    }
}

// Counts through a destructor so that the depth is right again after a ProcError passes through. A
// count left too high would make the guarded procedures return early for the rest of the input.
struct DepthGuard {
    DepthGuard() { ++g.depth; }
    ~DepthGuard() { --g.depth; }
};

LRESULT PlainProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Mix(msg, wParam, lParam);
}

// Sends the same message to its own window with wParam one higher and adds 1 on the way back. From
// depth 0 with wParam 10 the nested calls see 11, 12 and 13. The last is at the depth limit and
// returns Mix, so the outcome is Mix(msg, 13, lParam) plus 3.
LRESULT EchoProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g.depth >= kMaxDepth || msg == WM_DESTROY)
        return Mix(msg, wParam, lParam);
    DepthGuard guard;
    return Plus(SendMessageA(hWnd, msg, wParam + 1, lParam), 1);
}

// Destroys its window from inside a message, and again from inside the destruction that follows.
// The set inOwnDestroy tells the two situations apart, since different results can be expected in
// them.
LRESULT SelfDestroyProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g.depth >= kMaxDepth)
        return 0;
    DepthGuard guard;
    if (msg == WM_DESTROY) {
        // Destroying a window again from inside its own destruction.
        bool outer = g.inOwnDestroy.insert(hWnd.value).second;
        // Neither result is checked here. The window is already on its way out, and what matters
        // is that the service survives both calls with its state intact.
        DestroyWindow(hWnd);
        SendMessageA(hWnd, WM_COMMAND, 1, 0);
        // Only the frame that set the mark clears it. A nested WM_DESTROY for the same window
        // would otherwise clear it while the outer one is still running.
        if (outer)
            g.inOwnDestroy.erase(hWnd.value);
        return 0;
    }
    // Catches messages that arrive while the outer WM_DESTROY is running. The checks below expect
    // the window to be gone as soon as DestroyWindow returns, which cannot be asked of a
    // destruction still in progress.
    if (g.inOwnDestroy.count(hWnd.value)) {
        DestroyWindow(hWnd);
        return 0;
    }
    if (msg == WM_COMMAND || msg == WM_CLOSE) {
        // CallWindowProcA can run this procedure with a handle that is not a live window, so
        // success is demanded only if the window was valid beforehand.
        bool was = IsWindow(hWnd);
        BOOL ok = DestroyWindow(hWnd);
        EXPECT(!was || ok, "DestroyWindow(%#x) from its own procedure failed", hWnd.value);
        EXPECT(!IsWindow(hWnd), "window %#x valid after destroying itself", hWnd.value);
        EXPECT(GetMenu(hWnd).value == 0, "destroyed window %#x has a menu bar", hWnd.value);
        EXPECT(SendMessageA(hWnd, msg, wParam, lParam) == 0, "message to destroyed window");
        return 7;
    }
    return Mix(msg, wParam, lParam);
}

// Changes menus from inside messages: WM_COMMAND inserts an item into the window's own bar,
// WM_CLOSE destroys the bar, and WM_DESTROY takes the bar apart and tries to hang up a new one.
LRESULT MenuMeddlerProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g.depth >= kMaxDepth)
        return 0;
    DepthGuard guard;
    // Set before it is known whether this message changes anything. That errs on the side of
    // DoDestroyWindow skipping its exact count of which menus went.
    g.procsTouchedMenus = true;
    HMENU bar = GetMenu(hWnd);
    if (msg == WM_DESTROY) {
        // Changes the menu bar while the window is going: the service must still destroy or
        // keep each menu exactly once.
        if (bar.value) {
            HMENU sub = GetSubMenu(bar, 0);
            RemoveMenu(bar, 0, MF_BYPOSITION);
            // The low bit of wParam picks the outcome: even destroys the popup just detached, odd
            // leaves it alive on its own, to be found by later calls or by CleanUp.
            if (sub.value && (wParam & 1) == 0)
                DestroyMenu(sub);
        }
        // The pool may be full, in which case the window goes without a new bar. SetMenu's result
        // is not checked either, so the service may take or refuse the bar; AfterCall checks its
        // consistency in both cases.
        HMENU fresh = NewMenu(true);
        if (fresh.value) {
            HMENU popup = NewMenu(false);
            if (popup.value)
                AppendMenuA(fresh, MF_POPUP, PopupItemId(popup), "late");
            SetMenu(hWnd, fresh);
        }
        return 0;
    }
    if (bar.value && msg == WM_COMMAND) {
        // wParam becomes the new item's identifier, so a message drawn by DoSend can add
        // identifiers that collide with those already in the tree.
        InsertMenuA(bar, 0, MF_BYPOSITION, wParam, "from the procedure");
        DrawMenuBar(hWnd);
        return 1;
    }
    if (bar.value && msg == WM_CLOSE) {
        DestroyMenu(bar);
        EXPECT(GetMenu(hWnd).value == 0, "window %#x keeps a destroyed menu bar", hWnd.value);
        return 2;
    }
    return Mix(msg, wParam, lParam);
}

LRESULT KillerProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g.depth >= kMaxDepth || msg != WM_DESTROY)
        return Mix(msg, wParam, lParam);
    DepthGuard guard;
    g.procsTouchedMenus = true;
    // Destroys every other window, its owner and its children included, while it is itself
    // being destroyed.
    std::vector<HWND> all = g.windows;
    // Walks a copy, because destroying a window can run a Spawner that appends to g.windows and
    // would invalidate the iterators. Handles already dead by the time they are reached are passed
    // to DestroyWindow all the same.
    for (HWND w : all)
        if (w != hWnd)
            DestroyWindow(w);
    return 0;
}

LRESULT SpawnerProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g.depth >= kMaxDepth || msg != WM_DESTROY)
        return Mix(msg, wParam, lParam);
    DepthGuard guard;
    g.procsTouchedMenus = true;
    // The owner is being destroyed at this point. The service may refuse the child, which
    // NewWindow accepts, or create it, and then it has to go together with its owner.
    NewWindow(Proc::Plain, hWnd);
    return 0;
}

// Passes every message on to the procedure it replaced, as the program's own hook does.
LRESULT ChainerProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g.depth >= kMaxDepth)
        return 0;
    DepthGuard guard;
    // A window has an entry only if a Chainer was installed over another procedure by
    // DoSetWindowLong. One created as a Chainer has none and passes null on, for which DoSend
    // expects 0.
    auto it = g.chainedProc.find(hWnd.value);
    WNDPROC previous = it == g.chainedProc.end() ? nullptr : it->second;
    // The 3 added here shows the result really came back through this link. A Chainer installed
    // over a Chainer passes messages to itself until the depth limit returns 0.
    return Plus(CallWindowProcA(previous, hWnd, msg, wParam, lParam), 3);
}

// Throws out of the service's own calls. The exception is caught in LLVMFuzzerTestOneInput or
// CleanUp, so the service's frames in between are unwound and its invariants must still hold
// afterwards.
LRESULT ThrowerProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY || msg == WM_COMMAND)
        throw ProcError{};
    return Mix(msg, wParam, lParam);
}

WNDPROC ProcPointer(Proc p) {
    switch (p) {
        case Proc::Plain:
            return PlainProc;
        case Proc::Echo:
            return EchoProc;
        case Proc::SelfDestroy:
            return SelfDestroyProc;
        case Proc::MenuMeddler:
            return MenuMeddlerProc;
        case Proc::Killer:
            return KillerProc;
        case Proc::Spawner:
            return SpawnerProc;
        case Proc::Chainer:
            return ChainerProc;
        case Proc::Thrower:
            return ThrowerProc;
    }
    // Reached only for a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new Proc is left out of it.
    return PlainProc;
}

// Checks what the renderer is told: only about live windows, and each window's end once.
class Observer final : public WindowServiceObserver {
  public:
    void MenuBarSet(HWND hWnd) override {
        EXPECT(IsWindow(hWnd), "MenuBarSet for invalid window %#x", hWnd.value);
    }
    void MenuBarDrawn(HWND hWnd) override {
        EXPECT(IsWindow(hWnd), "MenuBarDrawn for invalid window %#x", hWnd.value);
        // Reads the bar from inside the notification, so the tree has to be complete and
        // consistent by the time observers are told, not only when the outer call returns.
        if (HMENU bar = GetMenu(hWnd); bar.value)
            ReadTree(bar, 0);
    }
    void WindowDestroyed(HWND hWnd) override {
        // The notice has to come while the handle is still valid; announcing a window after its
        // handle has been retired would fail here.
        EXPECT(IsWindow(hWnd), "WindowDestroyed for invalid window %#x", hWnd.value);
        // A handle without an entry starts at 0. AfterCall later demands exactly 1 for each window
        // that went, so a missing notice is caught there and a second one here.
        int& notices = g.destroyNotices[hWnd.value];
        EXPECT(notices == 0, "WindowDestroyed twice for window %#x", hWnd.value);
        ++notices;
        if (HMENU bar = GetMenu(hWnd); bar.value)
            ReadTree(bar, 0);
    }
};
// Registered by address for the whole run, so it needs static lifetime.
Observer observer;

// ---- Snapshots ------------------------------------------------------------------------------

struct EntrySnap {
    int id;
    uint32_t sub;
    std::string caption;
    bool operator==(const EntrySnap&) const = default;
};
// A destroyed menu stays in the snapshot with valid false and no entries, so a menu dying during a
// call that failed shows up as a difference.
struct MenuSnap {
    bool valid = false;
    std::vector<EntrySnap> entries;
    bool operator==(const MenuSnap&) const = default;
};
struct Snapshot {
    std::map<uint32_t, MenuSnap> menus;
    std::map<uint32_t, uint32_t> windows;  // live window -> its menu bar
    bool operator==(const Snapshot&) const = default;
};

std::string Caption(HMENU m, UINT item, UINT flags) {
    // Overwritten by each call, which is why the text is returned as a copy.
    static char buffer[kBigBuffer];
    int n = GetMenuStringA(m, item, buffer, kBigBuffer, flags);
    EXPECT(n >= 0 && n < kBigBuffer, "GetMenuStringA returned %d", n);
    return std::string(buffer, static_cast<size_t>(n));
}

// Copies everything the service shows about the handles in g, through its public reads. Comparing
// two snapshots therefore covers identifiers, popups, captions, order, validity and menu bars in
// one step.
Snapshot Take() {
    Snapshot s;
    for (HMENU m : g.menus) {
        MenuSnap& ms = s.menus[m.value];
        ms.valid = IsMenu(m);
        if (!ms.valid)
            continue;
        int count = GetMenuItemCount(m);
        EXPECT(count >= 0, "valid menu %#x has count %d", m.value, count);
        for (int i = 0; i < count; ++i) {
            EntrySnap e{GetMenuItemID(m, i), GetSubMenu(m, i).value,
                        Caption(m, static_cast<UINT>(i), MF_BYPOSITION)};
            // Only popups are held to this. A plain item may read -1 as well, when its identifier
            // is 0xFFFFFFFF.
            EXPECT(e.sub == 0 || e.id == -1, "popup entry %#x:%d reads identifier %d", m.value, i,
                   e.id);
            ms.entries.push_back(std::move(e));
        }
    }
    for (HWND w : g.windows)
        if (IsWindow(w))
            s.windows[w.value] = GetMenu(w).value;
    return s;
}

// The menu that holds the entry for popup, or 0.
uint32_t HolderOf(const Snapshot& s, uint32_t popup, int* position = nullptr) {
    // Meaningful only for a nonzero popup: plain items have sub 0, so asking for 0 would find the
    // first of them. When nothing matches, position is left as it was.
    for (const auto& [handle, ms] : s.menus)
        for (size_t i = 0; i < ms.entries.size(); ++i)
            if (ms.entries[i].sub == popup) {
                if (position)
                    *position = static_cast<int>(i);
                return handle;
            }
    return 0;
}

// True when target is menu itself or hangs somewhere below it.
bool Reaches(const Snapshot& s, uint32_t menu, uint32_t target, int level = 0) {
    // Counting the menu itself as reached makes PopupRefused cover attaching a menu to itself as
    // well as to something below it.
    if (menu == target)
        return true;
    auto it = s.menus.find(menu);
    if (it == s.menus.end() || level > 64)
        return false;
    for (const EntrySnap& e : it->second.entries)
        if (e.sub && Reaches(s, e.sub, target, level + 1))
            return true;
    return false;
}

// The entry that id names by command in menu and below it: depth first, the first plain item
// with that identifier; a popup entry whose popup has that handle only when nothing inside its
// popup or later in its own menu matches.
bool FindById(const Snapshot& s, uint32_t menu, uint32_t id, uint32_t* holder, int* position,
              int level = 0) {
    auto it = s.menus.find(menu);
    // An invalid menu has nothing to find. When the search fails, holder and position are left
    // unset, so callers may use them only after true.
    if (it == s.menus.end() || !it->second.valid || level > 64)
        return false;
    const auto& entries = it->second.entries;
    int fallback = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].sub) {
            // A plain item ends the search at once, even if an earlier popup entry in this menu
            // was noted as the fallback. With a popup whose handle is 0x10005 at position 0 and a
            // plain item with identifier 0x10005 at position 2, the answer is 2.
            if (static_cast<uint32_t>(entries[i].id) == id) {
                *holder = menu;
                *position = static_cast<int>(i);
                return true;
            }
            continue;
        }
        // What lies inside the popup comes before the popup's own entry, and that includes a
        // fallback found deeper down.
        if (FindById(s, entries[i].sub, id, holder, position, level + 1))
            return true;
        // Only the first such entry is kept, so a later one cannot replace it.
        if (entries[i].sub == id && fallback < 0)
            fallback = static_cast<int>(i);
    }
    if (fallback < 0)
        return false;
    *holder = menu;
    *position = fallback;
    return true;
}

// Takes a second snapshot and compares it whole. It serves failed calls and plain reads alike,
// since neither may leave a trace.
void ExpectUnchanged(const Snapshot& before, const char* call) {
    if (!(Take() == before))
        Fail("failed %s changed the menus or windows", call);
}

// After every call: the service's own check, and handles that died stay dead.
void AfterCall() {
    std::string problem = CheckInvariants();
    if (!problem.empty())
        Fail("service invariant broken: %s", problem.c_str());
    for (HMENU m : g.menus) {
        bool valid = IsMenu(m);
        // EXPECT is wrapped in do-while(0) so that it stands as one statement between this if and
        // its else. A bare block followed by the semicolon would not compile here.
        if (g.deadMenus.count(m.value))
            EXPECT(!valid, "destroyed menu %#x valid again", m.value);
        else if (!valid)
            g.deadMenus.insert(m.value);
    }
    for (HWND w : g.windows) {
        bool valid = IsWindow(w);
        if (g.deadWindows.count(w.value)) {
            EXPECT(!valid, "destroyed window %#x valid again", w.value);
        } else if (!valid) {
            g.deadWindows.insert(w.value);
            // Runs once per window, at the first check after it went. By then the observer must
            // have heard of its end exactly once, however many destructions were nested.
            EXPECT(g.destroyNotices[w.value] == 1, "window %#x went with %d WindowDestroyed calls",
                   w.value, g.destroyNotices[w.value]);
            EXPECT(GetMenu(w).value == 0, "destroyed window %#x has a menu bar", w.value);
        }
    }
    // An owner never goes before the windows it owns.
    for (HWND w : g.windows)
        if (IsWindow(w) && g.parentOf[w.value])
            EXPECT(IsWindow(HWND{g.parentOf[w.value]}), "window %#x outlives its owner %#x",
                   w.value, g.parentOf[w.value]);
}

// ---- Reading the input ----------------------------------------------------------------------

struct Input {
    // When the bytes run out the provider returns the lowest value of each range, so a call begun
    // with the last byte still completes. The order of the draws is the input format: adding or
    // moving one changes what saved inputs mean.
    FuzzedDataProvider& in;

    bool ConsumeBool() { return in.ConsumeBool(); }

    uint32_t RandomHandle() {
        // A drawn value may happen to be a real handle. Only values never issued must be invalid,
        // and 0 is left out of the check.
        auto v = in.ConsumeIntegral<uint32_t>();
        if (v && !g.issuedMenus.count(v))
            EXPECT(!IsMenu(HMENU{v}), "never-issued menu handle %#x is valid", v);
        if (v && !g.issuedWindows.count(v))
            EXPECT(!IsWindow(HWND{v}), "never-issued window handle %#x is valid", v);
        return v;
    }

    // Mostly a live menu, so that sequences of successful calls are likely; sometimes a
    // destroyed one, 0, a window handle or a value never issued.
    HMENU Menu() {
        // The values 0 to 7 fall to the default, so 8 draws in 12 give a live menu if there is
        // one. Case 8 picks from all menus ever issued, live or dead.
        switch (in.ConsumeIntegralInRange(0, 11)) {
            case 8:
                return g.menus.empty() ? HMENU{} : Pick(g.menus);
            case 9:
                return HMENU{};
            case 10:
                // The window's value wrapped as a menu handle: the service has to tell the kinds
                // apart even when the number itself is one it issued.
                return g.windows.empty() ? HMENU{} : HMENU{Pick(g.windows).value};
            case 11:
                return HMENU{RandomHandle()};
            default: {
                std::vector<HMENU> live;
                for (HMENU m : g.menus)
                    if (IsMenu(m))
                        live.push_back(m);
                return live.empty() ? HMENU{} : Pick(live);
            }
        }
    }

    HWND Window() {
        switch (in.ConsumeIntegralInRange(0, 9)) {
            case 6:
                return g.windows.empty() ? HWND{} : Pick(g.windows);
            case 7:
                return HWND{};
            case 8:
                return g.menus.empty() ? HWND{} : HWND{Pick(g.menus).value};
            case 9:
                return HWND{RandomHandle()};
            default: {
                std::vector<HWND> live;
                for (HWND w : g.windows)
                    if (IsWindow(w))
                        live.push_back(w);
                return live.empty() ? HWND{} : Pick(live);
            }
        }
    }

    template <typename T>
    T Pick(const std::vector<T>& v) {
        // The vector must not be empty: size() - 1 would wrap to the largest size_t. Callers test
        // for that first.
        return v[in.ConsumeIntegralInRange<size_t>(0, v.size() - 1)];
    }

    // A position: near the menu's count, negative, huge, or anything.
    UINT Position(HMENU m) {
        // An invalid menu counts -1, which is treated as 0 so that the range in the default case
        // stays small and valid.
        int count = std::max(GetMenuItemCount(m), 0);
        switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0:
                return 0;
            case 1:
                // In an empty menu this wraps to 0xFFFFFFFF, the same value as case 4.
                return static_cast<UINT>(count - 1);
            case 2:
                return static_cast<UINT>(count);
            case 3:
                return static_cast<UINT>(count + 1);
            case 4:
                return static_cast<UINT>(-1);
            case 5:
                // The largest int, and in the next case the smallest once cast, which DoReads
                // does. The pair probes signed and unsigned comparisons of a position.
                return 0x7FFFFFFFu;
            case 6:
                return 0x80000000u;
            case 7:
                return in.ConsumeIntegral<UINT>();
            default:
                return in.ConsumeIntegralInRange<UINT>(0, static_cast<UINT>(count + 2));
        }
    }

    // Identifiers collide on purpose: searches by command must find the first one. Some are a
    // menu's handle, which names a popup entry by command and collides with it as an item's
    // identifier.
    UINT Id() {
        switch (in.ConsumeIntegralInRange(0, 8)) {
            case 0:
                return 0;
            case 1:
                // Reads back as -1 from GetMenuItemID, just as a popup entry does.
                return 0xFFFFFFFFu;
            case 2:
                return in.ConsumeIntegral<UINT>();
            case 3:
                return 0xFFFFu;
            case 4:
                return g.menus.empty() ? 0 : Pick(g.menus).value;
            default:
                // Eight values shared by all menus, so even a small tree soon holds duplicates.
                return 100 + in.ConsumeIntegralInRange<UINT>(0, 7);
        }
    }

    UINT MenuFlags() {
        switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0:
            case 1:
                return MF_STRING;
            case 2:
            case 3:
                return MF_POPUP;
            case 4:
            case 5:
                return MF_BYPOSITION;
            case 6:
            case 7:
                return MF_BYPOSITION | MF_POPUP;
            case 8:
                // Arbitrary bits. The callers check the exact outcome only for combinations they
                // can predict; for the rest a failure must change nothing and a success must at
                // least have had a valid target.
                return in.ConsumeIntegral<UINT>();
            default:
                return MF_BYPOSITION | MF_POPUP | (1u << in.ConsumeIntegralInRange(0, 31));
        }
    }

    UINT_PTR ItemValue(UINT flags) {
        if (flags & MF_POPUP) {
            switch (in.ConsumeIntegralInRange(0, 7)) {
                case 5:
                    // The menu drawn may be dead, null, a menu bar, already attached or an
                    // ancestor of the target, which supplies the attaches that have to be refused.
                    return PopupItemId(Menu());
                case 6:
                    return g.menus.empty() ? 0 : PopupItemId(Pick(g.menus));
                case 7:
                    return static_cast<UINT_PTR>(in.ConsumeIntegral<uint64_t>());
                default: {
                    // A popup that hangs from nothing yet: the attach that should work.
                    std::vector<HMENU> free;
                    // The same conditions PopupRefused looks at, apart from the loop check. The
                    // target itself may be in this list, so the attach can still be refused.
                    for (HMENU m : g.menus)
                        if (IsMenu(m) && !g.menuBars.count(m.value) && !GetParentMenuOf(m))
                            free.push_back(m);
                    if (free.empty())
                        return PopupItemId(NewMenu(false));
                    return PopupItemId(Pick(free));
                }
            }
        }
        if (in.ConsumeIntegralInRange(0, 15) == 0)
            return static_cast<UINT_PTR>(in.ConsumeIntegral<uint64_t>());
        return Id();
    }

    // A caption and whether it is passed as null.
    std::string Caption(bool* null) {
        *null = false;
        switch (in.ConsumeIntegralInRange(0, 7)) {
            case 0:
                *null = true;
                // The returned text is empty as well, so CheckNewEntry demands that an entry made
                // with a null caption reads back as an empty one.
                return {};
            case 1:
                return {};
            case 2: {
                // A long caption of one repeated character, so a 256-byte buffer cuts into it.
                static const char* const pieces[] = {
                    "a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "&", "\t"};
                std::string piece = pieces[in.ConsumeIntegralInRange(0, 5)];
                auto bytes = in.ConsumeIntegralInRange<size_t>(200, 400);
                // The optional leading "x" shifts the multi-byte characters by one, so that a cut
                // at a given size falls on different bytes within a character.
                std::string s = in.ConsumeIntegralInRange(0, 1) ? "x" : "";
                while (s.size() < bytes)
                    s += piece;
                return s;
            }
            case 3: {
                std::string s;
                auto n = in.ConsumeIntegralInRange<size_t>(1, 8);
                // Bytes from 0x80 up are rarely valid UTF-8 and never contain a NUL. For invalid
                // text DoGetMenuString asks only for a prefix, not for an exact cut.
                for (size_t i = 0; i < n; ++i)
                    s += static_cast<char>(in.ConsumeIntegralInRange(0x80, 0xFF));
                return s;
            }
            default: {
                std::string s = in.ConsumeRandomLengthString(40);
                // As far as the first NUL, as the service reads it.
                return std::string(s.c_str());  // NOLINT(readability-redundant-string-cstr)
            }
        }
    }
};

// ---- The calls ------------------------------------------------------------------------------

void CheckNewEntry(HMENU m, int position, UINT flags, UINT_PTR value, const std::string& caption,
                   const char* call) {
    // Compares an entry with what was asked for. It applies to flag combinations the harness
    // knows; DoAppend and DoInsert leave it out for others.
    EXPECT(Caption(m, static_cast<UINT>(position), MF_BYPOSITION) == caption,
           "%s: caption of %#x:%d differs", call, m.value, position);
    if (flags & MF_POPUP) {
        EXPECT(GetSubMenu(m, position).value == value, "%s: entry %#x:%d does not open %#lx", call,
               m.value, position, static_cast<unsigned long>(value));
        EXPECT(GetMenuItemID(m, position) == -1, "%s: popup entry has an identifier", call);
    } else {
        EXPECT(GetSubMenu(m, position).value == 0, "%s: plain item opens a popup", call);
        // A value wider than 32 bits cannot come back whole through GetMenuItemID, so its
        // identifier is not checked.
        if (value <= 0xFFFFFFFFu)
            EXPECT(GetMenuItemID(m, position) == static_cast<int>(static_cast<UINT>(value)),
                   "%s: identifier of %#x:%d is %d, not %u", call, m.value, position,
                   GetMenuItemID(m, position), static_cast<UINT>(value));
    }
}

// Whether attaching popup value under target must be refused, judged from the snapshot.
bool PopupRefused(const Snapshot& s, uint32_t target, UINT_PTR value) {
    // Used in one direction: an attach that succeeded must not be one of these cases. One that
    // failed is held only to having changed nothing.
    if (value > 0xFFFFFFFFu)
        return true;
    auto popup = static_cast<uint32_t>(value);
    auto it = s.menus.find(popup);
    if (popup == 0 || it == s.menus.end() || !it->second.valid)
        return true;
    if (g.menuBars.count(popup))
        return true;
    if (HolderOf(s, popup))
        return true;
    // Prevents loops. If A holds B, attaching A under B is refused, because the walk down from A
    // reaches B.
    return Reaches(s, popup, target);
}

void DoAppend(Input& in) {
    HMENU m = in.Menu();
    UINT flags = in.MenuFlags();
    UINT_PTR value = in.ItemValue(flags);
    bool null;
    std::string caption = in.Caption(&null);
    // Taken after all arguments are drawn, since ItemValue may create a menu. An earlier snapshot
    // would lack it, and a failed call would look as if it had changed something.
    Snapshot before = Take();
    BOOL ok = AppendMenuA(m, flags, value, null ? nullptr : caption.c_str());
    bool known = flags == MF_STRING || flags == MF_POPUP;
    auto target = before.menus.find(m.value);
    bool valid = target != before.menus.end() && target->second.valid;
    if (!ok)
        return ExpectUnchanged(before, "AppendMenuA");
    EXPECT(valid, "AppendMenuA on invalid menu %#x succeeded", m.value);
    int count = GetMenuItemCount(m);
    EXPECT(count == static_cast<int>(target->second.entries.size()) + 1,
           "AppendMenuA: count %d after %zu", count, target->second.entries.size());
    if (flags & MF_POPUP)
        EXPECT(!PopupRefused(before, m.value, value), "AppendMenuA attached popup %#lx to %#x",
               static_cast<unsigned long>(value), m.value);
    if (known)
        CheckNewEntry(m, count - 1, flags, value, caption, "AppendMenuA");
}

void DoInsert(Input& in, bool modify) {
    const char* call = modify ? "ModifyMenuA" : "InsertMenuA";
    HMENU m = in.Menu();
    UINT flags = in.MenuFlags();
    // The flag decides how the service reads this argument, so it is drawn as a position or as an
    // identifier accordingly.
    UINT position = (flags & MF_BYPOSITION) ? in.Position(m) : in.Id();
    UINT_PTR value = in.ItemValue(flags);
    bool null;
    std::string caption = in.Caption(&null);
    Snapshot before = Take();
    const char* text = null ? nullptr : caption.c_str();
    BOOL ok = modify ? ModifyMenuA(m, position, flags, value, text)
                     : InsertMenuA(m, position, flags, value, text);
    if (!ok)
        return ExpectUnchanged(before, call);
    auto target = before.menus.find(m.value);
    EXPECT(target != before.menus.end() && target->second.valid, "%s on invalid menu %#x worked",
           call, m.value);
    bool known = (flags & ~(MF_BYPOSITION | MF_POPUP)) == 0;
    if (!known)
        return;

    // By command, the entry may lie in a submenu of m. Everything below is therefore checked
    // against holder, the menu that really changes, and at, the position in it.
    uint32_t holder = m.value;
    int at;
    if (flags & MF_BYPOSITION) {
        int count = static_cast<int>(target->second.entries.size());
        if (modify) {
            EXPECT(position < static_cast<UINT>(count), "ModifyMenuA at %u of %d worked", position,
                   count);
            at = static_cast<int>(position);
        } else {
            // An insertion past the end appends. The comparison is unsigned, so position
            // 0xFFFFFFFF in a menu of three entries gives at = 3.
            at = position >= static_cast<UINT>(count) ? count : static_cast<int>(position);
        }
    } else if (!FindById(before, m.value, position, &holder, &at)) {
        // Nothing has that identifier: an insertion appends to the menu given.
        EXPECT(!modify, "ModifyMenuA by command %u worked though nothing has it", position);
        at = static_cast<int>(target->second.entries.size());
    }
    const MenuSnap& held = before.menus.at(holder);
    int count = GetMenuItemCount(HMENU{holder});
    EXPECT(count == static_cast<int>(held.entries.size()) + (modify ? 0 : 1),
           "%s: count of %#x is %d after %zu", call, holder, count, held.entries.size());
    if (flags & MF_POPUP) {
        // Replacing an entry with the popup it already opens is allowed, although PopupRefused
        // would say no because that popup has a holder.
        bool same = modify && held.entries[at].sub == value;
        EXPECT(same || !PopupRefused(before, holder, value), "%s attached popup %#lx to %#x", call,
               static_cast<unsigned long>(value), holder);
    }
    CheckNewEntry(HMENU{holder}, at, flags, value, caption, call);
    if (modify) {
        // The popup an entry used to open is detached but stays alive, so from here on it is a
        // free menu that can be attached again.
        uint32_t former = held.entries[at].sub;
        if (former && former != value) {
            EXPECT(IsMenu(HMENU{former}), "ModifyMenuA destroyed the former popup %#x", former);
            EXPECT(!HolderOf(Take(), former), "ModifyMenuA left the former popup %#x attached",
                   former);
        }
    } else {
        Snapshot after = Take();
        // Inserting at 1 into three entries must take the old 0, 1 and 2 to 0, 2 and 3, each
        // otherwise unchanged.
        const auto& now = after.menus.at(holder).entries;
        for (int i = 0; i < static_cast<int>(held.entries.size()); ++i)
            EXPECT(now[i < at ? i : i + 1] == held.entries[i], "%s moved entry %d of %#x wrongly",
                   call, i, holder);
    }
}

void DoRemove(Input& in) {
    HMENU m = in.Menu();
    UINT flags = in.ConsumeBool() ? MF_BYPOSITION : MF_BYCOMMAND;
    if (in.in.ConsumeIntegralInRange(0, 15) == 0)
        flags = in.in.ConsumeIntegral<UINT>();
    UINT position = (flags & MF_BYPOSITION) ? in.Position(m) : in.Id();
    Snapshot before = Take();
    BOOL ok = RemoveMenu(m, position, flags);
    if (!ok)
        return ExpectUnchanged(before, "RemoveMenu");
    auto target = before.menus.find(m.value);
    EXPECT(target != before.menus.end() && target->second.valid,
           "RemoveMenu on invalid menu %#x worked", m.value);
    // What other flag values select is not predicted, so the checks end once the target is known
    // to have been valid.
    if (flags != MF_BYPOSITION && flags != MF_BYCOMMAND)
        return;
    // Right as they stand for removal by position. By command, FindById replaces both with the
    // place where the entry was found, which may be in a submenu.
    uint32_t holder = m.value;
    int at = static_cast<int>(position);
    if (flags == MF_BYPOSITION)
        EXPECT(position < target->second.entries.size(), "RemoveMenu at %u of %zu worked", position,
               target->second.entries.size());
    else
        EXPECT(FindById(before, m.value, position, &holder, &at),
               "RemoveMenu by command %u worked though nothing has it", position);
    const MenuSnap& held = before.menus.at(holder);
    Snapshot after = Take();
    const auto& now = after.menus.at(holder).entries;
    EXPECT(now.size() + 1 == held.entries.size(), "RemoveMenu: count of %#x is %zu after %zu",
           holder, now.size(), held.entries.size());
    // The reverse of the shift after an insertion: removing 1 of three entries leaves the old 0 at
    // 0 and the old 2 at 1.
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT(now[i] == held.entries[i < static_cast<size_t>(at) ? i : i + 1],
               "RemoveMenu moved entry %zu of %#x wrongly", i, holder);
    // Removal only detaches a popup. It must stay valid with its own entries unchanged and must no
    // longer be held by any menu.
    if (uint32_t popup = held.entries[at].sub) {
        EXPECT(after.menus.at(popup) == before.menus.at(popup),
               "RemoveMenu changed the detached popup %#x", popup);
        EXPECT(!HolderOf(after, popup), "RemoveMenu left popup %#x attached", popup);
    }
}

// Every menu that hangs below root, root included.
void Below(const Snapshot& s, uint32_t root, std::set<uint32_t>& out) {
    // A menu already in the set is not walked again, which ends the recursion on a loop. It also
    // lets DoDestroyWindow gather several menu bars in the same set.
    if (!out.insert(root).second)
        return;
    auto it = s.menus.find(root);
    if (it == s.menus.end())
        return;
    for (const EntrySnap& e : it->second.entries)
        if (e.sub)
            Below(s, e.sub, out);
}

void DoDestroyMenu(Input& in) {
    HMENU m = in.Menu();
    Snapshot before = Take();
    int at = -1;
    // Looked up beforehand, since after the call no entry refers to the popup any more. For a null
    // handle the result has no meaning, but it is used only after m is known to have been valid.
    uint32_t holder = HolderOf(before, m.value, &at);
    BOOL ok = DestroyMenu(m);
    if (!ok)
        return ExpectUnchanged(before, "DestroyMenu");
    EXPECT(before.menus.count(m.value) && before.menus.at(m.value).valid,
           "DestroyMenu of invalid menu %#x worked", m.value);
    std::set<uint32_t> gone;
    Below(before, m.value, gone);
    // Destruction takes the whole subtree, and the next check makes sure that nothing outside it
    // went along.
    for (uint32_t h : gone)
        EXPECT(!IsMenu(HMENU{h}), "DestroyMenu left %#x below it valid", h);
    Snapshot after = Take();
    for (const auto& [h, ms] : before.menus)
        if (ms.valid && !gone.count(h))
            EXPECT(after.menus.at(h).valid, "DestroyMenu of %#x destroyed %#x too", m.value, h);
    // The parent must lose exactly the one entry that opened the destroyed popup, so that no entry
    // is left naming a dead menu.
    if (holder)
        EXPECT(after.menus.at(holder).entries.size() + 1 == before.menus.at(holder).entries.size(),
               "the entry of destroyed popup %#x stayed in %#x", m.value, holder);
    for (const auto& [w, bar] : before.windows)
        if (bar == m.value)
            EXPECT(GetMenu(HWND{w}).value == 0, "window keeps destroyed menu bar");
}

void DoDestroyWindow(Input& in) {
    HWND w = in.Window();
    Snapshot before = Take();
    // Cleared here so that the flag speaks for procedures run by this one call.
    g.procsTouchedMenus = false;
    BOOL ok = DestroyWindow(w);
    if (!ok) {
        // Destroying a live window may not fail; failure is right only for a handle that was no
        // live window before the call.
        EXPECT(!before.windows.count(w.value), "DestroyWindow of live window %#x failed", w.value);
        return ExpectUnchanged(before, "DestroyWindow");
    }
    EXPECT(before.windows.count(w.value), "DestroyWindow of invalid window %#x worked", w.value);
    EXPECT(!IsWindow(w), "window %#x valid after DestroyWindow", w.value);
    // Goes through g.windows rather than the snapshot, so that a child made by a Spawner during
    // the destruction is covered too.
    for (HWND child : g.windows)
        if (g.parentOf[child.value] == w.value)
            EXPECT(!IsWindow(child), "child %#x outlived DestroyWindow of %#x", child.value,
                   w.value);
    // The exact account below assumes the menu trees in the snapshot are those the service
    // destroyed, which no longer holds once a procedure has created, detached or destroyed menus.
    if (g.procsTouchedMenus)
        return;
    // The menu bars of the destroyed windows go with everything attached below them; every
    // other menu stays.
    std::set<uint32_t> gone;
    for (const auto& [h, bar] : before.windows)
        if (!IsWindow(HWND{h}) && bar)
            Below(before, bar, gone);
    for (const auto& [h, ms] : before.menus)
        if (ms.valid)
            EXPECT(IsMenu(HMENU{h}) == !gone.count(h), "after DestroyWindow menu %#x is %s", h,
                   IsMenu(HMENU{h}) ? "valid" : "gone");
}

void DoSetMenu(Input& in) {
    HWND w = in.Window();
    // Half the draws pass a null handle, which takes the window's bar away.
    HMENU m = in.ConsumeBool() ? HMENU{} : in.Menu();
    Snapshot before = Take();
    BOOL ok = SetMenu(w, m);
    if (!ok)
        return ExpectUnchanged(before, "SetMenu");
    EXPECT(before.windows.count(w.value), "SetMenu on invalid window %#x worked", w.value);
    EXPECT(GetMenu(w) == m, "SetMenu(%#x, %#x) worked but GetMenu gives %#x", w.value, m.value,
           GetMenu(w).value);
    if (m.value) {
        EXPECT(g.menuBars.count(m.value), "SetMenu took popup %#x as a menu bar", m.value);
        // A menu bar belongs to one window at a time. If another window had it before the call,
        // SetMenu should not have succeeded.
        for (const auto& [other, bar] : before.windows)
            EXPECT(other == w.value || bar != m.value, "menu bar %#x now on two windows", m.value);
    }
    // The replaced bar is left alive and without a window, so it can be set again; at the end
    // CleanUp destroys it.
    if (uint32_t old = before.windows.at(w.value); old)
        EXPECT(IsMenu(HMENU{old}), "SetMenu destroyed the replaced menu bar %#x", old);
}

void DoGetMenuString(Input& in) {
    HMENU m = in.Menu();
    UINT flags = in.ConsumeBool() ? MF_BYPOSITION : MF_BYCOMMAND;
    if (in.in.ConsumeIntegralInRange(0, 15) == 0)
        flags = in.in.ConsumeIntegral<UINT>();
    UINT item = (flags & MF_BYPOSITION) ? in.Position(m) : in.Id();
    // Together with captions of 200 to 400 bytes this gives buffers that are too small, just
    // enough and ample, and 0 as a size of its own.
    int size = in.in.ConsumeIntegralInRange(0, 300);
    if (in.in.ConsumeIntegralInRange(0, 15) == 0)
        size = -in.in.ConsumeIntegralInRange(1, 1000);
    bool nullBuffer = in.in.ConsumeIntegralInRange(0, 15) == 0;

    // What the whole caption is, judged from the snapshot.
    Snapshot before = Take();
    bool found = false;
    std::string full;
    auto target = before.menus.find(m.value);
    if (target != before.menus.end() && target->second.valid) {
        if (flags == MF_BYPOSITION && item < target->second.entries.size()) {
            found = true;
            full = target->second.entries[item].caption;
        } else if (flags == MF_BYCOMMAND) {
            uint32_t holder;
            int at;
            if (FindById(before, m.value, item, &holder, &at)) {
                found = true;
                full = before.menus.at(holder).entries[at].caption;
            }
        }
    }
    bool knownFlags = flags == MF_BYPOSITION || flags == MF_BYCOMMAND;

    // The extra bytes past the stated size hold a known pattern, so an overrun of up to 32 bytes
    // is seen without touching memory outside the vector.
    constexpr size_t kSlack = 32;
    std::vector<char> buffer(static_cast<size_t>(std::max(size, 0)) + kSlack, '\xAA');
    int n = GetMenuStringA(m, item, nullBuffer ? nullptr : buffer.data(), size, flags);
    ExpectUnchanged(before, "GetMenuStringA");
    EXPECT(n >= 0, "GetMenuStringA returned %d", n);

    auto untouchedFrom = [&](size_t from) {
        for (size_t i = from; i < buffer.size(); ++i)
            if (buffer[i] != '\xAA')
                Fail("GetMenuStringA(size %d) wrote byte %zu after returning %d", size, i, n);
    };
    // Without a usable buffer the call must return the full caption length, or 0 if nothing
    // matches, and write nothing.
    if (nullBuffer || size < 1) {
        untouchedFrom(0);
        if (knownFlags)
            EXPECT(n == static_cast<int>(found ? full.size() : 0),
                   "GetMenuStringA without a buffer gave %d for a caption of %zu", n, full.size());
        return;
    }
    // Nothing is written in this case, not even a NUL, so a caller cannot count on the buffer
    // being terminated when the item does not exist.
    if (knownFlags && !found) {
        EXPECT(n == 0, "GetMenuStringA found %d bytes where nothing matches", n);
        untouchedFrom(0);
        return;
    }
    // With unpredicted flags a 0 may stand for an empty caption or for no match. A NUL in the
    // first byte is allowed, but nothing beyond it.
    if (!knownFlags && n == 0) {
        if (buffer[0] == '\0')
            untouchedFrom(1);
        else
            untouchedFrom(0);
        return;
    }
    EXPECT(n <= size - 1, "GetMenuStringA wrote %d bytes into %d", n, size);
    EXPECT(buffer[n] == '\0', "GetMenuStringA left no NUL after %d bytes", n);
    untouchedFrom(static_cast<size_t>(n) + 1);
    std::string got(buffer.data(), static_cast<size_t>(n));
    if (!knownFlags)
        return;
    EXPECT(full.compare(0, got.size(), got) == 0, "GetMenuStringA gave no prefix of the caption");
    if (IsValidUtf8(full)) {
        EXPECT(IsValidUtf8(got), "GetMenuStringA cut a character: %d of %zu bytes into %d", n,
               full.size(), size);
        // For a long caption of three-byte characters and a size of 255, 254 bytes are available.
        // Byte 254 lies inside the character that starts at 252, so exactly 252 bytes are
        // expected.
        size_t expected = Utf8PrefixLength(full, static_cast<size_t>(size - 1));
        EXPECT(got.size() == expected, "GetMenuStringA gave %d bytes of %zu into %d, not %zu", n,
               full.size(), size, expected);
    }
}

void DoReads(Input& in) {
    HMENU m = in.Menu();
    Snapshot before = Take();
    auto target = before.menus.find(m.value);
    bool valid = target != before.menus.end() && target->second.valid;
    // Large positions turn negative here: 0x80000000 becomes the smallest int. This is how
    // negative indexes reach the reads.
    int pos = static_cast<int>(in.Position(m));
    int count = GetMenuItemCount(m);
    int id = GetMenuItemID(m, pos);
    HMENU sub = GetSubMenu(m, pos);
    ExpectUnchanged(before, "a read");
    if (!valid) {
        EXPECT(count == -1 && id == -1 && sub.value == 0,
               "invalid menu %#x reads count %d, entry %d: id %d, popup %#x", m.value, count, pos,
               id, sub.value);
        return;
    }
    const auto& entries = target->second.entries;
    EXPECT(count == static_cast<int>(entries.size()), "count %d for %zu entries", count,
           entries.size());
    // Outside the entries both reads must give their "nothing" values. The identifier -1 alone
    // does not tell that apart from a popup entry.
    if (pos < 0 || pos >= count) {
        EXPECT(id == -1 && sub.value == 0, "entry %d read outside 0..%d", pos, count - 1);
    } else {
        EXPECT(id == entries[pos].id && sub.value == entries[pos].sub, "entry read changed");
        if (sub.value)
            EXPECT(IsMenu(sub), "GetSubMenu gave invalid menu %#x", sub.value);
    }
}

void DoGetMenu(Input& in) {
    HWND w = in.Window();
    HMENU bar = GetMenu(w);
    if (!IsWindow(w)) {
        EXPECT(bar.value == 0, "GetMenu of invalid window %#x gave %#x", w.value, bar.value);
        return;
    }
    if (bar.value) {
        EXPECT(IsMenu(bar), "GetMenu gave invalid menu %#x", bar.value);
        EXPECT(g.menuBars.count(bar.value), "GetMenu gave %#x, not made by CreateMenu", bar.value);
    }
    BOOL drawn = DrawMenuBar(w);
    (void)drawn;
}

void DoSetWindowLong(Input& in) {
    HWND w = in.Window();
    int index =
        in.in.ConsumeIntegralInRange(0, 7) == 0 ? in.in.ConsumeIntegral<int>() : GWL_WNDPROC;
    bool null = in.in.ConsumeIntegralInRange(0, 15) == 0;
    WNDPROC proc =
        null ? nullptr
             : ProcPointer(static_cast<Proc>(in.in.ConsumeIntegralInRange(0, kProcCount - 1)));
    bool valid = IsWindow(w);
    LONG_PTR previous = SetWindowLongA(w, index, reinterpret_cast<LONG_PTR>(proc));
    // A refused change returns 0 and leaves g.currentProc as it was, so a procedure replaced in
    // spite of the refusal shows at the next successful call.
    if (!valid || index != GWL_WNDPROC || !proc) {
        EXPECT(previous == 0, "SetWindowLongA(%#x, %d, %p) gave %#lx", w.value, index,
               reinterpret_cast<void*>(proc), static_cast<long>(previous));
        return;
    }
    WNDPROC expected = g.currentProc[w.value];
    EXPECT(previous == reinterpret_cast<LONG_PTR>(expected),
           "SetWindowLongA did not return the replaced procedure");
    g.currentProc[w.value] = proc;
    // What a Chainer passes messages on to is what it replaced. It is stored after the service has
    // confirmed that value, and a later Chainer on the same window overwrites it.
    if (proc == ChainerProc)
        g.chainedProc[w.value] = expected;
}

void DoSend(Input& in, bool direct) {
    HWND w = in.Window();
    static const UINT messages[] = {WM_COMMAND, WM_CLOSE, WM_DESTROY, 0x400};
    UINT msg = in.in.ConsumeIntegralInRange(0, 7) == 0
                   ? in.in.ConsumeIntegral<UINT>()
                   : messages[in.in.ConsumeIntegralInRange(0, 3)];
    WPARAM wParam = in.Id();
    LPARAM lParam = in.ConsumeBool() ? 0 : in.in.ConsumeIntegral<LPARAM>();
    bool valid = IsWindow(w);
    // Read before sending, because the procedure may destroy the window while it handles the
    // message.
    WNDPROC current = valid ? g.currentProc[w.value] : nullptr;
    LRESULT result;
    if (direct) {
        WNDPROC proc =
            in.ConsumeBool()
                ? nullptr
                : ProcPointer(static_cast<Proc>(in.in.ConsumeIntegralInRange(0, kProcCount - 1)));
        result = CallWindowProcA(proc, w, msg, wParam, lParam);
        if (!proc)
            EXPECT(result == 0, "CallWindowProcA(null) gave %d", result);
        // Only PlainProc has a result that depends on nothing but the arguments; the others depend
        // on depth, state or the service.
        if (proc == PlainProc)
            EXPECT(result == Mix(msg, wParam, lParam), "CallWindowProcA result");
        return;
    }
    result = SendMessageA(w, msg, wParam, lParam);
    if (!valid)
        EXPECT(result == 0, "SendMessageA to invalid window %#x gave %d", w.value, result);
    if (current == PlainProc)
        EXPECT(result == Mix(msg, wParam, lParam), "SendMessageA did not return the result");
}

// Many plain items at once, so that a menu grows past the size where its entries are kept in
// more than one run.
void DoAppendMany(Input& in) {
    HMENU m = in.Menu();
    // A count of -1 marks an invalid menu, on which each append must fail.
    int count = GetMenuItemCount(m);
    int n = in.in.ConsumeIntegralInRange(1, 160);
    UINT id = in.Id();
    for (int i = 0; i < n; ++i) {
        // Uses four successive identifiers in turn, so each repeats many times in a long run, and
        // alternates empty captions with short ones.
        BOOL ok = AppendMenuA(m, MF_STRING, id + static_cast<UINT>(i % 4), i % 2 ? "odd" : "");
        EXPECT(ok == (count >= 0), "AppendMenuA on %#x gave %d", m.value, ok);
    }
    if (count >= 0)
        EXPECT(GetMenuItemCount(m) == count + n, "%d appends did not add up", n);
}

void DoCreate(Input& in) {
    // Of five values, one makes a menu bar, two make a popup and two make a window.
    switch (in.in.ConsumeIntegralInRange(0, 4)) {
        case 0:
            NewMenu(true);
            break;
        case 1:
        case 2:
            NewMenu(false);
            break;
        default: {
            Proc proc = static_cast<Proc>(in.in.ConsumeIntegralInRange(0, kProcCount - 1));
            HWND parent = in.ConsumeBool() ? HWND{} : in.Window();
            NewWindow(proc, parent);
        }
    }
}

// Destroys everything the input made and checks that the service is empty again.
void CleanUp() {
    // Several rounds, because an exception can cut a destruction short and a procedure can make
    // new windows. The pool limit bounds how many there can be, and windows still alive after the
    // last round are reported below.
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        // By index: a window procedure may make windows while its window is destroyed.
        for (size_t i = 0; i < g.windows.size(); ++i) {  // NOLINT(modernize-loop-convert)
            if (!IsWindow(g.windows[i]))
                continue;
            any = true;
            try {
                DestroyWindow(g.windows[i]);
            } catch (const ProcError&) {
            }
        }
        if (!any)
            break;
    }
    // Called for dead menus too, as popups go with the menu that holds them. The results are not
    // looked at; the counts below decide.
    for (HMENU m : g.menus)
        DestroyMenu(m);
    AfterCall();
    for (HWND w : g.windows)
        EXPECT(!IsWindow(w), "window %#x survived the clean-up", w.value);
    for (HMENU m : g.menus)
        EXPECT(!IsMenu(m), "menu %#x survived the clean-up", m.value);
    EXPECT(LiveMenus() == 0, "%zu menus live after the clean-up", LiveMenus());
    EXPECT(LiveWindows() == 0, "%zu windows live after the clean-up", LiveWindows());
    EXPECT(ResetWindowServiceForTesting(), "the service refused to forget its handles");
    // Has to go with the reset of the service. Its handle values repeat from here on, and with the
    // old sets still in place the first menu of the next input would fail as issued twice.
    g = State{};
}

// The cases must match the range drawn in LLVMFuzzerTestOneInput, 0 to 16. Creation and
// GetMenuStringA take two values each and so come up twice as often.
void Call(Input& in, int which) {
    switch (which) {
        case 0:
        case 1:
            DoCreate(in);
            break;
        case 2:
            DoAppend(in);
            break;
        case 3:
            DoInsert(in, false);
            break;
        case 4:
            DoInsert(in, true);
            break;
        case 5:
            DoRemove(in);
            break;
        case 6:
            DoDestroyMenu(in);
            break;
        case 7:
            DoDestroyWindow(in);
            break;
        case 8:
            DoSetMenu(in);
            break;
        case 9:
            DoGetMenu(in);
            break;
        case 10:
        case 11:
            DoGetMenuString(in);
            break;
        case 12:
            DoReads(in);
            break;
        case 13:
            DoSetWindowLong(in);
            break;
        case 14:
            DoSend(in, false);
            break;
        case 15:
            DoSend(in, true);
            break;
        case 16:
            DoAppendMany(in);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // libFuzzer runs this once per process. The registration lasts across inputs and must not be
    // repeated for each of them.
    AddWindowServiceObserver(&observer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    Input in{provider};
    // Ends when the bytes run out or after 400 calls, whichever comes first, which bounds the time
    // for one input.
    for (int calls = 0; calls < kMaxCalls && provider.remaining_bytes() > 0; ++calls) {
        try {
            Call(in, provider.ConsumeIntegralInRange(0, 16));
        } catch (const ProcError&) {
            // Thrown by a window procedure through the service; the state must hold anyway.
        }
        // Outside the try block, so it also runs after a call that a ProcError cut short. That
        // call's own expectations were skipped, and this check stands in for them.
        AfterCall();
    }
    CleanUp();
    return 0;
}
