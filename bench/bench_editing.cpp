// Measures the program work of editing on the main window over a large table:
//   bench_editing <folder>
// typing one character into a field (the edit starts, the value reaches the record, the
// dependent displays are rebuilt) and moving to the next record (every control reloads).

#include "itemsgen.h"
#include "support/app.h"
#include "support/quietdialogs.h"

#include "app/Cfinvm.h"
#include "core/Utility.h"
#include "platform/data/dbcontrols.h"
#include "platform/settings/reginifile.h"
#include "platform/system/clock.h"
#include "platform/system/folders.h"
#include "platform/table/table.h"
#include "platform/ui/dialogs.h"
#include "reports/Invrep.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_editing <folder>\n");
        return 2;
    }
    fixture::QuietStart quiet(QString::fromLocal8Bit(argv[1]));

    TfrmMain w;
    TFrmReport report(&w);
    w.setReportWindow(&report);
    w.show();
    QApplication::processEvents();
    auto* items = fixture::child<table::Table>(w, "tblItems");
    auto* serial = fixture::child<data::DBEdit>(w, "edSerial");
    QAction* nextItem = fixture::child<QAction>(w, "NextItem1");
    items->first();
    items->moveBy(items->recordCount() / 2);

    std::vector<double> typing, moving, posting;
    for (int i = 0; i < 200; ++i) {
        double start = bench::nowMs();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(serial, &press);
        serial->updateRecord();  // the value reaches the record as when the field is left
        typing.push_back(bench::nowMs() - start);

        start = bench::nowMs();
        items->post();
        posting.push_back(bench::nowMs() - start);

        start = bench::nowMs();
        nextItem->trigger();
        moving.push_back(bench::nowMs() - start);
    }
    std::printf("editing_type_character %.4f ms\n", median(typing));
    std::printf("editing_post_record %.4f ms\n", median(posting));
    std::printf("editing_next_record %.4f ms\n", median(moving));
    std::printf("editing_records %d count\n", items->recordCount());
    return 0;
}
