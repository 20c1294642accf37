// The yardstick for Orvane's start-up: an empty Qt Widgets program with one fixed-size window of
// the main window's size (256 x 103 pixels, its client area of 3840 x 1545 twips at 15 twips to
// the pixel), centred on the screen, with no controls and no menu bar.
//
// --quit-after-first-frame (or ORVANE_QUIT_AFTER_FIRST_FRAME=1, the switch Orvane reads too)
// ends the program with exit code 0 as soon as the window's first frame has been painted.
// --draw-text paints one line of text in the default font, so that the program loads the font
// database as any window with a caption on a control does: the start-up split between "Qt and a
// window" and "Qt, a window and fonts". --menu-bar gives the window a menu bar with one menu
// above the same client area: an empty main window of a menu program.
#include <QApplication>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>

namespace {

class EmptyWindow : public QWidget {
  public:
    EmptyWindow(bool quitAfterFirstFrame, bool drawText)
        : quitAfterFirstFrame_(quitAfterFirstFrame), drawText_(drawText) {
        setWindowTitle("Baseline");
        setFixedSize(256, 103);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (drawText_) {
            QPainter(this).drawText(rect(), Qt::AlignCenter,
                                    QStringLiteral("Add Item to Menu Bar"));
        }
        if (quitAfterFirstFrame_ && !quitting_) {
            quitting_ = true;
            // Queued, so the frame just painted is flushed to the screen before the loop ends.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

  private:
    bool quitAfterFirstFrame_;
    bool drawText_;
    bool quitting_ = false;
};

bool HasFlag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) {
            return true;
        }
    }
    return false;
}

bool QuitAfterFirstFrameRequested(int argc, char** argv) {
    const char* env = std::getenv("ORVANE_QUIT_AFTER_FIRST_FRAME");
    return HasFlag(argc, argv, "--quit-after-first-frame") ||
           (env != nullptr && std::strcmp(env, "1") == 0);
}

}  // namespace

int main(int argc, char** argv) {
    const bool quitAfterFirstFrame = QuitAfterFirstFrameRequested(argc, argv);
    QApplication app(argc, argv);
    EmptyWindow window(quitAfterFirstFrame, HasFlag(argc, argv, "--draw-text"));
    if (HasFlag(argc, argv, "--menu-bar")) {
        auto* bar = new QMenuBar(&window);
        bar->setNativeMenuBar(false);
        bar->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
        window.setFixedSize(256, 103 + bar->sizeHint().height());
        bar->setGeometry(0, 0, 256, bar->sizeHint().height());
    }
    if (QScreen* screen = window.screen()) {
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
    window.show();
    return app.exec();
}
