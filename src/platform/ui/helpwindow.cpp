/*
 * Parses a help file made of "@topic id title" blocks and shows its topics in a window with a
 * topic list, an HTML browser and back/forward history. HelpFile::load reads the bytes and puts
 * the file's name into any parse failure. HelpWindow::showHelp reloads the file on each request.
 * go() records topics in m_history, and display() renders the entry at m_at and syncs the list and
 * buttons. Links go through followLink, not the browser.
 */
#include "helpwindow.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString topicDirective = QStringLiteral("@topic");
const QString commentDirective = QStringLiteral("@#");

// Runs after parse has already cut the id at whitespace, so this mainly rejects other punctuation;
// "intro-2" passes, "a.b" fails.
bool isValidId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(id).hasMatch();
}

void errorBox(const QString& text) {
    dialogs().beep(BeepKind::Warning);
    dialogs().messageBox(MessageKind::Error, text, Buttons::Ok);
}

// Headings in the navy of the main window's page titles.
const char* const topicStyle =
    "h1 { color: #000080; font-family: 'Liberation Serif', 'Times New Roman', serif;"
    "     font-size: x-large; font-style: italic; }"
    "h3 { color: #000080; margin-top: 14px; }"
    "td, th { padding: 3px; }";

}  // namespace

// Open and read failures are thrown as they are. A parse failure is thrown again with the native
// path in front, keeping the line number that parse gave.
HelpFile HelpFile::load(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw HelpFileError(
            QCoreApplication::translate("help", "The help file %1 could not be opened.")
                .arg(shown));
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw HelpFileError(
            QCoreApplication::translate("help", "The help file %1 could not be read.").arg(shown));
    try {
        return parse(contents);
    } catch (const HelpFileError& e) {
        throw HelpFileError(
            QCoreApplication::translate("help", "The help file %1 is not a valid help file (%2).")
                .arg(shown, e.text()),
            e.line());
    }
}

// A "@#" line is skipped, "@topic" starts a topic, and any other line is body of the last topic;
// blank lines before the first topic are allowed, text there is not.
HelpFile HelpFile::parse(const QByteArray& contents) {
    QByteArrayView rest(contents);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);

    HelpFile help;
    int lineNumber = 0;
    // The lineNumber == 0 test makes empty input run once and then fail with "it holds no topics".
    // A final newline leaves rest empty and ends the loop, so no extra empty line is added.
    while (!rest.isEmpty() || lineNumber == 0) {
        ++lineNumber;
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView raw = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (raw.endsWith('\r'))
            raw.chop(1);

        // A fresh decoder for each line ties a decoding error to that line's number and carries no
        // state into the next line.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString line = decoder(raw);
        if (decoder.hasError())
            throw HelpFileError(
                QCoreApplication::translate("help", "line %1: not UTF-8 text").arg(lineNumber),
                lineNumber);
        // fail always throws, so the code after each call to it runs only for valid lines.
        auto fail = [lineNumber](const QString& what) {
            throw HelpFileError(QCoreApplication::translate("help", "line %1: %2")
                                    .arg(QString::number(lineNumber), what),
                                lineNumber);
        };

        // Checked before the general "@" case, so comments are not reported as unknown directives.
        if (line.startsWith(commentDirective))
            continue;
        if (line.startsWith(QLatin1Char('@'))) {
            static const QRegularExpression space(QStringLiteral("\\s"));
            // The word ends at the first whitespace, so "@topics x" yields "@topics" and fails
            // rather than matching as a prefix.
            const qsizetype wordEnd = line.indexOf(space);
            const QString word = wordEnd < 0 ? line : line.left(wordEnd);
            if (word != topicDirective)
                fail(QCoreApplication::translate("help", "\"%1\" is not a known directive")
                         .arg(word));
            // For "@topic  intro  Getting started", args is "intro  Getting started", giving id
            // "intro" and title "Getting started".
            const QString args = line.mid(topicDirective.size()).trimmed();
            const qsizetype idEnd = args.indexOf(space);
            const QString id = idEnd < 0 ? args : args.left(idEnd);
            const QString title = idEnd < 0 ? QString() : args.mid(idEnd).trimmed();
            if (id.isEmpty() || title.isEmpty())
                fail(QCoreApplication::translate("help", "a topic needs an id and a title"));
            if (!isValidId(id))
                fail(QCoreApplication::translate(
                         "help",
                         "the topic id \"%1\" may hold only letters, digits, "
                         "'-' and '_'")
                         .arg(id));
            // find() ignores case, so "Intro" after "intro" counts as used twice.
            if (help.find(id))
                fail(QCoreApplication::translate("help", "the topic id \"%1\" is used twice")
                         .arg(id));
            help.m_topics.append({id, title, {}});
            continue;
        }
        if (help.m_topics.isEmpty()) {
            if (!line.trimmed().isEmpty())
                fail(QCoreApplication::translate("help", "text before the first topic"));
            continue;
        }
        // Body lines keep their HTML as written, with the newline restored; each body is trimmed
        // once all lines are read.
        QString& body = help.m_topics.last().body;
        body += line;
        body += QLatin1Char('\n');
    }
    if (help.m_topics.isEmpty())
        throw HelpFileError(QCoreApplication::translate("help", "it holds no topics"));
    for (HelpTopic& topic : help.m_topics) topic.body = topic.body.trimmed();
    return help;
}

const HelpTopic* HelpFile::find(const QString& id) const {
    for (const HelpTopic& topic : m_topics)
        if (topic.id.compare(id, Qt::CaseInsensitive) == 0)
            return &topic;
    return nullptr;
}

