#pragma once

// What the picture editor's option dialogs share: a fixed border with only a close box, centred
// on the screen, "MS Sans Serif" at 13 pixels, an "OK" button (the default) and a "Cancel"
// button (Esc), and the close box counting as Cancel. The tab order starts with the two buttons.

#include <QDialog>

class QPushButton;

namespace pictures {

class OptionForm : public QDialog {
    Q_OBJECT

public:
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    // The caption comes translated.
    OptionForm(const QString& objectName, const QString& caption, QSize client, QWidget* owner);
    // Places the two buttons; the fields' tab order follows them in the order given.
    void placeButtons(QPoint ok, QPoint cancel);
    void setFieldOrder(const QList<QWidget*>& fields);

    void showEvent(QShowEvent* event) override;
};

}  // namespace pictures
