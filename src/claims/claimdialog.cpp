/*
 * The claim pack dialog and its remembered choices. rememberedChoices reads the Claim section of
 * the settings store into a Choices, with the loss date set to today. The dialog is built from
 * those choices, and choices() reads the controls back. rememberChoices writes the claimant,
 * basis, documents flag, form and folder back, but not the selection or the loss date. OKBtnClick
 * checks the loss date and the folder before accepting.
 */
#include "claims/claimdialog.h"

#include "core/Utility.h"
#include "core/translation.h"
#include "platform/settings/reginifile.h"
#include "platform/system/formatsettings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace claims {

namespace {

// The section that holds every key read and written here.
const QString kSection = QStringLiteral("Claim");

// The bases in the drop-down's order, which is Basis's.
const char* const kBases[] = {"Original cost",
                              "Replacement cost",
                              "Appraised value",
                              "Depreciated value (double declining balance)",
                              "Depreciated value (straight line)",
                              "Depreciated value (sum of years)"};

QString read(const settings::RegIniFile& store, const char* name, const QString& fallback) {
    return store.readString(kSection, QString::fromLatin1(name), fallback);
}

}  // namespace

Choices rememberedChoices(const QDate& today) {
    const settings::RegIniFile store(core::RegKeyPath());
    Choices c;
    c.request.lossDate = today;
    c.request.claimant.name = read(store, "Name", {});
    c.request.claimant.address = read(store, "Address", {});
    c.request.claimant.policyNumber = read(store, "PolicyNumber", {});
    c.request.claimant.insurer = read(store, "Insurer", {});
    // The basis is stored as its index. Any value outside 0 to 5, such as -1 or 7, falls back to
    // OriginalCost.
    const int basis = store.readInteger(kSection, QStringLiteral("Basis"), 0);
    c.request.basis =
        basis >= 0 && basis < int(std::size(kBases)) ? Basis(basis) : Basis::OriginalCost;
    // When never stored, the default of 1 means documents are included. The Zip default of 0 below
    // means a folder.
    c.request.withDocuments = store.readInteger(kSection, QStringLiteral("Documents"), 1) != 0;
    c.form = store.readInteger(kSection, QStringLiteral("Zip"), 0) != 0 ? PackForm::Zip
                                                                        : PackForm::Folder;
    // When no folder is stored, the user's Documents location is offered.
    c.folder =
        read(store, "Folder", QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return c;
}

void rememberChoices(const Choices& c) {
    settings::RegIniFile store(core::RegKeyPath());
    store.writeString(kSection, QStringLiteral("Name"), c.request.claimant.name);
    store.writeString(kSection, QStringLiteral("Address"), c.request.claimant.address);
    store.writeString(kSection, QStringLiteral("PolicyNumber"), c.request.claimant.policyNumber);
    store.writeString(kSection, QStringLiteral("Insurer"), c.request.claimant.insurer);
    store.writeInteger(kSection, QStringLiteral("Basis"), int(c.request.basis));
    store.writeInteger(kSection, QStringLiteral("Documents"), c.request.withDocuments ? 1 : 0);
    store.writeInteger(kSection, QStringLiteral("Zip"), c.form == PackForm::Zip ? 1 : 0);
    store.writeString(kSection, QStringLiteral("Folder"), c.folder);
}

TFrmClaimPack::TFrmClaimPack(const Choices& initial, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_today(initial.request.lossDate) {
    setObjectName(QStringLiteral("FrmClaimPack"));
    setWindowTitle(QStringLiteral("Claim Pack"));
    // Sets the object name and hands the widget back; the return value is not used.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    auto* items = new QGroupBox(QStringLiteral("Items"), this);
    rbShown = new QRadioButton(QStringLiteral("Items &shown under the filter"), items);
    rbMarked = new QRadioButton(QStringLiteral("&Marked items"), items);
    rbAll = new QRadioButton(QStringLiteral("&All items"), items);
    named(rbShown, "rbShown");
    named(rbMarked, "rbMarked");
    named(rbAll, "rbAll");
    auto* itemsLayout = new QVBoxLayout(items);
    for (QRadioButton* b : {rbShown, rbMarked, rbAll}) itemsLayout->addWidget(b);
    (initial.selection == Selection::Marked ? rbMarked
     : initial.selection == Selection::All  ? rbAll
                                            : rbShown)
        ->setChecked(true);

    edLossDate = new QDateEdit(initial.request.lossDate, this);
    named(edLossDate, "edLossDate");
    // The date edit shows dates in the user's short date format.
    edLossDate->setDisplayFormat(sys::formatSettings().shortDateFormat);
    edLossDate->setCalendarPopup(true);
    edName = new QLineEdit(initial.request.claimant.name, this);
    named(edName, "edName");
    edAddress = new QPlainTextEdit(initial.request.claimant.address, this);
    named(edAddress, "edAddress");
    // Tab moves on to the next field instead of typing a tab. For the fixed height below, a line
    // spacing of 16, a frame of 1 and a document margin of 4 would give 64 + 2 + 8 = 74 pixels,
    // unless the box's minimum size hint asks for more.
    edAddress->setTabChangesFocus(true);
    // Four lines, and never less than the frame and margins of the box take.
    edAddress->setFixedHeight(std::max(edAddress->minimumSizeHint().height(),
                                       edAddress->fontMetrics().lineSpacing() * 4 +
                                           2 * edAddress->frameWidth() +
                                           int(edAddress->document()->documentMargin() * 2)));
    edPolicy = new QLineEdit(initial.request.claimant.policyNumber, this);
    named(edPolicy, "edPolicy");
    edInsurer = new QLineEdit(initial.request.claimant.insurer, this);
    named(edInsurer, "edInsurer");
    cbBasis = new QComboBox(this);
    named(cbBasis, "cbBasis");
    // The entries are added in kBases order, so index 0 to 5 stands for the Basis value of the
    // same number.
    for (const char* basis : kBases) cbBasis->addItem(QString::fromLatin1(basis));
    core::setTranslatedItems(cbBasis);
    cbBasis->setCurrentIndex(int(initial.request.basis));
    cbDocuments = new QCheckBox(QStringLiteral("Include &documents and pictures"), this);
    named(cbDocuments, "cbDocuments");
    cbDocuments->setChecked(initial.request.withDocuments);

    auto* form = new QGridLayout;
    form->setColumnStretch(1, 1);
    // Each row goes in at the current rowCount: the label in column 0, aligned to the top so it
    // stays level with the first line of the taller address box. setBuddy makes the label's &
    // mnemonic move the focus to its field.
    auto row = [&](const char* label, QWidget* field) {
        auto* l = new QLabel(QString::fromLatin1(label), this);
        l->setBuddy(field);
        const int at = form->rowCount();
        form->addWidget(l, at, 0, Qt::AlignLeft | Qt::AlignTop);
        form->addWidget(field, at, 1);
    };
    row("Date of &loss:", edLossDate);
    row("Claimant's &name:", edName);
    row("Add&ress:", edAddress);
    row("&Policy number:", edPolicy);
    row("&Insurer:", edInsurer);
    row("&Value claimed:", cbBasis);
    // The checkbox takes a row of its own across both columns.
    form->addWidget(cbDocuments, form->rowCount(), 0, 1, 2);

    // How a depreciated value is claimed, a sentence a label.
    auto* help = new QVBoxLayout;
    const char* const helpTexts[] = {
        "A depreciated value applies to items with a cost and a lifetime of at least two years.",
        "It is the remaining value the item's depreciation page shows for the year of the loss, "
        "whatever the day of the loss in that year.",
        "A loss in the year of purchase claims the cost; a loss after the lifetime claims the last "
        "year's value."};
    // Each sentence gets its own word-wrapped label.
    for (const char* text : helpTexts) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setWordWrap(true);
        help->addWidget(label);
    }

    auto* where = new QGroupBox(QStringLiteral("Write the pack"), this);
    rbFolder = new QRadioButton(QStringLiteral("As a &folder"), where);
    rbZip = new QRadioButton(QStringLiteral("As one &zip file"), where);
    named(rbFolder, "rbFolder");
    named(rbZip, "rbZip");
    (initial.form == PackForm::Zip ? rbZip : rbFolder)->setChecked(true);
    edFolder = new QLineEdit(initial.folder, where);
    named(edFolder, "edFolder");
    btBrowse = new QPushButton(QStringLiteral("&Browse..."), where);
    named(btBrowse, "btBrowse");
    auto* whereLayout = new QVBoxLayout(where);
    auto* forms = new QHBoxLayout;
    forms->addWidget(rbFolder);
    forms->addWidget(rbZip);
    forms->addStretch();
    whereLayout->addLayout(forms);
    auto* folderRow = new QHBoxLayout;
    auto* inLabel = new QLabel(QStringLiteral("I&n:"), where);
    inLabel->setBuddy(edFolder);
    folderRow->addWidget(inLabel);
    folderRow->addWidget(edFolder, 1);
    folderRow->addWidget(btBrowse);
    whereLayout->addLayout(folderRow);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    named(OKBtn, "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    named(CancelBtn, "CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(items);
    layout->addLayout(form);
    layout->addLayout(help);
    layout->addWidget(where);
    layout->addLayout(buttons);
    // The size its rows ask for at the width the wrapped help takes: a layout that may shrink
    // would squeeze the address box under the rows below it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(460);

    connect(btBrowse, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { BrowseClick(); }); });
    // Browse and OK run through ui::guarded, while Cancel rejects directly.
    connect(OKBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

Choices TFrmClaimPack::choices() const {
    Choices c;
    // The radio buttons share a group box, so only one is checked. Shown is the result when
    // neither Marked nor All is.
    c.selection = rbMarked->isChecked() ? Selection::Marked
                  : rbAll->isChecked()  ? Selection::All
                                        : Selection::Shown;
    c.request.lossDate = edLossDate->date();
    // The text fields are trimmed, so a field holding only blanks comes back empty.
    c.request.claimant = {edName->text().trimmed(), edAddress->toPlainText().trimmed(),
                          edPolicy->text().trimmed(), edInsurer->text().trimmed()};
    // currentIndex is -1 when the list has no current item, which clamps to 0, OriginalCost.
    c.request.basis = Basis(std::max(0, cbBasis->currentIndex()));
    c.request.withDocuments = cbDocuments->isChecked();
    c.form = rbZip->isChecked() ? PackForm::Zip : PackForm::Folder;
    c.folder = edFolder->text().trimmed();
    return c;
}

void TFrmClaimPack::BrowseClick() {
    const QString folder = ui::dialogs().existingFolder(
        core::translate(QStringLiteral("Where to Write the Claim Pack")), edFolder->text());
    // An empty answer leaves the box as it was. A chosen folder is shown with the platform's
    // separators.
    if (!folder.isEmpty())
        edFolder->setText(QDir::toNativeSeparators(folder));
}

void TFrmClaimPack::OKBtnClick() {
    const Choices c = choices();
    // refuse returns void, so the "return refuse(...)" calls below leave the handler without
    // reaching accept. The warning comes first, then the offending field gets the focus.
    auto refuse = [](const QString& text, QWidget* focus) {
        ui::dialogs().messageBox(ui::MessageKind::Warning, text, ui::Buttons::Ok);
        focus->setFocus();
    };
    // Only a date after today is refused; a loss dated today passes.
    if (c.request.lossDate > m_today)
        return refuse(core::translate(QStringLiteral("The date of the loss lies in the future.")),
                      edLossDate);
    // The folder must name an existing directory once converted back from native separators. An
    // empty box is refused before QFileInfo is asked.
    if (c.folder.isEmpty() || !QFileInfo(QDir::fromNativeSeparators(c.folder)).isDir())
        return refuse(core::translate(
                          QStringLiteral("Choose an existing folder to write the claim pack in.")),
                      edFolder);
    // The dialog closes as accepted only after both checks pass.
    accept();
}

}  // namespace claims
