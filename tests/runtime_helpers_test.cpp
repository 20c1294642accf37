// The forms runtime's small pieces: Integer and Boolean, Format, the text helpers, the debug
// output, the text prompt and the error report, the last two driven through their widgets.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWindow>
#include <climits>
#include <memory>
#include <sstream>

#include "platform/forms_runtime/debug_output.h"
#include "platform/forms_runtime/event_boundary.h"
#include "platform/forms_runtime/forms.h"
#include "platform/forms_runtime/runtime_types.h"
#include "platform/forms_runtime/text.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/widgets.h"

using namespace Forms;
using namespace TestSupport;

namespace {

// Returns the number of the RuntimeError that the action throws, or 0 when it returns normally. A
// check against ErrOverflow therefore fails both when nothing is raised and when a different
// runtime error is. Exceptions of other types pass through.
int32_t OverflowNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const RuntimeError& error) {
        return error.Number();
    }
    return 0;
}

}  // namespace

// ---- Integer and Boolean ---------------------------------------------------------------------

TEST(Integer, ArithmeticLeavingTheRangeRaisesOverflowAndKeepsTheValue) {
    // The limit itself is a valid value. Adding 1 would give 32768, so the operator has to raise
    // before it stores anything; the Widen check below would otherwise see a changed value.
    Integer top = 32767;
    EXPECT_EQ(OverflowNumber([&] { top += 1; }), ErrOverflow);
    EXPECT_EQ(top.Widen(), 32767);

    Integer bottom = -32768;
    EXPECT_EQ(OverflowNumber([&] { bottom -= 1; }), ErrOverflow);
    EXPECT_EQ(bottom.Widen(), -32768);

    // Both operands fit, but the product 40000 does not: the range is checked on results and on
    // construction, not only in the compound operators.
    EXPECT_EQ(OverflowNumber([] { (void)(Integer(200) * Integer(200)); }), ErrOverflow);
    EXPECT_EQ(OverflowNumber([] { (void)Integer(32768); }), ErrOverflow);
    EXPECT_EQ(OverflowNumber([] { (void)Integer(-32769); }), ErrOverflow);

    try {
        RaiseOverflow();
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.Description(), "Overflow");
    }
}

TEST(Integer, ValuesAtTheEdgesAreKeptAndWidenWithTheirSign) {
    // The addition lands exactly on 32767, which must not count as overflow.
    Integer value = 32766;
    value += 1;
    EXPECT_EQ(value.Widen(), 32767);
    EXPECT_EQ(Integer(-32768).Widen(), -32768);
    // Widening has to extend the sign: the sixteen bits of -1 read as unsigned would come out as
    // 65535.
    EXPECT_EQ((Integer(-1) + Integer(0)).Widen(), -1);
}

TEST(Boolean, TrueIsAllBitsSetInSixteenBits) {
    static_assert(sizeof(Boolean) == 2);
    // The same sixteen bits are read twice, as -1 when signed and as 0xFFFF when unsigned, so a
    // True stored as plain 1 would fail both checks.
    EXPECT_EQ(static_cast<int16_t>(True), -1);
    EXPECT_EQ(static_cast<uint16_t>(True), 0xFFFF);
    EXPECT_EQ(static_cast<int16_t>(False), 0);
    EXPECT_EQ(ToBoolean(true), True);
    EXPECT_EQ(ToBoolean(false), False);
    EXPECT_TRUE(True);
    EXPECT_FALSE(False);
}

// ---- Format ----------------------------------------------------------------------------------

struct FormatCase {
    int32_t number;
    const char* pattern;
    const char* expected;
};

// Digits fill the zeros from the right, and digits left over go to the leftmost zero: 100 with
// "00" stays "100", and 123 with "0-0" puts 3 after the dash and 12 before it. The minus sign goes
// in front and takes up no zero, so -5 gives "-05". INT32_MIN is included because its magnitude
// does not fit in an int32_t and cannot be had by plain negation.
TEST(Format, DigitPatterns) {
    const FormatCase cases[] = {
        {0, "00", "00"},
        {1, "00", "01"},
        {9, "00", "09"},
        {10, "00", "10"},
        {99, "00", "99"},
        {100, "00", "100"},
        {32767, "00", "32767"},
        {-5, "00", "-05"},
        {-100, "00", "-100"},
        {INT32_MIN, "00", "-2147483648"},
        {INT32_MAX, "00", "2147483647"},
        {7, "000", "007"},
        {7, "", "7"},
        {-7, "", "-7"},
        {5, "x00", "x05"},
        {123, "0-0", "12-3"},
    };
    for (const FormatCase& c : cases) {
        // The cases share this one check, so the message has to name the number and pattern that
        // failed.
        EXPECT_EQ(Format(c.number, c.pattern), c.expected)
            << c.number << " with \"" << c.pattern << "\"";
    }
    EXPECT_EQ(Format(Integer(3), "00"), "03");
}

