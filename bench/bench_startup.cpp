// Measures start-up: from the program's entry to the first painted main window, on a folder
// holding an items table (made by bench_table generate).
//   bench_startup <folder>

#include "itemsgen.h"
#include "support/app.h"
#include "support/quietdialogs.h"

#include "app/Cfinvm.h"
#include "core/Utility.h"
#include "platform/settings/reginifile.h"
#include "platform/system/clock.h"
#include "platform/system/folders.h"
#include "platform/table/table.h"
#include "platform/ui/dialogs.h"
#include "reports/Invrep.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Records that a Paint event reached the watched object; it never consumes events, passing each on
// to the base filter so painting goes on as normal.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(o, e);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The clock starts on its first call, so start is close to zero; taking it before QApplication
    // is built puts that construction inside both figures.
    const double start = bench::nowMs();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup <folder>\n");
        return 2;
    }
    fixture::QuietStart quiet(QString::fromLocal8Bit(argv[1]));

    // Taken after the application and the quiet start are set up and before the main window is
    // built, so startup_application covers only that setup.
    const double created = bench::nowMs();
    TfrmMain w;
    TFrmReport report(&w);
    w.setReportWindow(&report);
    PaintWatch watch;
    w.centralWidget()->installEventFilter(&watch);
    w.show();
    while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double painted = bench::nowMs();
    std::printf("startup_application %.4f ms\n", created - start);
    std::printf("startup_first_paint %.4f ms\n", painted - start);
    const auto* items = fixture::child<table::Table>(w, "tblItems");
    // Prints -1 when the table is not active, so that case stays distinct from an open but empty
    // table with 0 records.
    std::printf("startup_records %d count\n", items->active() ? items->recordCount() : -1);
    return 0;
}
