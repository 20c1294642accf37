// Drives the program's real Win32 windows as a person would: finds windows by title and controls
// by their text, clicks buttons, and answers the modal windows (text prompts, the action dialog,
// message boxes) that code under test opens in a nested message loop.
//
// Arm the answers BEFORE the action that opens the windows: each armed answer takes the next
// modal window that appears, in order, once. A modal window that no answer takes is closed after
// a few seconds and counted, so a test never hangs. The watch is a thread timer, so it runs in
// whichever message loop is waiting.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace WinTest {

using ModalAnswer = std::function<void(HWND modal)>;

void AnswerNextModal(ModalAnswer answer);
bool AllAnswered();
// Drops the answers not used yet and returns how many there were.
int DiscardUnusedAnswers();
// Windows that nobody answered and that were closed for the test's sake.
int UnansweredModals();

// What the watch saw of every modal window it answered: its title, and its text (a message box's
// message, a prompt's message, the action dialog's frame).
struct SeenModal {
    std::string title;
    std::string text;
};
const std::vector<SeenModal>& SeenModals();
void ClearSeenModals();

// Delivers the messages waiting in the queue, through the forms runtime, until none is left.
void Settle();

// A visible top-level window of this program with that title; nullptr if there is none.
HWND FindWindowTitled(const std::string& title);
// A window below parent (at any depth) whose class is className and whose text is text; nullptr if none.
HWND FindChild(HWND parent, const std::string& className, const std::string& text);
std::string WindowText(HWND hWnd);
std::string ClassOf(HWND hWnd);

// Presses the button as a click does (BM_CLICK).
void Click(HWND button);
// Key down and up for the key, delivered to the focus window through the runtime's loop.
void PressKey(UINT virtualKey);

// ---- Ready-made answers ----------------------------------------------------------------------

ModalAnswer PromptOk(const std::string& text);  // replace the text, press OK
ModalAnswer PromptKeepDefault();                // OK without touching the field
ModalAnswer PromptCancel();
ModalAnswer PromptEmptied();  // clear the field, press OK
ModalAnswer PromptEsc();
ModalAnswer PromptEnter(const std::string& text);            // replace the text, press Enter
ModalAnswer DialogChoose(const std::string& optionCaption);  // select (if given), press "Ok"
ModalAnswer DialogCloseBox();
ModalAnswer DismissMessageBox();

// The text field of a prompt.
HWND PromptField(HWND prompt);

}  // namespace WinTest
