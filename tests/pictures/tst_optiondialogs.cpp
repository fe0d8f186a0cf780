/*
 * Tests four picture option dialogs (crop, resize, format conversion and print options), the
 * pictures::UpDown arrow control and the StrToInt and StrToFloat parsers, using Qt Test's
 * data-driven slots. Each slot ending in _data fills a table of rows, and the slot of the same
 * name without the suffix runs once per row, reading the columns with QFETCH. The Factory lambdas
 * let one table cover all four forms through their common pictures::OptionForm base, and each test
 * builds its own fresh form. cleanup runs after every test function and resets the translation
 * state that textsAreTranslated switches on, so the other tests see English texts.
 */
#include "core/translation.h"
#include "pictures/CropForm.h"
#include "pictures/FrmtForm.h"
#include "pictures/POptForm.h"
#include "pictures/ReszForm.h"
#include "pictures/convert.h"
#include "pictures/updown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using Factory = std::function<pictures::OptionForm*()>;
// Registers the std::function type with Qt's meta-type system, which QTest::addColumn<Factory> and
// QFETCH need to store a factory in a data row.
Q_DECLARE_METATYPE(Factory)

namespace {

// The names of the controls that take the focus, in tab order from OK.
QStringList tabOrder(QWidget* form) {
    // Collects object names by walking the form's focus chain, which Qt keeps as a ring; the form
    // must contain a push button named OKBtn, the starting point.
    QStringList names;
    QWidget* w = form->findChild<QPushButton*>(QStringLiteral("OKBtn"));
    QWidget* first = w;
    do {
        // Only widgets whose focus policy includes tab focus are listed, so labels and other
        // widgets that Tab skips do not appear in the expected orders.
        if (w->focusPolicy() & Qt::TabFocus)
            names << w->objectName();
        // The walk stops when the chain comes back round to OK or ends, so each widget is visited
        // at most once.
        w = w->nextInFocusChain();
    } while (w && w != first);
    return names;
}

// Each factory hands a new form to its caller, which owns it; commonFrame and answers wrap it in a
// std::unique_ptr of the base type.
Factory crop = [] { return new TCropForm; };
Factory resize = [] { return new TResizeForm; };
Factory format = [] { return new TFormatConversionForm; };
Factory print = [] { return new TPrintOptionForm; };

}  // namespace

