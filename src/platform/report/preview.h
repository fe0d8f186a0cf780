#pragma once

// The print preview of a report: one page at a time, painted when it is shown, with page
// navigation, zoom, printing through the printer dialog and saving as PDF. The pages are laid
// out a few at a time while the window is idle, so the first page shows at once however long
// the report is.

#include "platform/report/report.h"

#include <QDialog>
#include <QImage>

#include <functional>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;

namespace report {

class Pages;

class PreviewWindow : public QDialog {
    Q_OBJECT

public:
    enum class Zoom { FitPage, FitWidth, Percent };

    PreviewWindow(Pages& pages, Translate translate, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    int currentPage() const { return m_page; }  // 0-based
    // Pages known so far, and whether the count is final.
    int pageCount() const { return m_known; }
    bool counted() const { return m_counted; }
    // The page as it is shown (null when the report has no pages).
    const QImage& pageImage() const { return m_image; }

    void showPage(int index);
    void firstPage() { showPage(0); }
    void priorPage() { showPage(m_page - 1); }
    void nextPage() { showPage(m_page + 1); }
    void lastPage();

    void setZoom(Zoom zoom, int percent = 100);
    Zoom zoom() const { return m_zoom; }
    int percent() const { return m_percent; }

    // Through the platform's dialogs; failures are shown there too.
    void printReport();
    void saveAsPdf();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The caller's translation (the name keeps clear of QObject::tr).
    QString say(const QString& text) const { return m_translate ? m_translate(text) : text; }
    void countSome();
    void stopCounting();
    void render();
    void updateControls();
    // Runs a command; a failure is shown to the user and answers false.
    bool guarded(const std::function<void()>& command);
    double scaleFor(const QSize& viewport) const;

    Pages& m_pages;
    Translate m_translate;
    int m_page = 0;
    int m_known = 0;
    bool m_counted = false;
    bool m_failed = false;  // the pages could not all be laid out: those known stay shown
    Zoom m_zoom = Zoom::FitWidth;
    int m_percent = 100;
    QImage m_image;

    QToolButton* m_first;
    QToolButton* m_prior;
    QToolButton* m_next;
    QToolButton* m_last;
    QSpinBox* m_pageBox;
    QLabel* m_ofPages;
    QComboBox* m_zoomBox;
    QToolButton* m_print;
    QToolButton* m_savePdf;
    QScrollArea* m_scroll;
    QLabel* m_view;
    QTimer* m_counter;
};

}  // namespace report
