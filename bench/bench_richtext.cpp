// Measures the RTF reader on long notes:
//   bench_richtext [paragraphs]
// the same number of plain and of bulleted paragraphs (20,000 by default), each read into a
// fresh document, then read and laid out as the notes editor shows it. Best of three runs each.

#include "itemsgen.h"

#include "platform/richtext/rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using bench::figure;

// WordPad's form: the list level set once, then each bulleted paragraph with its label.
QByteArray note(int paragraphs, bool bullets) {
    QByteArray rtf(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset2 "
        "Symbol;}}\n\\uc1\\pard");
    if (bullets)
        rtf += "{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li720";
    rtf += ' ';
    for (int i = 0; i < paragraphs; ++i) {
        if (bullets)
            rtf += "{\\pntext\\f1\\'b7\\tab}";
        rtf += "Item " + QByteArray::number(i) + "\\par\n";
    }
    rtf += '}';
    return rtf;
}

double bestMs(const QByteArray& rtf, bool layOut) {
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        QTextDocument document;
        const double start = bench::nowMs();
        richtext::fromRtf(rtf, &document);
        if (layOut)
            (void)document.documentLayout()->documentSize();
        const double ms = bench::nowMs() - start;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int paragraphs = argc > 1 ? std::atoi(argv[1]) : 20000;
    if (paragraphs <= 0) {
        std::fprintf(stderr, "usage: bench_richtext [paragraphs]\n");
        return 2;
    }
    const QByteArray plain = note(paragraphs, false);
    const QByteArray bullets = note(paragraphs, true);
    figure("rtf_bullets_bytes", double(bullets.size()), "bytes");
    figure("rtf_read_plain", bestMs(plain, false), "ms");
    figure("rtf_read_bullets", bestMs(bullets, false), "ms");
    figure("rtf_show_plain", bestMs(plain, true), "ms");
    figure("rtf_show_bullets", bestMs(bullets, true), "ms");
    return 0;
}
