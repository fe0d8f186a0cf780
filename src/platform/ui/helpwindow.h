#pragma once

#include "platform/error/usererror.h"
#include "platform/ui/helpviewer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <stdexcept>

class QListWidget;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace ui {

// A help file that cannot be shown, carrying the text shown to the user.
class HelpFileError : public error::UserError {
public:
    // line: the line of the file at fault, 0 when the fault is not on one line.
    explicit HelpFileError(const QString& text, int line = 0) : UserError(text), m_line(line) {}
    int line() const { return m_line; }

private:
    int m_line;
};

struct HelpTopic {
    QString id;
    QString title;
    QString body;  // HTML
    bool operator==(const HelpTopic&) const = default;
};

// The program's help file, a UTF-8 text that is read and edited as text:
//
//   @# a comment line
//   @topic Welcome Welcome to Belongo
//   <p>The body, in HTML; <a href="topic:Adding">a link to another topic</a>.</p>
//
// A line "@topic <id> <title>" starts a topic, and the lines up to the next one are its body.
// Ids are letters, digits, '-' and '_', unique ignoring letter case; the title is the rest of
// the line. Lines starting with "@#" are comments anywhere; any other line starting with '@',
// and text before the first topic, make the file malformed.
class HelpFile {
public:
    HelpFile() = default;

    // Throws HelpFileError naming the file when it cannot be read or is malformed.
    static HelpFile load(const QString& path);
    // Throws HelpFileError naming the line at fault when the contents are malformed.
    static HelpFile parse(const QByteArray& contents);

    // In file order; never empty for a loaded file.
    const QList<HelpTopic>& topics() const { return m_topics; }
    // The topic with this id, ignoring letter case; nullptr when there is none.
    const HelpTopic* find(const QString& id) const;
    // Every "topic:" link whose target names no topic, as "<from id> -> <target>".
    QStringList brokenLinks() const;

    bool operator==(const HelpFile&) const = default;

private:
    QList<HelpTopic> m_topics;
};

// The targets of the "topic:" links in an HTML body, in order.
QStringList topicLinks(const QString& body);

// The program's help window: a non-modal top-level window with the topic list beside the
// topic's text, and Back and Forward. One window serves every request; each request reads the
// file again, so an edited file shows at once. Web and mail links open through shell().
class HelpWindow final : public QWidget, public HelpViewer {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);
    ~HelpWindow() override;

    // Shows the topic, or the first one when the id is empty or unknown. A file that cannot be
    // read or is malformed is reported in an error box and nothing is shown.
    void showHelp(const QString& helpFile, const QString& topic) override;

    // The id of the topic shown; empty before the first one.
    QString currentTopic() const;

private:
    void showTexts();
    void go(const QString& id, const QString& anchor = {});
    void step(int by);
    void display();
    void followLink(const QUrl& url);

    QListWidget* m_list;
    QTextBrowser* m_browser;
    QPushButton* m_back;
    QPushButton* m_forward;
    QString m_path;
    HelpFile m_help;
    QStringList m_history;  // topic ids
    int m_at = -1;          // the entry of m_history shown
};

}  // namespace ui
