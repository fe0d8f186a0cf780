#pragma once

// Plays the user's part in a modal window a test opens.

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace fixture {

// Plays the user's part in the next modal window of the given object name, once it shows.
inline void whenShown(const QString& name, std::function<void(QWidget*)> play) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, play] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name)
            return;
        timer->stop();
        timer->deleteLater();
        play(modal);
    });
    timer->start();
}

}  // namespace fixture
