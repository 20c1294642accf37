// The main of every GUI test: a headless platform unless one is chosen, the QApplication before
// any test, and the modal watcher running for the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "tests/support/modal_answerer.h"

namespace {

// Each test starts with nothing seen, and answers a test left unused do not leak into the next.
class ModalBookkeeping : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { TestSupport::ClearSeenModals(); }
    void OnTestEnd(const testing::TestInfo& info) override {
        if (int unused = TestSupport::DiscardUnusedAnswers()) {
            std::cerr << info.test_suite_name() << "." << info.name() << " left " << unused
                      << " armed modal answer(s) unused\n";
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt wants a runtime directory that only this user may enter.
    std::string privateRuntimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        char pattern[] = "/tmp/orvane-test-runtime-XXXXXX";
        if (const char* made = mkdtemp(pattern)) {  // mode 0700
            privateRuntimeDir = made;
            qputenv("XDG_RUNTIME_DIR", QByteArray(made));
        }
    }

    int result = 0;
    {
        QApplication app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        testing::UnitTest::GetInstance()->listeners().Append(new ModalBookkeeping);
        TestSupport::InstallModalWatcher();
        result = RUN_ALL_TESTS();
    }

    if (!privateRuntimeDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(privateRuntimeDir, ignored);
    }
    return result;
}
