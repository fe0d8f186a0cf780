/*
 * Reads, writes and edits the plain-text choice lists that fill the item drop-downs. Reading runs
 * file bytes through sys::decodeText and then splitLines, and writing joins the choices with CR LF
 * into a QSaveFile, so a failure leaves the old file in place. Drop-downs are refilled through
 * setChoices, whose KeepText guard saves the edit text and blocks signals while the items change.
 * EditChoiceList ties these together: it makes sure the file exists, loads it into the modal
 * editor, then writes the editor's entries back and refills the drop-down from the file.
 */
#include "choicelists.h"

#include "Invdef.h"
#include "core/Utility.h"
#include "core/translation.h"
#include "platform/system/codepage.h"
#include "platform/system/folders.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QSignalBlocker>

namespace lists {

namespace {

const char* editorTitle(inventory::Kind kind) {
    // The kind's integer value indexes this array, so its order must follow inventory::Kind; the
    // static_assert below only catches a mismatch in count.
    static constexpr const char* titles[] = {
        "Default Categories", "Default Methods of Purchase",
        "Default Locations",  "Default Purchase Locations",
        "Default Owners",     "Default Heirs",
        "Default Condition",  "Default Appraisers",
    };
    static_assert(std::size(titles) == inventory::kKinds.size());
    return titles[static_cast<int>(kind)];
}

bool isFile(const QString& path) {
    const QFileInfo file(path);
    return file.exists() && !file.isDir();
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    // A line ends at CR, at LF or at the pair CR LF, which counts as one break. For example,
    // "a\r\nb\n" appends "a" at the CR, skips the LF, then appends "b"; nothing follows the last
    // LF, so the result is two lines. "a\n\nb" gives "a", "" and "b".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

// Changes a drop-down's choices while keeping its text: that text is the item's field value, so
// it is put back as it was and nothing is signalled (an empty combo box otherwise takes its first
// new choice as its text).
class KeepText {
public:
    explicit KeepText(QComboBox* dropdown)
        : m_dropdown(dropdown),
          m_text(dropdown->currentText()),
          m_blockDropdown(dropdown),
          m_blockEdit(dropdown->lineEdit()) {}
    // The destructor body runs before the members are destroyed, so both blockers are still active
    // while the text is put back. findText returns -1 for a text that is not a choice, which
    // clears the selection; an editable box then gets the text back in its edit field.
    ~KeepText() {
        m_dropdown->setCurrentIndex(m_dropdown->findText(m_text));
        if (m_dropdown->isEditable())
            m_dropdown->setEditText(m_text);
    }
    KeepText(const KeepText&) = delete;
    KeepText& operator=(const KeepText&) = delete;

private:
    QComboBox* m_dropdown;
    QString m_text;
    QSignalBlocker m_blockDropdown;
    QSignalBlocker m_blockEdit;
};

void setChoices(QComboBox* dropdown, const QStringList& choices) {
    const KeepText keep(dropdown);
    dropdown->clear();
    dropdown->addItems(choices);
}

QStringList choicesOf(const QComboBox* dropdown) {
    QStringList choices;
    choices.reserve(dropdown->count());
    for (int i = 0; i < dropdown->count(); ++i) choices.append(dropdown->itemText(i));
    return choices;
}

}  // namespace

QString EditorTitle(inventory::Kind kind) {
    return QString::fromLatin1(editorTitle(kind));
}

QString ChoiceListPath(inventory::Kind kind) {
    return core::PathJoin(sys::exeFolder(), inventory::ListFileName(kind));
}

bool FileMissingOrEmpty(const QString& path) {
    if (!isFile(path))
        return true;
    QFile file(path);
    // An existing file that cannot be opened counts as present, so ReadChoiceList is reached and
    // reports the failure instead of the list looking empty.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.size() == 0;
}

QStringList ReadChoiceList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QCoreApplication::translate("lists", "The list file %1 could not be read: %2")
                        .arg(shown(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    // A read that fails partway is reported like a failed open rather than returning the lines
    // read so far.
    if (file.error() != QFileDevice::NoError)
        throw Error(QCoreApplication::translate("lists", "The list file %1 could not be read: %2")
                        .arg(shown(path), file.errorString()));
    return splitLines(sys::decodeText(bytes));
}

void WriteChoiceList(const QString& path, const QStringList& choices) {
    QByteArray bytes;
    // Every choice, the last one included, ends in CR LF: {"x", "y"} becomes "x\r\ny\r\n". An
    // empty list becomes an empty file, which FileMissingOrEmpty then treats as having no list.
    for (const QString& choice : choices) {
        bytes += choice.toUtf8();
        bytes += "\r\n";
    }
    QSaveFile file(path);
    // flush() before commit(): commit() would rename a file whose last buffered write failed
    // (a full disk) over the old list. The temporary file goes when `file` does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit()) {
        QString reason = file.errorString();
        // When no specific message is available (an empty string or the generic "Unknown error"),
        // the user is told instead that not everything was written.
        if (reason.isEmpty() || reason == u"Unknown error")
            reason = QStringLiteral("not all of it could be written; the disk may be full");
        throw Error(QCoreApplication::translate("lists", "The list file %1 could not be saved: %2")
                        .arg(shown(path), reason));
    }
}

void LoadChoiceList(QStringList& choices, const QString& path) {
    if (!FileMissingOrEmpty(path))
        choices = ReadChoiceList(path);
}

void LoadChoiceList(QComboBox* dropdown, const QString& path) {
    if (FileMissingOrEmpty(path))
        return;
    setChoices(dropdown, ReadChoiceList(path));
}

void RememberChoice(QComboBox* dropdown, const QString& path) {
    const QString text = dropdown->currentText();
    if (text.isEmpty())
        return;
    // The new list is built from the drop-down's current items, not reread from the file, so the
    // file ends up holding what the drop-down showed plus the new text.
    QStringList choices = choicesOf(dropdown);
    for (const QString& choice : choices)
        if (SameChoice(choice, text))
            return;
    choices.append(text);
    WriteChoiceList(path, choices);
    const KeepText keep(dropdown);
    dropdown->addItem(text);
}

void CreatePlaceholderList(const QString& path) {
    WriteChoiceList(path, {core::translate(QStringLiteral("<empty>"))});
}

void EditChoiceList(QWidget* owner, inventory::Kind kind, QComboBox* dropdown) {
    TFrmDefault editor(owner);
    const QString path = ChoiceListPath(kind);
    // A missing file first gets the placeholder line, so a new list opens in the editor with one
    // entry rather than none.
    if (!isFile(path))
        CreatePlaceholderList(path);
    QStringList entries;
    LoadChoiceList(entries, path);
    editor.setEntries(entries);
    editor.LblTitle->setText(core::translate(EditorTitle(kind)));

    editor.exec();

    // Every way out keeps the visit's changes: there is no discarding them.
    WriteChoiceList(path, editor.entries());
    // Read back without LoadChoiceList's rule for empty files: a list emptied in the editor must
    // not leave the drop-down offering the entries just deleted.
    setChoices(dropdown, ReadChoiceList(path));
}

}  // namespace lists
