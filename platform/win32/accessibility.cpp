// What screen readers see of the forms on Win32 (MSAA): a form's window answers WM_GETOBJECT
// with objects of its own, because the system's standard objects know neither the forms' client
// window nor the controls' roles inside it, nor (under Wine) a menu bar at all.
//
//   menu bar (OBJID_MENU), while the window has one
//     menu item per entry, named by its caption; a popup entry holds its entries, at any depth
//   client (OBJID_CLIENT): a dialog for a dialog-framed form, named by the caption
//     push buttons; groupings (frames) holding their option buttons (radio buttons, checked)
//
// The Debug window (debug_window.h) answers in the same way, itself and its list box (whose
// standard object Wine does not have):
//
//   client (OBJID_CLIENT), named "Debug"
//     list, named "Debug output": a list item per line, named by the line as it is shown
//     push button "Clear"
//
// The clients have the system's object of their window (OBJID_WINDOW) as their parent.
//
// Each object holds only handles and positions and reads the live windows and menus whenever it
// is asked, so it never shows a stale state and never holds a form alive; an object whose
// window or entry has gone answers E_FAIL. The default action of a button, an option or a menu
// item is what a click does: it is posted, so the caller never waits on a dialog it opens.
//
// The accessibility libraries (oleacc, ole32, oleaut32) are loaded when the first request comes,
// so that a program no screen reader asks pays nothing for them at start.
#include <oleacc.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/forms_runtime/forms_internal.h"
#include "platform/win32/debug_window.h"
#include "platform/win32/runtime_internal.h"

