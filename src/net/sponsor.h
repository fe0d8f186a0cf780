#pragma once

// The sponsor panel's rules, without widgets: which entry of the sponsor list a pick shows, at
// which size, and which address a click on it opens. The list is lines of enciphered text in
// pairs: line 2k the caption of entry k, line 2k + 1 its link.

#include <QString>
#include <QStringList>

#include <optional>

namespace net {

// The key text of the sponsor list: section "Internet", value "SponsorKey" of the settings store
// at keyPath, or the key the built-in list is enciphered under when none is stored or the store
// cannot be read.
QString sponsorKey(const QString& keyPath);
// The built-in sponsor list, and the address prefix for sponsor codes, enciphered under the
// default key.
QStringList builtInSponsorList();
QString sponsorPrefix();

// The label's font size in points for a caption of length characters.
int captionPoints(int length);

// The plain text of one enciphered line; an empty text for an empty line and for a line that is
// not hexadecimal text or does not decipher under the key.
QString DecryptAd(const QString& text, const QString& key);

class SponsorRotation {
public:
    explicit SponsorRotation(QString key) : m_key(std::move(key)) {}

    struct Shown {
        QString caption;  // at most 200 characters
        int points = 0;
    };
    // Shows entry pick (0 .. lines/2 - 1) of the list: nothing when it is the last pair or
    // beyond, else its caption, which becomes the chosen entry.
    std::optional<Shown> DisplayCJAd(const QStringList& lines, int pick);
    // The address of the chosen entry's link, or an empty text when no entry of the list was
    // shown. A link with "http" is the address as it stands; another is a sponsor code, made an
    // address on the sponsor's site.
    QString LaunchCJAd(const QStringList& lines) const;

    // The entry shown last, plus one; 0 before any.
    int chosen() const { return m_chosen; }

private:
    QString m_key;
    int m_chosen = 0;
};

}  // namespace net