// ---- Text helpers ----------------------------------------------------------------------------

TEST(Text, SpaceLeftAndLenCountBytes) {
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(Space(256).size(), 256u);
    EXPECT_EQ(Space(0), "");
    // A negative count gives an empty text instead of raising an error.
    EXPECT_EQ(Space(-1), "");

    struct LeftCase {
        std::string_view text;
        int32_t n;
        std::string_view expected;
    };
    const LeftCase lefts[] = {
        {"Item_01", 4, "Item"},
        {"Item_01", 7, "Item_01"},
        {"Item_01", 100, "Item_01"},
        {"Item_01", 0, ""},
        {"Item_01", -3, ""},
        {"", 5, ""},
        {"\xC3\xA9t\xC3\xA9", 1, "\xC3"},  // the first byte of a two-byte character
        {"\xC3\xA9t\xC3\xA9", 3, "\xC3\xA9t"},
    };
    // A count past the end returns the whole text, and zero or less returns none of it. Since the
    // count is in bytes, Left can cut a UTF-8 character in two: one byte of "été" is only the lead
    // byte of its first letter.
    for (const LeftCase& c : lefts) {
        EXPECT_EQ(Left(c.text, c.n), c.expected) << "Left(\"" << c.text << "\", " << c.n << ")";
    }

    EXPECT_EQ(Len(""), 0);
    EXPECT_EQ(Len("  "), 2);
    EXPECT_EQ(Len("\xC3\xA9t\xC3\xA9"), 5);  // "été": three characters, five bytes
    // The view is given its length explicitly because one built from the literal alone would stop
    // at the zero byte. Len has to count that byte like any other.
    EXPECT_EQ(Len(std::string_view("a\0b", 3)), 3);
}

// ---- Debug output ----------------------------------------------------------------------------

TEST(DebugOutput, WritesOneFlushedLinePerCallToTheSink) {
    std::ostringstream sink;
    // SetSink hands back the sink it replaces. The test keeps it to put it back, since the new
    // sink is a local that must not stay installed after the test ends.
    std::ostream* previous = Debug::SetSink(&sink);
    Debug::WriteLine("Menu Caption");
    Debug::WriteLine("");
    Debug::Print("printed");
    // Restoring the old sink also shows that the three calls above left this one installed.
    EXPECT_EQ(Debug::SetSink(previous), &sink);

    // Print writes only where Debug::Enabled is true, whereas WriteLine writes either way, so the
    // expected text depends on the build.
    const std::string printed = Debug::Enabled ? "printed\n" : "";
    EXPECT_EQ(sink.str(), "Menu Caption\n\n" + printed);
}

// Standard error is unit-buffered: every insertion into it is a write of its own. The text and
// its line break used to be two, which made the traced dump of a large tree twice as slow.
TEST(DebugOutput, EachLineReachesTheSinkInOneWriteWhateverItsLength) {
    // Counts the writes the stream makes into it (not the buffer's own growing within one).
    struct Writes : std::stringbuf {
        int count = 0;
        // True while xsputn is running, so that an overflow call made from inside it to grow the
        // buffer is not counted as a second write.
        bool inWrite = false;
        std::streamsize xsputn(const char* text, std::streamsize n) override {
            count += inWrite ? 0 : 1;
            inWrite = true;
            const std::streamsize written = std::stringbuf::xsputn(text, n);
            inWrite = false;
            return written;
        }
        // Reached on its own when a single character finds no room in the buffer, which then
        // counts as a write.
        int_type overflow(int_type c) override {
            count += inWrite ? 0 : 1;
            return std::stringbuf::overflow(c);
        }
    };
    // Length 0 leaves just the line break, which must still arrive as one write. 511 and 512 are
    // neighbours around a power of two, and 5000 is far beyond them.
    for (const size_t length : {size_t{0}, size_t{56}, size_t{511}, size_t{512}, size_t{5000}}) {
        SCOPED_TRACE(length);
        Writes writes;
        std::ostream sink(&writes);
        std::ostream* previous = Debug::SetSink(&sink);
        const std::string text(length, 'x');
        Debug::WriteLine(text);
        // The former sink goes back before the checks, because writes and its stream are destroyed
        // at the end of this round.
        Debug::SetSink(previous);
        EXPECT_EQ(writes.str(), text + "\n");
        EXPECT_EQ(writes.count, 1);
    }
}

