// The list model: cells through the column pictures, alignment from the format.
#include "platform/qt/qt_list_model.h"

#include "platform/qt/qt_text.h"
#include "platform/windows/window_thread.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QWidget>

namespace platform::qt {

namespace {
QColor colorOfBgr(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

Qt::Alignment alignOf(char a)
{
    switch (a) {
    case 'R': case 'D': return Qt::AlignRight | Qt::AlignVCenter;
    case 'C': return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
}  // namespace

int ListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !c_.d.from) return 0;
    const AsWindowThread asThread(w_);
    return c_.d.from->rowCount();
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return c_.columns.columns.empty() ? 1 : static_cast<int>(c_.columns.columns.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !c_.d.from) return {};
    const AsWindowThread asThread(w_);
    int row = index.row() + 1;
    if (c_.columns.columns.empty()) {
        if (role == Qt::DisplayRole) return toQString(CLIP(c_.d.from->cell(row, 1)));
        return {};
    }
    const ListColumn& col = c_.columns.columns[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // An icon column shows its icon only; its field is the icon's number.
        if (col.hasFlag('I')) return {};
        return toQString(CLIP(LEFT(listCellText(*c_.d.from, col, row))));
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignOf(col.align));
    case Qt::DecorationRole: {
        // Flag I: the icon list's picture whose number the next field holds.
        if (!col.iconField) return {};
        long long n = textToNumber(c_.d.from->cell(row, col.iconField)).toInteger();
        if (n < 1 || n > static_cast<long long>(c_.iconList.size())) return {};
        const QString path = pictureFile(c_.iconList[static_cast<std::size_t>(n - 1)]);
        return path.isEmpty() ? QVariant() : QVariant(QIcon(path));
    }
    case Qt::ForegroundRole: case Qt::FontRole: {
        // A column drawn in one of the list's styles: its colour, and its
        // weight and underline over the list's own font.
        const Control::Style* style = columnStyle(index.column() + 1);
        if (!style) return {};
        if (role == Qt::ForegroundRole) return style->fontColor >= 0 ? QVariant(colorOfBgr(style->fontColor)) : QVariant();
        auto* view = qobject_cast<QWidget*>(QObject::parent());
        QFont font = view ? view->font() : QFont();
        font.setUnderline((style->fontStyle & 8192) != 0);
        if ((style->fontStyle & 0x1FFF) >= 700) font.setBold(true);
        return font;
    }
    case Qt::ToolTipRole: return {};
    default: return {};
    }
}

const Control::Style* ListModel::columnStyle(int column) const
{
    auto number = c_.columnStyles.find(column);
    if (number == c_.columnStyles.end()) return nullptr;
    auto style = c_.styles.find(number->second);
    return style == c_.styles.end() ? nullptr : &style->second;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)) return {};
    if (section < 0 || section >= static_cast<int>(c_.columns.columns.size())) return {};
    const ListColumn& col = c_.columns.columns[static_cast<std::size_t>(section)];
    // A heading sits as the format aligns it (a wide column's heading stays in view).
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignOf(col.headerAlign));
    return toQString(col.header);
}

void ListModel::reload()
{
    beginResetModel();
    endResetModel();
}

}  // namespace platform::qt
