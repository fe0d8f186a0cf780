// The sponsor panel: the banner and the sponsor lines taking turns by the size of the inventory,
// the entry a scripted pick shows and at which size, the address a click opens, and lists that
// do not decipher.

#include "net/sponsor.h"
#include "net/sponsorpanel.h"
#include "platform/cipher/cipher.h"
#include "platform/ui/recorders.h"
#include "platform/ui/scripteddialogs.h"
#include "support/app.h"
#include "support/items.h"

#include <QLabel>
#include <QTest>

using fixture::AppEnvironment;
using fixture::AppWindow;

namespace {

// One fixed clock for every environment in this file, so starts do not depend on the day the tests
// run.
const QDateTime kNow(QDate(2024, 6, 12), QTime(10, 30));
// The second line of the strip, the same whichever entry is shown.
const QString kSupport = QStringLiteral("Help keep Belongo free - Click here to support Belongo");
const QString kCodePrefix = QStringLiteral("http://www.tarvelle.example/sponsor/284610-");

// Enciphers each line under the key with cipher::encipher, giving lists in the form the rotation
// reads.
QStringList enciphered(const QStringList& plain, const QString& key) {
    QStringList lines;
    for (const QString& line : plain) lines << cipher::encipher(line, key);
    return lines;
}

// The inventory with count items, the main window on it, its panel with a scripted pick.
struct Strip {
    // Members are built in declaration order: the environment first, then the dialogs, so both
    // exist before the constructor body opens the window.
    AppEnvironment env{kNow};
    ui::ScriptedDialogs dialogs;
    std::unique_ptr<AppWindow> app;
    net::SponsorPanel* panel = nullptr;
    // The index the panel's pick returns. Tests change it between ticks to choose the entry shown.
    int pick = 0;

    explicit Strip(int count) {
        env.prepareQuietStart();
        // Items go into the store before the window opens, so the first count already includes
        // them.
        for (int i = 1; i <= count; ++i)
            fixture::addItem(env.path(), {{QStringLiteral("ItemName"), QString::number(i)}});
        app = std::make_unique<AppWindow>();
        app->w.show();
        panel = fixture::child<net::SponsorPanel>(app->w, "sponsorPanel");
        // Replaces the panel's random choice, where bound is the number it picks below. A pick
        // outside 0..bound-1 stops the whole run with qFatal, since the panel could never draw it.
        panel->setPick([this](int bound) {
            if (pick >= bound)
                qFatal("pick %d out of 0..%d", pick, bound - 1);
            return pick;
        });
    }
    QWidget* banner() const { return fixture::child<QWidget>(app->w, "adImageMain"); }
    QWidget* sponsors() const { return fixture::child<QWidget>(app->w, "pnlCJAd"); }
    QLabel* caption() const { return fixture::child<QLabel>(app->w, "lblAd1"); }
    QLabel* support() const { return fixture::child<QLabel>(app->w, "lblAd2"); }
    // Which of the two shows: "banner" or "sponsor".
    QString showing() const {
        // Both visible, or both hidden, gives a string of its own, so a test expecting banner or
        // sponsor fails on it.
        if (banner()->isVisible() == sponsors()->isVisible())
            return QStringLiteral("both or none");
        return banner()->isVisible() ? QStringLiteral("banner") : QStringLiteral("sponsor");
    }
};

}  // namespace

