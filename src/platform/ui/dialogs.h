#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;

namespace ui {

enum class MessageKind { Error, Warning, Information, Confirmation, Plain };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Button { Ok, Cancel, Yes, No };
// The system sounds of a warning and of an error.
enum class BeepKind { Warning, Error };

// What an open or save dialog shows.
struct FileRequest {
    QString caption{};
    QString folder{};              // where the dialog starts
    QString fileName{};            // preselected name, may be empty
    QString filter{};              // Qt form: "Item Backup File (*.zip);;All files (*)"
    QString defaultSuffix{};       // added to a typed name without one, no dot: "zip"
    bool confirmOverwrite = true;  // save only
};

// What a print preview shows: pages drawn by paint(), called for the preview and again for
// the printer the user prints on.
struct PrintJob {
    QString caption{};
    std::function<void(QPrinter& printer)> paint{};
};

struct FontChoice {
    QFont font{};  // family, size, bold, italic, underline, strike-out
    QColor color{};
};

// Everything that asks the user something modally or beeps. The program reaches it through
// dialogs(); tests install a scripted one.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The kind's own icon and caption ("Error", "Warning", "Information", "Confirm", the
    // application's name for Plain). The answer is the button pressed; closing the box answers
    // Cancel, else No, else Ok, whichever the box has.
    virtual Button messageBox(MessageKind kind, const QString& text, Buttons buttons) = 0;
    virtual void beep(BeepKind kind) = 0;
    // The text typed; on Cancel an empty text and *ok false.
    virtual QString inputBox(const QString& caption, const QString& prompt,
                             const QString& defaultText, bool* ok) = 0;
    // The chosen file's path; empty on Cancel. An open dialog accepts existing files only.
    virtual QString openFileName(const FileRequest& request) = 0;
    // The files chosen at once in an open dialog; none on Cancel. Dialogs that choose one file
    // at a time give that one.
    virtual QStringList openFileNames(const FileRequest& request) {
        const QString one = openFileName(request);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }
    virtual QString saveFileName(const FileRequest& request) = 0;
    // The chosen folder; empty on Cancel.
    virtual QString existingFolder(const QString& caption, const QString& startFolder) = 0;
    // The same with a title, the instruction shown above the folders, beside the window's
    // caption. Dialogs that have no place for it show the caption only.
    virtual QString titledFolder(const QString& caption, const QString& title,
                                 const QString& startFolder) {
        (void)title;
        return existingFolder(caption, startFolder);
    }
    // The chosen font and colour; on Cancel the initial choice and *ok false.
    virtual FontChoice font(const FontChoice& initial, bool* ok) = 0;
    // The pages in a print preview, from which the user may choose a printer and print. True
    // when they were printed, false when the preview was closed without printing. Doubles that
    // never meet a preview need not answer it: by default nothing is printed.
    virtual bool printPreview(const PrintJob& job);
    // The printer dialog: chooses and sets up the printer (page range, copies); false on
    // Cancel. Dialogs that offer no printer answer Cancel.
    virtual bool printer(QPrinter& printer);
};

// The installed dialogs; the Qt ones unless another was installed.
Dialogs& dialogs();
// Installs dialogs (nullptr: the Qt ones) and returns the ones replaced. The caller keeps
// ownership.
Dialogs* setDialogs(Dialogs* dialogs);

}  // namespace ui
