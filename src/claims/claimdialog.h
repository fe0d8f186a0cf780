#pragma once

// The Claim Pack window: which items, the loss, the claimant, the value claimed, whether
// documents go in, and where the pack is written. It gathers choices only; the command acts.

#include "claims/gather.h"
#include "claims/pack.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace claims {

enum class Selection { Shown, Marked, All };

struct Choices {
    Selection selection = Selection::Shown;
    Request request;  // all but the date prepared
    PackForm form = PackForm::Folder;
    QString folder;
};

// The choices of the last pack, from section "Claim" of the settings store, with the loss on
// today; the claimant's details, the basis, the documents, the form and the folder are
// remembered, the items and the date are not.
Choices rememberedChoices(const QDate& today);
void rememberChoices(const Choices& choices);

class TFrmClaimPack : public QDialog {
    Q_OBJECT

public:
    TFrmClaimPack(const Choices& initial, QWidget* parent = nullptr);

    Choices choices() const;

private:
    void BrowseClick();
    void OKBtnClick();

    QRadioButton* rbShown;
    QRadioButton* rbMarked;
    QRadioButton* rbAll;
    QDateEdit* edLossDate;
    QLineEdit* edName;
    QPlainTextEdit* edAddress;
    QLineEdit* edPolicy;
    QLineEdit* edInsurer;
    QComboBox* cbBasis;
    QCheckBox* cbDocuments;
    QRadioButton* rbFolder;
    QRadioButton* rbZip;
    QLineEdit* edFolder;
    QPushButton* btBrowse;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QDate m_today;
};

}  // namespace claims
