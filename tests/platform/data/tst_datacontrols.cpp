/*
 * Drives data-aware widgets bound through a DataSource to a one-table item store and checks what
 * reaches the record and what the boxes show. Typed text stays in its box until focus leaves,
 * Return is pressed or the table posts; the record is then written once. Moving the cursor first
 * posts any pending text and then reloads every control, and cancel restores the display. Further
 * tests cover the input rules of the money, date, check, combo and spin boxes, plus the picture
 * box and its stored-image format. Form builds the bound window shared by most tests.
 */
#include "support/items.h"

#include "platform/data/datasource.h"
#include "platform/data/dbcontrols.h"
#include "platform/data/dbdateedit.h"
#include "platform/data/dbimage.h"
#include "platform/imaging/graphic.h"
#include "platform/system/formatsettings.h"

#include <QBuffer>
#include <QCalendarWidget>
#include <QClipboard>
#include <QSignalSpy>
#include <QTableView>
#include <QVBoxLayout>
#include <QtEndian>
#include <QtTest>

using table::State;

namespace {

// A window with bound controls and a plain box to move the focus to.
struct Form {
    // Each control is bound to the source before its field is set, then added to a layout owned by
    // the window, so the window deletes them. The lambda returns the control with its own type, so
    // each member keeps its concrete class.
    explicit Form(data::DataSource* source) {
        auto* layout = new QVBoxLayout(&window);
        auto bind = [&](auto* control, const char* field) {
            control->setDataSource(source);
            control->setDataField(QString::fromLatin1(field));
            layout->addWidget(control);
            return control;
        };
        name = bind(new data::DBEdit, "ItemName");
        model = bind(new data::DBEdit, "Model");
        cost = bind(new data::DBEdit, "OriginalCost");
        location = bind(new data::DBComboBox, "Location");
        bought = bind(new data::DBDateEdit, "DatePurchased");
        warranty = bind(new data::DBSpinEdit, "WarrantyLife");
        // A range of 0 to 200 is what turns "-2509" into 25 in the spin-box test. The minus sign
        // is refused, and so are "250" and "259" because they exceed 200.
        warranty->setRange(0, 200);
        // Its display is read back as "True" or "False" in shown(), the same strings the table
        // uses for the field.
        insured = bind(new data::DBCheckBox(QStringLiteral("Insured?")), "Insured");
        added = bind(new data::DBText, "DateAdded");
        picture = bind(new data::DBImage, "Graphic");
        // This plain box is not bound, and focusing it takes focus away from a bound control,
        // which is one of the ways a typed value gets written.
        elsewhere = new QLineEdit;
        layout->addWidget(elsewhere);
    }

    // Focus-based tests need an active window; the caller wraps this in QVERIFY so a window
    // manager that never activates it fails the test early.
    bool show() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // The order here matches the expected lists in the move test: name, model, cost, location,
    // purchase date, warranty, insured, added.
    QStringList shown() const {
        return {name->text(),
                model->text(),
                cost->text(),
                location->currentText(),
                bought->text(),
                warranty->text(),
                insured->isChecked() ? QStringLiteral("True") : QStringLiteral("False"),
                added->text()};
    }

    QWidget window;
    data::DBEdit* name;
    data::DBEdit* model;
    data::DBEdit* cost;
    data::DBComboBox* location;
    data::DBDateEdit* bought;
    data::DBSpinEdit* warranty;
    data::DBCheckBox* insured;
    data::DBText* added;
    data::DBImage* picture;
    QLineEdit* elsewhere;
};

// The whole text is selected first only when the box is a QLineEdit, so the keys replace it. An
// empty text becomes a single Backspace that deletes the selection, because keyClicks with an
// empty string would send nothing.
void retype(QWidget* box, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}

// Six distinct colours in a 3×2 grid, so a swapped, mirrored or shifted pixel changes the
// comparison. Column is i % 3 and row is i / 3, so colour 3 lands at (0,1).
QImage sample() {
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0),  qRgb(0, 255, 0),     qRgb(0, 0, 255),
                            qRgb(10, 20, 30), qRgb(255, 255, 255), qRgb(0, 0, 0)};
    for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, colours[i]);
    return image;
}

// The image is saved as a plain BMP with no stored header, both as one input format and as the
// size reference that the header test checks.
QByteArray bareBmp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

}  // namespace