TEST(DebugOutput, NullSinkRestoresStandardError) {
    std::ostringstream sink;
    std::ostream* previous = Debug::SetSink(&sink);
    // Null does not mean silence: output returns to standard error, and the empty sink checked
    // below shows that the line went nowhere else.
    Debug::SetSink(nullptr);
    testing::internal::CaptureStderr();
    Debug::WriteLine("to standard error");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to standard error\n");
    EXPECT_EQ(sink.str(), "");
    Debug::SetSink(previous);
}

// ---- The text prompt -------------------------------------------------------------------------

class InputBoxTest : public testing::Test {
  protected:
    // Runs after each prompt test. An answer left in the queue means that an expected window never
    // opened; discarding it also keeps it from reaching a window of the next test.
    void TearDown() override { EXPECT_EQ(DiscardUnusedAnswers(), 0); }
};

struct PromptCase {
    const char* name;
    ModalAnswer answer;
    std::string expected;
};

TEST_F(InputBoxTest, AnswersThroughTheWidgets) {
    // Cancel, Esc, the close box and an emptied field all come back as an empty string, so a
    // caller cannot tell them apart. Blanks do count as text and are returned untrimmed.
    const PromptCase cases[] = {
        {"OK with new text", PromptOk("Open"), "Open"},
        {"OK keeps the default", PromptKeepDefault(), "Item_01"},
        {"Cancel", PromptCancel(), ""},
        {"emptied field", PromptEmptied(), ""},
        {"Esc", PromptEsc(), ""},
        {"close box", PromptCloseBox(), ""},
        {"blanks only, untrimmed", PromptOk("  "), "  "},
        {"Enter presses OK", PromptEnter(" spaced out "), " spaced out "},
        {"UTF-8 round trip",
         PromptOk("Gr\xC3\xBC\xC3\x9F"
                  "e"),
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
    };
    for (const PromptCase& c : cases) {
        // The answer has to be queued first, because InputBox does not return until its window is
        // closed.
        AnswerNextModal(c.answer);
        EXPECT_EQ(InputBox("Please enter the new menu caption:", "Add menu", "Item_01"), c.expected)
            << c.name;
        EXPECT_TRUE(AllAnswered()) << c.name;
    }
    // The record of seen windows grows over the whole loop, so one entry per case shows that no
    // prompt opened twice.
    ASSERT_EQ(SeenModals().size(), std::size(cases));
    for (const SeenModal& seen : SeenModals()) {
        EXPECT_EQ(seen.title, "Add menu");
        EXPECT_EQ(seen.text, "Please enter the new menu caption:");
    }
}

TEST_F(InputBoxTest, StartsModalWithTheWholeDefaultSelectedAndFocused) {
    // The checks inside the lambda count only if it runs; this flag, checked at the end, proves
    // that it did.
    bool inspected = false;
    AnswerNextModal([&](QWidget* modal) {
        inspected = true;
        EXPECT_EQ(modal->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(QApplication::activeModalWidget(), modal);
        QLineEdit* field = PromptField(modal);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), "Submenu_01");
        EXPECT_EQ(field->selectedText(), "Submenu_01");
        EXPECT_EQ(modal->focusWidget(), field);
        auto* ok = modal->findChild<QPushButton*>("InputBoxOk");
        auto* cancel = modal->findChild<QPushButton*>("InputBoxCancel");
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_EQ(cancel->text(), "Cancel");
        EXPECT_TRUE(ok->isDefault());
        // Typing over the selection replaces the default.
        field->insert("Tools");
        EXPECT_EQ(field->text(), "Tools");
        ok->click();
    });
    EXPECT_EQ(InputBox("Please enter the new menu caption:", "Add menu", "Submenu_01"), "Tools");
    EXPECT_TRUE(inspected);
}

