// The modal watcher: a timer polls for modal windows every few milliseconds, hands each new
// one the next armed answer, and closes (and fails) what nobody answers.
#include "tests/support/modal_answerer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <deque>
#include <iostream>

namespace TestSupport {

namespace {

// Milliseconds between polls, so a window can be on screen about this long before it is noticed.
// Whichever event loop is running fires the timer, so polling goes on inside the nested loop of a
// blocking QDialog::exec.
constexpr int kPollMs = 5;
// How long a modal window may stay open without an answer, or after its answer ran.
constexpr qint64 kGraceMs = 3000;
// Set on a window while it is tracked, so that one window never takes two answers.
constexpr const char* kTrackedProperty = "orvaneModalTracked";

// Both times are readings of the watcher's clock_, in milliseconds. seenAt limits the wait for an
// answer; answeredAt means something only once answered is true, and then limits how long the
// window may stay open.
struct Tracked {
    QPointer<QWidget> window;
    qint64 seenAt = 0;
    bool answered = false;
    qint64 answeredAt = 0;
    bool forced = false;  // already closed by the watcher
};

// Shared by the free functions and the Watcher without any lock, so all of them belong on the GUI
// thread. It outlives a single test: answers and seen windows stay until they are used or cleared.
struct State {
    std::deque<ModalAnswer> answers;
    int inFlight = 0;  // answers taken from the queue and not yet run to their end
    std::vector<SeenModal> seen;
    std::vector<Tracked> tracked;
    // The application owns the watcher. This pointer turns null when the watcher is destroyed,
    // which lets InstallModalWatcher create one for a later application.
    QPointer<QObject> watcher;
};

State& S() {
    static State state;
    return state;
}

QString Describe(QWidget* w) {
    return QStringLiteral("\"%1\" (%2)").arg(w->windowTitle(), w->metaObject()->className());
}

// The first match wins, and findChild also looks through nested children. The result is empty when
// the window has none of these.
QString TextOf(QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        return box->text();
    }
    if (auto* prompt = w->findChild<QLabel*>(QStringLiteral("InputBoxPrompt"))) {
        return prompt->text();
    }
    if (auto* frame = w->findChild<QGroupBox*>()) {
        return frame->title();
    }
    return {};
}

// Turns a caption into what is seen on screen: "&Ok" gives "Ok", "A&&B" gives "A&B", and a lone
// '&' at the end is dropped.
QString StripMnemonic(QString text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                // Skips the second '&' of the pair, so that it is not taken as the start of
                // another mnemonic: "&&&Save" gives "&Save".
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// Closes a window for good: by its close box, and if that does not take, by rejecting or
// hiding it, so a test can never hang on it.
void ForceClose(QWidget* w) {
    // Closing can delete the window, for example with Qt::WA_DeleteOnClose, so each later step
    // checks the guard before touching it.
    QPointer<QWidget> guard(w);
    w->close();
    if (guard && guard->isVisible()) {
        if (auto* dialog = qobject_cast<QDialog*>(guard.data())) {
            dialog->reject();
        }
    }
    if (guard && guard->isVisible()) {
        guard->hide();
    }
}

// Accepts null because QApplication::activeModalWidget() returns it when no modal window is open.
// Popups and tooltips are left out so that an open menu never uses up an answer.
bool IsModalWindow(QWidget* w) {
    return w != nullptr && w->isWindow() && w->isVisible() && w->windowModality() != Qt::NonModal &&
           w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
}

class Watcher : public QObject {
  public:
    explicit Watcher(QObject* parent) : QObject(parent) {
        clock_.start();
        timer_.setInterval(kPollMs);
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A hidden window is done with; shown again it is a new modal and takes a new answer.
        if (event->type() == QEvent::Hide && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            Untrack(static_cast<QWidget*>(watched));
        }
        // The event is only observed; returning true would keep it from the window.
        return false;
    }

  private:
    void Untrack(QWidget* w) {
        auto& tracked = S().tracked;
        for (auto it = tracked.begin(); it != tracked.end(); ++it) {
            // Stops at the first match: Track adds a window only while its property is unset, so
            // it has one entry at most, and the erase invalidates the iterator.
            if (it->window == w) {
                tracked.erase(it);
                break;
            }
        }
        // An invalid QVariant removes the dynamic property, so the next Poll treats the window as
        // new if it is shown again.
        w->setProperty(kTrackedProperty, QVariant());
        w->removeEventFilter(this);
    }

    void Track(QWidget* w) {
        w->setProperty(kTrackedProperty, true);
        w->installEventFilter(this);
        // Title and text are recorded before any answer runs, so SeenModals() shows the window as
        // it first appeared, even if nobody answers it.
        S().seen.push_back({w->windowTitle(), TextOf(w)});
        S().tracked.push_back({w, clock_.elapsed()});
    }

    void Poll() {
        auto& state = S();
        // A window destroyed without passing through Untrack leaves a null pointer here; dropping
        // it first means the code below can use each window directly.
        std::erase_if(state.tracked, [](const Tracked& t) { return t.window.isNull(); });

        // The topmost modal first, then any other modal window in creation order.
        std::vector<QWidget*> candidates{QApplication::activeModalWidget()};
        // The active modal widget turns up here a second time. The property set by Track makes the
        // loop below skip the repeat.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            candidates.push_back(w);
        }
        for (QWidget* w : candidates) {
            if (IsModalWindow(w) && !w->property(kTrackedProperty).toBool()) {
                Track(w);
            }
        }

        // Decide first, act afterwards: closing a window edits the tracked list.
        std::vector<QPointer<QWidget>> toClose;
        const qint64 now = clock_.elapsed();
        // Goes in tracking order, so the window that has waited longest takes the next answer. An
        // answer armed late still reaches a window that is waiting within its grace period.
        for (Tracked& t : state.tracked) {
            // A window that stays listed after a forced close would otherwise fail the test again
            // at each poll.
            if (t.forced) {
                continue;
            }
            if (!t.answered && !state.answers.empty()) {
                ModalAnswer answer = std::move(state.answers.front());
                // Apply raises inFlight within this same call, before other events can run, so
                // AllAnswered() never sees the answer as finished too early.
                state.answers.pop_front();
                t.answered = true;
                t.answeredAt = now;
                Apply(t.window, std::move(answer));
            } else if (!t.answered && now - t.seenAt > kGraceMs) {
                // The comparison is strict: a window seen at 1000 is still left alone at 4000 and
                // is closed by the first poll after that. ADD_FAILURE does not end the test, so
                // the close still happens.
                ADD_FAILURE() << "A modal window nobody answered was closed: "
                              << Describe(t.window).toStdString();
                t.forced = true;
                toClose.push_back(t.window);
            } else if (t.answered && now - t.answeredAt > kGraceMs) {
                // Time counts from handing the answer over, not from its return, so nested modal
                // windows the answer keeps open use up this window's grace period too.
                ADD_FAILURE() << "A modal window was still open after its answer and was closed: "
                              << Describe(t.window).toStdString();
                t.forced = true;
                toClose.push_back(t.window);
            }
        }
        for (const QPointer<QWidget>& w : toClose) {
            // Closing one window may have destroyed another in the list.
            if (w) {
                ForceClose(w);
            }
        }
    }

    // The answer runs from a queued call, not from inside this timer's handler: an answer that
    // opens a nested modal loop would otherwise keep this timer from firing again.
    void Apply(const QPointer<QWidget>& window, ModalAnswer answer) {
        ++S().inFlight;
        QTimer::singleShot(0, this, [window, answer = std::move(answer)] {
            // The window can go between the poll and this queued call. The answer is then used up
            // all the same and does not move on to the next window.
            if (window && window->isVisible()) {
                answer(window);
            } else {
                std::cerr << "modal_answerer: a modal window closed before its answer ran\n";
            }
            // Lowered only after the answer returns, so WaitUntilAnswered also waits for the
            // nested modal windows an answer opens.
            --S().inFlight;
        });
    }

    QElapsedTimer clock_;
    QTimer timer_;
};

// The prompt's field, or a failure (and the window closed) for any other window.
QLineEdit* RequirePrompt(QWidget* modal) {
    QLineEdit* field = PromptField(modal);
    if (field == nullptr) {
        ADD_FAILURE() << "Expected the text prompt, got " << Describe(modal).toStdString();
        ForceClose(modal);
    }
    return field;
}

// Finds the button by object name, whatever its caption. When it is missing the window is closed,
// so that the code blocked on it can continue.
void ClickByName(QWidget* modal, const char* objectName) {
    if (auto* button = modal->findChild<QAbstractButton*>(QString::fromLatin1(objectName))) {
        button->click();
    } else {
        ADD_FAILURE() << "No button " << objectName << " in " << Describe(modal).toStdString();
        ForceClose(modal);
    }
}

}  // namespace

