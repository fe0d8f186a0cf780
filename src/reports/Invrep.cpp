#include "Invrep.h"

TFrmReport::TFrmReport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmReport"));
    setWindowTitle(QStringLiteral("Reports"));
}