namespace Forms::Win32Rendering {

namespace {

constexpr IID kIidIAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr IID kIidIDispatch = {
    0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID kIidIUnknown = {
    0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool SameIid(REFIID a, const IID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::equal(std::begin(a.Data4), std::end(a.Data4), std::begin(b.Data4));
}

// The functions taken from the accessibility libraries when the first request comes.
struct Libraries {
    using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    using AccessibleObjectFromWindowFn = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
    using SysAllocStringLenFn = BSTR(WINAPI*)(const OLECHAR*, UINT);

    LresultFromObjectFn lresultFromObject = nullptr;
    AccessibleObjectFromWindowFn accessibleObjectFromWindow = nullptr;
    SysAllocStringLenFn sysAllocStringLen = nullptr;
    bool ready = false;
};

template <typename Function>
Function Take(HMODULE module, const char* name) {
    return module
               ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
               : nullptr;
}

const Libraries& Loaded() {
    static const Libraries libraries = [] {
        Libraries taken;
        const HMODULE ole32 = LoadLibraryA("ole32.dll");
        const HMODULE oleaut32 = LoadLibraryA("oleaut32.dll");
        const HMODULE oleacc = LoadLibraryA("oleacc.dll");
        const auto coInitializeEx = Take<Libraries::CoInitializeExFn>(ole32, "CoInitializeEx");
        taken.lresultFromObject = Take<Libraries::LresultFromObjectFn>(oleacc, "LresultFromObject");
        taken.accessibleObjectFromWindow =
            Take<Libraries::AccessibleObjectFromWindowFn>(oleacc, "AccessibleObjectFromWindow");
        taken.sysAllocStringLen =
            Take<Libraries::SysAllocStringLenFn>(oleaut32, "SysAllocStringLen");
        // The objects live in this thread, whose message loop delivers the calls made on them.
        const HRESULT initialized =
            coInitializeEx ? coInitializeEx(nullptr, COINIT_APARTMENTTHREADED) : E_FAIL;
        taken.ready = taken.lresultFromObject && taken.accessibleObjectFromWindow &&
                      taken.sysAllocStringLen &&
                      (SUCCEEDED(initialized) || initialized == RPC_E_CHANGED_MODE);
        return taken;
    }();
    return libraries;
}

// UTF-8 (the program's captions) as a BSTR for the caller, with the mnemonics' ampersands taken
// out ("&&" stays one "&").
BSTR NameString(const std::string& utf8) {
    std::string plain;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '&' && i + 1 < utf8.size()) {
            ++i;
        }
        plain += utf8[i];
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, plain.data(), static_cast<int>(plain.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, plain.data(), static_cast<int>(plain.size()), wide.data(),
                        length);
    return Loaded().sysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string TextOf(HWND hWnd) {
    const int length = GetWindowTextLengthA(hWnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int read = GetWindowTextA(hWnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(read > 0 ? read : 0));
    return text;
}

std::string MenuCaption(HMENU menu, int position) {
    const auto at = static_cast<UINT>(position);
    const int length = GetMenuStringA(menu, at, nullptr, 0, MF_BYPOSITION);
    std::string caption(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    const int read = GetMenuStringA(menu, at, caption.data(), length + 1, MF_BYPOSITION);
    caption.resize(static_cast<size_t>(read > 0 ? read : 0));
    return caption;
}

LONG ButtonKind(HWND hWnd) {
    return GetWindowLongA(hWnd, GWL_STYLE) & BS_TYPEMASK;
}

// What an object stands for: a form's menu bar or its client area (the form's window in hWnd),
// a control (its window in hWnd), or a menu entry (the form's window, and the menu and position
// of the entry); or the Debug window's client area, its list, its button (each its window in
// hWnd), or a line of the list (the list's window, and the line's index in position).
struct Node {
    enum class Kind {
        MenuBar,
        Client,
        Control,
        MenuEntry,
        DebugClient,
        DebugList,
        DebugLine,
        DebugButton
    };
    Kind kind = Kind::Client;
    HWND hWnd{};
    HMENU menu{};
    int position = 0;
};

// The form's control with that window, and the form's window of a control.
Control* ControlOf(HWND hWnd, Form** formOut = nullptr) {
    for (Form* form : Form::Impl::LoadedForms()) {
        for (Control* control : Form::Impl::Controls(*form)) {
            const Control::Impl* live = Form::Impl::Of(*control);
            if (live && live->view && live->view->hWnd == hWnd) {
                if (formOut) {
                    *formOut = form;
                }
                return control;
            }
        }
    }
    return nullptr;
}

HWND WindowOf(const Control* control) {
    const Control::Impl* live = control ? Form::Impl::Of(*control) : nullptr;
    return live && live->view ? live->view->hWnd : nullptr;
}

// The client window holding the form's controls: the first child of the form's window.
HWND ClientWindowOf(HWND formWindow) {
    return GetWindow(formWindow, GW_CHILD);
}

bool Exists(const Node& node) {
    switch (node.kind) {
        case Node::Kind::Client:
            return Form::Impl::FormOf(node.hWnd) != nullptr;
        case Node::Kind::MenuBar:
            return Form::Impl::FormOf(node.hWnd) != nullptr && GetMenu(node.hWnd) != nullptr;
        case Node::Kind::Control:
            return ControlOf(node.hWnd) != nullptr;
        case Node::Kind::MenuEntry:
            return IsMenu(node.menu) && node.position < GetMenuItemCount(node.menu);
        case Node::Kind::DebugClient:
            return node.hWnd != nullptr && node.hWnd == DebugWindow();
        case Node::Kind::DebugList:
            return node.hWnd != nullptr && node.hWnd == DebugWindowText();
        case Node::Kind::DebugLine:
            return node.hWnd != nullptr && node.hWnd == DebugWindowText() &&
                   node.position < SendMessageA(node.hWnd, LB_GETCOUNT, 0, 0);
        case Node::Kind::DebugButton:
            return node.hWnd != nullptr && DebugWindow() != nullptr &&
                   GetParent(node.hWnd) == DebugWindow();
    }
    return false;
}

// The controls of the form's client area (container nullptr) or of a frame, in window order,
// which is their tab order.
std::vector<Node> ControlsIn(HWND formWindow, const Control* container) {
    std::vector<Node> nodes;
    for (HWND child = GetWindow(ClientWindowOf(formWindow), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (const Control* control = ControlOf(child);
            control && control->Container() == container) {
            nodes.push_back({Node::Kind::Control, child});
        }
    }
    return nodes;
}

std::vector<Node> EntriesOf(HWND formWindow, HMENU menu) {
    std::vector<Node> nodes;
    const int count = GetMenuItemCount(menu);
    nodes.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int position = 0; position < count; ++position) {
        nodes.push_back({Node::Kind::MenuEntry, formWindow, menu, position});
    }
    return nodes;
}

std::vector<Node> ChildrenOf(const Node& node) {
    switch (node.kind) {
        case Node::Kind::MenuBar:
            return EntriesOf(node.hWnd, GetMenu(node.hWnd));
        case Node::Kind::Client:
            return ControlsIn(node.hWnd, nullptr);
        case Node::Kind::Control: {
            Form* form = nullptr;
            const Control* control = ControlOf(node.hWnd, &form);
            return control && form ? ControlsIn(Form::Impl::Of(*form)->hWnd, control)
                                   : std::vector<Node>{};
        }
        case Node::Kind::MenuEntry:
            if (const HMENU popup = GetSubMenu(node.menu, node.position)) {
                return EntriesOf(node.hWnd, popup);
            }
            return {};
        case Node::Kind::DebugClient: {
            std::vector<Node> nodes;
            for (HWND child = GetWindow(node.hWnd, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                nodes.push_back(
                    {child == DebugWindowText() ? Node::Kind::DebugList : Node::Kind::DebugButton,
                     child});
            }
            return nodes;
        }
        case Node::Kind::DebugList:  // its lines: ChildCount and ChildAt, one at a time
        case Node::Kind::DebugLine:
        case Node::Kind::DebugButton:
            return {};
    }
    return {};
}

// The children counted and taken one by one: the Debug window's list holds up to
// kDebugWindowLines lines, too many to make a node of each at every question.
LONG ChildCount(const Node& node) {
    if (node.kind == Node::Kind::DebugList) {
        return static_cast<LONG>(std::max<LRESULT>(0, SendMessageA(node.hWnd, LB_GETCOUNT, 0, 0)));
    }
    return static_cast<LONG>(ChildrenOf(node).size());
}

// The child at index (from 0), false if there is none.
bool ChildAt(const Node& node, LONG index, Node& child) {
    if (index < 0 || index >= ChildCount(node)) {
        return false;
    }
    if (node.kind == Node::Kind::DebugList) {
        child = {Node::Kind::DebugLine, node.hWnd, nullptr, static_cast<int>(index)};
        return true;
    }
    child = ChildrenOf(node)[static_cast<size_t>(index)];
    return true;
}

// The entry of menu from which popup hangs, searched from the menu down.
bool FindEntryOf(HMENU menu, HMENU popup, Node& entry) {
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        const HMENU sub = GetSubMenu(menu, position);
        if (sub == popup) {
            entry.menu = menu;
            entry.position = position;
            return true;
        }
        if (sub && FindEntryOf(sub, popup, entry)) {
            return true;
        }
    }
    return false;
}

// The parent among these objects; false for the menu bar and the client, whose parent is the
// system's object of the form's window.
bool ParentOf(const Node& node, Node& parent) {
    switch (node.kind) {
        case Node::Kind::MenuBar:
        case Node::Kind::Client:
        case Node::Kind::DebugClient:
            return false;
        case Node::Kind::DebugList:
        case Node::Kind::DebugButton:
            parent = {Node::Kind::DebugClient, GetParent(node.hWnd)};
            return true;
        case Node::Kind::DebugLine:
            parent = {Node::Kind::DebugList, node.hWnd};
            return true;
        case Node::Kind::Control: {
            Form* form = nullptr;
            const Control* control = ControlOf(node.hWnd, &form);
            if (!control || !form) {
                return false;
            }
            if (const HWND frame = WindowOf(control->Container())) {
                parent = {Node::Kind::Control, frame};
            } else {
                parent = {Node::Kind::Client, Form::Impl::Of(*form)->hWnd};
            }
            return true;
        }
        case Node::Kind::MenuEntry: {
            const HMENU bar = GetMenu(node.hWnd);
            if (node.menu == bar) {
                parent = {Node::Kind::MenuBar, node.hWnd};
                return true;
            }
            parent = {Node::Kind::MenuEntry, node.hWnd};
            return FindEntryOf(bar, node.menu, parent);
        }
    }
    return false;
}

LONG RoleOf(const Node& node) {
    switch (node.kind) {
        case Node::Kind::MenuBar:
            return ROLE_SYSTEM_MENUBAR;
        case Node::Kind::Client:
            return (GetWindowLongA(node.hWnd, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) != 0
                       ? ROLE_SYSTEM_DIALOG
                       : ROLE_SYSTEM_CLIENT;
        case Node::Kind::Control:
            switch (ButtonKind(node.hWnd)) {
                case BS_GROUPBOX:
                    return ROLE_SYSTEM_GROUPING;
                case BS_AUTORADIOBUTTON:
                case BS_RADIOBUTTON:
                    return ROLE_SYSTEM_RADIOBUTTON;
                default:
                    return ROLE_SYSTEM_PUSHBUTTON;
            }
        case Node::Kind::MenuEntry:
            return ROLE_SYSTEM_MENUITEM;
        case Node::Kind::DebugClient:
            return ROLE_SYSTEM_CLIENT;
        case Node::Kind::DebugList:
            return ROLE_SYSTEM_LIST;
        case Node::Kind::DebugLine:
            return ROLE_SYSTEM_LISTITEM;
        case Node::Kind::DebugButton:
            return ROLE_SYSTEM_PUSHBUTTON;
    }
    return ROLE_SYSTEM_CLIENT;
}

std::string NameOf(const Node& node) {
    switch (node.kind) {
        case Node::Kind::MenuBar:
            return {};
        case Node::Kind::MenuEntry:
            return MenuCaption(node.menu, node.position);
        default:
            return TextOf(node.hWnd);
    }
}

// The name for the caller. A line of the Debug window is the text the list box shows, as it is
// (an ampersand in it is no mnemonic); the others are captions.
BSTR NameFor(const Node& node) {
    if (node.kind != Node::Kind::DebugLine) {
        return NameString(NameOf(node));
    }
    const auto at = static_cast<WPARAM>(node.position);
    const LRESULT length = SendMessageW(node.hWnd, LB_GETTEXTLEN, at, 0);
    std::wstring line(static_cast<size_t>(std::max<LRESULT>(0, length)) + 1, L'\0');
    const LRESULT read =
        SendMessageW(node.hWnd, LB_GETTEXT, at, reinterpret_cast<LPARAM>(line.data()));
    line.resize(static_cast<size_t>(std::clamp<LRESULT>(read, 0, length)));
    return Loaded().sysAllocStringLen(line.data(), static_cast<UINT>(line.size()));
}

// Whether the line is (partly) within the list box's client area.
bool LineShown(const Node& line) {
    RECT item{};
    RECT client{};
    RECT both{};
    return SendMessageA(line.hWnd, LB_GETITEMRECT, static_cast<WPARAM>(line.position),
                        reinterpret_cast<LPARAM>(&item)) != LB_ERR &&
           GetClientRect(line.hWnd, &client) && IntersectRect(&both, &item, &client);
}

LONG StateOf(const Node& node) {
    LONG state = 0;
    const HWND window = node.hWnd;
    if (!IsWindowVisible(window)) {
        state |= STATE_SYSTEM_INVISIBLE;
    }
    if (!IsWindowEnabled(node.kind == Node::Kind::Control ? GetAncestor(window, GA_ROOT)
                                                          : window) ||
        !IsWindowEnabled(window)) {
        state |= STATE_SYSTEM_UNAVAILABLE;
    }
    switch (node.kind) {
        case Node::Kind::Client:
        case Node::Kind::DebugClient:
            state |= STATE_SYSTEM_FOCUSABLE;
            if (GetForegroundWindow() == window) {
                state |= STATE_SYSTEM_FOCUSED;
            }
            break;
        case Node::Kind::DebugList:
            state |= STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_READONLY;
            if (GetFocus() == window) {
                state |= STATE_SYSTEM_FOCUSED;
            }
            break;
        case Node::Kind::DebugLine: {
            const auto at = static_cast<WPARAM>(node.position);
            state |= STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE |
                     STATE_SYSTEM_MULTISELECTABLE | STATE_SYSTEM_EXTSELECTABLE |
                     STATE_SYSTEM_READONLY;
            if (SendMessageA(window, LB_GETSEL, at, 0) > 0) {
                state |= STATE_SYSTEM_SELECTED;
            }
            if (GetFocus() == window &&
                SendMessageA(window, LB_GETCARETINDEX, 0, 0) == node.position) {
                state |= STATE_SYSTEM_FOCUSED;
            }
            if (!LineShown(node)) {
                state |= STATE_SYSTEM_OFFSCREEN;
            }
            break;
        }
        case Node::Kind::DebugButton:
            state |= STATE_SYSTEM_FOCUSABLE;
            if (GetFocus() == window) {
                state |= STATE_SYSTEM_FOCUSED;
            }
            break;
        case Node::Kind::Control:
            if (ButtonKind(window) != BS_GROUPBOX) {
                state |= STATE_SYSTEM_FOCUSABLE;
                if (GetFocus() == window) {
                    state |= STATE_SYSTEM_FOCUSED;
                }
            }
            if (ButtonKind(window) == BS_AUTORADIOBUTTON &&
                SendMessageA(window, BM_GETCHECK, 0, 0) == BST_CHECKED) {
                state |= STATE_SYSTEM_CHECKED;
            }
            break;
        case Node::Kind::MenuEntry:
            if (GetSubMenu(node.menu, node.position)) {
                state |= STATE_SYSTEM_HASPOPUP;
            }
            break;
        case Node::Kind::MenuBar:
            break;
    }
    return state;
}

const wchar_t* DefaultActionOf(const Node& node) {
    switch (node.kind) {
        case Node::Kind::Control:
            switch (ButtonKind(node.hWnd)) {
                case BS_GROUPBOX:
                    return nullptr;
                case BS_AUTORADIOBUTTON:
                    return L"Check";
                default:
                    return L"Press";
            }
        case Node::Kind::MenuEntry:
            return GetSubMenu(node.menu, node.position) ? nullptr : L"Execute";
        case Node::Kind::DebugButton:
            return L"Press";
        default:
            return nullptr;
    }
}

// A click as the window system would deliver it: a button or option clicked, a menu item's
// command posted to the form's window (identifier in wParam, lParam 0).
bool DoDefaultAction(const Node& node) {
    if (!DefaultActionOf(node)) {
        return false;
    }
    if (node.kind == Node::Kind::Control || node.kind == Node::Kind::DebugButton) {
        return PostMessageA(node.hWnd, BM_CLICK, 0, 0) != FALSE;
    }
    const UINT id = GetMenuItemID(node.menu, node.position);
    return PostMessageA(node.hWnd, WM_COMMAND, id, 0) != FALSE;
}

bool LocationOf(const Node& node, RECT& rect) {
    switch (node.kind) {
        case Node::Kind::Client: {
            const HWND client = ClientWindowOf(node.hWnd);
            return client && GetWindowRect(client, &rect) != FALSE;
        }
        case Node::Kind::Control:
        case Node::Kind::DebugList:
        case Node::Kind::DebugButton:
            return GetWindowRect(node.hWnd, &rect) != FALSE;
        case Node::Kind::DebugClient:
            return GetClientRect(node.hWnd, &rect) &&
                   MapWindowPoints(node.hWnd, nullptr, reinterpret_cast<POINT*>(&rect), 2) != 0;
        case Node::Kind::DebugLine:
            return SendMessageA(node.hWnd, LB_GETITEMRECT, static_cast<WPARAM>(node.position),
                                reinterpret_cast<LPARAM>(&rect)) != LB_ERR &&
                   MapWindowPoints(node.hWnd, nullptr, reinterpret_cast<POINT*>(&rect), 2) != 0;
        case Node::Kind::MenuBar: {
            MENUBARINFO info{};
            info.cbSize = sizeof(info);
            if (!GetMenuBarInfo(node.hWnd, OBJID_MENU, 0, &info)) {
                return false;
            }
            rect = info.rcBar;
            return true;
        }
        case Node::Kind::MenuEntry:
            return GetMenuItemRect(node.hWnd, node.menu, static_cast<UINT>(node.position), &rect) !=
                   FALSE;
    }
    return false;
}

bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// A COM object goes through Release, never through a delete of its interface, so IAccessible
// has no virtual destructor by design.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class Accessible final : public IAccessible {
  public:
    explicit Accessible(const Node& node) : node_(node) {}
    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;

    // ---- IUnknown ----
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) {
            return E_POINTER;
        }
        if (SameIid(riid, kIidIUnknown) || SameIid(riid, kIidIDispatch) ||
            SameIid(riid, kIidIAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // ---- IDispatch: none; screen readers call IAccessible directly ----
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) {
            *count = 0;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // ---- IAccessible ----
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) {
            return E_POINTER;
        }
        *parent = nullptr;
        if (!Exists(node_)) {
            return E_FAIL;
        }
        Node up;
        if (!ParentOf(node_, up)) {
            return Loaded().accessibleObjectFromWindow(node_.hWnd, static_cast<DWORD>(OBJID_WINDOW),
                                                       kIidIDispatch,
                                                       reinterpret_cast<void**>(parent));
        }
        *parent = new Accessible(up);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        if (!count) {
            return E_POINTER;
        }
        *count = Exists(node_) ? ChildCount(node_) : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        if (child.vt != VT_I4 || !Exists(node_)) {
            return E_INVALIDARG;
        }
        Node below;
        if (!ChildAt(node_, child.lVal - 1, below)) {
            return E_INVALIDARG;
        }
        *object = new Accessible(below);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return Answer(child, name, [this](BSTR* out) {
            *out = NameFor(node_);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return Nothing(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return Nothing(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return Answer(child, role, [this](VARIANT* out) {
            out->vt = VT_I4;
            out->lVal = RoleOf(node_);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return Answer(child, state, [this](VARIANT* out) {
            out->vt = VT_I4;
            out->lVal = StateOf(node_);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
        return Nothing(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
        if (file) {
            *file = nullptr;
        }
        if (topic) {
            *topic = 0;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override {
        return Nothing(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) {
            return E_POINTER;
        }
        focus->vt = VT_EMPTY;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection) {
            return E_POINTER;
        }
        selection->vt = VT_EMPTY;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return Answer(child, action, [this](BSTR* out) {
            const wchar_t* text = DefaultActionOf(node_);
            *out =
                text ? Loaded().sysAllocStringLen(text, static_cast<UINT>(wcslen(text))) : nullptr;
            return text ? S_OK : S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override {
        if (!left || !top || !width || !height) {
            return E_POINTER;
        }
        RECT rect{};
        if (!IsSelf(child) || !Exists(node_) || !LocationOf(node_, rect)) {
            return E_INVALIDARG;
        }
        *left = rect.left;
        *top = rect.top;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT* end) override {
        if (end) {
            end->vt = VT_EMPTY;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG, LONG, VARIANT* child) override {
        if (child) {
            child->vt = VT_EMPTY;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!IsSelf(child) || !Exists(node_)) {
            return E_INVALIDARG;
        }
        return DoDefaultAction(node_) ? S_OK : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  private:
    ~Accessible() = default;

    template <typename Out, typename Fill>
    HRESULT Answer(const VARIANT& child, Out* out, Fill fill) {
        if (!out) {
            return E_POINTER;
        }
        if constexpr (std::is_same_v<Out, VARIANT>) {
            out->vt = VT_EMPTY;
        } else {
            *out = nullptr;
        }
        if (!IsSelf(child)) {
            return E_INVALIDARG;
        }
        if (!Exists(node_)) {
            return E_FAIL;
        }
        return fill(out);
    }
    HRESULT Nothing(const VARIANT& child, BSTR* out) {
        return Answer(child, out, [](BSTR*) { return S_FALSE; });
    }

    Node node_;
    ULONG references_ = 1;
};
#pragma GCC diagnostic pop

bool AnswerWith(const Node& node, WPARAM wParam, LRESULT& result) {
    if (!Loaded().ready) {
        return false;
    }
    auto* object = new Accessible(node);
    result = Loaded().lresultFromObject(kIidIAccessible, wParam, object);
    object->Release();
    return true;
}

}  // namespace

bool AnswerGetObject(Form& form, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const auto id = static_cast<LONG>(lParam);
    const HWND hWnd = Form::Impl::Of(form)->hWnd;
    Node node{Node::Kind::Client, hWnd};
    if (id == OBJID_MENU && GetMenu(hWnd)) {
        node.kind = Node::Kind::MenuBar;
    } else if (id != OBJID_CLIENT) {
        return false;
    }
    return AnswerWith(node, wParam, result);
}

bool AnswerDebugGetObject(HWND hWnd, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (static_cast<LONG>(lParam) != OBJID_CLIENT || hWnd == nullptr) {
        return false;
    }
    if (hWnd == DebugWindow()) {
        return AnswerWith({Node::Kind::DebugClient, hWnd}, wParam, result);
    }
    if (hWnd == DebugWindowText()) {
        return AnswerWith({Node::Kind::DebugList, hWnd}, wParam, result);
    }
    return false;
}

}  // namespace Forms::Win32Rendering
