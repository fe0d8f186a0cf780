/*
 * Stands in for the program's dialogs in tests. The test queues the dialogs it expects, in order,
 * with the answer each should give, and meet() matches every dialog the code opens against the
 * head of that queue. Each call is recorded as an event for transcript(); a mismatch or an
 * unexpected dialog is reported through the failure handler and answered as if the user cancelled.
 * An expectation that carries a fault throws instead of answering. The object installs itself with
 * setDialogs when constructed and restores the previous dialogs when destroyed, reporting any
 * expectations left unmet.
 */
#include "scripteddialogs.h"

#include <QPrinter>
#include <QTest>

#include <stdexcept>

namespace ui {

namespace {

QString kindName(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return QStringLiteral("Error");
        case MessageKind::Warning:
            return QStringLiteral("Warning");
        case MessageKind::Information:
            return QStringLiteral("Information");
        case MessageKind::Confirmation:
            return QStringLiteral("Confirmation");
        case MessageKind::Plain:
            break;
    }
    return QStringLiteral("Plain");
}

QString buttonsName(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return QStringLiteral("Ok");
        case Buttons::OkCancel:
            return QStringLiteral("Ok|Cancel");
        case Buttons::YesNo:
            return QStringLiteral("Yes|No");
        case Buttons::YesNoCancel:
            break;
    }
    return QStringLiteral("Yes|No|Cancel");
}

QString buttonName(Button button) {
    switch (button) {
        case Button::Ok:
            return QStringLiteral("Ok");
        case Button::Cancel:
            return QStringLiteral("Cancel");
        case Button::Yes:
            return QStringLiteral("Yes");
        case Button::No:
            break;
    }
    return QStringLiteral("No");
}

// Whether a button set contains the button; Yes|No|Cancel, handled after the switch, contains
// everything but Ok.
bool offers(Buttons buttons, Button button) {
    switch (buttons) {
        case Buttons::Ok:
            return button == Button::Ok;
        case Buttons::OkCancel:
            return button == Button::Ok || button == Button::Cancel;
        case Buttons::YesNo:
            return button == Button::Yes || button == Button::No;
        case Buttons::YesNoCancel:
            break;
    }
    return button != Button::Ok;
}

// What closing the box answers.
Button cancelOf(Buttons buttons) {
    // Example: Ok|Cancel closes to Cancel, Yes|No closes to No, and a lone Ok closes to Ok, the
    // same order as the escape button in QtDialogs.
    if (offers(buttons, Button::Cancel))
        return Button::Cancel;
    if (offers(buttons, Button::No))
        return Button::No;
    return Button::Ok;
}

// The text of the kinds other than messages, shared by transcript() and pending(). Font and
// printer dialogs carry no caption, so their line is only the kind.
QString line(ScriptedDialogs::Type type, const QString& text) {
    using Type = ScriptedDialogs::Type;
    switch (type) {
        case Type::Input:
            return QStringLiteral("input: ") + text;
        case Type::OpenFile:
            return QStringLiteral("open: ") + text;
        case Type::SaveFile:
            return QStringLiteral("save: ") + text;
        case Type::Folder:
            return QStringLiteral("folder: ") + text;
        case Type::Font:
            return QStringLiteral("font");
        case Type::PrintPreview:
            return QStringLiteral("preview: ") + text;
        case Type::Printer:
            return QStringLiteral("printer");
        case Type::Message:
        case Type::Beep:
            break;
    }
    return text;
}

// Example: a Warning with Yes|No and text "Save changes?" is described as "Warning [Yes|No]: Save
// changes?".
QString describe(const ScriptedDialogs::Event& event) {
    switch (event.type) {
        case ScriptedDialogs::Type::Message:
            return QStringLiteral("%1 [%2]: %3")
                .arg(kindName(event.kind), buttonsName(event.buttons), event.text);
        case ScriptedDialogs::Type::Beep:
            // Any beep other than Warning is described as Error.
            return QStringLiteral("beep ") + (event.beep == BeepKind::Warning
                                                  ? QStringLiteral("Warning")
                                                  : QStringLiteral("Error"));
        default:
            return line(event.type, event.text);
    }
}

}  // namespace

