// The Qt answer to print requests (platform/page_print_request.h): the
// system's print dialog, shown window-modal with open() so no nested event
// loop runs; when the user accepts it the pages go to the chosen printer
// through printPages, and the request is answered either way.
//
// While it lives, a QtPagePrinter is the installed page printer.
#pragma once

#include "platform/reports/page_print_request.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

class QPrintDialog;
class QPrinter;

namespace platform::qt {

class QtDisplay;

class QtPagePrinter final : public QObject, public PagePrinter {
    Q_OBJECT
public:
    explicit QtPagePrinter(QtDisplay& display);
    ~QtPagePrinter() override;

    void showPrint(PagePrintRequest& request) override;
    void hidePrint(PagePrintRequest& request) override;

    // The dialog shown for a waiting request (tests answer it).
    QPrintDialog* dialogOf(const PagePrintRequest& request) const;

private:
    struct Shown {
        QPointer<QPrintDialog> dialog;
        std::unique_ptr<QPrinter> printer;
    };
    void finished(PagePrintRequest& request, int result);

    QtDisplay& display_;
    std::map<const PagePrintRequest*, Shown> shown_;
};

}  // namespace platform::qt