TEST_F(InputBoxTest, StaysAboveTheWindowInUseWithoutBelongingToIt) {
    // Held by a unique_ptr so that the lambda can destroy the window while the prompt is still
    // open.
    auto main = std::make_unique<QWidget>();
    main->show();
    QApplication::setActiveWindow(main.get());
    ASSERT_EQ(QApplication::activeWindow(), main.get());

    // A QPointer turns null when its widget is destroyed, which lets the last check show that the
    // prompt is gone once InputBox has returned.
    QPointer<QWidget> prompt;
    AnswerNextModal([&](QWidget* modal) {
        prompt = modal;
        // The transient parent only keeps the prompt above the main window. A parent widget would
        // own it, and main.reset() below would then delete the prompt in the middle of its wait.
        EXPECT_EQ(modal->windowHandle()->transientParent(), main->windowHandle());
        EXPECT_EQ(modal->parentWidget(), nullptr);
        // The window in use goes away while the prompt waits: the prompt is unharmed.
        main.reset();
        // PromptOk returns a callable. The queued answer is this lambda, so it applies that
        // callable to the window itself.
        PromptOk("still here")(modal);
    });
    EXPECT_EQ(InputBox("Please enter the new menu caption:", "Add menu", "Item_01"), "still here");
    EXPECT_TRUE(prompt.isNull());
}

// A window can be made active after it was hidden: the window system's activation of a window
// shown a moment ago arrives late (on Wayland the compositor activates a new window some
// milliseconds after it is mapped). The prompt then stays above the window that one was kept
// above, never above the hidden one, which may go away while the prompt waits.
TEST_F(InputBoxTest, AnActiveWindowJustHiddenHandsThePromptToTheWindowBelowIt) {
    auto main = std::make_unique<QWidget>();
    main->show();
    auto closed = std::make_unique<QWidget>();
    // The native window must exist before windowHandle() gives anything to set a transient parent
    // on, and this widget has not been shown yet.
    closed->createWinId();
    closed->windowHandle()->setTransientParent(main->windowHandle());
    closed->show();
    closed->hide();
    // Activating the window after hiding it reproduces the late activation. The prompt then has to
    // follow the transient parent from closed to main.
    QApplication::setActiveWindow(closed.get());
    ASSERT_EQ(QApplication::activeWindow(), closed.get());

    AnswerNextModal([&](QWidget* modal) {
        EXPECT_EQ(modal->windowHandle()->transientParent(), main->windowHandle());
        // Destroys the hidden window during the wait; a prompt tied to it instead of main would be
        // affected here.
        closed.reset();
        Settle();
        PromptOk("still here")(modal);
    });
    EXPECT_EQ(InputBox("Please enter the new menu caption:", "Add menu", "Item_01"), "still here");
    EXPECT_TRUE(AllAnswered());
}

TEST_F(InputBoxTest, WithoutTitleIsTitledWithTheProgramsName) {
    // The call below passes no title, so the name set here is what the prompt shows; it must be
    // set before the prompt opens.
    SetProgramName("Orvane");
    AnswerNextModal(PromptKeepDefault());
    EXPECT_EQ(InputBox("Name?"), "");
    ASSERT_EQ(SeenModals().size(), 1u);
    EXPECT_EQ(SeenModals()[0].title, "Orvane");
}

// ---- The error report ------------------------------------------------------------------------

TEST(ReportError, OverflowInAnEventShowsABoxAndTheProgramGoesOn) {
    bool rest_of_event_ran = false;
    bool later_event_ran = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The icon is read before the box is dismissed, while the widget is sure to exist. Any other
    // kind of window leaves NoIcon, which fails the check below.
    AnswerNextModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            icon = box->icon();
        }
        DismissMessageBox()(modal);
    });

    SetProgramName("Orvane");
    // Capturing starts before the event runs, because the report is written to standard error as
    // well as shown in the box.
    testing::internal::CaptureStderr();
    // Queued, so the event runs from the event loop and not inside this call. The second call is
    // queued behind it and shows that the loop keeps delivering events after the error.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            RunEvent([&] {
                Integer counter = 32767;
                // Raises at 32768, so the next statement is skipped while RunEvent keeps the
                // exception from leaving the event.
                counter += 1;
                rest_of_event_ran = true;
            });
        },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        qApp, [&] { later_event_ran = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(WaitUntilAnswered());
    // Delivers whatever is still queued once the box has been answered, so that later_event_ran is
    // settled before it is checked.
    QCoreApplication::processEvents();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(rest_of_event_ran);
    EXPECT_TRUE(later_event_ran);
    EXPECT_EQ(icon, QMessageBox::Critical);
    ASSERT_EQ(SeenModals().size(), 1u);
    EXPECT_EQ(SeenModals()[0].title, "Orvane");
    const QString text = SeenModals()[0].text;
    EXPECT_TRUE(text.contains("(Error 6: Overflow)")) << text.toStdString();
    // The whole text of the box must appear in the captured output, not just the error number.
    EXPECT_NE(err.find(text.toStdString()), std::string::npos) << err;
}