// The default handler fails the running QtTest function at the source location passed in, so the
// report points at the test and not at this file; outside a test function it logs with qCritical.
ScriptedDialogs::ScriptedDialogs(std::source_location where)
    : m_failureHandler([where](const QString& message) {
          if (QTest::currentTestFunction())
              QTest::qFail(message.toUtf8().constData(), where.file_name(), int(where.line()));
          else
              qCritical("%s", qUtf8Printable(message));
      }),
      m_previous(setDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
    setDialogs(m_previous);
    // All unmet expectations go into one failure, joined by " / ".
    if (!m_queue.isEmpty())
        fail(QStringLiteral("Expected dialogs did not appear: ") +
             pending().join(QStringLiteral(" / ")));
}

void ScriptedDialogs::expectMessage(MessageKind kind, const QString& text, Button answer) {
    m_queue.append({.type = Type::Message, .kind = kind, .text = text, .button = answer});
}

void ScriptedDialogs::expectInput(const QString& caption, std::optional<QString> typed) {
    // An empty optional makes the input box answer as cancelled.
    m_queue.append({.type = Type::Input, .text = caption, .answer = std::move(typed)});
}

void ScriptedDialogs::expectOpenFile(const QString& caption, const QString& path) {
    m_queue.append({.type = Type::OpenFile, .text = caption, .answer = path});
}

void ScriptedDialogs::expectOpenFiles(const QString& caption, const QStringList& paths) {
    // Uses the same OpenFile type as expectOpenFile, so either expectation meets either call. The
    // list goes in answers and leaves answer empty, so openFileName answers such an expectation
    // with an empty string.
    m_queue.append({.type = Type::OpenFile, .text = caption, .answers = paths});
}

void ScriptedDialogs::expectSaveFile(const QString& caption, const QString& path) {
    m_queue.append({.type = Type::SaveFile, .text = caption, .answer = path});
}

void ScriptedDialogs::expectFolder(const QString& caption, const QString& folder) {
    m_queue.append({.type = Type::Folder, .text = caption, .answer = folder});
}

void ScriptedDialogs::expectFont(std::optional<FontChoice> chosen) {
    m_queue.append({.type = Type::Font, .font = std::move(chosen)});
}

void ScriptedDialogs::expectPrintPreview(const QString& caption, const QString& pdfPath) {
    m_queue.append({.type = Type::PrintPreview, .text = caption, .answer = pdfPath});
}

void ScriptedDialogs::expectPrinter(std::function<void(QPrinter&)> setUp) {
    m_queue.append({.type = Type::Printer, .printer = std::move(setUp)});
}

// Queues a dialog of any type that throws std::runtime_error carrying what when it is met, so a
// test can check how the code handles a failing dialog; kind is compared only for messages.
void ScriptedDialogs::expectFault(Type type, const QString& text, const QString& what,
                                  MessageKind kind) {
    m_queue.append({.type = type, .kind = kind, .text = text, .fault = what});
}

QStringList ScriptedDialogs::transcript() const {
    QStringList lines;
    for (const Event& event : m_events) lines.append(describe(event));
    return lines;
}

// Messages show kind and text but not buttons, unlike transcript().
QStringList ScriptedDialogs::pending() const {
    QStringList lines;
    for (const Expectation& e : m_queue)
        lines.append(e.type == Type::Message ? kindName(e.kind) + QStringLiteral(": ") + e.text
                                             : line(e.type, e.text));
    return lines;
}

void ScriptedDialogs::setFailureHandler(std::function<void(const QString&)> handler) {
    m_failureHandler = std::move(handler);
}

// The message is recorded in m_failures before the handler runs, and it is recorded even when no
// handler is set.
void ScriptedDialogs::fail(const QString& message) {
    m_failures.append(message);
    if (m_failureHandler)
        m_failureHandler(message);
}

// Every dialog call lands here, and the event is recorded before matching, so the transcript also
// shows unexpected dialogs. Matching compares the type and the caption text, plus the kind for
// messages; prompt, folder, title and buttons are not compared. On a mismatch the expectation
// stays queued, so one wrong dialog can make later ones fail as well. A met expectation leaves the
// queue before its fault is thrown.
std::optional<ScriptedDialogs::Expectation> ScriptedDialogs::meet(const Event& event) {
    m_events.append(event);
    if (m_queue.isEmpty()) {
        fail(QStringLiteral("Unexpected dialog: ") + describe(event));
        return std::nullopt;
    }
    const Expectation& next = m_queue.first();
    const bool matches = next.type == event.type && next.text == event.text &&
                         (event.type != Type::Message || next.kind == event.kind);
    if (!matches) {
        fail(QStringLiteral("Expected %1, got %2").arg(pending().first(), describe(event)));
        return std::nullopt;
    }
    Expectation met = m_queue.takeFirst();
    if (met.fault)
        throw std::runtime_error(met.fault->toStdString());
    return met;
}