void InstallModalWatcher() {
    // Without an application there is nothing to own the watcher; answers can still be queued, and
    // a later call installs it.
    if (S().watcher || QApplication::instance() == nullptr) {
        return;
    }
    S().watcher = new Watcher(QApplication::instance());
}

void AnswerNextModal(ModalAnswer answer) {
    InstallModalWatcher();
    S().answers.push_back(std::move(answer));
}

void AnswerNextModals(const std::vector<ModalAnswer>& answers) {
    for (const ModalAnswer& answer : answers) {
        AnswerNextModal(answer);
    }
}

bool AllAnswered() {
    // An empty queue is not enough: the last answer may have been taken but not yet have finished.
    return S().answers.empty() && S().inFlight == 0;
}

// Counts and drops only queued answers; one already handed to a window still runs.
int DiscardUnusedAnswers() {
    const int unused = static_cast<int>(S().answers.size());
    S().answers.clear();
    return unused;
}

// Returns at once, without processing events, when nothing is armed. Modal loops nested inside
// this one must end before quit() takes effect, so the wait can last longer than timeoutMs.
bool WaitUntilAnswered(int timeoutMs) {
    InstallModalWatcher();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    check.setInterval(2);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (AllAnswered() || clock.elapsed() >= timeoutMs) {
            loop.quit();
        }
    });
    if (!AllAnswered()) {
        check.start();
        loop.exec();
    }
    // Asked afresh instead of remembering why the loop ended, so an answer that finishes right at
    // the timeout still counts.
    return AllAnswered();
}

