// The main window's label and data fonts, and its "Language" menu.

#include "support/app.h"
#include "support/langfixture.h"

#include "lists/fonts.h"
#include "lists/language.h"
#include "platform/data/dbcontrols.h"
#include "platform/ui/scripteddialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

using fixture::child;
using ui::MessageKind;

namespace {

// The moment the clock is pinned to in every test, so the messages scripted for start-up and
// closing come out the same on each run.
const QDateTime kNow(QDate(2024, 6, 12), QTime(10, 30));
// Compared character for character with what the window shows when it closes, so it must match
// that text exactly.
const QString kOld = QStringLiteral(
    "This version is over a year old.  Check www.tarvelle.example for the latest version");
// The key of the restart message in the language tables made below; a table translates it, and the
// translation is what the dialog shows.
const QString kRestart =
    QStringLiteral("You must restart the program for the changes to take effect.");

// Faces the window's design gives no control.
const QString kLabelFace = QStringLiteral("Georgia");
// Both faces differ from the default face, so a control's family alone tells which of the two
// stored fonts it took.
const QString kDataFace = QStringLiteral("Courier New");

// The style is set through lists::SetStyle, so lists::StyleOf in looks reads back the same number
// for the widget and for the choice.
ui::FontChoice makeFont(const QString& face, int points, lists::FontStyles style,
                        const QColor& colour) {
    QFont font(face);
    font.setPointSize(points);
    lists::SetStyle(font, style);
    return {font, colour};
}

// The "(none)" default tells a key that was never written apart from any stored value.
QString stored(const char* key) {
    return settings::RegIniFile(core::RegKeyPath())
        .readString(QStringLiteral("font"), QString::fromLatin1(key), QStringLiteral("(none)"));
}

// The font and colour the widget shows, as one line to compare.
QString looks(const QWidget* w, QPalette::ColorRole role) {
    // Example: a default label gives "Arial 9pt 0 #000000". The colour is taken from the Active
    // group for the given role: WindowText for labels and check boxes, Text for data boxes.
    const QFont f = w->font();
    return QStringLiteral("%1 %2pt %3 %4")
        .arg(f.family())
        .arg(f.pointSize())
        .arg(int(lists::StyleOf(f)))
        .arg(w->palette().color(QPalette::Active, role).name());
}
// Same format as the widget form, so a failed QCOMPARE prints both sides in words.
QString looks(const ui::FontChoice& c) {
    return QStringLiteral("%1 %2pt %3 %4")
        .arg(c.font.family())
        .arg(c.font.pointSize())
        .arg(int(lists::StyleOf(c.font)))
        .arg(c.color.name());
}

// A missing or unreadable file gives an empty array, so a comparison with it does not stop the
// test.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Looks among the field's siblings for the label that names it as its buddy; qFatal ends the test
// run when there is none.
QLabel* buddyLabel(const QWidget* field) {
    for (QLabel* l : field->parentWidget()->findChildren<QLabel*>())
        if (l->buddy() == field)
            return l;
    qFatal("no label");
    return nullptr;
}

}  // namespace

class TestAppearance : public QObject {
    Q_OBJECT

private slots:
    // A fresh installation: labels and data boxes show 9-point black regular Arial.
    void freshInstallation() {
        // Declared before the dialogs and the window, so it is destroyed after them and the window
        // closes while its folder and settings still exist.
        fixture::AppEnvironment env(kNow);
        env.prepareQuietStart();
        // Created before the window, so every dialog from start-up on goes through the script.
        ui::ScriptedDialogs dialogs;
        fixture::AppWindow win;
        win.w.show();
        const QString expected = QStringLiteral("Arial 9pt 0 #000000");
        const QWidget* edName = child<QWidget>(win.w, "edName");
        QCOMPARE(looks(buddyLabel(edName), QPalette::WindowText), expected);
        QCOMPARE(looks(child<QWidget>(win.w, "lblBasic"), QPalette::WindowText), expected);
        QCOMPARE(looks(child<QWidget>(win.w, "cbInsured"), QPalette::WindowText), expected);
        QCOMPARE(looks(edName, QPalette::Text), expected);
        QCOMPARE(looks(child<QWidget>(win.w, "cbCategory"), QPalette::Text), expected);
        QCOMPARE(looks(child<QWidget>(win.w, "SgDec"), QPalette::Text), expected);
        // Nothing is stored before the window closes.
        QCOMPARE(stored("labelsize"), QStringLiteral("(none)"));
    }