class TestDataControls : public QObject {
    Q_OBJECT

private slots:
    void typedValueReachesRecordOnce_data() {
        QTest::addColumn<QString>("handOver");
        QTest::newRow("focus leaves") << "focus";
        QTest::newRow("Return") << "return";
        QTest::newRow("post") << "post";
    }

    // Before the hand-over the table is already in Edit, yet the field still holds "A" and no
    // dataChanged has fired. Afterwards the first signal must name the Model field, and Model must
    // be reported exactly once.
    void typedValueReachesRecordOnce() {
        QFETCH(QString, handOver);
        fixture::Items items;
        items.add({{"ItemName", "Lamp"}, {"Model", "A"}});
        data::DataSource source(&items.table);
        Form form(&source);
        QVERIFY(form.show());
        form.model->setFocus();
        QSignalSpy changes(&source, &data::DataSource::dataChanged);

        retype(form.model, QStringLiteral("B-200"));
        QCOMPARE(items.table.state(), State::Edit);
        QCOMPARE(items.table.asString("Model"), QStringLiteral("A"));
        QCOMPARE(changes.count(), 0);

        if (handOver == "focus")
            form.elsewhere->setFocus();
        else if (handOver == "return")
            QTest::keyClick(form.model, Qt::Key_Return);
        else
            items.table.post();
        QCOMPARE(items.table.asString("Model"), QStringLiteral("B-200"));
        // If no signal arrived, -2 replaces first(), which would be undefined on an empty list. A
        // field index is never -2, so the comparison still fails.
        QCOMPARE(changes.count() > 0 ? changes.first().at(0).toInt() : -2, items.field("Model"));
        int writes = 0;
        for (const QList<QVariant>& args : changes)
            writes += args.at(0).toInt() == items.field("Model");
        QCOMPARE(writes, 1);

        // Passing through without typing writes nothing.
        changes.clear();
        form.model->setFocus();
        form.elsewhere->setFocus();
        QCOMPARE(changes.count(), 0);
        // Focus passing through starts no new edit. After an explicit post the table stays in
        // Browse; in the other cases the earlier typing's Edit state remains.
        QCOMPARE(items.table.state(), handOver == "post" ? State::Browse : State::Edit);
    }

    // The first key pressed on an empty table starts an insert. onNewRecord then sets Insured, and
    // the other controls reload to show the new record, but the box being typed into must keep its
    // own text.
    void typingIntoEmptyTableInsertsAndKeepsTheText() {
        fixture::Items items;
        items.table.onNewRecord = [](table::Table& t) { t.setValue("Insured", true); };
        data::DataSource source(&items.table);
        Form form(&source);
        QVERIFY(form.show());
        form.name->setFocus();

        QTest::keyClicks(form.name, QStringLiteral("Lamp"));
        QCOMPARE(items.table.state(), State::Insert);
        QCOMPARE(form.name->text(), QStringLiteral("Lamp"));
        QVERIFY(form.insured->isChecked());  // the others show the new record
        items.table.post();
        QCOMPARE(items.table.asString("ItemName"), QStringLiteral("Lamp"));
    }

    void moveReloadsEveryControlAndPostsPendingText() {
        // The default date format M/d/yyyy and '.' separator pin the expected display strings,
        // such as "3/4/2020" and "40.5".
        fixture::Formats formats;
        fixture::Items items;
        items.add({{"ItemName", "Clock"},
                   {"Model", "X1"},
                   {"OriginalCost", 40.5},
                   {"Location", "Hall"},
                   {"DatePurchased", QDate(2020, 3, 4)},
                   {"WarrantyLife", 12},
                   {"Insured", true},
                   {"DateAdded", QDate(2021, 1, 2)}});
        items.add({{"ItemName", "Desk"}, {"DateAdded", QDate(2022, 5, 6)}});
        items.table.first();
        data::DataSource source(&items.table);
        Form form(&source);
        QVERIFY(form.show());
        const QStringList clock{"Clock",    "X1", "40.5", "Hall",
                                "3/4/2020", "12", "True", "1/2/2021"};
        // Empty fields show as empty strings and the unset check box as "False", so stale values
        // left from Clock would show up here.
        const QStringList desk{"Desk", "", "", "", "", "", "False", "5/6/2022"};
        QCOMPARE(form.shown(), clock);

        items.table.next();
        QCOMPARE(form.shown(), desk);
        QCOMPARE(items.table.state(), State::Browse);  // showing a record writes nothing back

        items.table.first();
        QCOMPARE(form.shown(), clock);

        // A value still in its box goes to the record before the cursor moves on.
        form.location->setFocus();
        // Location is only typed, not handed over, so the next() call itself must post it; Browse
        // after the move shows the edit was posted, not left open.
        retype(form.location->lineEdit(), QStringLiteral("Attic"));
        items.table.next();
        QCOMPARE(items.table.state(), State::Browse);
        QCOMPARE(form.shown(), desk);
        items.table.first();
        QCOMPARE(form.location->currentText(), QStringLiteral("Attic"));
        QCOMPARE(items.table.asString("Location"), QStringLiteral("Attic"));
    }