Button ScriptedDialogs::messageBox(MessageKind kind, const QString& text, Buttons buttons) {
    const auto expected =
        meet({.type = Type::Message, .kind = kind, .buttons = buttons, .text = text});
    // With no matching expectation, the box answers as if the user closed it.
    if (!expected)
        return cancelOf(buttons);
    // An expectation whose answer is not a button of this box is reported, and the box answers as
    // if closed.
    if (!offers(buttons, expected->button)) {
        fail(QStringLiteral("The answer %1 is not a button of %2")
                 .arg(buttonName(expected->button), describe(m_events.last())));
        return cancelOf(buttons);
    }
    return expected->button;
}

void ScriptedDialogs::beep(BeepKind kind) {
    m_events.append({.type = Type::Beep, .beep = kind});
}

QString ScriptedDialogs::inputBox(const QString& caption, const QString& prompt,
                                  const QString& defaultText, bool* ok) {
    Q_UNUSED(defaultText);
    const auto expected = meet({.type = Type::Input, .text = caption, .detail = prompt});
    // A mismatch and an expectation with no typed text both count as cancelled.
    const bool typed = expected && expected->answer;
    if (ok)
        *ok = typed;
    return typed ? *expected->answer : QString();
}

QString ScriptedDialogs::openFileName(const FileRequest& request) {
    const auto expected =
        meet({.type = Type::OpenFile, .text = request.caption, .detail = request.folder});
    return expected ? expected->answer.value_or(QString()) : QString();
}

QStringList ScriptedDialogs::openFileNames(const FileRequest& request) {
    const auto expected =
        meet({.type = Type::OpenFile, .text = request.caption, .detail = request.folder});
    if (!expected)
        return {};
    // A single-path expectation answers a one-item list, or no items when the path is empty.
    if (expected->answer)
        return expected->answer->isEmpty() ? QStringList() : QStringList{*expected->answer};
    return expected->answers;
}

QString ScriptedDialogs::saveFileName(const FileRequest& request) {
    const auto expected =
        meet({.type = Type::SaveFile, .text = request.caption, .detail = request.folder});
    return expected ? expected->answer.value_or(QString()) : QString();
}

QString ScriptedDialogs::existingFolder(const QString& caption, const QString& startFolder) {
    const auto expected = meet({.type = Type::Folder, .text = caption, .detail = startFolder});
    return expected ? expected->answer.value_or(QString()) : QString();
}

QString ScriptedDialogs::titledFolder(const QString& caption, const QString& title,
                                      const QString& startFolder) {
    const auto expected =
        meet({.type = Type::Folder, .text = caption, .detail = startFolder, .title = title});
    return expected ? expected->answer.value_or(QString()) : QString();
}

FontChoice ScriptedDialogs::font(const FontChoice& initial, bool* ok) {
    // Font dialogs carry no caption, so any font expectation meets this call.
    const auto expected = meet({.type = Type::Font});
    const bool chosen = expected && expected->font;
    if (ok)
        *ok = chosen;
    return chosen ? *expected->font : initial;
}

bool ScriptedDialogs::printPreview(const PrintJob& job) {
    const auto expected = meet({.type = Type::PrintPreview, .text = job.caption});
    const QString path = expected ? expected->answer.value_or(QString()) : QString();
    // An empty path, a mismatch and a job without paint all answer as if the preview was
    // cancelled. Otherwise the job is painted into a PDF at that path, so the test can inspect the
    // output, and true reports it as printed.
    if (path.isEmpty() || !job.paint)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    job.paint(printer);
    return true;
}

bool ScriptedDialogs::printer(QPrinter& printer) {
    const auto expected = meet({.type = Type::Printer});
    // The expectation's set-up function may configure the printer as a user's choice would; an
    // expectation without one answers as cancelled.
    if (!expected || !expected->printer)
        return false;
    expected->printer(printer);
    return true;
}

}  // namespace ui
