/*
 * Implements the program's dialog interface with Qt's standard dialogs, each opened over the
 * window that currently has focus. File-local helpers map message kinds to captions and icons, run
 * file dialogs from a FileRequest, and supply a font dialog that also picks a colour. The
 * QtDialogs methods build a dialog, run it with exec(), and translate its outcome into the
 * interface's return values. A cancelled dialog yields an empty string, an empty list, false, or
 * the caller's initial font, and the optional ok flags say whether the user accepted.
 */
#include "qtdialogs.h"

#include "platform/ui/guard.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// Prefers the active modal widget, so a dialog opened from inside another dialog is parented to
// that dialog rather than to the main window behind it. Returns nullptr when no window of the
// application is active, which leaves the dialog unparented.
QWidget* activeWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// The title of the message box: a Plain message, or any value the switch does not list, takes the
// application's display name.
QString captionOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return tx(QStringLiteral("Error"));
        case MessageKind::Warning:
            return tx(QStringLiteral("Warning"));
        case MessageKind::Information:
            return tx(QStringLiteral("Information"));
        case MessageKind::Confirmation:
            return tx(QStringLiteral("Confirm"));
        case MessageKind::Plain:
            break;
    }
    return QGuiApplication::applicationDisplayName();
}

// A Plain message, or any value the switch does not list, gets no icon.
QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return QMessageBox::Critical;
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Information:
            return QMessageBox::Information;
        case MessageKind::Confirmation:
            return QMessageBox::Question;
        case MessageKind::Plain:
            break;
    }
    return QMessageBox::NoIcon;
}

// Shared by every file dialog: it opens a dialog in the given mode, preselects the requested name
// when there is one, and returns the selected paths, or an empty list when the user cancels.
QStringList pickFiles(const FileRequest& request, QFileDialog::AcceptMode mode,
                      QFileDialog::FileMode fileMode) {
    QFileDialog dialog(activeWindow(), request.caption, request.folder, request.filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The option is the negation of the request, so confirmOverwrite true keeps Qt's prompt when
    // saving over an existing file, and false suppresses it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

// Opening requires an existing file while saving accepts any name; value(0) turns a cancelled
// dialog's empty list into an empty string.
QString pickFile(const FileRequest& request, QFileDialog::AcceptMode mode) {
    return pickFiles(
               request, mode,
               mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile)
        .value(0);
}

// QFontDialog has no colour, which the program's fonts carry; this adds a colour button to it.
class FontColorDialog : public QDialog {
public:
    FontColorDialog(const FontChoice& initial, QWidget* parent)
        : QDialog(parent), m_color(initial.color) {
        setWindowTitle(tx(QStringLiteral("Font")));
        // QFontDialog knows only installed families: given a substituted one ("Arial" drawn as
        // Liberation Sans) it falls back to a default face and drops the style. Show the face
        // actually drawn, and hand back the caller's name while the user keeps it.
        QFont shown = initial.font;
        m_callerFamily = shown.family();
        m_shownFamily = QFontInfo(shown).family();
        shown.setFamily(m_shownFamily);
        // Qt::Widget turns the font dialog into a child laid out inside this one, and NoButtons
        // removes its own Ok and Cancel, so only this dialog's buttons close it.
        m_fonts = new QFontDialog(shown, this);
        m_fonts->setWindowFlags(Qt::Widget);
        m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        m_colorButton = new QPushButton(tx(QStringLiteral("&Color...")), this);
        // The colour picker is a separate modal dialog; an invalid result means the user cancelled
        // it, and the previous colour stays.
        connect(m_colorButton, &QPushButton::clicked, this, [this] {
            const QColor chosen = QColorDialog::getColor(m_color, this);
            if (chosen.isValid())
                setColor(chosen);
        });
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(m_colorButton);
        bottom->addStretch();
        bottom->addWidget(buttons);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_fonts);
        layout->addLayout(bottom);
        // Paints the swatch for the initial colour now that the button exists.
        setColor(m_color);
    }

    // For example, a caller passes family "Arial" and QFontInfo reports "Liberation Sans", so the
    // dialog starts on Liberation Sans. If the user leaves the family alone, the choice hands back
    // "Arial"; if the user picks another family, that name is returned as is.
    FontChoice choice() const {
        QFont font = m_fonts->currentFont();
        if (font.family() == m_shownFamily)
            font.setFamily(m_callerFamily);
        return {font, m_color};
    }

private:
    // An invalid colour, which means the caller gave none, is drawn as a black swatch, but m_color
    // keeps the invalid value, so choice() hands it back unchanged.
    void setColor(const QColor& color) {
        m_color = color;
        QPixmap swatch(16, 16);
        swatch.fill(color.isValid() ? color : QColor(Qt::black));
        m_colorButton->setIcon(QIcon(swatch));
    }

    QFontDialog* m_fonts;
    QPushButton* m_colorButton;
    QColor m_color;
    QString m_callerFamily;
    QString m_shownFamily;
};

}  // namespace

