/*
 * Adds the Claim Pack command and carries it out. The window collects the choices, which are
 * remembered before the preparation date is set. The items are then gathered on the interface
 * thread while the cursor is held. The pack is written on a worker thread, and a window-modal
 * progress bar polls its shared counters. A cancel during writing ends the command quietly. An
 * empty claim, or any other failure from the writer, comes back to the command's caller as a
 * thrown exception.
 */
#include "claims/commands.h"

#include "claims/claimdialog.h"
#include "claims/gather.h"
#include "claims/pack.h"
#include "claims/pdf/claimpdf.h"
#include "core/Utility.h"
#include "core/commands.h"
#include "core/translation.h"
#include "platform/table/table.h"
#include "platform/ui/guard.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

namespace claims {

namespace {

// Holds the cursor's controls off the record while it is read, and puts it back on the record
// it stood on.
class HeldCursor {
public:
    // Controls go off before the record id is read, so bound views do not follow the cursor while
    // gather walks it. On an empty table no record is remembered and m_record stays 0.
    explicit HeldCursor(table::Table& t) : m_table(t) {
        m_table.disableControls();
        if (!m_table.isEmpty())
            m_record = m_table.recordId();
    }
    ~HeldCursor() {
        // A record id of 0 means nothing was remembered, so the cursor stays where gather left it.
        // The controls are switched back on in either case.
        if (m_record > 0)
            m_table.gotoRecordId(m_record);
        m_table.enableControls();
    }
    // Not copyable, so one hold switches the controls off once and back on once.
    HeldCursor(const HeldCursor&) = delete;
    HeldCursor& operator=(const HeldCursor&) = delete;

private:
    table::Table& m_table;
    qint64 m_record = 0;
};

// Runs the work on a thread of its own while a progress bar with Cancel shows; gives its result,
// or rethrows what it threw (Cancelled when the user cancelled).
QString withProgress(QWidget* parent, const std::function<QString(const Progress&)>& work) {
    // The worker writes these and the poll on the interface thread reads them, hence atomics. The
    // total starts at 1 so the poll's division cannot be by zero before the first report.
    std::atomic<bool> cancel = false;
    std::atomic<qint64> done = 0;
    std::atomic<qint64> total = 1;
    std::atomic<bool> finished = false;
    QString result;
    std::exception_ptr failure;
    Progress progress;
    progress.cancel = &cancel;
    // The report keeps the total at 1 or more, so a work that reports a total of 0 keeps the same
    // guarantee.
    progress.report = [&done, &total](qint64 d, qint64 t) {
        total = std::max<qint64>(1, t);
        done = d;
    };

    // The fraction done of total is scaled onto 0..1000; for example 3 of 8 gives 3*1000/8 = 375.
    constexpr int kSteps = 1000;
    QProgressDialog bar(core::translate(QStringLiteral("Writing the claim pack...")),
                        core::translate(QStringLiteral("Cancel")), 0, kSteps, parent);
    bar.setObjectName(QStringLiteral("FrmClaimProgress"));
    bar.setWindowModality(Qt::WindowModal);
    bar.setMinimumDuration(0);
    // With auto close and auto reset off, the bar does not vanish or reset on reaching its
    // maximum; it stays until it is closed after the join.
    bar.setAutoClose(false);
    bar.setAutoReset(false);
    // A local event loop keeps the interface alive while the worker runs. The 50 ms timer is the
    // only link between the two threads.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // After Cancel the bar stops advancing. The writers see the flag through progress.cancel
        // and throw Cancelled.
        if (bar.wasCanceled())
            cancel = true;
        else
            bar.setValue(int(done * kSteps / total));
        // result and failure are written before the atomic finished is set, so they are complete
        // when this tick sees it. Quitting can lag the worker's end by up to one interval.
        if (finished)
            loop.quit();
    });

    // The lambda captures locals by reference; they outlive the thread because both exec and join
    // return before this function does. Catching everything keeps an exception from leaving the
    // thread, which would end the program.
    std::thread worker([&] {
        try {
            result = work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
    });
    bar.show();
    poll.start();
    loop.exec();
    worker.join();
    bar.close();
    // The worker's exception is rethrown on the interface thread, so callers handle it like a
    // plain synchronous throw.
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

// Does nothing when there is no items table or the table is not active.
void ClaimPack1Click(const core::Context& context) {
    if (!context.items || !context.items->active())
        return;
    const QDate today = context.now().date();
    TFrmClaimPack window(rememberedChoices(today), context.parent);
    core::translateForm(&window);
    // Choices are remembered only when the window is accepted. The preparation date is set after
    // that, so it is never remembered.
    if (window.exec() != QDialog::Accepted)
        return;
    Choices choices = window.choices();
    rememberChoices(choices);
    choices.request.prepared = today;

    Claim claim;
    {
        const ui::WaitCursor hourglass;
        // Shown reads the items cursor. Marked and All read the copy when there is one and fall
        // back to the items cursor when there is not; Marked also filters with markedOnly.
        table::Table& cursor =
            choices.selection == Selection::Shown || !context.copy ? *context.items : *context.copy;
        // Declared after the wait cursor, so it is destroyed first: the cursor goes back to its
        // record before the hourglass ends.
        const HeldCursor held(cursor);
        claim = gather(cursor, context.documents, choices.request,
                       choices.selection == Selection::Marked);
    }
    // An empty claim is refused with an Error, so no empty pack is ever written.
    if (claim.items.isEmpty())
        throw Error(
            core::translate(QStringLiteral("There are no items to put in the claim pack.")));

    const PackTexts texts = packTexts();
    // Converted to '/' separators because the pack code joins paths with '/'.
    const QString folder = QDir::fromNativeSeparators(choices.folder);
    QString pack;
    try {
        pack = withProgress(context.parent, [&](const Progress& progress) {
            return writePack(claim, folder, choices.form, writeClaimPdf, texts, progress);
        });
    } catch (const Cancelled&) {
        return;
    }
    core::InfoBox(core::translate(QStringLiteral("The claim pack is written:")) +
                  QStringLiteral("\n\n") + QDir::toNativeSeparators(pack));
}

}  // namespace

void registerCommands(core::Commands& commands) {
    commands.add({QStringLiteral("File1"),
                  QStringLiteral("ClaimPack1"),
                  QStringLiteral("&Claim Pack..."),
                  {},
                  ClaimPack1Click});
}

}  // namespace claims