// Refers to the live list, which grows as windows appear and is emptied by ClearSeenModals; copy
// it to keep a snapshot.
const std::vector<SeenModal>& SeenModals() {
    return S().seen;
}
void ClearSeenModals() {
    S().seen.clear();
}

QLineEdit* PromptField(QWidget* modal) {
    return modal ? modal->findChild<QLineEdit*>(QStringLiteral("InputBoxText")) : nullptr;
}

namespace {

// Clicks the visible, enabled widget of that kind whose caption matches, '&' ignored; a test
// failure naming what when there is none.
template <typename Clickable>
bool ClickCaptioned(QWidget* modal, const QString& caption, const char* what) {
    // Both captions are stripped, so "Ok" finds a button labelled "&Ok". Case still matters.
    const QString wanted = StripMnemonic(caption);
    for (Clickable* widget : modal->findChildren<Clickable*>()) {
        if (widget->isVisible() && widget->isEnabled() && StripMnemonic(widget->text()) == wanted) {
            widget->click();
            return true;
        }
    }
    // Leaves the window open, unlike ClickByName; the caller decides whether to close it, as
    // DialogChoose does.
    ADD_FAILURE() << "No enabled " << what << " \"" << caption.toStdString() << "\" in "
                  << Describe(modal).toStdString();
    return false;
}

}  // namespace

