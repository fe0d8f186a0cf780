/*
 * Builds the band layout that Pages runs. Report owns every band through m_bands, whose
 * unique_ptrs keep each band's address fixed as more are made; the title, column header, detail
 * and footer slots point into that list, while group headers and summaries keep the order they
 * were added. Each Band::add call fills one Element and returns a reference to the stored copy for
 * further settings, valid only until the next element is added to that band, since the vector may
 * reallocate.
 */
#include "report.h"

#include <algorithm>

#include <QCoreApplication>

namespace report {

double Context::total(const QString& name) const {
    // Answers 0 when the context was not wired to totals or the name is unknown; with duplicate
    // names the first wins, and the value is read at the name's position.
    if (!m_names || !m_values)
        return 0;
    const auto it = std::find(m_names->begin(), m_names->end(), name);
    return it == m_names->end() ? 0 : (*m_values)[std::size_t(it - m_names->begin())];
}

Element& Band::add(Element element) {
    m_elements.push_back(std::move(element));
    return m_elements.back();
}

Element& Band::addLabel(const QString& text, double left, double top, double width, Align align) {
    Element e;
    e.kind = Element::Kind::Label;
    e.text = text;
    e.left = left;
    e.top = top;
    e.width = width;
    e.align = align;
    return add(std::move(e));
}

Element& Band::addField(const QString& field, double left, double top, double width, Align align) {
    Element e;
    e.kind = Element::Kind::Field;
    e.field = field;
    e.left = left;
    e.top = top;
    e.width = width;
    e.align = align;
    return add(std::move(e));
}

Element& Band::addRichText(const QString& field, double left, double top, double width,
                           double minHeight) {
    Element e;
    e.kind = Element::Kind::RichText;
    e.field = field;
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = minHeight;
    return add(std::move(e));
}

Element& Band::addPicture(const QString& field, double left, double top, double width,
                          double height) {
    Element e;
    e.kind = Element::Kind::Picture;
    e.field = field;
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = height;
    return add(std::move(e));
}

Element& Band::addTotal(const QString& total, double left, double top, Mask mask, double width,
                        Align align) {
    Element e;
    e.kind = Element::Kind::Total;
    e.total = total;
    e.mask = mask;
    e.left = left;
    e.top = top;
    e.width = width;
    e.align = align;
    return add(std::move(e));
}

Element& Band::addSystem(SystemField what, double left, double top, double width, Align align,
                         const QString& prefix) {
    Element e;
    e.kind = Element::Kind::System;
    e.system = what;
    e.text = prefix;
    e.left = left;
    e.top = top;
    e.width = width;
    e.align = align;
    return add(std::move(e));
}

Element& Band::addMemo(double left, double top, double width, double minHeight) {
    Element e;
    e.kind = Element::Kind::Memo;
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = minHeight;
    e.align = Align::Center;
    return add(std::move(e));
}

Report::Report() {
    font.font = QFont(QStringLiteral("Arial"), 9);
}

Report::~Report() = default;

Band& Report::make(BandKind kind, double height, Band* parent) {
    m_bands.push_back(std::make_unique<Band>(kind, height, parent));
    return *m_bands.back();
}

// Returns the slot itself so the setters can assign through it; every kind other than the three
// listed lands in the footer slot. Making a single band again repoints the slot, and the earlier
// band stays owned but is no longer reachable through it.
Band*& Report::single(BandKind kind) {
    switch (kind) {
        case BandKind::Title:
            return m_title;
        case BandKind::ColumnHeader:
            return m_columnHeader;
        case BandKind::Detail:
            return m_detail;
        default:
            break;
    }
    return m_footer;
}

Band& Report::title(double height) {
    return *(single(BandKind::Title) = &make(BandKind::Title, height));
}

Band& Report::columnHeader(double height) {
    return *(single(BandKind::ColumnHeader) = &make(BandKind::ColumnHeader, height));
}

Band& Report::groupHeader(const QString& field, double height) {
    Band& band = make(BandKind::GroupHeader, height);
    band.groupField = field;
    m_groups.push_back(&band);
    return band;
}

Band& Report::detail(double height) {
    return *(single(BandKind::Detail) = &make(BandKind::Detail, height));
}

Band& Report::child(Band& parent, double height) {
    // Only a detail or child band can parent a child, so every chain hangs from the detail band
    // that rowBands walks.
    if (parent.kind() != BandKind::Detail && parent.kind() != BandKind::Child)
        throw Error(QCoreApplication::translate(
            "report", "A child band belongs to the detail band or to another child."));
    return make(BandKind::Child, height, &parent);
}

Band& Report::summary(double height) {
    Band& band = make(BandKind::Summary, height);
    m_summaries.push_back(&band);
    return band;
}

Band& Report::pageFooter(double height) {
    return *(single(BandKind::PageFooter) = &make(BandKind::PageFooter, height));
}

void Report::addSum(const QString& name, const QString& field, const Band& over) {
    // Keeps the band's address; a count is told apart by its empty field.
    m_totals.push_back({name, field, &over});
}

void Report::addCount(const QString& name, const Band& over) {
    m_totals.push_back({name, QString(), &over});
}

std::vector<Band*> Report::rowBands() const {
    std::vector<Band*> out = m_groups;
    if (!m_detail)
        return out;
    // The detail band, then its children depth first, each chain in the order it was made.
    const std::function<void(Band*)> walk = [&](Band* parent) {
        out.push_back(parent);
        for (const auto& band : m_bands)
            if (band->kind() == BandKind::Child && band->parent() == parent)
                walk(band.get());
    };
    walk(m_detail);
    return out;
}

}  // namespace report
