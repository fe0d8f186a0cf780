#include "sponsor.h"

#include "platform/cipher/cipher.h"
#include "platform/settings/reginifile.h"

namespace net {

namespace {

// The key the built-in list and prefix are enciphered under; a store may name another.
const QString kDefaultKey = QStringLiteral("Tv7kQ2m");
// The maker's sponsor account, part of every address made from a sponsor code.
const QString kSponsorAccount = QStringLiteral("284610");

}  // namespace

QString sponsorKey(const QString& keyPath) {
    QString key;
    try {
        key = settings::RegIniFile(keyPath).readString(QStringLiteral("Internet"),
                                                       QStringLiteral("SponsorKey"), QString());
    } catch (const settings::Error&) {
        // The window is being made; an unreadable store is reported where the program reads
        // its options, and the built-in list still shows.
    }
    return key.isEmpty() ? kDefaultKey : key;
}

int captionPoints(int length) {
    if (length > 80)
        return 12;
    if (length > 50)
        return 14;
    if (length > 30)
        return 16;
    if (length >= 16)
        return 22;
    return 24;
}

QString DecryptAd(const QString& text, const QString& key) {
    if (text.isEmpty())
        return {};
    return cipher::decipherOrEmpty(text, key);
}

std::optional<SponsorRotation::Shown> SponsorRotation::DisplayCJAd(const QStringList& lines,
                                                                   int pick) {
    const qsizetype n = lines.size();
    if (pick < 0 || 2 * qsizetype(pick) + 2 >= n)
        return std::nullopt;
    m_chosen = pick + 1;
    Shown shown;
    shown.caption = DecryptAd(lines[2 * pick], m_key).left(200);
    shown.points = captionPoints(int(shown.caption.size()));
    return shown;
}

QString SponsorRotation::LaunchCJAd(const QStringList& lines) const {
    if (m_chosen == 0 || 2 * qsizetype(m_chosen) >= lines.size())
        return {};
    const QString link = DecryptAd(lines[2 * m_chosen - 1], m_key);
    if (link.contains(QLatin1String("http")))
        return link;
    qsizetype end = link.size();
    while (end > 0 && link[end - 1].unicode() <= u' ') --end;
    if (end == 0)
        return {};
    const QString prefix = DecryptAd(sponsorPrefix(), m_key);
    if (prefix.isEmpty())
        return {};
    return prefix + kSponsorAccount + u'-' + link.left(end);
}

}  // namespace net