TEST(ReportError, OtherErrorsNameTheirNumberAndDescription) {
    // ReportError is called directly here, without RunEvent, so the answer must already be waiting
    // when its box opens.
    AnswerNextModal(DismissMessageBox());
    ReportError(RuntimeError(ErrSubscriptOutOfRange, "Subscript out of range"));
    ASSERT_EQ(SeenModals().size(), 1u);
    EXPECT_TRUE(SeenModals()[0].text.contains("Error 9: Subscript out of range"))
        << SeenModals()[0].text.toStdString();
}

// ---- The modal answerer ----------------------------------------------------------------------

namespace {

// A stand-in for the action dialog as the answerer meets it: a plain modal QWidget window with
// a frame, option buttons and "Ok", waited for in a nested loop until it is hidden.
struct StandInDialog {
    // Declared first because frame and ok take it as their parent in their own initializers. Qt's
    // parent ownership deletes them with the window, so the raw pointers here own nothing.
    QWidget window;
    QGroupBox* frame = new QGroupBox("Item_01 was clicked.", &window);
    std::vector<QRadioButton*> options;
    QPushButton* ok = new QPushButton("&Ok", &window);

    StandInDialog() {
        window.setWindowTitle("Item_01");
        window.setWindowModality(Qt::ApplicationModal);
        auto* column = new QVBoxLayout(frame);
        for (const char* caption : {"Continue", "Insert item &before", "Delete item"}) {
            options.push_back(new QRadioButton(caption, frame));
            column->addWidget(options.back());
        }
        // Radio buttons under one parent exclude each other, so checking one clears the rest and
        // exactly one option is selected from here on.
        options[0]->setChecked(true);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(frame);
        layout->addWidget(ok);
        // The window is hidden, not destroyed, so the same dialog can be shown again with its
        // selection kept.
        QObject::connect(ok, &QPushButton::clicked, &window, &QWidget::hide);
    }

    // Shows the window and returns the index of the selected option once it is hidden.
    int ShowModal() {
        QEventLoop loop;
        QObject::connect(ok, &QPushButton::clicked, &loop, &QEventLoop::quit);
        // Closing by the close box clicks no button, so the loop must also end on the window's
        // Hide event. A local class cannot capture the loop, hence the pointer set below.
        struct HideFilter : QObject {
            QEventLoop* loop;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Hide) {
                    loop->quit();
                }
                // False lets the event go on to the window, since the filter only watches.
                return false;
            }
        } filter;
        filter.loop = &loop;
        window.installEventFilter(&filter);
        window.show();
        loop.exec();
        // The window outlives this call but the filter and loop do not; the next call installs its
        // own.
        window.removeEventFilter(&filter);
        for (size_t i = 0; i < options.size(); ++i) {
            if (options[i]->isChecked()) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

}  // namespace

TEST(ModalAnswerer, AnswersAPlainModalWindowEachTimeItIsShown) {
    StandInDialog dialog;
    // The caption is given without the mnemonic ampersand that the button's own text carries. It
    // selects index 1, which differs from the initial 0, so the result shows that the choice was
    // made.
    AnswerNextModal(DialogChoose("Insert item before"));
    AnswerNextModal(DialogChoose(""));
    AnswerNextModal(DialogCloseBox());

    EXPECT_EQ(dialog.ShowModal(), 1);
    // The empty choice leaves the options alone, so index 1 from the first round is returned
    // again.
    EXPECT_EQ(dialog.ShowModal(), 1);  // the same window again takes the next answer
    // Selected by the test itself; closing by the close box must then leave index 2 in place.
    dialog.options[2]->setChecked(true);
    EXPECT_EQ(dialog.ShowModal(), 2);
    EXPECT_FALSE(dialog.window.isVisible());
    EXPECT_TRUE(AllAnswered());

    ASSERT_EQ(SeenModals().size(), 3u);
    EXPECT_EQ(SeenModals()[0].title, "Item_01");
    EXPECT_EQ(SeenModals()[0].text, "Item_01 was clicked.");
}

std::string AskNobody() {
    return InputBox("Nobody answers", "Add menu", "x");
}

TEST(ModalAnswerer, UnansweredModalIsClosedAndFailsTheTest) {
    // The starting text differs from the expected empty result, so the last check also proves that
    // the prompt returned and its result was stored.
    static std::string answer = "not asked";
    // The macro captures the failure raised for the unanswered window and requires its message to
    // contain this text, so the failure does not count against this test.
    EXPECT_NONFATAL_FAILURE(answer = AskNobody(), "nobody answered");
    // The default "x" is not returned: closing an unanswered prompt gives the same empty result as
    // cancelling it.
    EXPECT_EQ(answer, "");
}
