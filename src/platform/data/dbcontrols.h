#pragma once

// Controls bound to one field of a data source's current record. Each shows the field, reloads
// it when the record moves or the field changes, and puts the table into the edit state when the
// user changes it. Text controls keep the typed value until focus leaves, Return is pressed or
// the table asks for it (before a post or a move); check boxes write at once.

#include "platform/data/datasource.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace data {

// Refuses what cannot become a number: letters, a second separator. Accepts the formats'
// decimal separator as well as a point, and an exponent, since large values show as 1e+20.
class NumberValidator : public QValidator {
    Q_OBJECT

public:
    explicit NumberValidator(QObject* parent = nullptr);
    void setDecimals(bool on) { m_decimals = on; }
    bool decimals() const { return m_decimals; }
    // Bounds a whole number must keep while typed; a typed value beyond them is refused when
    // more typing could not bring it back.
    void setRange(double minimum, double maximum);
    State validate(QString& input, int& pos) const override;

    // Reads a number in the form the validator accepts; false for an incomplete one.
    static bool parse(const QString& text, bool decimals, double* value);

private:
    bool m_decimals = true;
    double m_minimum;
    double m_maximum;
};

class DBEdit : public QLineEdit, public BoundControl {
    Q_OBJECT

public:
    explicit DBEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void bind();
    void write();
    void userEdited();

    NumberValidator* m_validator = nullptr;
};

// An editable drop-down: free text, with the choices the window gives it.
class DBComboBox : public QComboBox, public BoundControl {
    Q_OBJECT

public:
    explicit DBComboBox(QWidget* parent = nullptr);

    // Replaces the choices; the text in the box stays.
    void setItems(const QStringList& items);
    QStringList items() const;

signals:
    // A double click on the box, sent once the click has been handled, so that a receiver may
    // open a modal window.
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void announceDoubleClick();
    void bind();
    void load();
    void userEdited();
    void userChose(const QString& text);
};

// A spin edit on an Integer or Float field that can be empty (null).
class DBSpinEdit : public QAbstractSpinBox, public BoundControl {
    Q_OBJECT

public:
    explicit DBSpinEdit(QWidget* parent = nullptr);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum) { setRange(minimum, std::max(minimum, m_maximum)); }
    void setMaximum(double maximum) { setRange(std::min(m_minimum, maximum), maximum); }
    double singleStep() const { return m_step; }
    void setSingleStep(double step) { m_step = step; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    bool integral() const;
    bool number(double* value) const;
    QString format(double value) const;
    void write();
    void userEdited();

    double m_minimum = 0;
    double m_maximum = 99;
    double m_step = 1;
};

// A check box on a Boolean field; stores true and false, shows null as unchecked.
class DBCheckBox : public QCheckBox, public BoundControl {
    Q_OBJECT

public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);

protected:
    void nextCheckState() override;

private:
    void init();
};

// A read-only text of the field, as the field displays it (date and time stamps).
class DBText : public QLabel, public BoundControl {
    Q_OBJECT

public:
    explicit DBText(QWidget* parent = nullptr);

private:
};

}  // namespace data
