// Every text that translateForm looks up in the program's windows is a key of the English
// language source, so that the language check (which cannot see them in the code) holds them.

#include "claims/claimdialog.h"
#include "langsource.h"
#include "pictures/ImageDriver.h"
#include "platform/chart/texts.h"
#include "platform/data/locate.h"
#include "platform/ui/scripteddialogs.h"
#include "reports/reportframe.h"
#include "safety/Chgpass.h"
#include "support/app.h"
#include "views/Invpie.h"
#include "views/Ivlncht.h"
#include "views/depreciation.h"
#include "views/filterdialog.h"
#include "views/lookup.h"

#include <QFile>
#include <QSet>
#include <QTest>

using fixture::AppEnvironment;
using fixture::AppWindow;

class TestWindowTexts : public QObject {
    Q_OBJECT

private slots:
    void windowTextsAreKeys() {
        QFile source(QStringLiteral(LANG_SOURCE_DIR "/engli.txt"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QSet<QString> keys;
        for (const auto& e : langbuild::parseSource(source.readAll())) keys.insert(e.english);

        AppEnvironment env(QDateTime(QDate(2024, 6, 12), QTime(10, 30)));
        env.prepareQuietStart();
        ui::ScriptedDialogs dialogs;
        dialogs.setFailureHandler([](const QString&) {});  // start-up's notices are not the point
        AppWindow app;
        QSet<QString> asked;
        auto record = [&asked](QObject* window) {
            core::setTranslationLookup([&asked](const QString& text) -> std::optional<QString> {
                asked.insert(text);
                return std::nullopt;
            });
            core::setLangOpen(true);
            core::translateForm(window);
            core::setLangOpen(false);
            core::setTranslationLookup(nullptr);
        };
        // As at start-up: the two windows are translated before the page titles are filled in.
        record(&app.w);
        record(&app.report);
        app.w.show();
        QVERIFY(fixture::items(app.w).active());
        {
            TfrmLookup window(&fixture::items(app.w), &app.w);
            record(&window);
        }
        {
            data::LocateDialog window(&fixture::items(app.w), &app.w);
            record(&window);
        }
        {
            views::FilterList conditions;
            views::FilterDialog window(conditions, fixture::items(app.w), &app.w);
            record(&window);
        }
        {
            TfrmNewPassword window(&app.w);
            record(&window);
        }
        {
            pictures::TfrmImageCapture window(&app.w);
            record(&window);
        }
        {
            // The chart window translates its check boxes and titles itself, as it is made.
            views::ScheduleGrid none;
            core::setTranslationLookup([&asked](const QString& text) -> std::optional<QString> {
                asked.insert(text);
                return std::nullopt;
            });
            core::setLangOpen(true);
            TFrmLineGraph window(none, none, none, QString(), &app.w);
            core::setLangOpen(false);
            record(&window);
        }
        {
            TFrmPieChart window(&fixture::items(app.w), env.path(), true, &app.w);
            record(&window);
        }
        {
            claims::TFrmClaimPack window(claims::rememberedChoices(QDate(2024, 6, 12)), &app.w);
            record(&window);
        }
        // The chart layer's own texts reach translate through chart::setTranslate.
        for (const QString& text : chart::texts()) asked.insert(text);
        // Field names listed for choosing are the table's own, not texts of the program.
        QSet<QString> fields;
        for (int f = 0; f < fixture::items(app.w).fieldCount(); ++f)
            fields.insert(fixture::items(app.w).fieldDef(f).name);

        QStringList missing;
        for (const QString& text : asked)
            if (!keys.contains(text) && !fields.contains(text))
                missing << text;
        // The captions of the ten report layouts, translated when a report is previewed. A
        // caption that happens to be a field's name is a text of the report all the same.
        for (int index = 0; index < 10; ++index) {
            const std::unique_ptr<reports::ReportLayout> layout =
                reports::CreateReportLayout(index);
            QSet<QString> captions;
            core::setTranslationLookup([&captions](const QString& text) -> std::optional<QString> {
                captions.insert(text);
                return std::nullopt;
            });
            core::setLangOpen(true);
            layout->translateForm();
            core::setLangOpen(false);
            core::setTranslationLookup(nullptr);
            for (const QString& text : captions)
                if (!text.isEmpty() && !keys.contains(text) && !missing.contains(text))
                    missing << text;
        }
        missing.sort();
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("not in lang/engli.txt and lang/formtexts.txt:\n") +
                            missing.join(u'\n')));
        app.w.close();
    }
};

QTEST_MAIN(TestWindowTexts)
#include "tst_windowtexts.moc"
