/*
 * Sends each user command's failure to one error box. guarded() sorts what a command throws into
 * quiet aborts, user texts and unexpected errors. tx() passes texts through an installable
 * translator. WaitCursor sets the busy cursor only when a GUI application exists.
 */
#include "guard.h"

#include "platform/error/usererror.h"
#include "platform/ui/dialogs.h"

#include <QCursor>
#include <QGuiApplication>

#include <exception>

namespace ui {

namespace {

// A function-local static, so the translator exists on first use whatever order static objects are
// initialised in.
std::function<QString(const QString&)>& translator() {
    static std::function<QString(const QString&)> t;
    return t;
}

void reportUnexpected(const QString& detail) {
    QString text =
        tx(QStringLiteral("An unexpected error occurred.  The item being edited is kept."));
    if (!detail.isEmpty())
        text += QStringLiteral("\n\n") + detail;
    showError(text);
}

}  // namespace

void showError(const QString& text) {
    dialogs().messageBox(MessageKind::Error, text, Buttons::Ok);
}

void setTextTranslator(std::function<QString(const QString&)> t) {
    translator() = std::move(t);
}

QString tx(const QString& text) {
    return translator() ? translator()(text) : text;
}

bool guarded(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const error::Abort&) {
    } catch (const error::UserError& e) {
        showError(e.text());
    } catch (const std::exception& e) {
        reportUnexpected(QString::fromUtf8(e.what()));
    } catch (...) {
        // Nothing may leave a handler into Qt's event loop: it would end the program.
        reportUnexpected(QString());
    }
    return false;
}

WaitCursor::WaitCursor()
    : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (m_on)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void WaitCursor::release() {
    if (m_on)
        QGuiApplication::restoreOverrideCursor();
    m_on = false;
}

}  // namespace ui
