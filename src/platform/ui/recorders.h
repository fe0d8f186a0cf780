#pragma once

#include "platform/ui/helpviewer.h"
#include "platform/ui/shell.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace ui {

// A shell for tests: records every address handed to it and reports the result it was given.
// Installs itself for its lifetime.
class RecordingShell final : public Shell {
public:
    RecordingShell() : m_previous(setShell(this)) {}
    ~RecordingShell() override { setShell(m_previous); }
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    bool openUrl(const QUrl& url) override {
        m_urls.append(url);
        return m_opens;
    }
    QList<QUrl> urls() const { return m_urls; }
    // Whether openUrl() reports success; it does unless told otherwise.
    void setOpens(bool opens) { m_opens = opens; }

private:
    QList<QUrl> m_urls;
    bool m_opens = true;
    Shell* m_previous;
};

// A help viewer for tests: records every request. Installs itself for its lifetime.
class RecordingHelpViewer final : public HelpViewer {
public:
    struct Request {
        QString helpFile;
        QString topic;
        bool operator==(const Request&) const = default;
    };

    RecordingHelpViewer() : m_previous(setHelpViewer(this)) {}
    ~RecordingHelpViewer() override { setHelpViewer(m_previous); }
    RecordingHelpViewer(const RecordingHelpViewer&) = delete;
    RecordingHelpViewer& operator=(const RecordingHelpViewer&) = delete;

    void showHelp(const QString& helpFile, const QString& topic) override {
        m_requests.append({helpFile, topic});
    }
    QList<Request> requests() const { return m_requests; }

private:
    QList<Request> m_requests;
    HelpViewer* m_previous;
};

}  // namespace ui