    // Which font each control of the main window takes, with both fonts stored apart.
    void rulesOnTheMainWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        // The second column is the expected rule: "label" compares WindowText with the label font,
        // "data" compares Text with the data font, and "own" only checks that neither face was
        // taken.
        const char* const rows[][2] = {
            // Buttons and menus keep theirs; a button on a panel takes the panel's font.
            {"btAdd", "own"},
            {"btLookup", "own"},
            {"BtnLineGraph", "own"},
            {"btPassOK", "data"},
            // Labels, check boxes, radio groups.
            {"lblBasic", "label"},
            {"LBLNO", "label"},
            {"lblPassword", "label"},
            {"lblAd1", "label"},
            {"cbInsured", "label"},
            {"RadioGroup1", "label"},
            // Data boxes of every kind, read-only texts, grids and panels.
            {"edName", "data"},
            {"edDate", "data"},
            {"cbCategory", "data"},
            {"edWarranty", "data"},
            {"edNotes", "data"},
            {"lblDateAdded", "data"},
            {"Memo1", "data"},
            {"SgDec", "data"},
            {"edPassword", "data"},
            {"pnlPassword", "data"},
            {"pnlCJAd", "data"},
            // Everything else.
            {"lblFilter", "own"},
            {"lblWeb", "own"},
            {"adImageMain", "own"},
            {"TabSet1", "own"},
            {"Notebook1", "own"},
            {"nav", "own"},
            {"db1", "own"},
            {"gbStamps", "own"},
        };
        for (const auto& [name, role] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(role);
    }
    void rulesOnTheMainWindow() {
        QFETCH(QString, name);
        QFETCH(QString, role);
        fixture::AppEnvironment env(kNow);
        env.prepareQuietStart();
        // Written before the window is built, so it picks them up at start-up. The two choices
        // differ in face, size, style and colour, so any mix-up shows in looks.
        const ui::FontChoice label =
            makeFont(kLabelFace, 13, lists::FontStyle::Bold | lists::FontStyle::Italic, Qt::red);
        const ui::FontChoice data = makeFont(kDataFace, 11, lists::FontStyle::Underline, Qt::blue);
        lists::WriteFontSetting(QStringLiteral("font"), QStringLiteral("label"), label);
        lists::WriteFontSetting(QStringLiteral("font"), QStringLiteral("data"), data);
        ui::ScriptedDialogs dialogs;
        fixture::AppWindow win;
        win.w.show();
        const QWidget* w = child<QWidget>(win.w, name.toLatin1().constData());
        if (role == QLatin1String("label")) {
            QCOMPARE(looks(w, QPalette::WindowText), looks(label));
        } else if (role == QLatin1String("data")) {
            QCOMPARE(looks(w, QPalette::Text), looks(data));
        } else {
            // For "own", only the family is checked; size and colour are left free.
            QVERIFY2(w->font().family() != kLabelFace && w->font().family() != kDataFace,
                     qPrintable(looks(w, QPalette::WindowText)));
        }
        // The report selection window, owned by the main window, keeps its fonts.
        for (const QWidget* other : win.report.findChildren<QWidget*>())
            QVERIFY2(other->font().family() != kLabelFace && other->font().family() != kDataFace,
                     qPrintable(other->objectName()));
    }

