// What a person's actions on the main window's menus cost, through the real widgets: the main
// window with its hook, the action dialog, the prompts and the screen's menu bar, on Qt's
// offscreen platform unless QT_QPA_PLATFORM names another. Only the tree is built directly with
// the window and menu service, in the shapes of tree_shapes.h, appended to the main window's bar
// after its design-time popup.
//
// Every figure is a wall time from the input (a mouse or key event sent to the widget, a button
// pressed in a modal window) until the program is idle again: the window shown or redrawn, the
// deferred deletions run. Prompts and dialogs are answered as soon as they have been painted;
// the time a person would take is not counted. Medians, with the count of samples.
//
//     menu_latency_bench [--sizes 1000,4000,32668] [--shapes flat,chain,balanced]
//                        [--repetitions 10] [--max-depth N] [--long-popup on|off]
//
// --max-depth stops opening the chain's popups at that depth (the whole chain otherwise);
// --long-popup off leaves out the popup of 10,000 entries measured before the trees.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/qt_bench.h"
#include "bench/tree_shapes.h"
#include "forms/frmOrvane.h"
#include "platform/qt/menu_bar_widget.h"
#include "platform/qt/popup_cascade.h"
#include "platform/qt/runtime_internal.h"
#include "platform/window_service/window_service.h"
#include "tests/support/clicks.h"

namespace {

using BenchQt::Settle;

using BenchTrees::Shape;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

frmOrvane& Main() {
    return Forms::DefaultInstance<frmOrvane>();
}

// ---- Modal windows ------------------------------------------------------------------------------

// Answers the next modal windows (the prompt, the action dialog) once each has been painted.
class Answerer final : public QObject {
  public:
    using Answer = std::function<void(QWidget* modal)>;

    void Arm(Answer answer) { answers_.push_back(std::move(answer)); }
    bool Done() const { return answers_.empty() && !pending_; }
    void Reset() {
        answers_.clear();
        firstPainted = {};
        lastAnswered = {};
        dialogOk = {};
        painted.clear();
    }

    Clock::time_point firstPainted;          // the first modal window painted since Reset
    Clock::time_point lastAnswered;          // the last answer's final press
    Clock::time_point dialogOk;              // the action dialog's "Ok" pressed
    std::vector<Clock::time_point> painted;  // each modal window painted since Reset

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint || !object->isWidgetType() || pending_ ||
            answers_.empty()) {
            return false;
        }
        QWidget* window = static_cast<QWidget*>(object)->window();
        if (window->windowModality() == Qt::NonModal || window == answered_) {
            return false;
        }
        pending_ = true;
        answered_ = window;
        QPointer<QWidget> target = window;
        // After the paint that is under way, and whatever else that update paints.
        QTimer::singleShot(0, this, [this, target] {
            if (firstPainted == Clock::time_point{}) {
                firstPainted = Clock::now();
            }
            painted.push_back(Clock::now());
            pending_ = false;
            Answer answer = std::move(answers_.front());
            answers_.pop_front();
            if (target) {
                answer(target);
            }
        });
        return false;
    }

  private:
    std::deque<Answer> answers_;
    bool pending_ = false;
    QPointer<QWidget> answered_;
};

Answerer* answerer = nullptr;

QString WithoutAmpersands(QString text) {
    return text.remove(u'&');
}

QAbstractButton* ButtonIn(QWidget* modal, const QString& caption) {
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && WithoutAmpersands(button->text()) == caption) {
            return button;
        }
    }
    std::fprintf(stderr, "no button \"%s\" in \"%s\"\n", qPrintable(caption),
                 qPrintable(modal->windowTitle()));
    std::exit(2);
}

// The action dialog: the option chosen and "Ok".
Answerer::Answer Choose(const QString& option) {
    return [option](QWidget* modal) {
        ButtonIn(modal, option)->click();
        answerer->lastAnswered = Clock::now();
        answerer->dialogOk = answerer->lastAnswered;
        ButtonIn(modal, QStringLiteral("Ok"))->click();
    };
}

