// A LIST's rows as a Qt table model: reads the control's ListSource through
// its columns each time Qt asks, so it never holds a copy of the rows. Qt
// asks from its event loop, outside the window's logical thread: every read
// runs as that thread (window_thread.h), so rows found by thread are the
// window's own.
#pragma once

#include "platform/windows/control.h"
#include "platform/windows/window.h"

#include <QAbstractTableModel>

namespace platform::qt {

class ListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    ListModel(const Window& window, Control& control, QObject* parent = nullptr)
        : QAbstractTableModel(parent), w_(window), c_(control) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The rows changed: Qt reads them again.
    void reload();

private:
    // The style a column is drawn in; nullptr for the list's own look.
    const Control::Style* columnStyle(int column) const;
    const Window& w_;
    Control& c_;
};

}  // namespace platform::qt