// Maps the Buttons set onto Qt's standard buttons, sets the default and escape buttons, runs the
// box and maps the clicked button back to a Button.
Button QtDialogs::messageBox(MessageKind kind, const QString& text, Buttons buttons) {
    QMessageBox box(iconOf(kind), captionOf(kind), text, QMessageBox::NoButton, activeWindow());
    QMessageBox::StandardButtons standard;
    switch (buttons) {
        case Buttons::Ok:
            standard = QMessageBox::Ok;
            break;
        case Buttons::OkCancel:
            standard = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case Buttons::YesNo:
            standard = QMessageBox::Yes | QMessageBox::No;
            break;
        case Buttons::YesNoCancel:
            standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    box.setStandardButtons(standard);
    // The first button is the default, as in the platform's message dialog.
    box.setDefaultButton((standard & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok);
    // Escape takes the least committing button offered: Cancel when present, else No, else Ok. So
    // Yes|No escapes to No, and a lone Ok escapes to Ok.
    const QMessageBox::StandardButton escape = (standard & QMessageBox::Cancel)
                                                   ? QMessageBox::Cancel
                                               : (standard & QMessageBox::No) ? QMessageBox::No
                                                                              : QMessageBox::Ok;
    box.setEscapeButton(escape);
    // A window of ours that stays on top (the splash while the program starts) would hide the
    // box, and the program would wait for an answer nobody can see: the box stays on top too.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Only visible top-level windows count, so a hidden stays-on-top window leaves the box an
    // ordinary window.
    if (std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* w) {
            return w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        }))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // clickedButton() is null when the box was closed without a button, and the escape button then
    // stands as the answer; any standard button not listed falls back to Ok.
    switch (clicked ? box.standardButton(clicked) : escape) {
        case QMessageBox::Yes:
            return Button::Yes;
        case QMessageBox::No:
            return Button::No;
        case QMessageBox::Cancel:
            return Button::Cancel;
        default:
            return Button::Ok;
    }
}

// The kind is ignored; every beep sounds the same.
void QtDialogs::beep(BeepKind) {
    // Qt offers one system sound for every kind.
    QApplication::beep();
}

// A cancelled input answers an empty string even when text was typed, and ok, when given, says
// which happened; a null ok is allowed.
QString QtDialogs::inputBox(const QString& caption, const QString& prompt,
                            const QString& defaultText, bool* ok) {
    bool accepted = false;
    QString text = QInputDialog::getText(activeWindow(), caption, prompt, QLineEdit::Normal,
                                         defaultText, &accepted);
    if (ok)
        *ok = accepted;
    return accepted ? text : QString();
}

QString QtDialogs::openFileName(const FileRequest& request) {
    return pickFile(request, QFileDialog::AcceptOpen);
}

// Several existing files may be chosen; a cancelled dialog gives an empty list.
QStringList QtDialogs::openFileNames(const FileRequest& request) {
    return pickFiles(request, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
}

// Saving accepts a new name, and whether Qt asks before overwriting follows
// request.confirmOverwrite.
QString QtDialogs::saveFileName(const FileRequest& request) {
    return pickFile(request, QFileDialog::AcceptSave);
}

// An empty string means the user cancelled.
QString QtDialogs::existingFolder(const QString& caption, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(activeWindow(), caption, startFolder);
}

QString QtDialogs::titledFolder(const QString& caption, const QString& title,
                                const QString& startFolder) {
    // Qt's own dialog, since a native one has no place for the title: it takes the place of
    // "Look in:" above the folders.
    QFileDialog dialog(activeWindow(), caption, startFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::LookIn, title);
    // Checks for an accepted dialog with no selection, so constFirst() is never called on an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// On cancel, the caller's initial choice is returned untouched, so FontColorDialog's family
// handling matters only when the user accepts.
FontChoice QtDialogs::font(const FontChoice& initial, bool* ok) {
    FontColorDialog dialog(initial, activeWindow());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? dialog.choice() : initial;
}

// The preview asks for pages through paintRequested whenever it needs them, and each request calls
// job.paint on the preview's printer; a job without paint leaves the pages blank.
bool QtDialogs::printPreview(const PrintJob& job) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, activeWindow());
    preview.setWindowTitle(job.caption);
    // The lambda holds job by reference; preview owns the connection and is destroyed before this
    // function returns.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&job](QPrinter* target) {
                         if (job.paint)
                             job.paint(*target);
                     });
    // The preview accepts itself once it has printed.
    return preview.exec() == QDialog::Accepted;
}

// Lets the user choose a printer and its settings, which are written into the caller's printer;
// page-range selection is offered, and true means the user confirmed printing.
bool QtDialogs::printer(QPrinter& printer) {
    QPrintDialog dialog(&printer, activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace ui
