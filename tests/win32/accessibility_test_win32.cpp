// What a screen reader finds in orvane.exe through MSAA, asked from outside the program's
// process as a screen reader asks (AccessibleObjectFromWindow, oleacc): every form, control,
// option group and menu entry with its role and name, the options' checked state, and the
// default actions, which the test uses to drive the program as a screen reader's user would;
// and the Debug window with its lines.
#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms_runtime/debug_output.h"
#include "tests/win32/program_process.h"
#include "tests/win32/windows_driver.h"

namespace {

using namespace WinTest;

constexpr IID kIidIAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// An IAccessible held for the scope.
class Object {
  public:
    explicit Object(IAccessible* accessible = nullptr) : accessible_(accessible) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    Object(Object&& other) noexcept : accessible_(other.accessible_) {
        other.accessible_ = nullptr;
    }
    ~Object() {
        if (accessible_) {
            accessible_->Release();
        }
    }
    IAccessible* operator->() const { return accessible_; }
    explicit operator bool() const { return accessible_ != nullptr; }

  private:
    IAccessible* accessible_;
};

VARIANT Self() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

Object FromWindow(HWND hWnd, LONG id) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hWnd, static_cast<DWORD>(id), kIidIAccessible,
                                          reinterpret_cast<void**>(&accessible)))) {
        return Object();
    }
    return Object(accessible);
}

std::string Utf8(BSTR text) {
    if (!text) {
        return "(none)";
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    narrow.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);
    SysFreeString(text);
    return narrow;
}

std::string Name(const Object& object) {
    BSTR name = nullptr;
    object->get_accName(Self(), &name);
    return Utf8(name);
}

LONG State(const Object& object) {
    VARIANT state;
    VariantInit(&state);
    return SUCCEEDED(object->get_accState(Self(), &state)) && state.vt == VT_I4 ? state.lVal : -1;
}

std::string Role(const Object& object) {
    VARIANT role;
    VariantInit(&role);
    if (FAILED(object->get_accRole(Self(), &role)) || role.vt != VT_I4) {
        return "(no role)";
    }
    switch (role.lVal) {
        case ROLE_SYSTEM_CLIENT:
            return "client";
        case ROLE_SYSTEM_DIALOG:
            return "dialog";
        case ROLE_SYSTEM_MENUBAR:
            return "menu bar";
        case ROLE_SYSTEM_MENUITEM:
            return "menu item";
        case ROLE_SYSTEM_PUSHBUTTON:
            return "push button";
        case ROLE_SYSTEM_RADIOBUTTON:
            return "radio button";
        case ROLE_SYSTEM_GROUPING:
            return "grouping";
        case ROLE_SYSTEM_WINDOW:
            return "window";
        case ROLE_SYSTEM_LIST:
            return "list";
        case ROLE_SYSTEM_LISTITEM:
            return "list item";
        default:
            return "role " + std::to_string(role.lVal);
    }
}

std::vector<Object> Children(const Object& object) {
    std::vector<Object> children;
    LONG count = 0;
    if (FAILED(object->get_accChildCount(&count)) || count <= 0) {
        return children;
    }
    std::vector<VARIANT> found(static_cast<size_t>(count));
    LONG obtained = 0;
    if (FAILED(AccessibleChildren(object.operator->(), 0, count, found.data(), &obtained))) {
        ADD_FAILURE() << "AccessibleChildren failed on " << Name(object);
        return children;
    }
    for (LONG i = 0; i < obtained; ++i) {
        VARIANT& child = found[static_cast<size_t>(i)];
        IAccessible* accessible = nullptr;
        if (child.vt == VT_DISPATCH && child.pdispVal &&
            SUCCEEDED(child.pdispVal->QueryInterface(kIidIAccessible,
                                                     reinterpret_cast<void**>(&accessible)))) {
            children.emplace_back(accessible);
        } else {
            ADD_FAILURE() << "child " << i + 1 << " of " << Name(object) << " is no object";
        }
        VariantClear(&child);
    }
    return children;
}

// The object and everything below it as one line: role "name", a checked option marked
// (checked), the children in braces.
std::string Tree(const Object& object) {
    std::string text = Role(object) + " \"" + Name(object) + "\"";
    if (State(object) & STATE_SYSTEM_CHECKED) {
        text += " (checked)";
    }
    const std::vector<Object> children = Children(object);
    if (!children.empty()) {
        text += " {";
        for (size_t i = 0; i < children.size(); ++i) {
            text += (i > 0 ? ", " : "") + Tree(children[i]);
        }
        text += "}";
    }
    return text;
}

std::string Tree(HWND hWnd, LONG id) {
    const Object object = FromWindow(hWnd, id);
    return object ? Tree(object) : "(no object)";
}

