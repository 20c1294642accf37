// Reporting a runtime error to the user: a modal message box, and the same sentence on
// standard error so that a run without a screen still shows what happened.
#include <QApplication>
#include <QMessageBox>
#include <iostream>

#include "platform/forms.h"

namespace Forms {

namespace {

// Overflow is what a counter of new menu entries raises once it holds 32767: the command
// identifiers and the numbers in the default captions "Item_NN" and "Submenu_NN".
std::string Sentence(const RuntimeError& error) {
    if (error.Number() == ErrOverflow) {
        return "Orvane has no numbers left for new menu entries (command identifiers and the "
               "numbers of the default captions stop at 32767), so the action was not carried "
               "out. (Error 6: Overflow)";
    }
    return "The action was stopped by an error and not carried out to its end. (Error " +
           std::to_string(error.Number()) + ": " + error.Description() + ")";
}

}  // namespace

void ReportError(const RuntimeError& error) {
    const std::string sentence = Sentence(error);
    std::cerr << "Orvane: " << sentence << std::endl;

    // Without a widget application (a tool, a test without one) there is nothing to show on.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Orvane"),
                    QString::fromStdString(sentence), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace Forms
