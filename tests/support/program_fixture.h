// A test of the whole program starts as the program does: the engine's counters at 0 and the
// main form loaded, its window on screen. Afterwards open popups are closed, the main form is
// unloaded and the counters are given back as they were.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "tests/support/counters.h"
#include "tests/support/program_forms.h"
#include "tests/support/widgets.h"

namespace TestSupport {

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
