// The print dialog in the offscreen Qt tests: the one on the screen, and
// the answer of a user who chose to print to a PDF file and pressed Print.
#pragma once

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <string>

namespace testsupport {

// The print dialog on the screen; nullptr when none is.
inline QPrintDialog* shownPrintDialog()
{
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QPrintDialog*>(t); d && d->isVisible()) return d;
    return nullptr;
}

// The shown dialog answered: print to the PDF file `pdf`. False when no
// dialog is shown.
inline bool printToPdf(const std::string& pdf)
{
    QPrintDialog* dialog = shownPrintDialog();
    if (!dialog) return false;
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(QString::fromStdString(pdf));
    dialog->done(QDialog::Accepted);
    return true;
}

}  // namespace testsupport