    // The two dialogs of the "Options" menu: OK applies both fonts, Cancel changes nothing, and
    // the fonts are stored when the window closes.
    void fontDialogsAndClose() {
        fixture::AppEnvironment env(kNow);
        env.prepareQuietStart();
        ui::ScriptedDialogs dialogs;
        fixture::AppWindow win;
        win.w.show();
        QWidget* title = child<QWidget>(win.w, "lblBasic");
        QWidget* edName = child<QWidget>(win.w, "edName");

        const ui::FontChoice label =
            makeFont(QStringLiteral("Times New Roman"), 12,
                     lists::FontStyle::Bold | lists::FontStyle::Italic, QColor(255, 0, 0));
        dialogs.expectFont(label);
        child<QAction>(win.w, "SetLabelFont")->trigger();
        QCOMPARE(looks(title, QPalette::WindowText), looks(label));
        // Confirming the label dialog leaves the data boxes at the defaults.
        QCOMPARE(looks(edName, QPalette::Text), QStringLiteral("Arial 9pt 0 #000000"));

        // Confirming the data font applies the label font again as well.
        title->setFont(QFont(QStringLiteral("Arial"), 30));
        const ui::FontChoice data =
            makeFont(kDataFace, 10, lists::FontStyle::StrikeOut, QColor(0, 128, 0));
        dialogs.expectFont(data);
        child<QAction>(win.w, "SetDataFont")->trigger();
        QCOMPARE(looks(edName, QPalette::Text), looks(data));
        QCOMPARE(looks(title, QPalette::WindowText), looks(label));

        // Cancelled: no change.
        dialogs.expectFont(std::nullopt);
        child<QAction>(win.w, "SetLabelFont")->trigger();
        QCOMPARE(looks(title, QPalette::WindowText), looks(label));
        // Nothing is stored before closing, even after both dialogs were confirmed.
        QCOMPARE(stored("labelsize"), QStringLiteral("(none)"));

        // Scripted before Exit is triggered, because the message appears while the window closes.
        dialogs.expectMessage(MessageKind::Plain, kOld);
        child<QAction>(win.w, "Exit1")->trigger();
        QCOMPARE(stored("labelsize"), QStringLiteral("12"));
        // The style numbers are those of the styles chosen above: bold with italic for the labels,
        // strike-out for the data.
        QCOMPARE(stored("labelstyle"), QStringLiteral("6"));
        // Red 255 is stored as 255 and green 128 as 0x008000, so the colour is kept as a number
        // with red in the lowest byte.
        QCOMPARE(stored("labelcolor"), QStringLiteral("255"));
        QCOMPARE(stored("labelfont"), QStringLiteral("Times New Roman"));
        QCOMPARE(stored("datasize"), QStringLiteral("10"));
        QCOMPARE(stored("datastyle"), QStringLiteral("16"));
        QCOMPARE(stored("datacolor"), QString::number(0x008000));
        QCOMPARE(stored("datafont"), kDataFace);
    }

