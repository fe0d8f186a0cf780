#pragma once

// The main window's top strip and web label, driven from here: the banner and the sponsor panel
// taking turns on the window's ad timer, the sponsor labels' clicks, the web label's clicks and
// hover colour. The window makes the widgets; this object finds them by name and wires them.

#include "net/sponsor.h"

#include <QObject>

#include <functional>

class QTextEdit;
class QTimer;
class QWidget;

namespace table {
class Table;
}
namespace ui {
class ClickLabel;
}

namespace net {

class SponsorPanel : public QObject {
    Q_OBJECT
public:
    // pick(bound) draws a whole number from 0 to bound - 1.
    using Pick = std::function<int(int bound)>;

    // Wires the widgets of window named adImageMain, pnlCJAd, lblAd1, lblAd2, lblWeb, memoAd
    // and adTimer; items is the inventory whose size decides between banner and sponsors.
    SponsorPanel(QWidget* window, table::Table* items, Pick pick);

    // The random pick of DisplayCJAd; tests script it.
    void setPick(Pick pick) { m_pick = std::move(pick); }
    // Replaces the sponsor list and its key (the memo's lines are the list).
    void setSponsorList(const QStringList& lines, const QString& key);

    // One tick of the ad timer.
    void ShowImages();
    void DisplayCJAd();
    void LaunchCJAd();
    int chosenEntry() const { return m_rotation.chosen(); }

private:
    void lblAd1Click();
    void lblWebClick();
    void lblWebMouseMove();
    QStringList lines() const;

    table::Table* m_items;
    Pick m_pick;
    SponsorRotation m_rotation;
    bool m_firstTick = true;
    ui::ClickLabel* m_banner;
    QWidget* m_panel;
    ui::ClickLabel* m_caption;
    ui::ClickLabel* m_support;
    ui::ClickLabel* m_web;
    QTextEdit* m_memo;
};

}  // namespace net
