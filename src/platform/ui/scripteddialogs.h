#pragma once

#include "platform/ui/dialogs.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <source_location>

namespace ui {

// Dialogs for tests. Answers from a queue of expected dialogs and records every dialog and beep,
// in order. Installs itself for its lifetime.
//
// A dialog other than the next expected one (none queued, another kind, another text) fails
// the running test, pointing at the line that made this object, and is answered as if the user
// cancelled it. Expected dialogs still queued when the object goes fail the test the same way.
class ScriptedDialogs final : public Dialogs {
public:
    enum class Type {
        Message,
        Beep,
        Input,
        OpenFile,
        SaveFile,
        Folder,
        Font,
        PrintPreview,
        Printer
    };
    struct Event {
        Type type = Type::Message;
        MessageKind kind = MessageKind::Plain;  // messages
        Buttons buttons = Buttons::Ok;          // messages
        BeepKind beep = BeepKind::Warning;      // beeps
        QString text{};                         // the message, or the dialog's caption
        QString detail{};                       // the input prompt, the start folder
        QString title{};                        // a folder dialog's title
    };

    explicit ScriptedDialogs(std::source_location where = std::source_location::current());
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next dialog and its answer. Dialogs other than message boxes match by caption.
    void expectMessage(MessageKind kind, const QString& text, Button answer = Button::Ok);
    void expectInput(const QString& caption, std::optional<QString> typed);  // nullopt: Cancel
    void expectOpenFile(const QString& caption, const QString& path);        // empty: Cancel
    void expectOpenFiles(const QString& caption, const QStringList& paths);  // none: Cancel
    void expectSaveFile(const QString& caption, const QString& path);        // empty: Cancel
    void expectFolder(const QString& caption, const QString& folder);        // empty: Cancel
    void expectFont(std::optional<FontChoice> chosen);                       // nullopt: Cancel
    // A print preview by caption; printed to a PDF file at pdfPath, as a printer would receive
    // the pages. Empty: closed without printing.
    void expectPrintPreview(const QString& caption, const QString& pdfPath);
    // The printer dialog; `setUp` plays the user's choices on the printer. Empty: Cancel.
    void expectPrinter(std::function<void(QPrinter&)> setUp);
    // The next dialog, matched as above (a message by kind and text, the font and printer
    // dialogs by type alone, others by caption), does not answer: it raises
    // std::runtime_error(what), a fault that no handler foresees.
    void expectFault(Type type, const QString& text, const QString& what,
                     MessageKind kind = MessageKind::Plain);

    const QList<Event>& events() const { return m_events; }
    // The events as lines: "beep Warning", "Error [Ok]: text", "input: caption", "open: caption",
    // "save: caption", "folder: caption", "font", "preview: caption", "printer".
    QStringList transcript() const;
    // The expected dialogs that have not appeared, as lines of the same form.
    QStringList pending() const;
    // Every failure reported so far.
    QStringList failures() const { return m_failures; }
    // Replaces the reaction to a failure (by default: fail the running test).
    void setFailureHandler(std::function<void(const QString&)> handler);

    Button messageBox(MessageKind kind, const QString& text, Buttons buttons) override;
    void beep(BeepKind kind) override;
    QString inputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                     bool* ok) override;
    QString openFileName(const FileRequest& request) override;
    QStringList openFileNames(const FileRequest& request) override;
    QString saveFileName(const FileRequest& request) override;
    QString existingFolder(const QString& caption, const QString& startFolder) override;
    QString titledFolder(const QString& caption, const QString& title,
                         const QString& startFolder) override;
    FontChoice font(const FontChoice& initial, bool* ok) override;
    bool printPreview(const PrintJob& job) override;
    bool printer(QPrinter& printer) override;

private:
    struct Expectation {
        Type type;
        MessageKind kind = MessageKind::Plain;
        QString text{};
        Button button = Button::Ok;
        std::optional<QString> answer{};
        QStringList answers{};  // the files of an open dialog that takes several
        std::optional<FontChoice> font{};
        std::function<void(QPrinter&)> printer{};
        std::optional<QString> fault{};
    };

    // Records the event and returns the expectation it meets, or nothing after a failure.
    std::optional<Expectation> meet(const Event& event);
    void fail(const QString& message);

    QList<Event> m_events;
    QList<Expectation> m_queue;
    QStringList m_failures;
    std::function<void(const QString&)> m_failureHandler;
    Dialogs* m_previous;
};

}  // namespace ui
