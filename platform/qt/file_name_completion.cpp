// File-name completion that reads no file (see file_name_completion.h).
#include "platform/qt/file_name_completion.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>

namespace platform::qt {

namespace {

// Icons and type names by the kind of entry alone. QFileInfo's answers come
// from the stat the listing made; nothing here opens the file.
class IconsByKind final : public QAbstractFileIconProvider {
public:
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override { return icon(kindOf(info)); }
    QString type(const QFileInfo& info) const override
    {
        switch (kindOf(info)) {
        case Drive: return QStringLiteral("Drive");
        case Folder: return QStringLiteral("Folder");
        default: return QStringLiteral("File");
        }
    }

private:
    static IconType kindOf(const QFileInfo& info)
    {
        if (info.isRoot()) return Drive;
        return info.isDir() ? Folder : File;
    }
};

// One for the program: a model keeps a pointer to its provider, and models
// go with their dialogs, long before the program ends.
QAbstractFileIconProvider& iconsByKind()
{
    static IconsByKind icons;
    return icons;
}

// The completer asks the model to list a directory only when the text
// names it and every directory above it is already a row of the model: a
// path typed faster than the listings come back (a busy machine, a slow
// disk, a path pasted whole) breaks that chain at the first directory not
// yet listed, every later keystroke breaks it there again, and no name is
// ever offered. So the directory the text names is asked for here, as the
// text is edited: looking it up puts every directory on the way into the
// model at once (from a stat of each, opening nothing), and its listing is
// started. The completer then finds its chain whole, and offers the names
// as soon as the listing is back. A relative path is left alone: the
// completer offers names for absolute paths only.
void listDirectoryTyped(QFileSystemModel& files, const QString& text)
{
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || !QDir::isAbsolutePath(text)) return;
    const QModelIndex directory = files.index(QDir::cleanPath(text.left(slash + 1)));
    if (directory.isValid() && files.isDir(directory) && files.canFetchMore(directory)) files.fetchMore(directory);
}

}  // namespace

void readNoFileToComplete(QLineEdit& entry)
{
    QCompleter* completer = entry.completer();
    if (!completer) return;
    auto* files = qobject_cast<QFileSystemModel*>(completer->model());
    if (!files) return;
    files->setIconProvider(&iconsByKind());
    QObject::connect(&entry, &QLineEdit::textEdited, files,
                     [files](const QString& text) { listDirectoryTyped(*files, text); });
}

void browseReadingNoFile(QAbstractButton& browse, QLineEdit& entry, const QString& caption,
                         std::function<void()> chosen)
{
    QObject::disconnect(&browse, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(&browse, &QAbstractButton::clicked, &entry, [&entry, caption, chosen] {
        // Qt's own dialog, never the desktop's: only it takes the icons.
        // Made on no directory, given the icons, and only then sent to the
        // one the entry names.
        auto* dialog = new QFileDialog(entry.window(), caption);
        dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        dialog->setIconProvider(&iconsByKind());
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        const QFileInfo named(entry.text());
        if (!entry.text().isEmpty()) {
            dialog->setDirectory(named.absolutePath());
            dialog->selectFile(named.fileName());
        }
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QFileDialog::fileSelected, &entry, [&entry, chosen](const QString& file) {
            if (file.isEmpty()) return;
            entry.setText(file);
            if (chosen) chosen();
        });
        dialog->open();
    });
}

}  // namespace platform::qt
