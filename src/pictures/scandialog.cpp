/*
 * Builds the scanner dialog's controls at fixed positions, connects them to the device, and keeps
 * them in step with what the device reports. Every user change goes through applyChoice, which
 * sets that option on the device and then rereads all options through loadOptions, because one
 * option can change the others. m_loading blocks the signals that the reload itself triggers, so
 * they are not sent back as new choices. Option changes, Preview and Scan run inside guarded,
 * which stores any exception and rejects the dialog; exec then rethrows it once the event loop has
 * ended. m_preview holds the last preview image, which showPreview scales into the preview box
 * with the chosen area framed.
 */
#include "pictures/scandialog.h"

#include "core/translation.h"
#include "platform/imaging/scanner.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <cmath>

using imaging::ScanOption;
namespace scanopt = imaging::scanopt;

namespace {

// Creates the label as a child of `parent`, so Qt deletes it along with the dialog.
QLabel* label(QWidget* parent, const QString& name, const QString& text, QRect at) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(at);
    return l;
}

// Keyboard tracking is off, so valueChanged fires when the user finishes typing (Enter or leaving
// the field) and not on each keystroke. Typing 120 therefore sends 120 to the device, and not 1,
// 12 and then 120.
QDoubleSpinBox* edge(QWidget* parent, const QString& name, QRect at) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setGeometry(at);
    box->setDecimals(1);
    box->setKeyboardTracking(false);
    return box;
}

// Resolutions offered for a device that takes any value in a range.
QList<double> resolutionsIn(const ScanOption& o) {
    // Keeps the fixed steps that lie inside the device's range: a range of 75 to 600 offers 75,
    // 100, 150, 200, 300 and 600.
    QList<double> values;
    for (double v : {50.0, 75.0, 100.0, 150.0, 200.0, 300.0, 600.0, 1200.0})
        if (v >= o.minimum && v <= o.maximum)
            values << v;
    // A range too narrow for any step, such as 30 to 40, offers only its minimum.
    if (values.isEmpty())
        values << o.minimum;
    return values;
}

}  // namespace

