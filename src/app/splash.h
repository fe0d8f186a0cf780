#pragma once

#include <QWidget>

class QLabel;

// The splash window shown while the program starts.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    QLabel* picture() const { return m_picture; }
    QLabel* label() const { return m_label; }

private:
    QLabel* m_picture;
    QLabel* m_label;
};