bool ClickButton(QWidget* modal, const QString& caption) {
    return ClickCaptioned<QAbstractButton>(modal, caption, "button");
}

bool SelectOption(QWidget* modal, const QString& caption) {
    return ClickCaptioned<QRadioButton>(modal, caption, "option");
}

void CloseByCloseBox(QWidget* modal) {
    modal->close();
}

void PressKey(QWidget* target, int key) {
    // Keys go to the child that has the focus within target, or to target itself when there is
    // none.
    QWidget* receiver = target->focusWidget() ? target->focusWidget() : target;
    // Only Enter and Escape carry text. A letter key sent this way types nothing into a line edit,
    // which inserts the event's text.
    QString text;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        text = QStringLiteral("\r");
    } else if (key == Qt::Key_Escape) {
        text = QStringLiteral("\x1b");
    }
    // The press may close and delete the receiver, so the release is sent only if it still exists.
    QPointer<QWidget> guard(receiver);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(receiver, &press);
    if (guard) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(guard, &release);
    }
}

ModalAnswer PromptOk(const std::string& text) {
    // The text is captured by copy because the answer runs later, when the caller's string may be
    // gone.
    return [text](QWidget* modal) {
        if (QLineEdit* field = RequirePrompt(modal)) {
            field->setText(QString::fromStdString(text));
            ClickByName(modal, "InputBoxOk");
        }
    };
}

ModalAnswer PromptKeepDefault() {
    return [](QWidget* modal) {
        if (RequirePrompt(modal)) {
            ClickByName(modal, "InputBoxOk");
        }
    };
}

ModalAnswer PromptCancel() {
    return [](QWidget* modal) {
        if (RequirePrompt(modal)) {
            ClickByName(modal, "InputBoxCancel");
        }
    };
}

ModalAnswer PromptEmptied() {
    return [](QWidget* modal) {
        if (QLineEdit* field = RequirePrompt(modal)) {
            field->clear();
            ClickByName(modal, "InputBoxOk");
        }
    };
}

ModalAnswer PromptCloseBox() {
    return [](QWidget* modal) {
        if (RequirePrompt(modal)) {
            CloseByCloseBox(modal);
        }
    };
}

ModalAnswer PromptEsc() {
    return [](QWidget* modal) {
        if (QLineEdit* field = RequirePrompt(modal)) {
            // Sent to the field, as when typing; a key the field ignores passes on to its parent
            // widgets.
            PressKey(field, Qt::Key_Escape);
        }
    };
}

ModalAnswer PromptEnter(const std::string& text) {
    return [text](QWidget* modal) {
        if (QLineEdit* field = RequirePrompt(modal)) {
            field->setText(QString::fromStdString(text));
            PressKey(field, Qt::Key_Return);
        }
    };
}

ModalAnswer DialogChoose(const QString& optionCaption) {
    return [optionCaption](QWidget* modal) {
        // An empty caption skips the selection. When the option is not found, the dialog is closed
        // without pressing "Ok", so the current selection is not carried out by mistake.
        if (!optionCaption.isEmpty() && !SelectOption(modal, optionCaption)) {
            ForceClose(modal);
            return;
        }
        if (!ClickButton(modal, QStringLiteral("Ok"))) {
            ForceClose(modal);
        }
    };
}

ModalAnswer DialogCloseBox() {
    return [](QWidget* modal) { CloseByCloseBox(modal); };
}

ModalAnswer DismissMessageBox() {
    return [](QWidget* modal) {
        QList<QAbstractButton*> buttons;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            buttons = box->buttons();
        }
        // Covers windows that are not a QMessageBox, by falling back to any button inside them.
        if (buttons.isEmpty()) {
            buttons = modal->findChildren<QAbstractButton*>();
        }
        if (buttons.isEmpty()) {
            ADD_FAILURE() << "No button to dismiss " << Describe(modal).toStdString();
            ForceClose(modal);
            return;
        }
        buttons.first()->click();
    };
}

}  // namespace TestSupport