class TestSponsor : public QObject {
    Q_OBJECT

private slots:
    void captionPoints_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("points");
        // Caption length to point size: over 80 characters gives 12, 51 to 80 gives 14, 31 to 50
        // gives 16, 16 to 30 gives 22, and 0 to 15 gives 24. For example, 80 characters gives 14,
        // one more gives 12.
        for (const auto& [length, points] : {std::pair{200, 12},
                                             {81, 12},
                                             {80, 14},
                                             {51, 14},
                                             {50, 16},
                                             {31, 16},
                                             {30, 22},
                                             {16, 22},
                                             {15, 24},
                                             {0, 24}})
            QTest::addRow("%d characters", length) << length << points;
    }
    void captionPoints() {
        QFETCH(int, length);
        QFETCH(int, points);
        QCOMPARE(net::captionPoints(length), points);
    }

    // Which pick shows what, with the list's own pairs.
    void display_data() {
        QTest::addColumn<QStringList>("plain");
        QTest::addColumn<int>("pick");
        QTest::addColumn<QString>("caption");  // null: nothing shown
        const QStringList two{QStringLiteral("First"), QStringLiteral("http://a.example"),
                              QStringLiteral("Second"), QStringLiteral("http://b.example")};
        QTest::newRow("first of two") << two << 0 << QStringLiteral("First");
        // An entry shows only when at least one line follows its pair. With four lines, pick 1 has
        // nothing after its pair.
        QTest::newRow("last pair never shown") << two << 1 << QString();
        // A fifth line follows the second pair, so pick 1 now shows it.
        QTest::newRow("odd count: the last whole pair shows")
            << (two + QStringList{QStringLiteral("tail")}) << 1 << QStringLiteral("Second");
        // The only pair has no line after it.
        QTest::newRow("one pair") << two.mid(0, 2) << 0 << QString();
        QTest::newRow("one line") << two.mid(0, 1) << 0 << QString();
        // A caption is cut to its first 200 characters.
        QTest::newRow("cut to 200 characters")
            << QStringList{QString(250, u'x'), QStringLiteral("x"), QStringLiteral("y"),
                           QStringLiteral("z")}
            << 0 << QString(200, u'x');
    }
    void display() {
        QFETCH(QStringList, plain);
        QFETCH(int, pick);
        QFETCH(QString, caption);
        const QString key = QStringLiteral("k3yText");
        net::SponsorRotation rotation(key);
        const auto shown = rotation.DisplayCJAd(enciphered(plain, key), pick);
        QCOMPARE(shown.has_value(), !caption.isNull());
        if (shown) {
            QCOMPARE(shown->caption, caption);
            // chosen() counts entries from 1, so pick 0 is entry 1; 0 means no entry chosen.
            QCOMPARE(rotation.chosen(), pick + 1);
        } else {
            QCOMPARE(rotation.chosen(), 0);
        }
    }

    void launch_data() {
        QTest::addColumn<QStringList>("lines");  // enciphered, or as they stand when not text
        QTest::addColumn<int>("pick");           // -1: nothing shown first
        QTest::addColumn<QString>("address");
        // The key sponsorKey gives for a path with no settings stored under it.
        const QString key = net::sponsorKey(QStringLiteral("no/such/store"));
        // The link under test is the second line of entry one, and a last pair follows it, so
        // entry one can be shown.
        const auto list = [&key](const QString& link) {
            return enciphered({QStringLiteral("Caption"), link, QStringLiteral("Last"),
                               QStringLiteral("http://last.example")},
                              key);
        };
        QTest::newRow("full address, as deciphered")
            << list(QStringLiteral("http://sponsor.example/a?b=1  ")) << 0
            << QStringLiteral("http://sponsor.example/a?b=1  ");
        // Any other link is a code: its trailing blanks are removed and it is appended to
        // kCodePrefix.
        QTest::newRow("code, trailing blanks removed")
            << list(QStringLiteral("INS100   ")) << 0 << kCodePrefix + QStringLiteral("INS100");
        // The test for a full address is case-sensitive, so HTTP7 counts as a code.
        QTest::newRow("HTTP in capitals is a code")
            << list(QStringLiteral("HTTP7")) << 0 << kCodePrefix + QStringLiteral("HTTP7");
        // Without an entry shown first, LaunchCJAd returns an empty string.
        QTest::newRow("nothing shown yet")
            << list(QStringLiteral("http://a.example")) << -1 << QString();
        // The caption deciphers, so the entry shows; its link does not decipher, so a click gives
        // an empty address.
        QTest::newRow("link not hex")
            << QStringList{enciphered({QStringLiteral("Caption")}, key).first(),
                           QStringLiteral("zz-not-hex"), QStringLiteral("00"), QStringLiteral("00")}
            << 0 << QString();
        // A link enciphered under another key gives an empty address as well.
        QTest::newRow("link under another key")
            << QStringList{enciphered({QStringLiteral("Caption")}, key).first(),
                           cipher::encipher(QStringLiteral("http://a.example"),
                                            QStringLiteral("other")),
                           QStringLiteral("00"), QStringLiteral("00")}
            << 0 << QString();
    }
    void launch() {
        QFETCH(QStringList, lines);
        QFETCH(int, pick);
        QFETCH(QString, address);
        net::SponsorRotation rotation(net::sponsorKey(QStringLiteral("no/such/store")));
        if (pick >= 0)
            QVERIFY(rotation.DisplayCJAd(lines, pick));
        QCOMPARE(rotation.LaunchCJAd(lines), address);
    }

    // The list the program carries deciphers whole under the key it is built with.
    void builtInListDeciphers() {
        AppEnvironment env(kNow);
        const QString key = net::sponsorKey(core::RegKeyPath());
        const QStringList list = net::builtInSponsorList();
        QVERIFY(list.size() >= 4);
        QCOMPARE(list.size() % 2, 0);
        for (const QString& line : list) QVERIFY(!net::DecryptAd(line, key).isEmpty());
        QVERIFY(net::DecryptAd(net::sponsorPrefix(), key).startsWith(u"http://"));
    }

    void keyIsASetting() {
        AppEnvironment env(kNow);
        const QString builtIn = net::sponsorKey(core::RegKeyPath());
        // The key carried by default is seven characters long. A SponsorKey value under Internet
        // in the settings file replaces it.
        QCOMPARE(builtIn.size(), 7);
        settings::RegIniFile(core::RegKeyPath())
            .writeString(QStringLiteral("Internet"), QStringLiteral("SponsorKey"),
                         QStringLiteral("another"));
        QCOMPARE(net::sponsorKey(core::RegKeyPath()), QStringLiteral("another"));
    }

    // The first tick shows the banner; later ticks show sponsors from 16 items on.
    void bannerOrSponsors_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<QStringList>("ticks");
        // With 15 items every tick shows the banner; with 16, every tick after the first shows
        // sponsors.
        QTest::newRow("15 items") << 15
                                  << QStringList{QStringLiteral("banner"), QStringLiteral("banner"),
                                                 QStringLiteral("banner")};
        QTest::newRow("16 items") << 16
                                  << QStringList{QStringLiteral("banner"),
                                                 QStringLiteral("sponsor"),
                                                 QStringLiteral("sponsor")};
    }
    void bannerOrSponsors() {
        QFETCH(int, items);
        QFETCH(QStringList, ticks);
        Strip strip(items);
        QCOMPARE(strip.showing(), QStringLiteral("banner"));
        QCOMPARE(strip.caption()->text(), QStringLiteral("Thanks for using Belongo"));
        QStringList seen;
        for (int i = 0; i < ticks.size(); ++i) {
            strip.panel->ShowImages();
            seen << strip.showing();
        }
        QCOMPARE(seen, ticks);
    }

    void itemsComingAndGoing() {
        Strip strip(15);
        strip.panel->ShowImages();
        strip.panel->ShowImages();
        QCOMPARE(strip.showing(), QStringLiteral("banner"));
        // The count is taken again on each tick. A sixteenth record added through the window
        // switches to sponsors, and deleting the first record brings the banner back.
        fixture::addRecord(fixture::items(strip.app->w),
                           {{QStringLiteral("ItemName"), QStringLiteral("sixteenth")}});
        strip.panel->ShowImages();
        QCOMPARE(strip.showing(), QStringLiteral("sponsor"));
        fixture::items(strip.app->w).first();
        fixture::items(strip.app->w).deleteRecord();
        strip.panel->ShowImages();
        QCOMPARE(strip.showing(), QStringLiteral("banner"));
    }

    // The built-in list on the window: what a pick shows and what a click then opens.
    void showAndClick_data() {
        QTest::addColumn<int>("pick");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("opened");
        // Point sizes follow captionPoints. For example, the 31-character insurance caption gets
        // 16 and the 18-character forum caption gets 22.
        QTest::newRow("web address")
            << 0 << QStringLiteral("Back up your inventory to a safe place - tips from Tarvelle")
            << 14 << QStringLiteral("http://www.tarvelle.example/tips/backup.htm");
        QTest::newRow("sponsor code") << 2 << QStringLiteral("Insurance checklist for renters")
                                      << 16 << kCodePrefix + QStringLiteral("INS100");
        QTest::newRow("short caption") << 3 << QStringLiteral("Belongo user forum") << 22
                                       << QStringLiteral("http://www.tarvelle.example/forum/");
    }
    void showAndClick() {
        QFETCH(int, pick);
        QFETCH(QString, caption);
        QFETCH(int, points);
        QFETCH(QString, opened);
        Strip strip(16);
        ui::RecordingShell shell;
        // A click before any sponsor line was shown does nothing.
        QTest::mouseClick(strip.caption(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(shell.urls().isEmpty());

        // The first tick always shows the banner; the second shows the sponsor line for the pick.
        strip.pick = pick;
        strip.panel->ShowImages();
        strip.panel->ShowImages();
        QCOMPARE(strip.caption()->text(), caption);
        QCOMPARE(strip.caption()->font().pointSize(), points);
        QCOMPARE(strip.support()->text(), kSupport);
        QCOMPARE(strip.panel->chosenEntry(), pick + 1);

        // Clicking the support line opens the shown entry's address as well.
        QTest::mouseClick(strip.support(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(shell.urls(), QList<QUrl>{QUrl(opened)});
    }

    void lastPairChangesNothing() {
        Strip strip(16);
        ui::RecordingShell shell;
        strip.panel->ShowImages();
        strip.pick = 1;
        strip.panel->ShowImages();
        const QString shown = strip.caption()->text();
        // The last pair of the built-in list can never show, so this pick leaves the caption and
        // chosen entry 2 from pick 1 unchanged.
        strip.pick = int(net::builtInSponsorList().size() / 2) - 1;
        strip.panel->ShowImages();
        QCOMPARE(strip.caption()->text(), shown);
        QCOMPARE(strip.panel->chosenEntry(), 2);
    }

    // Lists that do not decipher show nothing and open nothing; short lists never show a line.
    void damagedLists_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("caption");
        const QString key = QStringLiteral("listkey");
        QTest::newRow("not hex") << QStringList{QStringLiteral("not hex at all"),
                                                QStringLiteral("zz"), QStringLiteral("a"),
                                                QStringLiteral("b")}
                                 << QString();
        QTest::newRow("another key")
            << enciphered({QStringLiteral("Caption"), QStringLiteral("http://a.example"),
                           QStringLiteral("c"), QStringLiteral("d")},
                          QStringLiteral("wrong"))
            << QString();
        // A single line has no pair, so the sponsor side shows but keeps the greeting caption.
        QTest::newRow("one line") << enciphered({QStringLiteral("Caption")}, key)
                                  << QStringLiteral("Thanks for using Belongo");
        QTest::newRow("empty") << QStringList{} << QStringLiteral("Thanks for using Belongo");
    }
    void damagedLists() {
        QFETCH(QStringList, lines);
        QFETCH(QString, caption);
        Strip strip(16);
        ui::RecordingShell shell;
        // Replaces the panel's list and key before the ticks read them.
        strip.panel->setSponsorList(lines, QStringLiteral("listkey"));
        strip.panel->ShowImages();
        strip.panel->ShowImages();
        // With 16 items the sponsor side shows even when its list yields nothing.
        QCOMPARE(strip.showing(), QStringLiteral("sponsor"));
        QCOMPARE(strip.caption()->text(), caption);
        QTest::mouseClick(strip.caption(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(shell.urls().isEmpty());
    }
};

QTEST_MAIN(TestSponsor)
#include "tst_sponsor.moc"
