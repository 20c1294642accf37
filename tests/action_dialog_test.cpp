// The action dialog through its real widgets: what each option returns, that every showing
// starts in the design state, its captions, the keys that must not close it, its layout.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/modal_answerer.h"
#include "tests/support/program_forms.h"

using namespace TestSupport;

namespace {

QRadioButton* Option(QWidget* modal, const QString& caption) {
    for (QRadioButton* option : modal->findChildren<QRadioButton*>()) {
        if (option->text() == caption) {
            return option;
        }
    }
    return nullptr;
}

QString CheckedOption(QWidget* modal) {
    QString checked;
    for (QRadioButton* option : modal->findChildren<QRadioButton*>()) {
        if (option->isChecked()) {
            checked += checked.isEmpty() ? option->text() : " + " + option->text();
        }
    }
    return checked;
}

// What the dialog showed when it opened.
struct Opened {
    QString title;
    QString frame;
    QString checked;
};

// Records the dialog as it opened, then runs the answer.
ModalAnswer Recording(Opened& opened, const ModalAnswer& answer) {
    return [&opened, answer](QWidget* modal) {
        auto* frame = modal->findChild<QGroupBox*>();
        opened = {modal->windowTitle(), frame ? frame->title() : QString("(no frame)"),
                  CheckedOption(modal)};
        answer(modal);
    };
}

MenuAction Show(const std::string& caption, ModalAnswer answer) {
    AnswerNextModal(std::move(answer));
    const MenuAction action = Dialog().ProcessMenuClick(caption);
    EXPECT_TRUE(AllAnswered());
    EXPECT_FALSE(Dialog().IsLoaded()) << "the dialog unloads itself at the end of every showing";
    return action;
}

TEST(ActionDialog, OkReturnsTheIndexOfTheSelectedOption) {
    struct Case {
        const char* option;  // "" leaves the selection as it opened
        MenuAction expected;
    };
    const Case cases[] = {
        {"", MenuAction::Continue},
        {"Continue.", MenuAction::Continue},
        {"Insert Item Before this Point.", MenuAction::InsertItemBefore},
        {"Insert Item After this Point.", MenuAction::InsertItemAfter},
        {"Insert Sub-menu Before this Point.", MenuAction::InsertSubMenuBefore},
        {"Insert Sub-menu After this Point.", MenuAction::InsertSubMenuAfter},
        {"Delete Item.", MenuAction::DeleteItem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(Show("Item_01", DialogChoose(c.option)), c.expected);
    }
    EXPECT_EQ(static_cast<int32_t>(MenuAction::DeleteItem), 5);
    EXPECT_EQ(static_cast<int32_t>(MenuAction::InsertSubMenuBefore), 3);
}

TEST(ActionDialog, EveryShowingStartsInTheDesignState) {
    // A chosen option, a selection abandoned by the close box, then an untouched "Ok": the
    // instance is the same each time, and nothing of one showing carries into the next.
    Opened first, second, third;
    EXPECT_EQ(Show("Item_01", Recording(first, DialogChoose("Delete Item."))),
              MenuAction::DeleteItem);
    EXPECT_EQ(Show("Item_02", Recording(second,
                                        [](QWidget* modal) {
                                            SelectOption(modal, "Insert Item After this Point.");
                                            CloseByCloseBox(modal);
                                        })),
              MenuAction::Continue);
    EXPECT_EQ(Show("Item_03", Recording(third, DialogChoose(""))), MenuAction::Continue);

    for (const Opened* opened : {&first, &second, &third}) {
        EXPECT_EQ(opened->checked, "Continue.");
    }
    EXPECT_EQ(second.title, "Item_02");
    EXPECT_EQ(third.frame, "Item_03 was clicked.");
}

TEST(ActionDialog, TitleIsTheCaptionAndTheFrameSaysItWasClicked) {
    const std::string captions[] = {"Item_01", "", "Open recent  file", "Größe"};
    for (const std::string& caption : captions) {
        SCOPED_TRACE(caption);
        Opened opened;
        Show(caption, Recording(opened, DialogChoose("")));
        EXPECT_EQ(opened.title, QString::fromStdString(caption));
        EXPECT_EQ(opened.frame, QString::fromStdString(caption) + " was clicked.");
    }
    // The design captions never show.
    for (const SeenModal& seen : SeenModals()) {
        EXPECT_NE(seen.title, "Menu Item was Clicked");
        EXPECT_NE(seen.text, "Menu item was clicked.");
    }
}

TEST(ActionDialog, EnterAndEscOnAnOptionButtonChangeNothing) {
    struct Case {
        const char* select;  // "" keeps "Continue."
        MenuAction expected;
    };
    const Case cases[] = {{"", MenuAction::Continue}, {"Delete Item.", MenuAction::DeleteItem}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        bool stayedOpen = false;
        QString checkedAfterKeys;
        const MenuAction action = Show("Item_01", [&](QWidget* modal) {
            const QString caption = *c.select ? c.select : "Continue.";
            if (*c.select) {
                SelectOption(modal, caption);
            }
            QRadioButton* option = Option(modal, caption);
            ASSERT_NE(option, nullptr);
            option->setFocus();
            for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                PressKey(modal, key);
            }
            stayedOpen = modal->isVisible();
            checkedAfterKeys = CheckedOption(modal);
            if (stayedOpen) {
                ClickButton(modal, "Ok");
            }
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(checkedAfterKeys, *c.select ? c.select : "Continue.");
        EXPECT_EQ(action, c.expected);
    }
}

TEST(ActionDialog, TabOrderFollowsTheTabIndexes) {
    std::vector<QString> chain;
    Show("Item_01", [&](QWidget* modal) {
        // One round of the focus chain. Which of the options Tab stops at is the group's
        // business (it may stop only at the selected one); their places in the chain are not.
        std::vector<QString> round;
        for (QWidget* w = modal->nextInFocusChain(); w != modal; w = w->nextInFocusChain()) {
            if (w->isVisibleTo(modal) &&
                (qobject_cast<QRadioButton*>(w) || qobject_cast<QPushButton*>(w))) {
                round.push_back(static_cast<QAbstractButton*>(w)->text());
            }
        }
        chain = round;
        ClickButton(modal, "Ok");
    });
    // Tab index 1 to 7 (the frame, 0, takes no focus); the chain is a ring.
    const std::vector<QString> expected = {
        "Insert Item Before this Point.",
        "Continue.",
        "Insert Sub-menu Before this Point.",
        "Ok",
        "Delete Item.",
        "Insert Item After this Point.",
        "Insert Sub-menu After this Point.",
    };
    ASSERT_EQ(chain.size(), expected.size());
    const auto start = std::find(chain.begin(), chain.end(), expected.front());
    ASSERT_NE(start, chain.end());
    std::rotate(chain.begin(), start, chain.end());
    EXPECT_EQ(chain, expected);
}

TEST(ActionDialog, LayoutIsFixedAndInPlace) {
    // Twips at 15 to the pixel: the client area is 394 x 175.
    struct Place {
        const char* caption;
        QRect geometry;  // in its parent: the frame for the options, the client area otherwise
    };
    const Place places[] = {
        {"Continue.", {12, 24, 113, 21}},
        {"Insert Item Before this Point.", {12, 52, 157, 21}},
        {"Insert Item After this Point.", {12, 80, 149, 21}},
        {"Insert Sub-menu Before this Point.", {176, 24, 201, 21}},
        {"Insert Sub-menu After this Point.", {176, 52, 201, 21}},
        {"Delete Item.", {176, 80, 113, 21}},
    };
    Show("Item_01", [&](QWidget* modal) {
        EXPECT_EQ(modal->size(), QSize(394, 175));
        EXPECT_EQ(modal->minimumSize(), modal->maximumSize()) << "the dialog cannot be resized";
        EXPECT_FALSE(modal->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(modal->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(modal->windowIcon().availableSizes().contains(QSize(32, 32)));

        auto* frame = modal->findChild<QGroupBox*>();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->geometry(), QRect(4, 4, 385, 129));
        for (const Place& place : places) {
            SCOPED_TRACE(place.caption);
            QRadioButton* option = Option(modal, place.caption);
            ASSERT_NE(option, nullptr);
            EXPECT_EQ(option->parentWidget(), frame);
            EXPECT_EQ(option->geometry(), place.geometry);
        }
        auto buttons = modal->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), "Ok");
        EXPECT_EQ(buttons[0]->geometry(), QRect(8, 140, 77, 29));
        EXPECT_FALSE(buttons[0]->isDefault());
        ClickButton(modal, "Ok");
    });
}

}  // namespace