// Each entry reads "source -> target" for a link whose target no topic has, for example "intro ->
// setup".
QStringList HelpFile::brokenLinks() const {
    QStringList broken;
    for (const HelpTopic& topic : m_topics)
        for (const QString& target : topicLinks(topic.body))
            if (!find(target))
                broken.append(topic.id + QStringLiteral(" -> ") + target);
    return broken;
}

// Takes the id after "topic:" in an href with either quote, up to a quote or "#", so
// href="topic:setup#step2" gives "setup".
QStringList topicLinks(const QString& body) {
    static const QRegularExpression link(QStringLiteral("href\\s*=\\s*[\"']topic:([^\"'#]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList targets;
    for (const QRegularExpressionMatch& match : link.globalMatch(body))
        targets.append(match.captured(1).trimmed());
    return targets;
}

// The widgets start without parents; the layouts and the splitter reparent them to this window.
HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_list(new QListWidget),
      m_browser(new QTextBrowser),
      m_back(new QPushButton),
      m_forward(new QPushButton) {
    showTexts();
    m_list->setObjectName(QStringLiteral("topics"));
    m_browser->setObjectName(QStringLiteral("text"));
    m_back->setObjectName(QStringLiteral("back"));
    m_forward->setObjectName(QStringLiteral("forward"));

    // Links are ours to follow: topics here, web and mail addresses in the desktop's programs.
    m_browser->setOpenLinks(false);
    m_browser->document()->setDefaultStyleSheet(QString::fromLatin1(topicStyle));
    m_browser->document()->setDocumentMargin(12);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addStretch();

    auto* splitter = new QSplitter;
    splitter->addWidget(m_list);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 560});
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    resize(800, 560);

    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_forward, &QPushButton::clicked, this, [this] { step(+1); });
    connect(new QShortcut(QKeySequence::Back, this), &QShortcut::activated, this,
            [this] { step(-1); });
    connect(new QShortcut(QKeySequence::Forward, this), &QShortcut::activated, this,
            [this] { step(+1); });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    // The list is filled in topic order, so a row is a topic index; rows out of range, such as -1,
    // are ignored.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < m_help.topics().size())
            go(m_help.topics().at(row).id);
    });
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
}

// Set again for each request: the window is made before the program's language is known.
void HelpWindow::showTexts() {
    setWindowTitle(tx(QStringLiteral("Belongo Help")));
    m_back->setText(tx(QStringLiteral("&Back")));
    m_forward->setText(tx(QStringLiteral("&Forward")));
}

// Puts the default back if this window is installed, so helpViewer() never returns a destroyed
// window.
HelpWindow::~HelpWindow() {
    if (&helpViewer() == this)
        setHelpViewer(nullptr);
}

// A load failure shows the error box and leaves the window as it was. History and list are rebuilt
// only when the path or the parsed contents differ.
void HelpWindow::showHelp(const QString& helpFile, const QString& topic) {
    HelpFile help;
    try {
        help = HelpFile::load(helpFile);
    } catch (const HelpFileError& e) {
        errorBox(e.text());
        return;
    }
    if (helpFile != m_path || help != m_help) {
        m_path = helpFile;
        m_help = std::move(help);
        m_history.clear();
        m_at = -1;
        // Keeps clear() and addItem from emitting currentRowChanged and navigating during the
        // rebuild.
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        for (const HelpTopic& t : m_help.topics()) m_list->addItem(t.title);
    }
    showTexts();
    go(topic);
    show();
    raise();
    activateWindow();
}

QString HelpWindow::currentTopic() const {
    return m_at < 0 ? QString() : m_history.at(m_at);
}

// An unknown or empty id falls back to the first topic. A new topic drops the history past m_at
// and is appended: [a,b,c] at 0 going to d becomes [a,d] at 1.
void HelpWindow::go(const QString& id, const QString& anchor) {
    const HelpTopic* topic = m_help.find(id);
    if (!topic)
        topic = &m_help.topics().first();
    if (currentTopic() != topic->id) {
        m_history.resize(m_at + 1);
        m_history.append(topic->id);
        ++m_at;
    }
    display();
    if (!anchor.isEmpty())
        m_browser->scrollToAnchor(anchor);
}

// Moves within the history without changing it; Back at the first entry does nothing.
void HelpWindow::step(int by) {
    const int to = m_at + by;
    if (to < 0 || to >= m_history.size())
        return;
    m_at = to;
    display();
}

// The title is escaped, but the body is inserted as HTML. The list row comes from the topic's
// offset in the topic array and is set with signals blocked, so go() is not called again.
void HelpWindow::display() {
    const HelpTopic* topic = m_help.find(m_history.at(m_at));
    m_browser->setHtml(QStringLiteral("<h1>") + topic->title.toHtmlEscaped() +
                       QStringLiteral("</h1>\n") + topic->body);
    {
        const QSignalBlocker quiet(m_list);
        m_list->setCurrentRow(int(topic - m_help.topics().constData()));
    }
    m_back->setEnabled(m_at > 0);
    m_forward->setEnabled(m_at + 1 < m_history.size());
}

// Only topic, http(s) and mailto links and bare "#anchor" links are acted on. A topic link's path
// is the id and its fragment is the anchor.
void HelpWindow::followLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("topic")) {
        go(url.path(), url.fragment());
    } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
               scheme == QLatin1String("mailto")) {
        if (!shell().openUrl(url))
            errorBox(QStringLiteral("%1 could not be opened.").arg(url.toDisplayString()));
    } else if (scheme.isEmpty() && url.path().isEmpty() && url.hasFragment()) {
        m_browser->scrollToAnchor(url.fragment());
    }
}

}  // namespace ui