// The object below root (at any depth) with that role and name.
Object Find(const Object& root, const std::string& role, const std::string& name) {
    for (Object& child : Children(root)) {
        if (Role(child) == role && Name(child) == name) {
            return std::move(child);
        }
        if (Object below = Find(child, role, name)) {
            return below;
        }
    }
    return Object();
}

bool WaitUntil(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > kProcessWaitMs) {
            return false;
        }
        Sleep(20);
    }
    return true;
}

// The button's default action (Press), then the prompts of "Add Item to Menu Bar" answered.
void AddThroughTheReader(HWND main, const std::string& popup, const std::string& item) {
    const Object button =
        Find(FromWindow(main, OBJID_CLIENT), "push button", "Add Item to Menu Bar");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->accDoDefaultAction(Self()), S_OK);
    const HWND first = AnswerPrompt(popup, nullptr);
    AnswerPrompt(item, first);
}

class AccessibilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        started_ = StartProgram(ORVANE_PROGRAM, "");
        ASSERT_NE(started_.process.hProcess, nullptr);
        main_ = WaitForWindow("Orvane");
        ASSERT_NE(main_, nullptr) << "the main window did not show";
    }
    void TearDown() override {
        Close();
        CoUninitialize();
    }

    // The program closed through its main window; what it wrote.
    std::string Close() {
        if (!started_.process.hProcess) {
            return {};
        }
        if (main_) {
            PostMessageA(main_, WM_CLOSE, 0, 0);
        }
        if (WaitForSingleObject(started_.process.hProcess, kProcessWaitMs) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the program did not end when its window closed";
            TerminateProcess(started_.process.hProcess, 1);
        } else {
            EXPECT_EQ(ExitCodeOf(started_), 0u);
        }
        std::string output = FinishProgram(started_);
        started_ = StartedProgram();
        return output;
    }

    StartedProgram started_;
    HWND main_ = nullptr;
};

TEST_F(AccessibilityTest, TheFormsControlsOptionsAndMenusHaveTheirRolesAndNames) {
    EXPECT_EQ(Tree(main_, OBJID_CLIENT),
              "client \"Orvane\" {push button \"Add Item to Menu Bar\", "
              "push button \"Dump  to Debug Window\"}");
    const Object client = FromWindow(main_, OBJID_CLIENT);
    ASSERT_TRUE(client);
    const Object add = Find(client, "push button", "Add Item to Menu Bar");
    ASSERT_TRUE(add);
    EXPECT_TRUE(WaitUntil([&] { return (State(add) & STATE_SYSTEM_FOCUSED) != 0; }))
        << "the first control has the focus";
    EXPECT_FALSE(FromWindow(main_, OBJID_MENU)) << "no menu bar yet";

    // The menu bar, its entries and what hangs from them; a mnemonic's ampersand is no part of
    // the name.
    AddThroughTheReader(main_, "File", "Open");
    AddThroughTheReader(main_, "&Edit", "&Copy");
    ASSERT_TRUE(WaitUntil([&] { return static_cast<bool>(FromWindow(main_, OBJID_MENU)); }))
        << "no menu bar";
    ASSERT_TRUE(WaitUntil([&] {
        return Tree(main_, OBJID_MENU) ==
               "menu bar \"\" {menu item \"File\" {menu item \"Open\"}, "
               "menu item \"Edit\" {menu item \"Copy\"}}";
    })) << Tree(main_, OBJID_MENU);
    const Object bar = FromWindow(main_, OBJID_MENU);
    const Object file = Find(bar, "menu item", "File");
    ASSERT_TRUE(file);
    EXPECT_TRUE(State(file) & STATE_SYSTEM_HASPOPUP);

    // A menu item's default action is its click: the action dialog, its option group with the
    // six options in tab order, "Continue." checked, and "Ok".
    const Object open = Find(bar, "menu item", "Open");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->accDoDefaultAction(Self()), S_OK);
    const HWND dialog = WaitForWindow("Open");
    ASSERT_NE(dialog, nullptr) << "the action dialog did not come";
    const std::string options =
        "grouping \"Open was clicked.\" {radio button \"Insert Item Before this Point.\", "
        "radio button \"Continue.\"%, radio button \"Insert Sub-menu Before this Point.\", "
        "radio button \"Delete Item.\", radio button \"Insert Item After this Point.\"&, "
        "radio button \"Insert Sub-menu After this Point.\"}";
    auto expected = [&](bool continueChecked) {
        std::string text = "dialog \"Open\" {" + options + ", push button \"Ok\"}";
        text.replace(text.find('%'), 1, continueChecked ? " (checked)" : "");
        text.replace(text.find('&'), 1, continueChecked ? "" : " (checked)");
        return text;
    };
    EXPECT_EQ(Tree(dialog, OBJID_CLIENT), expected(true));
    EXPECT_TRUE(State(FromWindow(main_, OBJID_CLIENT)) & STATE_SYSTEM_UNAVAILABLE)
        << "the main window takes no input while the dialog is up";

    // Checking an option through the reader moves the check.
    const Object dialogClient = FromWindow(dialog, OBJID_CLIENT);
    ASSERT_TRUE(dialogClient);
    const Object after = Find(dialogClient, "radio button", "Insert Item After this Point.");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->accDoDefaultAction(Self()), S_OK);
    EXPECT_TRUE(WaitUntil([&] { return Tree(dialog, OBJID_CLIENT) == expected(false); }))
        << Tree(dialog, OBJID_CLIENT);

    // "Ok" carries the action out: a new item after Open.
    const Object ok = Find(dialogClient, "push button", "Ok");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->accDoDefaultAction(Self()), S_OK);
    AnswerPrompt("Save", nullptr);
    EXPECT_TRUE(WaitUntil([&] {
        return Tree(main_, OBJID_MENU) ==
               "menu bar \"\" {menu item \"File\" {menu item \"Open\", menu item \"Save\"}, "
               "menu item \"Edit\" {menu item \"Copy\"}}";
    })) << Tree(main_, OBJID_MENU);
    EXPECT_FALSE(State(FromWindow(main_, OBJID_CLIENT)) & STATE_SYSTEM_UNAVAILABLE);
}

