// Answers modal windows (text prompts, the action dialog, message boxes) through their widgets,
// the way a person would, so GUI tests can drive code that blocks in a nested event loop.
//
// Arm the answers BEFORE the action that opens the windows: each armed answer takes the next
// modal window that appears, in order, once. Never wait with QTRY_*/qWait while a queued call
// opens a modal window: arm first, then trigger, then check.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

using ModalAnswer = std::function<void(QWidget* modal)>;

// Queues an answer for the next modal window that is shown.
void AnswerNextModal(ModalAnswer answer);

// True when every armed answer has been used.
bool AllAnswered();
// Drops the answers not used yet (a test's teardown calls it) and returns how many there were.
int DiscardUnusedAnswers();

// Processes events until every armed answer has been used or timeoutMs passed; true if all
// were used. Use it only when nothing queued can still open a window nobody answers.
bool WaitUntilAnswered(int timeoutMs = 5000);

// Everything the helper saw, for assertions: the window title and, for a message box, its text.
struct SeenModal {
    QString title;
    QString text;
};
const std::vector<SeenModal>& SeenModals();
void ClearSeenModals();

// ---- Ready-made answers ----------------------------------------------------------------------

// The text prompt: replace the text and press OK / press Cancel / clear the field and press OK /
// close it by its close box / press Esc.
ModalAnswer PromptOk(const std::string& text);
ModalAnswer PromptKeepDefault();  // OK without touching the field
ModalAnswer PromptCancel();
ModalAnswer PromptEmptied();
ModalAnswer PromptCloseBox();

// Generic widget actions on a modal window.
void ClickButton(QWidget* modal, const QString& caption);      // by its caption, '&' ignored
void SelectOption(QWidget* modal, const QString& caption);     // a radio button, by caption
void CloseByCloseBox(QWidget* modal);                          // as the title bar's close box

// The action dialog: select the option with that caption (none: keep the selection) and press
// "Ok"; or close it by its close box.
ModalAnswer DialogChoose(const QString& optionCaption);
ModalAnswer DialogCloseBox();

// A message box: press its only (or first) button.
ModalAnswer DismissMessageBox();

}  // namespace TestSupport
