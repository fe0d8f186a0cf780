#pragma once

// Typed reading of an item record, and the stored form of its picture. An empty field reads as
// the type's empty value (0, false, an invalid date, a null image).

#include "inventory/fields.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>
#include <QTime>

namespace table {
class Record;
}

namespace inventory {

class Item {
public:
    explicit Item(const table::Record& record) : m_record(record) {}

    QString text(Field field) const;  // the field's plain text, "" when empty
    bool flag(Field field) const;
    double number(Field field) const;
    QDate date(Field field) const;
    bool isEmpty(Field field) const;

    QString name() const { return text(Field::ItemName); }
    QString location() const { return text(Field::Location); }
    QDate purchased() const { return date(Field::DatePurchased); }
    double cost() const { return number(Field::OriginalCost); }
    double salvage() const { return number(Field::SalvageValue); }
    double lifetime() const { return number(Field::Lifetime); }  // years
    int warrantyMonths() const;
    bool insured() const { return flag(Field::Insured); }
    bool personal() const { return flag(Field::Personal); }
    bool marked() const { return flag(Field::Marked); }
    QDate added() const { return date(Field::DateAdded); }
    QDate changed() const { return date(Field::DateChanged); }
    bool hasNotes() const { return !isEmpty(Field::Notes); }
    bool hasPicture() const { return !isEmpty(Field::Graphic); }
    // The picture of the Graphic field; null when it holds none or none that can be read.
    QImage picture() const;

private:
    const table::Record& m_record;
};

// The picture as the Graphic field stores it (black and white at 1 bit per pixel); empty for a
// null image.
QByteArray storedPicture(const QImage& image);

}  // namespace inventory