// The text prompt: the text typed in and OK.
Answerer::Answer PromptOk(const QString& text) {
    return [text](QWidget* modal) {
        if (auto* field = modal->findChild<QLineEdit*>(QStringLiteral("InputBoxText"))) {
            field->setText(text);
        }
        answerer->lastAnswered = Clock::now();
        ButtonIn(modal, QStringLiteral("OK"))->click();
    };
}

// ---- Input
// ----------------------------------------------------------------------------------------

void MouseClick(QWidget* widget, QPoint at) {
    TestSupport::ClickAt(widget, QPointF(at));
}

void Key(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// ---- The popups on screen ------------------------------------------------------------------
// The harness reaches the popups only through these few functions, so that the same actions are
// timed on any rendering of them.

using Popup = Forms::QtRendering::PopupWindow;

// The popup that has the keyboard (the innermost open one).
Popup* ActivePopup() {
    return qobject_cast<Popup*>(QApplication::activePopupWidget());
}
int Rows(Popup* popup) {
    return popup->RowCount();
}
int CurrentRow(Popup* popup) {
    return popup->Current();
}
// Where a person clicks the row; a row scrolled out of view is scrolled in first.
QPoint RowCenter(Popup* popup, int row) {
    if (popup->RowRect(row).isEmpty()) {
        Forms::QtRendering::PopupCascade* cascade = popup->Cascade();
        cascade->Scroll(popup->Level(), row - cascade->LevelAt(popup->Level()).top);
        QCoreApplication::processEvents();
    }
    return popup->RowRect(row).center();
}
// Opens the popup of the row at once, as the keyboard does; returns it.
Popup* OpenRow(Popup* popup, int row) {
    return popup->OpenRow(row);
}

void CloseAllPopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    Settle();
}

// ---- Figures
// --------------------------------------------------------------------------------------

struct Figure {
    std::vector<double> samples;
};

std::vector<std::pair<std::string, Figure>> figures;

Figure& FigureFor(const std::string& name) {
    for (auto& [key, figure] : figures) {
        if (key == name) {
            return figure;
        }
    }
    figures.push_back({name, {}});
    return figures.back().second;
}

