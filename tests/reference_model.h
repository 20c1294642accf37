// A reference model of what a person's actions do to the main window's menu tree, written from
// the program's documented behaviour and sharing no code with the menu engine: the tree is a
// plain nested list of entries, and every action is worked out on that list.
//
// The model also says which modal windows each action opens, in order (the action dialog, the
// "Add menu" prompts with their default captions, the "Orvane" message box that reports a
// counter overflow), so a test can answer exactly those and notice any other.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Reference {

// An entry of a menu: a plain item with its command identifier, or a popup entry with the
// popup's entries. A popup's handle is 0 until the test has seen it on the live tree.
struct Entry {
    std::string caption;
    bool popup = false;
    int32_t id = 0;  // plain items only
    std::vector<Entry> entries;
    uint32_t handle = 0;  // popup entries only
};

// The entries in the tests' menu tree notation, "File"{"Open"=40000 "Edit"{...}}, with the
// captions quoted and escaped, long ones shortened to their start and their length in bytes.
std::string Render(const std::vector<Entry>& menu);
// One caption as Render writes it.
std::string Quote(const std::string& caption);

// A caption as the menus give it back through a buffer of 256 bytes: at most 255 bytes, cut
// before a UTF-8 character that would not fit whole.
std::string CutCaption(const std::string& caption);

// ---- Answers ---------------------------------------------------------------------------------

enum class PromptReply { Text, KeepDefault, Cancel, Emptied, CloseBox, Esc, EnterText };
struct PromptAnswer {
    PromptReply reply = PromptReply::Cancel;
    std::string text;  // for Text and EnterText
};
// What the program gets back from the prompt.
std::string AnswerText(const PromptAnswer& answer, const std::string& defaultText);

// The dialog's six options, by index (the action code).
inline constexpr int kContinue = 0;
inline constexpr int kInsertItemBefore = 1;
inline constexpr int kInsertItemAfter = 2;
inline constexpr int kInsertSubMenuBefore = 3;
inline constexpr int kInsertSubMenuAfter = 4;
inline constexpr int kDeleteItem = 5;

enum class DialogReply {
    Ok,               // select the option, press "Ok"
    OkUntouched,      // press "Ok" without touching the options
    CloseBox,         // close it by its close box
    SelectThenClose,  // select the option, then the close box
};
struct DialogAnswer {
    DialogReply reply = DialogReply::CloseBox;
    int option = kContinue;
};
// The action the program gets from the dialog.
int ChosenAction(const DialogAnswer& answer);

// ---- Expected windows ------------------------------------------------------------------------

struct Modal {
    enum Kind { Dialog, Prompt, MessageBox } kind = Dialog;
    std::string title;        // dialog: the clicked caption; prompt "Add menu"; box "Orvane"
    std::string text;         // dialog: the frame caption; prompt: its message
    std::string defaultText;  // prompt only
    PromptAnswer answer;      // prompt only: the answer the step gives it
    friend bool operator==(const Modal& a, const Modal& b) {
        return a.kind == b.kind && a.title == b.title && a.text == b.text &&
               a.defaultText == b.defaultText;
    }
};

struct Outcome {
    std::vector<Modal> modals;  // in the order they open
    bool overflowed = false;    // a counter overflowed and the action was abandoned
    bool redrawn = false;       // DrawMenuBar ran (not predicted when overflowed)
};

struct Counters {
    int32_t menuId = 0;
    int32_t itemName = 0;
    int32_t submenuName = 0;
    friend bool operator==(const Counters&, const Counters&) = default;
};

// One row of the debug trace: the caption as read back, the handle of the menu holding the
// entry, the identifier (-1 for a popup entry) and the position.
struct TraceRow {
    std::string caption;
    uint32_t menu = 0;
    int32_t id = 0;
    int32_t position = 0;
};

// ---- The model -------------------------------------------------------------------------------

class Model {
  public:
    // The counters as the session starts, and the design-time item's identifier.
    Model(Counters start, int32_t designItemId);

    // "Add Item to Menu Bar". The answers are taken in order by the prompts that open.
    Outcome PressAdd(std::deque<PromptAnswer> answers);
    // A menu command with that wParam (lParam 0) reaching the main window.
    Outcome MenuCommand(uint32_t wParam, const DialogAnswer& dialog,
                        std::deque<PromptAnswer> answers);
    // The rows the dump writes for the tree, in order.
    std::vector<TraceRow> Dump() const;

    bool HasMenuBar() const { return hasBar_; }
    uint32_t MenuBarHandle() const { return barHandle_; }
    void SetMenuBarHandle(uint32_t handle) { barHandle_ = handle; }
    std::vector<Entry>& Bar() { return bar_; }
    const std::vector<Entry>& Bar() const { return bar_; }
    const Counters& CountersNow() const { return counters_; }
    bool DesignMenuUsed() const { return designUsed_; }
    int32_t DesignItemId() const { return designItemId_; }

    // Every identifier handed out so far.
    const std::set<int32_t>& HandedOut() const { return handedOut_; }
    // Identifiers of the plain items now in the tree.
    std::vector<int32_t> LiveIds() const;

    // Popups taken off the tree (with what they held at that moment), oldest first. Nothing
    // destroys them; they must stay as they were.
    const std::vector<Entry>& Detached() const { return detached_; }

  private:
    struct Found {
        std::vector<int> path;  // positions from the menu bar down to the entry
    };
    std::optional<int32_t> NextId();
    std::optional<std::string> NextName(int32_t& counter, const char* prefix);
    std::optional<Found> FindFirst(int32_t id) const;
    std::string CaptionOfCommand(int32_t id) const;
    std::vector<Entry>& MenuAt(const std::vector<int>& path);
    void Delete(std::vector<int> path);

    std::vector<Entry> bar_;
    bool hasBar_ = false;
    uint32_t barHandle_ = 0;
    bool designUsed_ = false;
    int32_t designItemId_;
    Counters counters_;
    std::set<int32_t> handedOut_;
    std::vector<Entry> detached_;
};

}  // namespace Reference