    // "English" with German in force: lang.dat becomes the English table, the window closes by
    // its usual path (storing the fonts), and the next start is in English.
    void englishReplacesLangDatAndTheNextStartIsEnglish() {
        fixture::AppEnvironment env(kNow);
        env.prepareQuietStart();
        QVERIFY(QDir(env.path()).mkdir(QStringLiteral("lang")));
        // The table in the folder itself is the one the window starts with: its Exit caption reads
        // "&Beenden" below. The English table goes into lang as engli.dat, with empty
        // translations.
        fixture::makeTable(env.path(), {{"E&xit", "&Beenden"}, {kRestart, "Neu starten!"}});
        fixture::makeTable(env.path() + QStringLiteral("/lang"), {{"E&xit", ""}, {kRestart, ""}},
                           QStringLiteral("engli.dat"));
        {
            ui::ScriptedDialogs dialogs;
            fixture::AppWindow win;
            win.w.show();
            QCOMPARE(child<QAction>(win.w, "Exit1")->text(), QStringLiteral("&Beenden"));
            QAction* english = child<QAction>(win.w, "English1");
            QCOMPARE(english->property("tag").toInt(), 2);
            // Counts emissions of closed, showing that the window closed by its usual path.
            QSignalSpy closed(&win.w, &TfrmMain::closed);
            // Both messages are scripted in the order they are expected: the translated restart
            // notice, then the closing message.
            dialogs.expectMessage(MessageKind::Information, QStringLiteral("Neu starten!"));
            dialogs.expectMessage(MessageKind::Plain, kOld);
            english->trigger();
            QCOMPARE(closed.size(), 1);
            QVERIFY(!win.w.isVisible());
            // The usual closing path stored the fonts, here the default 9 points.
            QCOMPARE(stored("labelsize"), QStringLiteral("9"));
        }
        // Byte-for-byte equality: lang.dat has become a copy of the English table.
        QCOMPARE(readFile(env.path() + QStringLiteral("/lang.dat")),
                 readFile(env.path() + QStringLiteral("/lang/engli.dat")));
        ui::ScriptedDialogs dialogs;
        fixture::AppWindow win;
        win.w.show();
        QVERIFY(core::langOpen());
        // The English table's empty entries leave the caption as its key.
        QCOMPARE(child<QAction>(win.w, "Exit1")->text(), QStringLiteral("E&xit"));
    }

    // A language without its table: the two untranslated texts, and the program runs on as it
    // was.
    void missingLanguageKeepsTheProgramRunning() {
        fixture::AppEnvironment env(kNow);
        env.prepareQuietStart();
        // Only the German table exists; the bytes are kept so the file can be shown unchanged
        // afterwards.
        fixture::makeTable(env.path(), {{"E&xit", "&Beenden"}});
        const QByteArray before = readFile(env.path() + QStringLiteral("/lang.dat"));
        ui::ScriptedDialogs dialogs;
        fixture::AppWindow win;
        win.w.show();
        QSignalSpy closed(&win.w, &TfrmMain::closed);
        // The two information texts are expected in this order, with the support mailbox from
        // lists placed in the second.
        dialogs.expectMessage(
            MessageKind::Information,
            QStringLiteral("The language selected is not yet available at this time. We are "
                           "looking for translators that will offer their services for free.  We "
                           "will publish your name/e-mail/webpage in the credits."));
        dialogs.expectMessage(
            MessageKind::Information,
            QStringLiteral("If you are interested in translating \"Belongo\" into a western "
                           "language, please send an e-mail message to ") +
                QString::fromLatin1(lists::kSupportMailbox) +
                QStringLiteral(" ... we will send you the tools you need to translate the program "
                               "strings.  There are about 320 lines to translate."));
        // No table exists for this language.
        child<QAction>(win.w, "Catalan1")->trigger();
        // The window neither closes nor hides, lang.dat keeps its bytes, and translation still
        // gives the German text.
        QCOMPARE(closed.size(), 0);
        QVERIFY(win.w.isVisible());
        QCOMPARE(readFile(env.path() + QStringLiteral("/lang.dat")), before);
        QCOMPARE(core::translate(QStringLiteral("E&xit")), QStringLiteral("&Beenden"));
    }

