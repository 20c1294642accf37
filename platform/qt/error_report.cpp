// Reporting a runtime error to the user: a modal message box, and the same sentence on
// standard error so that a run without a screen still shows what happened.
#include <QApplication>
#include <QMessageBox>
#include <iostream>

#include "platform/forms_runtime/forms.h"

namespace Forms {

void ReportError(const RuntimeError& error) {
    const std::string sentence = ErrorSentence(error);
    std::cerr << (ProgramName().empty() ? "" : ProgramName() + ": ") << sentence << std::endl;

    // Without a widget application (a tool, a test without one) there is nothing to show on.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(ProgramName()),
                    QString::fromStdString(sentence), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace Forms
