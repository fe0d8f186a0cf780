#include "claims/pdf/claimpdf.h"

#include "platform/system/formatsettings.h"
#include "views/depreciation.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace claims {

namespace {

QString money(const std::optional<qint64>& cents) {
    return cents ? views::formatMoney(double(*cents) / 100) : QString();
}

}  // namespace

void writeClaimPdf(const Claim& claim, const QString& path, const Progress& progress) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        pdf.setTitle(QCoreApplication::translate("claims", "Claim pack"));
        pdf.setCreator(claim.claimant.name);
        QPainter painter(&pdf);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(10);
        painter.setFont(font);
        const int line = painter.fontMetrics().lineSpacing();
        const int bottom = pdf.height() - line;
        int y = line;
        auto write = [&](const QString& text) {
            if (y > bottom) {
                pdf.newPage();
                y = line;
            }
            painter.drawText(0, y, text);
            y += line;
        };
        write(claim.claimant.name);
        write(QCoreApplication::translate("claims", "Date of loss: %1")
                  .arg(sys::formatShortDate(claim.lossDate)));
        write(QCoreApplication::translate("claims", "Number of items: %1").arg(claim.items.size()));
        write(QCoreApplication::translate("claims", "Original cost: %1")
                  .arg(money(claim.totalOriginalCents)));
        write(QCoreApplication::translate("claims", "Claimed value: %1")
                  .arg(money(claim.totalClaimedCents)));
        pdf.newPage();
        y = line;
        for (qsizetype i = 0; i < claim.items.size(); ++i) {
            if (progress.cancelled())
                throw Cancelled();
            const ClaimItem& item = claim.items.at(i);
            write(item.name + QStringLiteral("  ") + money(item.claimedCents));
            if (progress.report)
                progress.report(i + 1, claim.items.size());
        }
    }
    QFile file(path);
    const QByteArray bytes = buffer.data();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw Error(QCoreApplication::translate("claims", "The file %1 cannot be written: %2.")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
}

}  // namespace claims
