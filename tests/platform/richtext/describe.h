/*
 * Renders a QTextDocument as one short line per paragraph, so a test can compare content and
 * formatting with a single string. describe() walks blocks and their fragments, asks
 * describeFormat() for each fragment's properties, and merges neighbouring fragments with equal
 * descriptions into runs. Properties describeFormat() does not list, such as indents, spacing or
 * underline colour, never reach the output.
 */
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace richtext::testing {

// A character format as the list of what RTF can carry: "b,i,u,s,f=Arial,pt=12,fg=#ff0000".
inline QString describeFormat(const QTextCharFormat& f) {
    QStringList p;
    // Weights above QFont::Medium (500) count as bold, so DemiBold (600) shows as b while Medium
    // does not.
    if (f.fontWeight() > QFont::Medium)
        p << QStringLiteral("b");
    if (f.fontItalic())
        p << QStringLiteral("i");
    if (f.fontUnderline())
        p << QStringLiteral("u");
    if (f.fontStrikeOut())
        p << QStringLiteral("s");
    const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
    if (!families.isEmpty())
        p << QStringLiteral("f=") + families.first();
    // A size shows only when set on the format itself: a format holding 14 pt shows pt=14, and
    // 10.5 shows as pt=10.5.
    if (f.hasProperty(QTextFormat::FontPointSize))
        p << QStringLiteral("pt=") + QString::number(f.fontPointSize());
    if (f.hasProperty(QTextFormat::FontPixelSize))
        p << QStringLiteral("px=") + QString::number(f.intProperty(QTextFormat::FontPixelSize));
    // A brush counts only if it is set and its style is not NoBrush; name() gives #rrggbb in lower
    // case, without alpha.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        p << QStringLiteral("fg=") + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        p << QStringLiteral("bg=") + f.background().color().name();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        p << QStringLiteral("sup");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        p << QStringLiteral("sub");
    // A format with none of these properties gives an empty string, which run() writes without
    // brackets.
    return p.join(u',');
}

// One line per paragraph: "centre •: plain|[b,i]bold italic". Runs of equal format are joined;
// tabs show as \t and line breaks as \n. An empty paragraph shows its mark's format in brackets.
inline QString describe(const QTextDocument& document) {
    // Tabs and line separators are escaped so that each paragraph stays on one output line.
    const auto run = [](const QString& format, QString text) {
        text.replace(u'\t', QLatin1String("\\t"))
            .replace(QChar::LineSeparator, QLatin1String("\\n"));
        return format.isEmpty() ? text : u'[' + format + u']' + text;
    };
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const Qt::Alignment a = block.blockFormat().alignment();
        // AlignJustify is tested first; a block with no horizontal flag reads as left.
        QString line = a & Qt::AlignJustify   ? QStringLiteral("justify")
                       : a & Qt::AlignHCenter ? QStringLiteral("centre")
                       : a & Qt::AlignRight   ? QStringLiteral("right")
                                              : QStringLiteral("left");
        if (const QTextList* list = block.textList()) {
            line += list->format().style() == QTextListFormat::ListDisc ? QStringLiteral(" •")
                                                                        : QStringLiteral(" list");
        }
        line += u':';
        QStringList runs;
        QString format;
        QString text;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString f = describeFormat(fragment.charFormat());
            // A run is flushed only when text is pending and the description changes, so fragments
            // that differ only in unlisted properties merge into one run.
            if (!text.isEmpty() && f != format) {
                runs << run(format, text);
                text.clear();
            }
            format = f;
            text += fragment.text();
        }
        if (!text.isEmpty())
            runs << run(format, text);
        // Length 1 means the block holds only its paragraph separator; the block's own char format
        // is then shown, e.g. "centre: (b,pt=20)".
        if (block.length() == 1) {
            const QString mark = describeFormat(block.charFormat());
            if (!mark.isEmpty())
                line += QStringLiteral(" (") + mark + u')';
        }
        if (!runs.isEmpty())
            line += u' ' + runs.join(u'|');
        lines << line;
    }
    return lines.join(u'\n');
}

}  // namespace richtext::testing