// m_preview starts as a null QImage, which showPreview treats as "no preview yet"; the destructor
// deletes it.
TScannerDialog::TScannerDialog(imaging::ScannerDevice& device, Deliver deliver, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_device(device),
      m_deliver(std::move(deliver)),
      m_preview(new QImage) {
    setObjectName(QStringLiteral("ScannerDialog"));
    setWindowTitle(core::translate(QStringLiteral("Scanner")));
    // The size is fixed because every child is placed at absolute coordinates.
    setFixedSize(560, 380);

    DeviceLbl = label(this, QStringLiteral("DeviceLbl"), device.name(), {12, 10, 250, 18});
    ModeLbl = label(this, QStringLiteral("ModeLbl"), core::translate(QStringLiteral("&Mode")),
                    {12, 38, 240, 17});
    ModeCB = new QComboBox(this);
    ModeCB->setObjectName(QStringLiteral("ModeCB"));
    ModeCB->setGeometry(12, 56, 240, 24);
    // The buddy lets the label's & mnemonic move focus to the combo box.
    ModeLbl->setBuddy(ModeCB);

    ResolutionLbl =
        label(this, QStringLiteral("ResolutionLbl"),
              core::translate(QStringLiteral("R&esolution (dots per inch)")), {12, 88, 240, 17});
    ResolutionCB = new QComboBox(this);
    ResolutionCB->setObjectName(QStringLiteral("ResolutionCB"));
    ResolutionCB->setGeometry(12, 106, 240, 24);
    ResolutionLbl->setBuddy(ResolutionCB);

    SourceLbl = label(this, QStringLiteral("SourceLbl"), core::translate(QStringLiteral("S&ource")),
                      {12, 138, 240, 17});
    SourceCB = new QComboBox(this);
    SourceCB->setObjectName(QStringLiteral("SourceCB"));
    SourceCB->setGeometry(12, 156, 240, 24);
    SourceLbl->setBuddy(SourceCB);

    auto* area = new QGroupBox(core::translate(QStringLiteral("Scan area (millimetres)")), this);
    area->setObjectName(QStringLiteral("AreaGroup"));
    area->setGeometry(12, 190, 240, 104);
    QLabel* leftLbl = label(area, QStringLiteral("LeftLbl"),
                            core::translate(QStringLiteral("&Left")), {8, 24, 50, 17});
    LeftFld = edge(area, QStringLiteral("LeftFld"), {58, 22, 60, 22});
    QLabel* topLbl = label(area, QStringLiteral("TopLbl"), core::translate(QStringLiteral("&Top")),
                           {8, 62, 50, 17});
    TopFld = edge(area, QStringLiteral("TopFld"), {58, 60, 60, 22});
    QLabel* rightLbl = label(area, QStringLiteral("RightLbl"),
                             core::translate(QStringLiteral("&Right")), {124, 24, 50, 17});
    RightFld = edge(area, QStringLiteral("RightFld"), {172, 22, 60, 22});
    QLabel* bottomLbl = label(area, QStringLiteral("BottomLbl"),
                              core::translate(QStringLiteral("&Bottom")), {124, 62, 50, 17});
    BottomFld = edge(area, QStringLiteral("BottomFld"), {172, 60, 60, 22});
    leftLbl->setBuddy(LeftFld);
    topLbl->setBuddy(TopFld);
    rightLbl->setBuddy(RightFld);
    bottomLbl->setBuddy(BottomFld);

    PreviewBox = new QLabel(this);
    PreviewBox->setObjectName(QStringLiteral("PreviewBox"));
    PreviewBox->setGeometry(268, 10, 280, 326);
    PreviewBox->setFrameShape(QFrame::Panel);
    PreviewBox->setFrameShadow(QFrame::Sunken);
    PreviewBox->setAlignment(Qt::AlignCenter);

    // Stays empty until the first image is delivered.
    CountLbl = label(this, QStringLiteral("CountLbl"), QString(), {12, 302, 240, 17});

    PreviewBtn = new QPushButton(core::translate(QStringLiteral("Pre&view")), this);
    PreviewBtn->setObjectName(QStringLiteral("PreviewBtn"));
    PreviewBtn->setGeometry(268, 344, 86, 26);
    ScanBtn = new QPushButton(core::translate(QStringLiteral("&Scan")), this);
    ScanBtn->setObjectName(QStringLiteral("ScanBtn"));
    ScanBtn->setGeometry(364, 344, 86, 26);
    // Scan is the default button, so Enter starts a scan.
    ScanBtn->setDefault(true);
    CloseBtn = new QPushButton(core::translate(QStringLiteral("&Close")), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setGeometry(462, 344, 86, 26);

    connect(PreviewBtn, &QPushButton::clicked, this, &TScannerDialog::PreviewBtnClick);
    connect(ScanBtn, &QPushButton::clicked, this, &TScannerDialog::ScanBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    // activated fires only on user choices, never on the clear and setCurrentText calls in
    // loadOptions. Mode and source send the item text, and resolution sends the item's stored
    // double.
    connect(ModeCB, &QComboBox::activated, this,
            [this] { applyChoice(scanopt::kMode, ModeCB->currentText()); });
    connect(SourceCB, &QComboBox::activated, this,
            [this] { applyChoice(scanopt::kSource, SourceCB->currentText()); });
    connect(ResolutionCB, &QComboBox::activated, this,
            [this] { applyChoice(scanopt::kResolution, ResolutionCB->currentData()); });
    // valueChanged also fires on setRange and setValue during loadOptions, which is why
    // applyChoice checks m_loading. `option = option` copies the name into each lambda, so each
    // field keeps its own option.
    for (auto [box, option] : {std::pair{LeftFld, scanopt::kLeft},
                               {TopFld, scanopt::kTop},
                               {RightFld, scanopt::kRight},
                               {BottomFld, scanopt::kBottom}})
        connect(box, &QDoubleSpinBox::valueChanged, this,
                [this, option = option](double value) { applyChoice(option, value); });

    setTabOrder(ModeCB, ResolutionCB);
    setTabOrder(ResolutionCB, SourceCB);
    setTabOrder(SourceCB, LeftFld);
    setTabOrder(LeftFld, TopFld);
    setTabOrder(TopFld, RightFld);
    setTabOrder(RightFld, BottomFld);
    setTabOrder(BottomFld, PreviewBtn);
    setTabOrder(PreviewBtn, ScanBtn);
    setTabOrder(ScanBtn, CloseBtn);

    // A device failure here rejects the dialog before it is shown; exec then rethrows it at once.
    guarded([this] { loadOptions(); });
}

TScannerDialog::~TScannerDialog() {
    delete m_preview;
}

int TScannerDialog::exec() {
    // Rethrows a failure from the constructor's first loadOptions without opening the dialog.
    if (m_failure)
        std::rethrow_exception(m_failure);
    const int result = QDialog::exec();
    // Reached after the loop ends, whether by Close, by the window's close button, or by guarded's
    // reject.
    if (m_failure)
        std::rethrow_exception(m_failure);
    return result;
}

// Catches every exception type. reject() ends a running exec loop, and a later failure overwrites
// the stored one.
void TScannerDialog::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        m_failure = std::current_exception();
        reject();
    }
}

void TScannerDialog::loadOptions() {
    // Held true for the whole reload, so value and range changes made here do not reach
    // applyChoice.
    m_loading = true;
    // Shows a text option only if it exists, is a text list and is active, and enables it only if
    // it is also settable. A missing or inactive option leaves the box empty and disabled, and the
    // label is greyed with its box.
    auto fillTexts = [this](QComboBox* box, QLabel* l, const QString& name) {
        box->clear();
        const std::optional<ScanOption> o = m_device.option(name);
        const bool usable = o && o->kind == ScanOption::Kind::Texts && o->active;
        if (usable) {
            box->addItems(o->texts);
            box->setCurrentText(m_device.value(name).toString());
        }
        box->setEnabled(usable && o->settable);
        l->setEnabled(box->isEnabled());
    };
    fillTexts(ModeCB, ModeLbl, scanopt::kMode);
    fillTexts(SourceCB, SourceLbl, scanopt::kSource);

    ResolutionCB->clear();
    const std::optional<ScanOption> r = m_device.option(scanopt::kResolution);
    if (r && r->active) {
        // The offered resolutions come from the device's list, or from its range filtered by
        // resolutionsIn, or are empty for any other kind.
        const QList<double> values = r->kind == ScanOption::Kind::Numbers ? r->numbers
                                     : r->kind == ScanOption::Kind::Range ? resolutionsIn(*r)
                                                                          : QList<double>{};
        const double now = m_device.value(scanopt::kResolution).toDouble();
        for (double v : values) ResolutionCB->addItem(QString::number(v), v);
        // The device's current value is added when it is not on offer, so the box can always show
        // it. For a 30–40 range at 35, the items are 30 and 35.
        if (ResolutionCB->findData(now) < 0)
            ResolutionCB->addItem(QString::number(now), now);
        ResolutionCB->setCurrentIndex(ResolutionCB->findData(now));
    }
    ResolutionCB->setEnabled(r && r->active && r->settable);
    ResolutionLbl->setEnabled(ResolutionCB->isEnabled());

    for (auto [box, name] : {std::pair{LeftFld, scanopt::kLeft},
                             {TopFld, scanopt::kTop},
                             {RightFld, scanopt::kRight},
                             {BottomFld, scanopt::kBottom}}) {
        const std::optional<ScanOption> o = m_device.option(name);
        const bool usable = o && o->kind == ScanOption::Kind::Range && o->active;
        if (usable) {
            // The range is set before the value, so the value is not clamped to the previous
            // range.
            box->setRange(o->minimum, o->maximum);
            box->setValue(m_device.value(name).toDouble());
        }
        box->setEnabled(usable && o->settable);
    }
    m_loading = false;
    // Redraws the preview so the frame follows the area just read back.
    showPreview();
}

void TScannerDialog::applyChoice(const QString& option, const QVariant& value) {
    // Skips signals caused by loadOptions itself, which would otherwise set values back on the
    // device and reload again.
    if (m_loading)
        return;
    // Captures by reference, which is sound because guarded runs the action before returning.
    guarded([&] {
        m_device.setValue(option, value);
        // Other options may follow this one (a feeder has no area, a mode its resolutions).
        loadOptions();
    });
}

// The preview image is kept, so later area changes reframe it without scanning again.
void TScannerDialog::PreviewBtnClick() {
    guarded([this] {
        const imaging::Picture picture = m_device.preview();
        *m_preview = picture.toImage();
        showPreview();
    });
}

void TScannerDialog::showPreview() {
    // Paints into a white pixmap the size of the box's inner area. An image is scaled with its
    // proportions kept and centred: a 2100×3000 image in 280×320 becomes 224×320, placed at (28,
    // 0).
    QPixmap shown(PreviewBox->contentsRect().size());
    shown.fill(Qt::white);
    QPainter painter(&shown);
    if (!m_preview->isNull()) {
        const QImage scaled =
            m_preview->scaled(shown.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QPoint at((shown.width() - scaled.width()) / 2,
                        (shown.height() - scaled.height()) / 2);
        painter.drawImage(at, scaled);
        // The chosen part of the whole area, framed.
        const double w = LeftFld->maximum() - LeftFld->minimum();
        const double h = TopFld->maximum() - TopFld->minimum();
        // Draws no frame for an empty range, which would divide by zero, or when the area cannot
        // be set.
        if (w > 0 && h > 0 && LeftFld->isEnabled()) {
            const QRectF part(at.x() + (LeftFld->value() - LeftFld->minimum()) / w * scaled.width(),
                              at.y() + (TopFld->value() - TopFld->minimum()) / h * scaled.height(),
                              (RightFld->value() - LeftFld->value()) / w * scaled.width(),
                              (BottomFld->value() - TopFld->value()) / h * scaled.height());
            painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
            painter.drawRect(part);
        }
    }
    // The painter is ended before the pixmap is handed to the label, so all drawing is finished.
    painter.end();
    PreviewBox->setPixmap(shown);
}

void TScannerDialog::ScanBtnClick() {
    guarded([this] {
        ScanBtn->setEnabled(false);
        PreviewBtn->setEnabled(false);
        // The destructor enables both buttons again when scanAll returns or throws, before guarded
        // catches the exception.
        struct Reenable {
            TScannerDialog* d;
            ~Reenable() {
                d->ScanBtn->setEnabled(true);
                d->PreviewBtn->setEnabled(true);
            }
        } reenable{this};
        m_device.scanAll([this](const imaging::Picture& picture) {
            m_deliver(picture);
            // A picture counts only after m_deliver returns. The count keeps growing across scans
            // in the same dialog.
            ++m_delivered;
            CountLbl->setText(
                core::translate(QStringLiteral("Pictures scanned: %1")).arg(m_delivered));
        });
    });
}
