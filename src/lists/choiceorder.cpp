/*
 * Compares choices: SameChoice tests equality ignoring case, and ChoiceOrder serves as a sort
 * predicate.
 */
#include "choiceorder.h"

namespace lists {

bool SameChoice(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

ChoiceOrder::ChoiceOrder() {
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

bool ChoiceOrder::operator()(const QString& a, const QString& b) const {
    if (const int byLocale = m_collator.compare(a, b); byLocale != 0)
        return byLocale < 0;
    if (const int folded = a.compare(b, Qt::CaseInsensitive); folded != 0)
        return folded < 0;
    // This is the last tie-break: "Apple" and "apple" tie twice, and then "Apple" sorts first
    // because 'A' is below 'a'.
    return a < b;
}

}  // namespace lists
