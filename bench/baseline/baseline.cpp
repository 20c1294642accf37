// The yardstick for Orvane's start-up: an empty Qt Widgets program with one fixed-size window of
// the main window's size (256 x 103 pixels, its client area of 3840 x 1545 twips at 15 twips to
// the pixel), centred on the screen, with no controls and no menu bar.
//
// --quit-after-first-frame (or ORVANE_QUIT_AFTER_FIRST_FRAME=1, the switch Orvane reads too)
// ends the program with exit code 0 as soon as the window's first frame has been painted.
#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>

namespace {

class EmptyWindow : public QWidget {
  public:
    explicit EmptyWindow(bool quitAfterFirstFrame) : quitAfterFirstFrame_(quitAfterFirstFrame) {
        setWindowTitle("Baseline");
        setFixedSize(256, 103);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (quitAfterFirstFrame_ && !quitting_) {
            quitting_ = true;
            // Queued, so the frame just painted is flushed to the screen before the loop ends.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

  private:
    bool quitAfterFirstFrame_;
    bool quitting_ = false;
};

bool QuitAfterFirstFrameRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after-first-frame") == 0) {
            return true;
        }
    }
    const char* env = std::getenv("ORVANE_QUIT_AFTER_FIRST_FRAME");
    return env != nullptr && std::strcmp(env, "1") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quitAfterFirstFrame = QuitAfterFirstFrameRequested(argc, argv);
    QApplication app(argc, argv);
    EmptyWindow window(quitAfterFirstFrame);
    if (QScreen* screen = window.screen()) {
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
    window.show();
    return app.exec();
}
