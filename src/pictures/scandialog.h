#pragma once

// The scanner's own dialog: the device's main options (mode, resolution, source, scan area), a
// preview of the whole area with the chosen part framed, and Scan, which hands every image the
// device gives to the caller as it arrives. A failure closes the dialog; exec() then rethrows it.

#include <QDialog>

#include <exception>
#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace imaging {
class Picture;
class ScannerDevice;
}  // namespace imaging

class TScannerDialog : public QDialog {
    Q_OBJECT

public:
    using Deliver = std::function<void(const imaging::Picture&)>;
    TScannerDialog(imaging::ScannerDevice& device, Deliver deliver, QWidget* owner = nullptr);
    ~TScannerDialog() override;

    // Runs the dialog; rethrows a failure of the device or of the delivery after closing.
    int exec() override;
    // How many images were delivered.
    int delivered() const { return m_delivered; }

    void PreviewBtnClick();
    void ScanBtnClick();

    QLabel* DeviceLbl;
    QLabel* ModeLbl;
    QComboBox* ModeCB;
    QLabel* ResolutionLbl;
    QComboBox* ResolutionCB;
    QLabel* SourceLbl;
    QComboBox* SourceCB;
    QDoubleSpinBox* LeftFld;
    QDoubleSpinBox* TopFld;
    QDoubleSpinBox* RightFld;
    QDoubleSpinBox* BottomFld;
    QLabel* PreviewBox;
    QLabel* CountLbl;
    QPushButton* PreviewBtn;
    QPushButton* ScanBtn;
    QPushButton* CloseBtn;

private:
    // Reads the device's options into the controls, which follow what the device accepted.
    void loadOptions();
    void applyChoice(const QString& option, const QVariant& value);
    void showPreview();
    // Runs an action, turning a failure into the end of the dialog.
    void guarded(const std::function<void()>& action);

    imaging::ScannerDevice& m_device;
    Deliver m_deliver;
    int m_delivered = 0;
    bool m_loading = false;
    QImage* m_preview;
    std::exception_ptr m_failure;
};
