// What the benchmarks that drive the real widgets share: the platform, Qt's notices, and running
// the event loop until nothing is left to do.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <cstdio>

namespace BenchQt {

// Qt's offscreen platform unless QT_QPA_PLATFORM names another. Before the QApplication.
inline void PreferOffscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

// The offscreen platform says, on every popup shown, what it cannot do (raise, grab); that is
// not news for a benchmark.
inline void DropPlatformNotices() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg &&
            text.startsWith(QStringLiteral("This plugin does not support"))) {
            return;
        }
        std::fprintf(stderr, "%s\n", qPrintable(text));
    });
}

// Runs what the event loop has to do until nothing is left: posted events, deferred deletions,
// layouts and paints.
inline void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace BenchQt
