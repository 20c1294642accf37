// A test of the whole program starts as the program does: the engine's counters at 0 and the
// main form loaded, its window on screen. Afterwards open popups are closed, the main form is
// unloaded and the counters are given back as they were. A test presses the main window's
// buttons as a person does.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <vector>

#include "tests/support/counters.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/program_forms.h"
#include "tests/support/widgets.h"

namespace TestSupport {

// Presses one of the main window's buttons on screen; the answers take the modal windows it
// opens, and the press waits until they have. Without answers it waits for none: an answer
// armed before stays armed.
inline void PressMainButton(const QString& caption, const std::vector<ModalAnswer>& answers = {}) {
    QPushButton* button = MainButton(caption);
    ASSERT_NE(button, nullptr) << caption.toStdString();
    AnswerNextModals(answers);
    button->click();
    if (!answers.empty()) {
        EXPECT_TRUE(WaitUntilAnswered());
    }
    Settle();
}

class ProgramFixture : public ::testing::Test {
  protected:
    void SetUp() override { StartProgram(); }
    void TearDown() override { EndProgram(); }

    void StartProgram() {
        SetCounters(0, 0, 0);
        Main().Load();
        Settle();
        window_ = MainWindow();
        ASSERT_NE(window_, nullptr) << "the Load event shows the main window";
    }
    void EndProgram() {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        Main().Unload();
        Settle();
        window_ = nullptr;
    }

    QWidget* window_ = nullptr;  // the main window on screen

  private:
    SavedCounters savedCounters_;
};

}  // namespace TestSupport