class TestOptionDialogs : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, whether it passed or failed, so a failing
    // textsAreTranslated cannot leave the lookup installed.
    void cleanup() {
        core::setLangOpen(false);
        core::setTranslationLookup({});
    }

    // One row per form: its factory, window caption, fixed client size and the expected tab order
    // starting at OK.
    void commonFrame_data() {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("crop") << crop << QStringLiteral("Crop") << QSize(283, 134)
                              << QStringList{
                                     QStringLiteral("OKBtn"),    QStringLiteral("CancelBtn"),
                                     QStringLiteral("LeftFld"),  QStringLiteral("TopFld"),
                                     QStringLiteral("RightFld"), QStringLiteral("BottomFld")};
        QTest::newRow("resize") << resize << QStringLiteral("Resize") << QSize(223, 256)
                                << QStringList{QStringLiteral("OKBtn"),
                                               QStringLiteral("CancelBtn"),
                                               QStringLiteral("WidthFld"),
                                               QStringLiteral("HeightFld"),
                                               QStringLiteral("InterpolatedCB"),
                                               QStringLiteral("FilterCB"),
                                               QStringLiteral("DestFormatCB")};
        // The two check boxes come before the six radio buttons.
        QTest::newRow("format")
            << format << QStringLiteral("Format Conversion") << QSize(253, 255)
            << QStringList{QStringLiteral("OKBtn"),        QStringLiteral("CancelBtn"),
                           QStringLiteral("DitherCB"),     QStringLiteral("QuantizeCB"),
                           QStringLiteral("BlackWhiteRB"), QStringLiteral("Gray16RB"),
                           QStringLiteral("Gray256RB"),    QStringLiteral("Color16RB"),
                           QStringLiteral("Color256RB"),   QStringLiteral("TrueColorRB")};
        QTest::newRow("print") << print << QStringLiteral("Print Options") << QSize(358, 255)
                               << QStringList{QStringLiteral("OKBtn"),
                                              QStringLiteral("CancelBtn"),
                                              QStringLiteral("FullPageRB"),
                                              QStringLiteral("OriginalSizeRB"),
                                              QStringLiteral("StetchToPageRB"),
                                              QStringLiteral("SpecificWidthRB"),
                                              QStringLiteral("SpecificHeightRB"),
                                              QStringLiteral("SpecificWidthAndHeightRB"),
                                              QStringLiteral("WidthFld"),
                                              QStringLiteral("HeightFld")};
    }
    // Setting size, minimum and maximum all to the same value checks that the dialog cannot be
    // resized; the window flags leave only the close box among the title-bar buttons.
    void commonFrame() {
        QFETCH(Factory, make);
        QFETCH(QString, caption);
        QFETCH(QSize, client);
        QFETCH(QStringList, order);
        std::unique_ptr<pictures::OptionForm> form(make());
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(form->size(), client);
        QCOMPARE(form->minimumSize(), client);
        QCOMPARE(form->maximumSize(), client);
        QCOMPARE(form->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(form->font().pixelSize(), 13);
        QVERIFY(form->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(form->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(form->OKBtn->text(), QStringLiteral("OK"));
        // OK being the default button is what lets Enter accept the dialog in the answers test.
        QVERIFY(form->OKBtn->isDefault());
        QCOMPARE(form->CancelBtn->text(), QStringLiteral("Cancel"));
        // The walk starts at OK, so OK and Cancel come first in every row, followed by the form's
        // own fields in the order Tab visits them.
        QCOMPARE(tabOrder(form.get()), order);
    }

    // OK (also by Enter) accepts; Cancel, Esc and the close box cancel.
    void answers_data() {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        // Five rows per form, twenty in all; the expected result 1 is QDialog::Accepted and 0 is
        // QDialog::Rejected.
        const QList<QPair<const char*, Factory>> forms = {
            {"crop", crop}, {"resize", resize}, {"format", format}, {"print", print}};
        for (const auto& [name, make] : forms) {
            const QString n = QString::fromLatin1(name);
            QTest::newRow(qPrintable(n + QStringLiteral(" OK")))
                << make << QStringLiteral("ok") << 1;
            QTest::newRow(qPrintable(n + QStringLiteral(" Enter")))
                << make << QStringLiteral("enter") << 1;
            QTest::newRow(qPrintable(n + QStringLiteral(" Cancel")))
                << make << QStringLiteral("cancel") << 0;
            QTest::newRow(qPrintable(n + QStringLiteral(" Esc")))
                << make << QStringLiteral("esc") << 0;
            QTest::newRow(qPrintable(n + QStringLiteral(" close box")))
                << make << QStringLiteral("close") << 0;
        }
    }
    void answers() {
        QFETCH(Factory, make);
        QFETCH(QString, how);
        QFETCH(int, result);
        std::unique_ptr<pictures::OptionForm> form(make());
        // exec blocks in its own event loop, so the action is queued with a zero-delay timer that
        // fires once that loop runs; giving the form as the context object drops the timer if the
        // form is gone first.
        QTimer::singleShot(0, form.get(), [&form, how] {
            if (how == QLatin1String("ok"))
                form->OKBtn->click();
            else if (how == QLatin1String("cancel"))
                form->CancelBtn->click();
            else if (how == QLatin1String("enter"))
                QTest::keyClick(form.get(), Qt::Key_Return);
            else if (how == QLatin1String("esc"))
                QTest::keyClick(form.get(), Qt::Key_Escape);
            else
                form->close();
        });
        // exec returns the dialog's result code, which is then compared with the row's 1 or 0.
        QCOMPARE(form->exec(), result);
    }

    // Besides the starting zeros, checks that each field has a label with a mnemonic whose buddy
    // is the field, so Alt plus the letter moves focus to it.
    void cropStartsWithZeros() {
        TCropForm form;
        const QList<QPair<QLineEdit*, QString>> fields = {
            {form.LeftFld, QStringLiteral("&Left")},
            {form.TopFld, QStringLiteral("&Top")},
            {form.RightFld, QStringLiteral("&Right")},
            {form.BottomFld, QStringLiteral("&Bottom")}};
        for (const auto& [field, label] : fields) {
            QCOMPARE(field->text(), QStringLiteral("0"));
            auto* l =
                form.findChild<QLabel*>(field->objectName().chopped(3) + QStringLiteral("Lbl"));
            QVERIFY(l);
            QCOMPARE(l->text(), label);
            QCOMPARE(l->buddy(), field);
        }
        // Left and Top in the left column, Right and Bottom in the right one.
        QCOMPARE(form.LeftFld->x(), form.TopFld->x());
        QCOMPARE(form.RightFld->x(), form.BottomFld->x());
        QVERIFY(form.RightFld->x() > form.LeftFld->x());
        // The fields are plain text: anything may be typed.
        QTest::keyClicks(form.LeftFld, QStringLiteral("x"));
        // No validator is attached, so the typed letter is kept and appended after the initial 0.
        QCOMPARE(form.LeftFld->text(), QStringLiteral("0x"));
    }

    // Checks the state straight after construction, before Propose: both sizes 100, interpolation
    // off, six filters, six destination formats and no destination format chosen.
    void resizeStartsAsCreated() {
        TResizeForm form;
        QCOMPARE(form.WidthFld->text(), QStringLiteral("100"));
        QCOMPARE(form.HeightFld->text(), QStringLiteral("100"));
        QVERIFY(!form.InterpolatedCB->isChecked());
        QCOMPARE(form.InterpolatedCB->text(), QStringLiteral("&Interpolated"));
        QStringList filters, formats;
        for (int i = 0; i < form.FilterCB->count(); ++i) filters << form.FilterCB->itemText(i);
        for (int i = 0; i < form.DestFormatCB->count(); ++i)
            formats << form.DestFormatCB->itemText(i);
        QCOMPARE(filters, (QStringList{QStringLiteral("Triangle"), QStringLiteral("Hermite"),
                                       QStringLiteral("Bell"), QStringLiteral("B-Spline"),
                                       QStringLiteral("Lanczos3"), QStringLiteral("Mitchell")}));
        QCOMPARE(formats,
                 (QStringList{QStringLiteral("Black and white"), QStringLiteral("Gray scale 16"),
                              QStringLiteral("Gray scale 256"), QStringLiteral("Color 16"),
                              QStringLiteral("Color 256"), QStringLiteral("True Color")}));
        QCOMPARE(form.FilterIndex(), 0);
        // DestinationFormat is -1 until a format is chosen, while FilterIndex already returns the
        // first filter, 0.
        QCOMPARE(form.DestinationFormat(), -1);
        // Neither list can be edited, so only the listed entries can be chosen.
        QVERIFY(!form.FilterCB->isEditable());
        QVERIFY(!form.DestFormatCB->isEditable());
        // Disabled at creation, the check box being unchecked.
        for (QWidget* w :
             {static_cast<QWidget*>(form.FilterCB), static_cast<QWidget*>(form.FilterLbl),
              static_cast<QWidget*>(form.DestFormatCB), static_cast<QWidget*>(form.DestFormatLbl)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QCOMPARE(form.FilterLbl->text(), QStringLiteral("&Filter"));
        QCOMPARE(form.DestFormatLbl->text(), QStringLiteral("&Destination format"));
    }

    // The editor's proposal: each side on its own, up to 300 × 200.
    void resizeProposal_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        // Each side is clamped to its own limit: 301 × 1 becomes 300 × 1, and 600 × 300 becomes
        // 300 × 200, changing the ratio from 2:1 to 3:2.
        QTest::newRow("exactly 300 × 200")
            << QSize(300, 200) << 5 << QStringLiteral("300") << QStringLiteral("200");
        QTest::newRow("301 × 1") << QSize(301, 1) << 0 << QStringLiteral("300")
                                 << QStringLiteral("1");
        QTest::newRow("1 × 201") << QSize(1, 201) << 2 << QStringLiteral("1")
                                 << QStringLiteral("200");
        QTest::newRow("600 × 300 loses proportions")
            << QSize(600, 300) << 4 << QStringLiteral("300") << QStringLiteral("200");
        QTest::newRow("small") << QSize(17, 9) << 3 << QStringLiteral("17") << QStringLiteral("9");
    }
    void resizeProposal() {
        QFETCH(QSize, picture);
        QFETCH(int, format);
        QFETCH(QString, width);
        QFETCH(QString, height);
        TResizeForm form;
        // The integer column is cast to imaging::ColorFormat and DestinationFormat is expected to
        // return the same number, so the enum values line up with the destination list's order 0
        // to 5.
        form.Propose(picture.width(), picture.height(), imaging::ColorFormat(format));
        QCOMPARE(form.WidthFld->text(), width);
        QCOMPARE(form.HeightFld->text(), height);
        QCOMPARE(form.DestinationFormat(), format);
        // Propose also turns interpolation on, and with it the filter and destination controls.
        QVERIFY(form.Interpolated());
        QVERIFY(form.FilterCB->isEnabled());
        QVERIFY(form.DestFormatLbl->isEnabled());
    }

    // The lists and their labels follow the check box on every change.
    void resizeListsFollowInterpolated() {
        TResizeForm form;
        form.Propose(10, 10, imaging::ColorFormat::TrueColor);
        // Propose left the box checked, so one click unchecks it, which must disable both lists
        // and both labels.
        QTest::mouseClick(form.InterpolatedCB, Qt::LeftButton);
        QVERIFY(!form.Interpolated());
        QVERIFY(!form.FilterCB->isEnabled());
        QVERIFY(!form.FilterLbl->isEnabled());
        QVERIFY(!form.DestFormatCB->isEnabled());
        QVERIFY(!form.DestFormatLbl->isEnabled());
        // A checked state set in code, not by a click, must enable the lists again too.
        form.InterpolatedCB->setChecked(true);
        QVERIFY(form.FilterCB->isEnabled() && form.DestFormatCB->isEnabled());
        // FilterIndex reports the list's current index, 4 here.
        form.FilterCB->setCurrentIndex(4);
        QCOMPARE(form.FilterIndex(), 4);
    }

    // No radio button starts checked, and SelectedFormat then reports 5, the true-colour index.
    void formatConversionStartsWithoutChoice() {
        TFormatConversionForm form;
        const QList<QPair<QRadioButton*, QString>> buttons = {
            {form.BlackWhiteRB, QStringLiteral("&Black and White")},
            {form.Gray16RB, QStringLiteral("16 &Shades of Gray")},
            {form.Gray256RB, QStringLiteral("256 S&hades of Gray")},
            {form.Color16RB, QStringLiteral("16 &Colors")},
            {form.Color256RB, QStringLiteral("256 C&olors")},
            {form.TrueColorRB, QStringLiteral("&True Color")}};
        for (const auto& [button, caption] : buttons) {
            QCOMPARE(button->text(), caption);
            QVERIFY(!button->isChecked());
            QVERIFY(button->isEnabled());
        }
        QCOMPARE(form.DitherCB->text(), QStringLiteral("Floyd Steinberg &Dither"));
        QCOMPARE(form.QuantizeCB->text(), QStringLiteral("&Quantize"));
        QVERIFY(!form.Dither() && !form.Quantize());
        QCOMPARE(form.SelectedFormat(), 5);
    }

    // The first chosen of 0..4, else true colour; the picture's own format cannot be chosen.
    void formatConversionChoice_data() {
        QTest::addColumn<int>("disabled");
        QTest::addColumn<int>("clicked");  // -1: none
        QTest::addColumn<int>("selected");
        // Columns: the format DisableCurrentFormat receives, the button clicked (-1 for none) and
        // the format SelectedFormat is expected to report.
        QTest::newRow("OK without a choice on a true-colour picture") << 5 << -1 << 5;
        QTest::newRow("OK without a choice on a gray picture") << 2 << -1 << 5;
        for (int f = 0; f < 6; ++f)
            QTest::newRow(qPrintable(QStringLiteral("choose %1").arg(f))) << (f + 1) % 6 << f << f;
        // A click on the disabled button checks nothing, so the result falls back to 5.
        QTest::newRow("own format cannot be clicked") << 3 << 3 << 5;
    }
    void formatConversionChoice() {
        QFETCH(int, disabled);
        QFETCH(int, clicked);
        QFETCH(int, selected);
        TFormatConversionForm form;
        // Only the button at the given index is disabled; the loop below checks that the other
        // five stay enabled.
        form.DisableCurrentFormat(disabled);
        const QList<QRadioButton*> buttons = {form.BlackWhiteRB, form.Gray16RB,   form.Gray256RB,
                                              form.Color16RB,    form.Color256RB, form.TrueColorRB};
        for (int f = 0; f < 6; ++f) QCOMPARE(buttons[f]->isEnabled(), f != disabled);
        // The form is shown before the click, and the click goes to the point (5, 10) inside the
        // button rather than to its centre.
        form.show();
        if (clicked >= 0)
            QTest::mouseClick(buttons[clicked], Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(form.SelectedFormat(), selected);
        // Dither and Quantize are read separately: checking Dither alone leaves Quantize false.
        form.DitherCB->setChecked(true);
        QVERIFY(form.Dither() && !form.Quantize());
    }

    // Full page is checked at start, so every size control is disabled even though the fields
    // already hold 5 and 3.
    void printOptionsStartAtFullPage() {
        TPrintOptionForm form;
        QVERIFY(form.FullPageRB->isChecked());
        QCOMPARE(form.SelectedPrintSize(), 1);
        QCOMPARE(form.WidthFld->text(), QStringLiteral("5"));
        QCOMPARE(form.HeightFld->text(), QStringLiteral("3"));
        QCOMPARE(form.WidthLbl->text(), QStringLiteral("Width (inches)"));
        QCOMPARE(form.HeightLbl->text(), QStringLiteral("Height (inches)"));
        QCOMPARE(form.StetchToPageRB->text(),
                 QStringLiteral("&Stretch to page (ignore aspect ratio)"));
        for (QWidget* w :
             {static_cast<QWidget*>(form.WidthFld), static_cast<QWidget*>(form.WidthLbl),
              static_cast<QWidget*>(form.WidthUpDown), static_cast<QWidget*>(form.HeightFld),
              static_cast<QWidget*>(form.HeightLbl), static_cast<QWidget*>(form.HeightUpDown)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // The arrows run from 1 to 24 inches and stop at the ends instead of wrapping.
        QCOMPARE(form.WidthUpDown->minimum(), 1);
        QCOMPARE(form.WidthUpDown->maximum(), 24);
        QVERIFY(!form.WidthUpDown->wrap());
        QCOMPARE(form.HeightUpDown->maximum(), 24);
    }

    // Each button: its mode, and which size controls it enables.
    void printOptionsModes_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("width");
        QTest::addColumn<bool>("height");
        // The mode numbers do not follow the on-screen order: original size is 0, full page 1,
        // width 2, height 3, width and height 4, stretch 5.
        QTest::newRow("full page") << QStringLiteral("FullPageRB") << 1 << false << false;
        QTest::newRow("original") << QStringLiteral("OriginalSizeRB") << 0 << false << false;
        QTest::newRow("stretch") << QStringLiteral("StetchToPageRB") << 5 << false << false;
        QTest::newRow("width") << QStringLiteral("SpecificWidthRB") << 2 << true << false;
        QTest::newRow("height") << QStringLiteral("SpecificHeightRB") << 3 << false << true;
        QTest::newRow("width and height")
            << QStringLiteral("SpecificWidthAndHeightRB") << 4 << true << true;
    }
    void printOptionsModes() {
        QFETCH(QString, button);
        QFETCH(int, mode);
        QFETCH(bool, width);
        QFETCH(bool, height);
        TPrintOptionForm form;
        // From a mode that enables both, so that each control must also turn off.
        form.SpecificWidthAndHeightRB->setChecked(true);
        form.findChild<QRadioButton*>(button)->setChecked(true);
        QCOMPARE(form.SelectedPrintSize(), mode);
        QCOMPARE(form.WidthFld->isEnabled(), width);
        QCOMPARE(form.WidthLbl->isEnabled(), width);
        QCOMPARE(form.WidthUpDown->isEnabled(), width);
        QCOMPARE(form.HeightFld->isEnabled(), height);
        QCOMPARE(form.HeightLbl->isEnabled(), height);
        QCOMPARE(form.HeightUpDown->isEnabled(), height);
        // Disabled fields keep their texts.
        QCOMPARE(form.WidthFld->text(), QStringLiteral("5"));
    }

    void printOptionsWithoutChoiceIsFullPage() {
        TPrintOptionForm form;
        // Auto-exclusivity would keep one button checked; with it off, full page can be unchecked,
        // leaving no mode chosen, and SelectedPrintSize must still report 1.
        for (QRadioButton* b : form.findChildren<QRadioButton*>()) b->setAutoExclusive(false);
        form.FullPageRB->setChecked(false);
        QCOMPARE(form.SelectedPrintSize(), 1);
    }

    // Only the arrows stop at 1 and 24; a typed value above 24 stays.
    void printSizeArrows() {
        TPrintOptionForm form;
        form.SpecificWidthAndHeightRB->setChecked(true);
        // Thirty steps from 5 would pass 24, so the width stops at 24; thirty steps down from 3
        // stop the height at 1.
        for (int i = 0; i < 30; ++i) form.WidthUpDown->stepUp();
        QCOMPARE(form.WidthFld->text(), QStringLiteral("24"));
        for (int i = 0; i < 30; ++i) form.HeightUpDown->stepDown();
        QCOMPARE(form.HeightFld->text(), QStringLiteral("1"));
        // Text set directly is not clamped: 30 stays although it is above the arrows' maximum.
        form.WidthFld->setText(QStringLiteral("30"));
        QCOMPARE(form.WidthFld->text(), QStringLiteral("30"));
        form.WidthFld->setText(QStringLiteral("7"));
        // The Up and Down keys in the field step the arrows: 7 becomes 8, then two Downs give 6.
        QTest::keyClick(form.WidthFld, Qt::Key_Up);
        QCOMPARE(form.WidthFld->text(), QStringLiteral("8"));
        QTest::keyClick(form.WidthFld, Qt::Key_Down);
        QTest::keyClick(form.WidthFld, Qt::Key_Down);
        QCOMPARE(form.WidthFld->text(), QStringLiteral("6"));
        // 2.5 is not a whole number, so the step starts from 6, written by the last Down, and
        // gives 7.
        form.WidthFld->setText(QStringLiteral("2.5"));
        form.WidthUpDown->stepUp();  // from the last whole number the arrows wrote
        QCOMPARE(form.WidthFld->text(), QStringLiteral("7"));
        // Disabled arrows write nothing.
        form.FullPageRB->setChecked(true);
        // With full page checked the width arrows are disabled, so the field keeps 7.
        form.WidthUpDown->stepUp();
        QCOMPARE(form.WidthFld->text(), QStringLiteral("7"));
    }

    // With wrapping on, stepping past 3 gives 1 and stepping below 1 gives 3.
    void wrappingArrows() {
        QLineEdit field;
        pictures::UpDown arrows;
        arrows.setRange(1, 3);
        arrows.setWrap(true);
        arrows.setAssociate(&field);
        field.setText(QStringLiteral("3"));
        arrows.stepUp();
        QCOMPARE(field.text(), QStringLiteral("1"));
        arrows.stepDown();
        QCOMPARE(field.text(), QStringLiteral("3"));
        // The separator is skipped, so the field reads as 1000; the range is widened to 2000 first
        // so that 1001 lies inside it, and the result is written without a separator.
        field.setText(QStringLiteral("1,000"));  // thousands separators are read past
        arrows.setRange(1, 2000);
        arrows.stepUp();
        QCOMPARE(field.text(), QStringLiteral("1001"));
    }

    void textsAreTranslated() {
        // The lookup wraps each English text in angle brackets, so every expected text shows
        // exactly what was passed to it, mnemonic ampersands included.
        core::setTranslationLookup([](const QString& english) -> std::optional<QString> {
            return QStringLiteral("<%1>").arg(english);
        });
        // The lookup and the open flag are set before any form is built; cleanup undoes both
        // afterwards.
        core::setLangOpen(true);
        TPrintOptionForm print;
        QCOMPARE(print.windowTitle(), QStringLiteral("<Print Options>"));
        QCOMPARE(print.OKBtn->text(), QStringLiteral("<OK>"));
        QCOMPARE(print.SpecificWidthRB->text(),
                 QStringLiteral("<Specific &Width (respect aspect ratio)>"));
        QCOMPARE(print.WidthLbl->text(), QStringLiteral("<Width (inches)>"));
        TResizeForm resize;
        // List items are translated too: item 3 of the filter list is B-Spline.
        QCOMPARE(resize.FilterCB->itemText(3), QStringLiteral("<B-Spline>"));
        QCOMPARE(resize.CancelBtn->text(), QStringLiteral("<Cancel>"));
        TFormatConversionForm format;
        QCOMPARE(format.QuantizeCB->text(), QStringLiteral("<&Quantize>"));
        TCropForm crop;
        QCOMPARE(crop.windowTitle(), QStringLiteral("<Crop>"));
    }

    // Columns: the field text, whether StrToInt accepts it, whether StrToFloat accepts it, and the
    // value expected from each accepted parse.
    void numbersFromFields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isInt");
        QTest::addColumn<bool>("isFloat");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << QStringLiteral("12") << true << true << 12.0;
        // Surrounding blanks are accepted by both parsers, while a decimal point, trailing
        // letters, an empty text or inf make StrToInt throw.
        QTest::newRow("blanks around") << QStringLiteral(" 7 ") << true << true << 7.0;
        QTest::newRow("negative") << QStringLiteral("-3") << true << true << -3.0;
        QTest::newRow("decimal") << QStringLiteral("2.5") << false << true << 2.5;
        QTest::newRow("empty") << QString() << false << false << 0.0;
        QTest::newRow("letters") << QStringLiteral("abc") << false << false << 0.0;
        QTest::newRow("trailing letters") << QStringLiteral("5in") << false << false << 0.0;
        QTest::newRow("infinite") << QStringLiteral("inf") << false << false << 0.0;
        // 99999999999 is too large for an int, so only StrToFloat accepts it.
        QTest::newRow("beyond int")
            << QStringLiteral("99999999999") << false << true << 99999999999.0;
    }
    void numbersFromFields() {
        QFETCH(QString, text);
        QFETCH(bool, isInt);
        QFETCH(bool, isFloat);
        QFETCH(double, value);
        // For accepted text the integer result must equal the value truncated to int; otherwise a
        // PictureError is expected, and QFAIL runs only if the call returns without throwing.
        if (isInt) {
            QCOMPARE(pictures::StrToInt(text), int(value));
        } else {
            try {
                pictures::StrToInt(text);
                QFAIL("no error");
            } catch (const pictures::PictureError& e) {
                // The message quotes the rejected text as given, so the blanks of an empty text or
                // the letters of "5in" appear inside the quotes.
                QCOMPARE(e.text(), QStringLiteral("'%1' is not a valid integer value").arg(text));
            }
        }
        if (isFloat) {
            QCOMPARE(pictures::StrToFloat(text), value);
        } else {
            try {
                pictures::StrToFloat(text);
                QFAIL("no error");
            } catch (const pictures::PictureError& e) {
                QCOMPARE(e.text(),
                         QStringLiteral("'%1' is not a valid floating point value").arg(text));
            }
        }
    }
};

// QTEST_MAIN supplies main, creating the application object and running each private slot in
// order; the .moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestOptionDialogs)
#include "tst_optiondialogs.moc"
