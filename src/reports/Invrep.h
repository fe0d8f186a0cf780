#pragma once

#include <QDialog>

// The report selection window. It lives for the whole run; the reports fill it in.
class TFrmReport : public QDialog {
    Q_OBJECT
public:
    explicit TFrmReport(QWidget* parent = nullptr);
};
