// Answers modal windows (text prompts, the action dialog, message boxes) through their widgets,
// the way a person would, so GUI tests can drive code that blocks in a nested event loop.
//
// Arm the answers BEFORE the action that opens the windows: each armed answer takes the next
// modal window that appears, in order, once. Never wait with QTRY_*/qWait while a queued call
// opens a modal window: arm first, then trigger, then check.
//
// A modal window is a visible top-level widget whose window modality is not Qt::NonModal (what
// QDialog::exec, QMessageBox::exec and a modal form set). A modal window that no armed answer
// takes is closed after a grace period of a few seconds and the test fails, so a test never
// hangs; so does a window still open a few seconds after its answer ran. The watch starts with
// the test main (gui_test_main.cpp), which also clears SeenModals() before each test and drops
// answers a test left unused.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;

namespace TestSupport {

using ModalAnswer = std::function<void(QWidget* modal)>;

// Starts watching for modal windows; needs the QApplication. Called by the test main; calling
// it again does nothing.
void InstallModalWatcher();

// Queues an answer for the next modal window that is shown.
void AnswerNextModal(ModalAnswer answer);
// Queues the answers for the next modal windows, in order.
void AnswerNextModals(const std::vector<ModalAnswer>& answers);

// True when every armed answer has been used.
bool AllAnswered();
// Drops the answers not used yet (a test's teardown calls it) and returns how many there were.
int DiscardUnusedAnswers();

// Processes events until every armed answer has been used or timeoutMs passed; true if all
// were used. Use it only when nothing queued can still open a window nobody answers.
bool WaitUntilAnswered(int timeoutMs = 5000);

// Everything the helper saw, for assertions: the window title and its text: for a message box
// its text, for the text prompt its prompt, for a window with a frame the frame's caption.
struct SeenModal {
    QString title;
    QString text;
};
const std::vector<SeenModal>& SeenModals();
void ClearSeenModals();

// ---- Ready-made answers ----------------------------------------------------------------------

// The text prompt: replace the text and press OK / press Cancel / clear the field and press OK /
// close it by its close box / press Esc. Given any other window, they fail the test and close
// it.
ModalAnswer PromptOk(const std::string& text);
ModalAnswer PromptKeepDefault();  // OK without touching the field
ModalAnswer PromptCancel();
ModalAnswer PromptEmptied();
ModalAnswer PromptCloseBox();
ModalAnswer PromptEsc();
ModalAnswer PromptEnter(const std::string& text);  // replace the text and press Enter

// The text prompt's field, found by object name; nullptr when the window is not the prompt.
QLineEdit* PromptField(QWidget* modal);

// Generic widget actions on a modal window. The first two fail the test (and return false)
// when there is no such enabled button.
bool ClickButton(QWidget* modal, const QString& caption);   // by its caption, '&' ignored
bool SelectOption(QWidget* modal, const QString& caption);  // a radio button, by caption
void CloseByCloseBox(QWidget* modal);                       // as the title bar's close box
void PressKey(QWidget* target, int key);  // press and release, to target's focus widget

// The action dialog: select the option with that caption (none: keep the selection) and press
// "Ok"; or close it by its close box.
ModalAnswer DialogChoose(const QString& optionCaption);
ModalAnswer DialogCloseBox();

// A message box: press its only (or first) button.
ModalAnswer DismissMessageBox();

}  // namespace TestSupport
