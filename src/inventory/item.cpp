/*
 * Reads each typed value of the referenced item record by looking up the field's stored name
 * through fieldName and asking the record for that type. The picture goes through the imaging
 * module's stored-image decode and encode functions in both directions.
 */
#include "item.h"

#include "platform/imaging/graphic.h"

namespace inventory {

QString Item::text(Field field) const {
    return m_record.asString(fieldName(field));
}

bool Item::flag(Field field) const {
    return m_record.asBoolean(fieldName(field));
}

double Item::number(Field field) const {
    return m_record.asFloat(fieldName(field));
}

QDate Item::date(Field field) const {
    return m_record.asDate(fieldName(field));
}

bool Item::isEmpty(Field field) const {
    return m_record.isNull(fieldName(field));
}

int Item::warrantyMonths() const {
    return m_record.asInteger(fieldName(Field::WarrantyLife));
}

QImage Item::picture() const {
    return imaging::decodeStoredImage(m_record.asBlob(fieldName(Field::Graphic)));
}

QByteArray storedPicture(const QImage& image) {
    return imaging::encodeStoredImage(image);
}

}  // namespace inventory