// The Debug window, its list and its button; each line of the list a list item named by the
// line, the lines those the program wrote to standard error, in order.
TEST_F(AccessibilityTest, TheDebugWindowAndItsLinesAreRead) {
    if (!Forms::Debug::Enabled) {
        GTEST_SKIP() << "only a debugging build has the Debug window";
    }
    AddThroughTheReader(main_, "File", "Open & Close");
    ASSERT_TRUE(WaitUntil([&] { return GetMenu(main_) != nullptr; })) << "no menu bar";
    const Object dump =
        Find(FromWindow(main_, OBJID_CLIENT), "push button", "Dump  to Debug Window");
    ASSERT_TRUE(dump);
    EXPECT_EQ(dump->accDoDefaultAction(Self()), S_OK);
    const HWND debug = WaitForWindow("Debug");
    ASSERT_NE(debug, nullptr) << "the Debug window did not show";

    // The window's client, named by its title, under the system's object of the window (which
    // under Wine tells neither role nor name).
    const Object client = FromWindow(debug, OBJID_CLIENT);
    ASSERT_TRUE(client);
    EXPECT_EQ(Role(client), "client");
    EXPECT_EQ(Name(client), "Debug");
    IDispatch* window = nullptr;
    EXPECT_EQ(client->get_accParent(&window), S_OK);
    EXPECT_NE(window, nullptr);
    if (window) {
        window->Release();
    }
    const std::vector<Object> parts = Children(client);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(Role(parts[0]) + " \"" + Name(parts[0]) + "\"", "list \"Debug output\"");
    EXPECT_EQ(Role(parts[1]) + " \"" + Name(parts[1]) + "\"", "push button \"Clear\"");

    // The lines as a screen reader reads them: every one a list item, its name the line.
    const auto lines = [&] {
        std::vector<std::string> read;
        for (const Object& line : Children(parts[0])) {
            read.push_back(Role(line) == "list item" ? Name(line) : "(" + Role(line) + ")");
        }
        return read;
    };
    std::vector<std::string> read;
    ASSERT_TRUE(WaitUntil([&] {
        read = lines();
        return !read.empty() && read.back().rfind("Open & Close ", 0) == 0;
    })) << read.size()
        << " lines, the last: " << (read.empty() ? "" : read.back());
    // The dump: its heading, and the popup's row before its item's.
    const auto heading = std::find(read.begin(), read.end(),
                                   "Menu Caption              Menu Handle  Menu ID  Position");
    ASSERT_GE(read.end() - heading, 4) << "no heading, or no rows after it";
    EXPECT_EQ(heading[1], "------------              -----------  -------  --------");
    EXPECT_EQ(heading[2].rfind("File ", 0), 0u) << heading[2];
    // A line is found again through its own window's object: the list answers for itself.
    const Object list = FromWindow(FindWindowExA(debug, nullptr, "ListBox", nullptr), OBJID_CLIENT);
    ASSERT_TRUE(list);
    EXPECT_EQ(Role(list), "list");
    LONG count = 0;
    EXPECT_EQ(list->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, static_cast<LONG>(read.size()));

    // Clear, pressed through the reader, empties the list.
    EXPECT_EQ(parts[1]->accDoDefaultAction(Self()), S_OK);
    EXPECT_TRUE(WaitUntil([&] { return lines().empty(); }));

    // What was read is what the program wrote to standard error, line for line.
    const std::string output = Close();
    std::vector<std::string> written;
    std::string line;
    for (const char c : output) {
        if (c == '\n') {
            written.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    EXPECT_EQ(read, written);
}

}  // namespace