    // In every shipped language the main window's captions fit their places: no label, check
    // box, button or tab is cut, and every text has its glyphs.
    void shippedLanguagesFit_data() {
        QTest::addColumn<QString>("table");
        // One row per language from lists::Languages, named by its caption. Each row reads the
        // file named by the language's prefix followed by "dat".
        for (const lists::Language& l : lists::Languages())
            QTest::newRow(l.caption) << QString::fromLatin1(l.prefix) + QStringLiteral("dat");
    }
    void shippedLanguagesFit() {
        QFETCH(QString, table);
        fixture::AppEnvironment env(kNow);
        env.prepareQuietStart();
        // BELONGO_LANG_DIR is given to the build; the shipped table is copied in as lang.dat, so
        // the window starts in that language.
        QVERIFY(QFile::copy(QStringLiteral(BELONGO_LANG_DIR "/") + table,
                            env.path() + QStringLiteral("/lang.dat")));
        ui::ScriptedDialogs dialogs;
        fixture::AppWindow win;
        win.w.show();
        QVERIFY(core::langOpen());
        QStringList cut;
        // Mnemonic ampersands are removed before any check. A missing glyph replaces a width fault
        // for the same text, so each call records at most one fault. A fault seen on several pages
        // is listed once.
        const auto check = [&cut](const QWidget* w, const QString& text, int needed, int room) {
            const QString plain = QString(text).remove(QLatin1Char('&'));
            QString fault;
            if (needed > room)
                fault = QStringLiteral("\"%1\" needs %2, has %3").arg(plain).arg(needed).arg(room);
            for (const QChar c : plain)
                if (!c.isSpace() && !w->fontMetrics().inFont(c))
                    fault = QStringLiteral("\"%1\" has no glyph for %2").arg(plain, c);
            if (!fault.isEmpty() && !cut.contains(fault))
                cut << fault;
        };
        // Each page in turn, as its controls are laid out when it shows.
        for (const char* page : {"InformationTab1", "DetailsTab1", "NotesTab1", "PictureTab1",
                                 "DepreciationTab1", "AppraisalTab1"}) {
            // processEvents lets the page lay out its controls before their widths are read.
            child<QAction>(win.w, page)->trigger();
            QCoreApplication::processEvents();
            for (const QWidget* w : win.w.findChildren<QWidget*>()) {
                // Widgets of other windows, such as the report window, and hidden widgets are
                // skipped.
                if (w->window() != &win.w || !w->isVisible())
                    continue;
                const QFontMetrics m = w->fontMetrics();
                // Word-wrapped labels fold rather than cut, and DBText shows data rather than a
                // caption, so both are left out. contentsRect leaves the frame and margins out of
                // the room.
                if (const auto* label = qobject_cast<const QLabel*>(w);
                    label && !label->text().isEmpty() && !label->wordWrap() &&
                    !qobject_cast<const data::DBText*>(w)) {
                    const QString text = QString(label->text()).remove(QLatin1Char('&'));
                    check(w, text, m.horizontalAdvance(text), label->contentsRect().width());
                } else if (const auto* button = qobject_cast<const QAbstractButton*>(w);
                           button && !button->text().isEmpty()) {
                    // A push button's frame and padding take about 8 pixels.
                    const QString text = QString(button->text()).remove(QLatin1Char('&'));
                    // Check boxes and radio buttons are measured by sizeHint, which includes their
                    // indicator.
                    const int needed = qobject_cast<const QPushButton*>(w)
                                           ? m.horizontalAdvance(text) + 8
                                           : button->sizeHint().width();
                    check(w, text, needed, button->width());
                } else if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
                    // Each tab's text is checked with 0 for both width and room, so only its
                    // glyphs can fail; the tabs' widths are then added up and compared with the
                    // width of the bar.
                    int needed = 0;
                    for (int i = 0; i < tabs->count(); ++i) {
                        needed += tabs->tabRect(i).width();
                        check(w, tabs->tabText(i), 0, 0);
                    }
                    check(w, QStringLiteral("the tabs"), needed, tabs->width());
                }
            }
        }
        // The filter indicator's other states.
        const auto* filter = child<QLabel>(win.w, "lblFilter");
        // Only one of these texts shows at a time, but each translation must fit the label's
        // width.
        for (const char* state : {"Filter: On", "Filter: Off", "Inserting", "Editing"}) {
            const QString text = core::translate(QString::fromLatin1(state));
            check(filter, text, filter->fontMetrics().horizontalAdvance(text),
                  filter->contentsRect().width());
        }
        // Every fault found across all pages is reported at once, one per line.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
