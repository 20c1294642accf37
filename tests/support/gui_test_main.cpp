// The main of every GUI test: a headless platform unless one is chosen, the QApplication before
// any test, and the modal watcher running for the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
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
    // ORVANE_TEST_PLATFORM runs the suite on a real display (xcb, wayland) although CTest gives
    // every test the offscreen platform; see ./dev test-displays.
    if (!qEnvironmentVariableIsEmpty("ORVANE_TEST_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", qgetenv("ORVANE_TEST_PLATFORM"));
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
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

    const auto removeRuntimeDir = [&] {
        if (!privateRuntimeDir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(privateRuntimeDir, ignored);
        }
    };
    int result = 0;
    {
        QApplication app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        testing::UnitTest::GetInstance()->listeners().Append(new ModalBookkeeping);
        TestSupport::InstallModalWatcher();
        result = RUN_ALL_TESTS();
        // Qt 6.4's Wayland client can deadlock while it disconnects (its event thread waits in
        // wl_display_read_events for a read the closing main thread never makes): about one
        // test process in fifty hung there under weston, with every test already reported. On
        // Wayland the process ends here, before the QApplication is destroyed.
        if (QGuiApplication::platformName() == QStringLiteral("wayland")) {
            std::cout.flush();
            std::fflush(nullptr);
            removeRuntimeDir();
            std::_Exit(result);
        }
    }
    removeRuntimeDir();
    return result;
}
