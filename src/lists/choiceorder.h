#pragma once

// How choices compare: the rules the list files and the list editor share.

#include <QCollator>
#include <QString>

namespace lists {

// Whether two choices are the same value: equal when letter case is ignored, for every letter.
bool SameChoice(const QString& a, const QString& b);

// Alphabetical order ignoring letter case, in the user's locale; choices that differ only in
// case are ordered by their code points, so the order is total.
class ChoiceOrder {
public:
    ChoiceOrder();
    bool operator()(const QString& a, const QString& b) const;

private:
    QCollator m_collator;
};

}  // namespace lists