    void cancelRestoresDisplayAndDropsTypedText() {
        fixture::Formats formats;
        fixture::Items items;
        items.add({{"ItemName", "Clock"}, {"Model", "X1"}, {"OriginalCost", 40.5}});
        data::DataSource source(&items.table);
        Form form(&source);
        QVERIFY(form.show());

        form.cost->setFocus();
        // Focus leaving the cost box writes 99 into the record, which the comparison below
        // confirms before cancelling.
        retype(form.cost, QStringLiteral("99"));
        form.model->setFocus();                    // the cost is written
        retype(form.model, QStringLiteral("Y2"));  // the model is still only in its box
        QCOMPARE(items.table.asFloat("OriginalCost"), 99.0);

        // Cancel must restore both boxes: the written cost from the table, and the model that was
        // only typed, dropping its text.
        items.table.cancel();
        QCOMPARE(form.cost->text(), QStringLiteral("40.5"));
        QCOMPARE(form.model->text(), QStringLiteral("X1"));
        // After the cancel, leaving the model box must not start a fresh edit with the discarded
        // "Y2".
        form.elsewhere->setFocus();
        QCOMPARE(items.table.state(), State::Browse);
        QCOMPARE(items.table.asString("Model"), QStringLiteral("X1"));
    }

    // Rows marked null expect no edit at all. A point is accepted even where the comma is the
    // separator; after the first separator any further one is dropped, so "1.2.3" becomes "1.23".
    // Letters are dropped wherever they appear.
    void moneyBoxRefusesLetters_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("inBox");
        QTest::addColumn<QVariant>("stored");  // null: the box never started an edit
        QTest::newRow("point") << "."
                               << "12.50"
                               << "12.50" << QVariant(12.5);
        QTest::newRow("comma separator") << ","
                                         << "12,50"
                                         << "12,50" << QVariant(12.5);
        QTest::newRow("point where comma is the separator") << ","
                                                            << "12.5"
                                                            << "12.5" << QVariant(12.5);
        QTest::newRow("letters only") << "."
                                      << "abc"
                                      << "" << QVariant();
        QTest::newRow("letters among digits") << "."
                                              << "1a2b.5x"
                                              << "12.5" << QVariant(12.5);
        QTest::newRow("second separator") << "."
                                          << "1.2.3"
                                          << "1.23" << QVariant(1.23);
        QTest::newRow("negative") << "."
                                  << "-7"
                                  << "-7" << QVariant(-7.0);
    }

    void moneyBoxRefusesLetters() {
        QFETCH(QString, separator);
        QFETCH(QString, typed);
        QFETCH(QString, inBox);
        QFETCH(QVariant, stored);
        // Only the separator varies; the date format is the default one.
        fixture::Formats formats(QStringLiteral("M/d/yyyy"), separator.at(0));
        fixture::Items items;
        items.add({{"ItemName", "Clock"}});
        data::DataSource source(&items.table);
        Form form(&source);
        QVERIFY(form.show());
        form.cost->setFocus();

        QTest::keyClicks(form.cost, typed);
        QCOMPARE(form.cost->text(), inBox);
        form.elsewhere->setFocus();
        // When nothing was accepted, the table stays in Browse and the field stays null; otherwise
        // the parsed number waits in Edit.
        QCOMPARE(items.table.state(), stored.isNull() ? State::Browse : State::Edit);
        QCOMPARE(items.table.value("OriginalCost"), stored);
        // The posted edit leaves the table in Browse before it is destroyed.
        items.table.post();
    }

    // From the rows, two-digit years 00–49 map to 20xx and 50 maps to 19xx. Unreadable text or an
    // impossible day keeps the stored 2000-01-02 and restores its display, while an emptied box
    // stores null.
    void dateBoxReadsTypedDates_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<QString>("shown");
        const QDate before(2000, 1, 2);
        QTest::newRow("two-digit 24") << "6/12/24" << QDate(2024, 6, 12) << "6/12/2024";
        QTest::newRow("two-digit 49") << "6/12/49" << QDate(2049, 6, 12) << "6/12/2049";
        QTest::newRow("two-digit 50") << "1/1/50" << QDate(1950, 1, 1) << "1/1/1950";
        QTest::newRow("four-digit") << "6/12/1937" << QDate(1937, 6, 12) << "6/12/1937";
        QTest::newRow("emptied") << "" << QDate() << "";
        QTest::newRow("words") << "next tuesday" << before << "1/2/2000";
        QTest::newRow("no such day") << "2/30/2024" << before << "1/2/2000";
        QTest::newRow("separators only") << "//" << before << "1/2/2000";
    }

    void dateBoxReadsTypedDates() {
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        QFETCH(QString, shown);
        fixture::Formats formats;
        fixture::Items items;
        items.add({{"ItemName", "Clock"}, {"DatePurchased", QDate(2000, 1, 2)}});
        data::DataSource source(&items.table);
        Form form(&source);
        QVERIFY(form.show());
        form.bought->setFocus();

        retype(form.bought, typed);
        form.elsewhere->setFocus();
        QCOMPARE(items.table.asDate("DatePurchased"), stored);
        // An emptied box must store a real null, not just an invalid date value.
        QCOMPARE(items.table.isNull("DatePurchased"), !stored.isValid());
        QCOMPARE(form.bought->text(), shown);
    }

    void dateBoxPicksFromCalendar() {
        fixture::Formats formats;
        fixture::Items items;
        items.add({{"ItemName", "Clock"}});
        data::DataSource source(&items.table);
        Form form(&source);
        QVERIFY(form.show());
        form.bought->setFocus();

        // Alt+Down opens the calendar. Setting the selected date alone commits nothing; Return on
        // the day grid, the calendar's QTableView child, picks the date, closes the popup and
        // writes the field.
        QTest::keyClick(form.bought, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(form.bought->popupVisible());
        QCalendarWidget* calendar = form.bought->calendar();
        calendar->setSelectedDate(QDate(2023, 8, 9));
        auto* days = calendar->findChild<QTableView*>();
        QVERIFY(days);
        QTest::keyClick(days, Qt::Key_Return);
        QVERIFY(!form.bought->popupVisible());
        QCOMPARE(items.table.asDate("DatePurchased"), QDate(2023, 8, 9));
        QCOMPARE(form.bought->text(), QStringLiteral("8/9/2023"));
    }

    // The window is never shown, so clicks work without focus. The class-name check makes sure the
    // bound control really is DBCheckBox. With auto-edit on, a click in Browse starts an edit and
    // writes true; after posting, a second click writes False.
    void checkBoxStoresTrueAndFalse() {
        fixture::Items items;
        items.add({{"ItemName", "Clock"}});
        data::DataSource source(&items.table);
        Form form(&source);
        QCOMPARE(form.insured->metaObject()->className(), "data::DBCheckBox");
        QVERIFY(!form.insured->isChecked());

        form.insured->click();
        QCOMPARE(items.table.state(), State::Edit);
        QCOMPARE(items.table.value("Insured"), QVariant(true));
        items.table.post();
        form.insured->click();
        QCOMPARE(items.table.asString("Insured"), QStringLiteral("False"));

        // Without automatic editing a browsing table refuses the click.
        items.table.post();
        // With auto-edit off, a table in Browse refuses the click, so the box stays unchecked and
        // no edit starts.
        source.setAutoEdit(false);
        form.insured->click();
        QVERIFY(!form.insured->isChecked());
        QCOMPARE(items.table.state(), State::Browse);
    }

    // Text that is not in the list is accepted and stored, cut to its first 30 characters: the
    // typed sentence ends up as "Attic under the roof, left sid". Free text is not added to the
    // item list, and replacing the list keeps the current text.
    void comboBoxKeepsFreeText() {
        fixture::Items items;
        items.add({{"ItemName", "Clock"}, {"Location", "Kitchen"}});
        data::DataSource source(&items.table);
        Form form(&source);
        form.location->setItems({"Kitchen", "Garage"});
        QVERIFY(form.show());
        QCOMPARE(form.location->currentText(), QStringLiteral("Kitchen"));
        QSignalSpy doubleClicks(form.location, &data::DBComboBox::doubleClicked);

        form.location->setFocus();
        retype(form.location->lineEdit(),
               QStringLiteral("Attic under the roof, left side, behind"));
        form.elsewhere->setFocus();
        QCOMPARE(items.table.asString("Location"),
                 QStringLiteral("Attic under the roof, left sid"));
        QCOMPARE(form.location->items(), (QStringList{"Kitchen", "Garage"}));

        form.location->setItems({"Basement"});
        QCOMPARE(form.location->currentText(), QStringLiteral("Attic under the roof, left sid"));

        // The receiver may open a modal window, whose event loop can install filters on the line
        // edit: the double click still arrives once, after it has been delivered.
        QObject lateFilter;
        // The receiver installs an event filter on the line edit during delivery, as a modal
        // window's event loop might.
        connect(form.location, &data::DBComboBox::doubleClicked, &lateFilter,
                [&] { form.location->lineEdit()->installEventFilter(&lateFilter); });
        QTest::mouseDClick(form.location->lineEdit(), Qt::LeftButton);
        // No signal is counted right after the double click, so delivery is deferred. QTRY waits
        // for the single delivery, and the extra processEvents checks that the late filter does
        // not trigger a second one.
        QCOMPARE(doubleClicks.count(), 0);
        QTRY_COMPARE(doubleClicks.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(doubleClicks.count(), 1);
    }

    void spinBoxStepsAndKeepsItsRange() {
        fixture::Items items;
        items.add({{"ItemName", "Clock"}});
        data::DataSource source(&items.table);
        Form form(&source);
        QVERIFY(form.show());
        form.warranty->setFocus();
        // A null field shows as an empty box rather than 0.
        QCOMPARE(form.warranty->text(), QString());

        // Up from an empty box gives 1 and starts an edit on the record.
        QTest::keyClick(form.warranty, Qt::Key_Up);
        QCOMPARE(form.warranty->text(), QStringLiteral("1"));
        QCOMPARE(items.table.state(), State::Edit);

        form.warranty->selectAll();
        QTest::keyClicks(form.warranty, QStringLiteral("-2509"));
        QCOMPARE(form.warranty->text(), QStringLiteral("25"));
        form.elsewhere->setFocus();
        QCOMPARE(items.table.value("WarrantyLife"), QVariant(25));
    }

    // The wrong-size row rewrites header bytes 4–7 as the BMP length plus one. The header-only row
    // keeps just the 8 header bytes, and the short row is 3 bytes that start like a BMP. All of
    // these must decode to a null image.
    void storedPictureReads_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("readable");
        const QByteArray bmp = bareBmp(sample());
        QByteArray wrongSize = imaging::encodeStoredImage(sample());
        qToLittleEndian<qint32>(qint32(bmp.size() + 1), wrongSize.data() + 4);
        QTest::newRow("with header") << imaging::encodeStoredImage(sample()) << true;
        QTest::newRow("bare BMP") << bmp << true;
        QTest::newRow("header with a wrong size") << wrongSize << false;
        QTest::newRow("header only") << imaging::encodeStoredImage(sample()).left(8) << false;
        QTest::newRow("short") << QByteArray("BM\x01", 3) << false;
        QTest::newRow("not a picture") << QByteArray("plain text, not a bitmap") << false;
    }

    void storedPictureReads() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, readable);
        const QImage image = imaging::decodeStoredImage(stored);
        QCOMPARE(!image.isNull(), readable);
        // The decoded format may differ, so both sides are compared as RGB32.
        if (readable)
            QCOMPARE(image.convertToFormat(QImage::Format_RGB32), sample());
    }

    void storedPictureHeader() {
        const QByteArray stored = imaging::encodeStoredImage(sample());
        const QByteArray bmp = bareBmp(sample());
        QCOMPARE(stored.left(4).toHex(), QByteArray("01000001"));  // count 1, type 0x0100
        // Bytes 4–7 hold the little-endian length of the BMP that follows, and the BMP data starts
        // at byte 8.
        QCOMPARE(qFromLittleEndian<qint32>(stored.constData() + 4), qint32(bmp.size()));
        QCOMPARE(stored.mid(8, 2), QByteArray("BM"));
        // A null image encodes to an empty byte array rather than a bare header.
        QVERIFY(imaging::encodeStoredImage(QImage()).isEmpty());
    }

    // The box shows the picture pixel for pixel, centred, and cut off at the box's edges.
    void pictureAtItsOwnSizeCentredAndClipped_data() {
        // The sizes fit inside the 120×80 box, overflow both ways, or overflow only horizontally,
        // so negative offsets on one or both axes are covered.
        QTest::addColumn<QSize>("size");
        QTest::newRow("smaller than the box") << QSize(21, 9);
        QTest::newRow("larger than the box") << QSize(301, 203);
        QTest::newRow("wider, lower") << QSize(250, 8);
    }

    void pictureAtItsOwnSizeCentredAndClipped() {
        QFETCH(QSize, size);
        QImage picture(size, QImage::Format_RGB32);
        // Blue 77 marks picture pixels, so any pixel outside the picture that has blue 77 means
        // the picture leaked past its place. Taking x and y modulo 251 keeps the other channels in
        // 0–255.
        const auto colourAt = [](int x, int y) { return qRgb(x % 251, y % 251, 77); };
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) picture.setPixel(x, y, colourAt(x, y));
        fixture::Items items;
        items.add({{"ItemName", "Clock"}, {"Graphic", imaging::encodeStoredImage(picture)}});
        data::DataSource source(&items.table);
        data::DBImage box;
        box.setDataSource(&source);
        box.setDataField(QStringLiteral("Graphic"));
        box.resize(120, 80);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));

        // The box is rendered off-screen to an image and converted to RGB32, so pixels compare as
        // plain QRgb values.
        const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect room = box.contentsRect();
        // Integer division rounds towards zero, as the design's does.
        const QPoint origin = room.topLeft() + QPoint((room.width() - size.width()) / 2,
                                                      (room.height() - size.height()) / 2);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QPoint at = QPoint(x, y) - origin;
                // A pixel belongs to the picture only if it is inside the contents rect and,
                // shifted by the origin, inside the picture's own rect. This is what tests the
                // clipping at the box edges.
                const bool inPicture = room.contains(x, y) && QRect({}, size).contains(at);
                const QRgb pixel = shown.pixel(x, y);
                if (inPicture ? pixel != colourAt(at.x(), at.y()) : qBlue(pixel) == 77)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3")
                                         .arg(x)
                                         .arg(y)
                                         .arg(pixel, 8, 16, QLatin1Char('0'))));
            }
    }

    void pictureKeysPasteCutAndEscape() {
        fixture::Items items;
        items.add({{"ItemName", "Clock"}});
        data::DataSource source(&items.table);
        Form form(&source);
        QVERIFY(form.show());
        form.picture->setFocus();
        // The clipboard holds the sample, so Ctrl+V has an image to paste.
        QGuiApplication::clipboard()->setImage(sample());

        // Pasting starts an edit and stores the image encoded in the blob field, which is decoded
        // here to compare it with the sample.
        QTest::keyClick(form.picture, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(items.table.state(), State::Edit);
        QCOMPARE(imaging::decodeStoredImage(items.table.asBlob("Graphic"))
                     .convertToFormat(QImage::Format_RGB32),
                 sample());
        QCOMPARE(form.picture->image().convertToFormat(QImage::Format_RGB32), sample());
        items.table.post();

        // The clipboard is cleared first, so the image found there afterwards must come from the
        // Shift+Delete cut, which also nulls the field and empties the box.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(form.picture, Qt::Key_Delete, Qt::ShiftModifier);
        QVERIFY(items.table.isNull("Graphic"));
        QVERIFY(form.picture->image().isNull());
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                 sample());

        // Escape cancels the edit, so the table returns to Browse and the box shows the previously
        // posted picture again.
        QTest::keyClick(form.picture, Qt::Key_Escape);
        QCOMPARE(items.table.state(), State::Browse);
        QCOMPARE(form.picture->image().convertToFormat(QImage::Format_RGB32), sample());
    }
};

QTEST_MAIN(TestDataControls)
#include "tst_datacontrols.moc"
