/*
 * Drives the main window's sponsor area from a timer. SponsorPanel finds the window's banner,
 * panel, labels, memo and timer by object name and keeps the enciphered sponsor list as the memo's
 * text. Each tick either shows the banner or, once the item table holds enough records, shows the
 * panel with a caption picked through SponsorRotation. Clicks on the captions open the chosen
 * sponsor's address; clicks on the banner or web label open the home page.
 */
#include "sponsorpanel.h"

#include "belongo/version.h"

#include "core/Utility.h"
#include "net/links.h"
#include "platform/table/table.h"
#include "platform/ui/clicklabel.h"
#include "platform/ui/guard.h"
#include "platform/ui/shell.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

namespace net {

namespace {

template <class T>
T* widget(QWidget* window, const char* name) {
    // Searches by object name anywhere below the window; a missing widget throws std::logic_error,
    // so construction fails instead of keeping a null pointer.
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::logic_error(std::string("the main window has no ") + name);
    return found;
}

QFont sponsorFont(int pixels) {
    QFont font;
    font.setFamilies({QStringLiteral("Times New Roman")});
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

void setTextColor(QWidget* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

}  // namespace

// The window is the QObject parent, so the panel is deleted with it; the rotation's key is read
// from the settings store once, here.
SponsorPanel::SponsorPanel(QWidget* window, table::Table* items, Pick pick)
    : QObject(window),
      m_items(items),
      m_pick(std::move(pick)),
      m_rotation(sponsorKey(core::RegKeyPath())),
      m_banner(widget<ui::ClickLabel>(window, "adImageMain")),
      m_panel(widget<QWidget>(window, "pnlCJAd")),
      m_caption(widget<ui::ClickLabel>(window, "lblAd1")),
      m_support(widget<ui::ClickLabel>(window, "lblAd2")),
      m_web(widget<ui::ClickLabel>(window, "lblWeb")),
      m_memo(widget<QTextEdit>(window, "memoAd")) {
    setObjectName(QStringLiteral("sponsorPanel"));

    m_caption->setGeometry(9, 1, 574, 43);
    m_caption->setFont(sponsorFont(25));
    m_caption->setText(QStringLiteral("Thanks for using Belongo"));
    m_support->setGeometry(1, 43, 591, 20);
    m_support->setFont(sponsorFont(16));
    m_support->setText(QStringLiteral("Personal inventory software from ") +
                       QLatin1String(belongo::kWebAddress));
    for (ui::ClickLabel* label : {m_caption, m_support}) {
        label->setAlignment(Qt::AlignCenter);
        setTextColor(label, QColor(0, 0, 128));
        label->setToolTip(QStringLiteral("Click to download"));
        label->setCursor(Qt::PointingHandCursor);
        // Both caption labels open the chosen sponsor's link.
        connect(label, &ui::ClickLabel::clicked, this, &SponsorPanel::lblAd1Click);
    }
    m_web->setMouseTracking(true);
    connect(m_web, &ui::ClickLabel::mouseMoved, this, &SponsorPanel::lblWebMouseMove);
    // The web label and the banner both open the home page.
    for (ui::ClickLabel* link : {m_web, m_banner})
        connect(link, &ui::ClickLabel::clicked, this, &SponsorPanel::lblWebClick);

    // The memo is the list's only store; lines() reads it back on every use.
    m_memo->setPlainText(builtInSponsorList().join(u'\n'));
    // Each timeout runs ShowImages through guarded, so an exception does not leave the timer's
    // slot.
    connect(widget<QTimer>(window, "adTimer"), &QTimer::timeout, this,
            [this] { ui::guarded([this] { ShowImages(); }); });
}

void SponsorPanel::setSponsorList(const QStringList& lines, const QString& key) {
    m_memo->setPlainText(lines.join(u'\n'));
    // A fresh rotation resets the chosen entry to 0, so a click before the next caption is shown
    // opens nothing.
    m_rotation = SponsorRotation(key);
}

QStringList SponsorPanel::lines() const {
    const QString text = m_memo->toPlainText();
    // Splits on the same '\n' used to join; an empty memo gives no lines instead of one empty
    // line.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void SponsorPanel::ShowImages() {
    // The tile is the parent of the strip here, so it is behind it already.
    const int records = m_items && m_items->active() ? m_items->recordCount() : 0;
    // The first tick always shows the banner; from the second on, 16 or more records switch to the
    // panel with a new caption each tick.
    if (!m_firstTick && records > 15) {
        m_panel->show();
        m_banner->hide();
        DisplayCJAd();
    } else {
        m_banner->show();
        m_panel->hide();
        m_firstTick = false;
    }
}

void SponsorPanel::DisplayCJAd() {
    const QStringList list = lines();
    // Seven lines make 3 pairs, so m_pick(3) draws 0 to 2; fewer than two lines show nothing.
    const int pairs = int(list.size() / 2);
    if (pairs < 1)
        return;
    const auto shown = m_rotation.DisplayCJAd(list, m_pick(pairs));
    // When the rotation shows nothing, the labels keep their previous text.
    if (!shown)
        return;
    QFont font = m_caption->font();
    // The point size from captionPoints replaces the pixel size the constructor set.
    font.setPointSize(shown->points);
    m_caption->setFont(font);
    m_caption->setText(shown->caption);
    m_support->setText(QStringLiteral("Help keep Belongo free - Click here to support Belongo"));
}

void SponsorPanel::LaunchCJAd() {
    const QUrl address(m_rotation.LaunchCJAd(lines()), QUrl::TolerantMode);
    // An empty or non-web address is ignored, so a click when no caption was shown does nothing.
    if (!isOpenableLink(address))
        return;
    ui::shell().openUrl(address);  // a sponsor page that does not open is not reported
    QCoreApplication::processEvents();
}

void SponsorPanel::lblAd1Click() {
    ui::guarded([this] { LaunchCJAd(); });
}

void SponsorPanel::lblWebClick() {
    ui::guarded([] { openHomePage(); });
}

void SponsorPanel::lblWebMouseMove() {
    // Checked first so that repeated mouse moves do not reset the palette each time.
    if (m_web->palette().color(QPalette::WindowText) != QColor(Qt::blue))
        setTextColor(m_web, Qt::blue);
}

}  // namespace net