void Record(const std::string& name, double ms) {
    FigureFor(name).samples.push_back(ms);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---- The session
// ------------------------------------------------------------------------------------

struct Options {
    std::vector<int> sizes{1'000, 4'000, 32'668};
    std::vector<Shape> shapes{BenchTrees::kFlat, BenchTrees::kChain, BenchTrees::kBalanced};
    int repetitions = 10;
    int maxDepth = 1 << 30;
    bool longPopup = true;
};

HWND MainWindow() {
    return Main().hWnd();
}
HMENU Bar() {
    return GetMenu(MainWindow());
}
Forms::QtRendering::MenuBarWidget* ScreenBar() {
    return Forms::QtRendering::FormMenuBar(MainWindow());
}

QPushButton* MainButton(const QString& caption) {
    for (auto* button :
         Forms::QtRendering::FormWidget(MainWindow())->findChildren<QPushButton*>()) {
        if (button->text() == caption) {
            return button;
        }
    }
    std::fprintf(stderr, "no button \"%s\" on the main window\n", qPrintable(caption));
    std::exit(2);
}

// Runs the event loop until the armed answers are used and the program is idle; returns the
// time idle was reached.
Clock::time_point RunToIdle() {
    const Clock::time_point limit = Clock::now() + std::chrono::minutes(30);
    while (!answerer->Done() && Clock::now() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    Settle();
    return Clock::now();
}

// Takes the entry off the menu and destroys the popup it opened, if any.
void DeleteEntry(HMENU menu, UINT position) {
    const HMENU popup = GetSubMenu(menu, static_cast<int>(position));
    RemoveMenu(menu, position, MF_BYPOSITION);
    if (popup) {
        DestroyMenu(popup);
    }
}

// The bar position of the tree's first popup: after the design-time popup.
constexpr int kTreePosition = 1;

// Opens the bar's popup at the position with the mouse, then the nested popups at the positions
// of `path` one after the other (as the keyboard does: immediately); returns the innermost.
Popup* OpenPath(const std::vector<int>& path) {
    Forms::QtRendering::MenuBarWidget* bar = ScreenBar();
    MouseClick(bar, bar->EntryRect(kTreePosition).center());
    Settle();
    Popup* menu = ActivePopup();
    for (int position : path) {
        menu = OpenRow(menu, position);
        Settle();
        if (!menu || !menu->isVisible()) {
            std::fprintf(stderr, "a nested popup did not open\n");
            std::exit(2);
        }
    }
    return menu;
}

// The path to the item that the dialog's actions are tried on: the first item of the tree's
// first popup (the popup itself for flat and chain, its first popup's first popup for balanced).
std::vector<int> ItemPath(Shape shape) {
    return shape == BenchTrees::kBalanced ? std::vector<int>{0} : std::vector<int>{};
}

// Puts the tree back as it was after a dialog action on its first item, by the service.
void Undo(Shape shape, const QString& option) {
    HMENU holder = GetSubMenu(Bar(), kTreePosition);
    if (shape == BenchTrees::kBalanced) {
        holder = GetSubMenu(holder, 0);
    }
    if (option.startsWith(QStringLiteral("Insert"))) {
        const UINT at = option.contains(QStringLiteral("Before")) ? 0 : 1;
        DeleteEntry(holder, at);
    } else if (option == QStringLiteral("Delete Item.")) {
        if (shape == BenchTrees::kFlat) {
            // The popup went with its only item.
            const HMENU popup = CreatePopupMenu();
            AppendMenuA(popup, MF_STRING, 100, "Item_100");
            InsertMenuA(Bar(), kTreePosition, MF_BYPOSITION | MF_POPUP, PopupItemId(popup),
                        "Submenu_0");
        } else {
            InsertMenuA(holder, 0, MF_BYPOSITION, 100, "Item_100");
        }
    }
    DrawMenuBar(MainWindow());
    Settle();
}

const QString kOptions[] = {
    QStringLiteral("Continue."),
    QStringLiteral("Insert Item Before this Point."),
    QStringLiteral("Insert Item After this Point."),
    QStringLiteral("Insert Sub-menu Before this Point."),
    QStringLiteral("Insert Sub-menu After this Point."),
    QStringLiteral("Delete Item."),
};

void ArmPrompts(const QString& option) {
    if (option.startsWith(QStringLiteral("Insert Item"))) {
        answerer->Arm(PromptOk(QStringLiteral("New item")));
    } else if (option.startsWith(QStringLiteral("Insert Sub"))) {
        answerer->Arm(PromptOk(QStringLiteral("New popup")));
        answerer->Arm(PromptOk(QStringLiteral("New item")));
    }
}

// Clicks the item at the end of the path (its first entry) with the mouse; the dialog answers
// with the option. Returns (click to dialog painted, last answer to idle).
std::pair<double, double> ClickItem(Popup* menu, const QString& option, int itemPosition = 0) {
    answerer->Reset();
    answerer->Arm(Choose(option));
    ArmPrompts(option);
    const QPoint at = RowCenter(menu, itemPosition);
    const Clock::time_point clicked = Clock::now();
    MouseClick(menu, at);
    const Clock::time_point idle = RunToIdle();
    return {Ms(answerer->firstPainted - clicked), Ms(idle - answerer->lastAnswered)};
}

// After a dialog that asked for a caption: from its "Ok" until the prompt was painted.
void RecordPrompt(const std::string& tag, const QString& option) {
    if (option.startsWith(QStringLiteral("Insert")) && answerer->painted.size() >= 2) {
        Record(tag + "dialog \"" + option.toStdString() + "\" Ok -> prompt shown",
               Ms(answerer->painted[1] - answerer->dialogOk));
    }
}

void DialogActions(const std::string& tag, Shape shape, int repetitions) {
    for (const QString& option : kOptions) {
        for (int r = 0; r < repetitions; ++r) {
            Popup* menu = OpenPath(ItemPath(shape));
            const auto [toDialog, toBar] = ClickItem(menu, option);
            Record(tag + "menu click -> dialog shown", toDialog);
            Record(tag + "dialog \"" + option.toStdString() + "\" -> bar redrawn", toBar);
            RecordPrompt(tag, option);
            Undo(shape, option);
        }
    }
}

void AddItemToMenuBar(const std::string& tag, int repetitions) {
    QPushButton* button = MainButton(QStringLiteral("Add Item to Menu Bar"));
    for (int r = 0; r < repetitions; ++r) {
        answerer->Reset();
        answerer->Arm(PromptOk(QStringLiteral("Added popup")));
        answerer->Arm(PromptOk(QStringLiteral("Added item")));
        MouseClick(button, button->rect().center());
        const Clock::time_point idle = RunToIdle();
        Record(tag + "\"Add Item to Menu Bar\" -> bar redrawn", Ms(idle - answerer->lastAnswered));
        DeleteEntry(Bar(), static_cast<UINT>(GetMenuItemCount(Bar()) - 1));
        DrawMenuBar(MainWindow());
        Settle();
    }
}

template <typename F>
double Timed(F&& f) {
    const Clock::time_point start = Clock::now();
    f();
    Settle();
    return Ms(Clock::now() - start);
}

// The tree's first popup opened from the bar by mouse and by keyboard (Right from the design
// popup), and closed by Esc.
void BarPopup(const std::string& tag, int repetitions) {
    Forms::QtRendering::MenuBarWidget* bar = ScreenBar();
    for (int r = 0; r < repetitions; ++r) {
        Record(tag + "bar popup: open by mouse",
               Timed([&] { MouseClick(bar, bar->EntryRect(kTreePosition).center()); }));
        Record(tag + "bar popup: close by Esc", Timed([&] { Key(ActivePopup(), Qt::Key_Escape); }));
        CloseAllPopups();
        MouseClick(bar, bar->EntryRect(0).center());
        Settle();
        Record(tag + "bar popup: open by keyboard (Right)",
               Timed([&] { Key(ActivePopup(), Qt::Key_Right); }));
        // (The bar highlights the popup's first entry, and a nested popup's entry opens as it
        // is highlighted: on the balanced tree the innermost open popup is that one.)
        if (!bar->OpenPopup() || bar->ActiveEntry() != kTreePosition) {
            std::fprintf(stderr, "Right did not open the tree's popup\n");
            std::exit(2);
        }
        CloseAllPopups();
    }
}

// Down until the popup's last entry is highlighted.
void HighlightLast(Popup* menu) {
    for (int i = 0; i < 4 && CurrentRow(menu) != Rows(menu) - 1; ++i) {
        Key(menu, Qt::Key_Down);
    }
}

// The nested popup of the active one, by keyboard: Down to its entry (the last), then Right.
double OpenNestedByKeyboard() {
    Popup* menu = ActivePopup();
    HighlightLast(menu);
    Settle();
    return Timed([&] { Key(menu, Qt::Key_Right); });
}

// Opens the nested popup of the popup's last entry with the mouse, as a click on the entry does.
double OpenNestedByMouse(Popup* parent) {
    const QPoint at = RowCenter(parent, Rows(parent) - 1);
    return Timed([&] {
        MouseClick(parent, at);
        while (ActivePopup() == parent) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    });
}

// Balanced: the first popup of the tree's first popup (depth 2), by keyboard and by mouse, and
// closed by Esc.
void BalancedPopups(const std::string& tag, int repetitions) {
    for (int r = 0; r < repetitions; ++r) {
        Popup* outer = OpenPath({});
        Key(outer, Qt::Key_Down);
        Settle();
        Record(tag + "nested popup (depth 2): open by keyboard (Right)",
               Timed([&] { Key(outer, Qt::Key_Right); }));
        Record(tag + "nested popup (depth 2): close by Esc",
               Timed([&] { Key(ActivePopup(), Qt::Key_Escape); }));
        const QPoint first = RowCenter(outer, 0);
        Record(tag + "nested popup (depth 2): open by mouse (click)", Timed([&] {
                   MouseClick(outer, first);
                   while (ActivePopup() == outer) {
                       QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                   }
               }));
        CloseAllPopups();
    }
}

// A point of the screen that no popup covers (the chain's popups may cover most of it).
QPoint OutsideThePopups() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (int y = screen.bottom() - 2; y > screen.top(); y -= 16) {
        for (int x = screen.right() - 2; x > screen.left(); x -= 16) {
            const QWidget* under = QApplication::topLevelAt(QPoint(x, y));
            if (!under || under->windowType() != Qt::Popup) {
                return {x, y};
            }
        }
    }
    std::fprintf(stderr, "the popups cover the whole screen\n");
    std::exit(2);
}

// Chain: every level opened by keyboard down to the depth; at the depths in `marks`, the level's
// popup is closed by Esc and opened again by keyboard and by mouse; at the end the innermost item
// is clicked.
void ChainPopups(const std::string& tag, int items, int maxDepth, int repetitions) {
    const int depth = std::min(items, maxDepth);
    std::vector<int> marks;
    for (int mark : {1, 10, 100, 1'000, 4'000, items}) {
        if (mark <= depth && std::find(marks.begin(), marks.end(), mark) == marks.end()) {
            marks.push_back(mark);
        }
    }
    Popup* menu = OpenPath({});  // level 1
    const Clock::time_point start = Clock::now();
    std::vector<double> levels;
    for (int level = 2; level <= depth; ++level) {
        levels.push_back(OpenNestedByKeyboard());
        menu = ActivePopup();
        if (std::find(marks.begin(), marks.end(), level) == marks.end()) {
            continue;
        }
        const std::string nested = tag + "nested popup (depth " + std::to_string(level) + "): ";
        // The ten levels down to this one.
        for (size_t i = levels.size() - std::min<size_t>(levels.size(), 10); i < levels.size();
             ++i) {
            Record(nested + "open by keyboard (Right), levels above", levels[i]);
        }
        Popup* parent = nullptr;
        for (int r = 0; r < repetitions; ++r) {
            Record(nested + "close by Esc", Timed([&] { Key(ActivePopup(), Qt::Key_Escape); }));
            parent = ActivePopup();
            Record(nested + "open by keyboard (Right)", Timed([&] { Key(parent, Qt::Key_Right); }));
            Key(ActivePopup(), Qt::Key_Escape);
            Settle();
            Record(nested + "open by mouse (click)", OpenNestedByMouse(parent));
        }
        menu = ActivePopup();
    }
    Record(tag + "chain: every level opened by keyboard (total)", Ms(Clock::now() - start));
    // Every level closed at once by a press outside them (on the main window's client area).
    Record(tag + "chain: all " + std::to_string(depth) + " levels closed by a click outside",
           Timed([&] {
               const QPoint global = OutsideThePopups();
               Popup* popup = ActivePopup();
               const QPointF local(popup->mapFromGlobal(global));
               QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton,
                                 Qt::LeftButton, Qt::NoModifier);
               QCoreApplication::sendEvent(popup, &press);
           }));
    if (ActivePopup()) {
        std::fprintf(stderr, "a click outside left popups open\n");
        std::exit(2);
    }
    menu = OpenPath({});
    for (int level = 2; level <= depth; ++level) {
        OpenNestedByKeyboard();
    }
    menu = ActivePopup();
    const auto [toDialog, toIdle] = ClickItem(menu, QStringLiteral("Continue."));
    Record(tag + "item " + std::to_string(depth) + " levels deep: mouse click -> dialog shown",
           toDialog);
    (void)toIdle;
    CloseAllPopups();
    // What every level opened once leaves behind: a dialog's activation visits every widget.
    for (int r = 0; r < repetitions; ++r) {
        const auto [clickToDialog, unused] =
            ClickItem(OpenPath(ItemPath(BenchTrees::kChain)), QStringLiteral("Continue."));
        Record(tag + "menu click -> dialog shown, after every level was opened", clickToDialog);
        (void)unused;
    }
}

// The bar's overflow popup ("»"), which holds the entries its rows have no room for (the flat
// tree): opened by the mouse and closed by Esc; then the item of its last entry's popup clicked
// (the dialog answered "Continue." and, once, "Insert Item After this Point.").
void OverflowPopup(const std::string& tag, int repetitions) {
    Forms::QtRendering::MenuBarWidget* bar = ScreenBar();
    if (bar->ShownCount() >= bar->EntryCount()) {
        return;
    }
    const std::string what = tag + "\"»\" popup of " +
                             std::to_string(bar->EntryCount() - bar->ShownCount()) + " entries: ";
    const HMENU last = GetSubMenu(Bar(), GetMenuItemCount(Bar()) - 1);
    for (int r = 0; r < repetitions; ++r) {
        Record(what + "open by mouse",
               Timed([&] { MouseClick(bar, bar->OverflowRect().center()); }));
        if (!ActivePopup() || bar->ActiveEntry() != bar->ShownCount()) {
            std::fprintf(stderr, "the overflow popup did not open\n");
            std::exit(2);
        }
        Record(what + "close by Esc", Timed([&] { Key(ActivePopup(), Qt::Key_Escape); }));
        CloseAllPopups();
        for (const QString& option :
             {QStringLiteral("Continue."), QStringLiteral("Insert Item After this Point.")}) {
            if (r > 0 && option != QStringLiteral("Continue.")) {
                continue;
            }
            MouseClick(bar, bar->OverflowRect().center());
            Settle();
            Popup* more = ActivePopup();
            Popup* nested = OpenRow(more, Rows(more) - 1);
            Settle();
            const auto [toDialog, toIdle] = ClickItem(nested, option);
            Record(what + "mouse click on the last item -> dialog shown", toDialog);
            Record(what + "dialog \"" + option.toStdString() + "\" -> bar redrawn", toIdle);
            RecordPrompt(what, option);
            if (option != QStringLiteral("Continue.")) {
                DeleteEntry(last, 1);
                DrawMenuBar(MainWindow());
                Settle();
            }
        }
    }
}

// A popup of 10,000 items at the end of the bar: opened by the mouse the first time (after
// another popup was opened last) and again, each closed by Esc.
void LongPopup(int repetitions) {
    constexpr int kItems = 10'000;
    const HMENU popup = CreatePopupMenu();
    for (int i = 0; i < kItems; ++i) {
        AppendMenuA(popup, MF_STRING, static_cast<UINT>(50'000 + i),
                    ("Item_" + std::to_string(50'000 + i)).c_str());
    }
    AppendMenuA(Bar(), MF_POPUP, PopupItemId(popup), "Long");
    DrawMenuBar(MainWindow());
    Settle();
    Forms::QtRendering::MenuBarWidget* bar = ScreenBar();
    const int entry = bar->EntryCount() - 1;
    const std::string what = "a popup of 10,000 entries: ";
    for (int r = 0; r < repetitions; ++r) {
        MouseClick(bar, bar->EntryRect(0).center());
        Settle();
        CloseAllPopups();
        Record(what + "first opening by mouse",
               Timed([&] { MouseClick(bar, bar->EntryRect(entry).center()); }));
        if (!ActivePopup() || Rows(ActivePopup()) != kItems) {
            std::fprintf(stderr, "the long popup did not open\n");
            std::exit(2);
        }
        Record(what + "close by Esc", Timed([&] { Key(ActivePopup(), Qt::Key_Escape); }));
        CloseAllPopups();
        Record(what + "opened again by mouse",
               Timed([&] { MouseClick(bar, bar->EntryRect(entry).center()); }));
        Record(what + "End (to its last entry)", Timed([&] { Key(ActivePopup(), Qt::Key_End); }));
        CloseAllPopups();
    }
    DeleteEntry(Bar(), static_cast<UINT>(GetMenuItemCount(Bar()) - 1));
    DrawMenuBar(MainWindow());
    Settle();
    for (const auto& [name, figure] : figures) {
        if (name.rfind(what, 0) == 0) {
            std::printf("%-90s %10.3f ms  (%zu)\n", name.c_str(), Median(figure.samples),
                        figure.samples.size());
        }
    }
}

std::vector<std::string> Split(const char* text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, ',');) {
        parts.push_back(part);
    }
    return parts;
}

Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--sizes") {
            options.sizes.clear();
            for (const std::string& size : Split(argv[i + 1])) {
                options.sizes.push_back(std::stoi(size));
            }
        } else if (flag == "--shapes") {
            options.shapes.clear();
            for (const std::string& name : Split(argv[i + 1])) {
                for (int s = 0; s < 3; ++s) {
                    if (name == BenchTrees::kShapeNames[s]) {
                        options.shapes.push_back(static_cast<Shape>(s));
                    }
                }
            }
        } else if (flag == "--repetitions") {
            options.repetitions = std::stoi(argv[i + 1]);
        } else if (flag == "--max-depth") {
            options.maxDepth = std::stoi(argv[i + 1]);
        } else if (flag == "--long-popup") {
            options.longPopup = std::string(argv[i + 1]) != "off";
        } else {
            std::fprintf(stderr, "unknown option %s\n", flag.c_str());
            std::exit(1);
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    BenchQt::PreferOffscreen();
    BenchQt::DropPlatformNotices();
    const Options options = Parse(argc, argv);
    QApplication app(argc, argv);
    Answerer modalAnswerer;
    answerer = &modalAnswerer;
    app.installEventFilter(answerer);

    Main().Show();
    Settle();
    // The first "Add Item to Menu Bar" shows the design-time popup; the tree comes after it.
    answerer->Arm(PromptOk(QStringLiteral("Design")));
    answerer->Arm(PromptOk(QStringLiteral("Item")));
    MouseClick(MainButton(QStringLiteral("Add Item to Menu Bar")),
               MainButton(QStringLiteral("Add Item to Menu Bar"))->rect().center());
    RunToIdle();

    if (options.longPopup) {
        LongPopup(options.repetitions);
    }
    for (const Shape shape : options.shapes) {
        for (const int items : options.sizes) {
            const std::string tag =
                std::string(BenchTrees::kShapeNames[shape]) + " " + std::to_string(items) + ": ";
            std::fprintf(stderr, "%s...\n", tag.c_str());
            BenchTrees::AppendShape(Bar(), shape, items, 100);
            DrawMenuBar(MainWindow());
            Settle();
            DialogActions(tag, shape, options.repetitions);
            AddItemToMenuBar(tag, options.repetitions);
            BarPopup(tag, options.repetitions);
            if (shape == BenchTrees::kFlat) {
                OverflowPopup(tag, options.repetitions);
            }
            if (shape == BenchTrees::kBalanced) {
                BalancedPopups(tag, options.repetitions);
            } else if (shape == BenchTrees::kChain) {
                ChainPopups(tag, items, options.maxDepth, options.repetitions);
            }
            while (GetMenuItemCount(Bar()) > kTreePosition) {
                DeleteEntry(Bar(), kTreePosition);
            }
            DrawMenuBar(MainWindow());
            Settle();
            for (const auto& [name, figure] : figures) {
                if (name.rfind(tag, 0) == 0) {
                    std::printf("%-90s %10.3f ms  (%zu)\n", name.c_str(), Median(figure.samples),
                                figure.samples.size());
                }
            }
            std::fflush(stdout);
        }
    }
    Main().Unload();
    Settle();
    return 0;
}
