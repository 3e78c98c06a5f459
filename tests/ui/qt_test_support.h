// Shared by the window tests: Qt started through the plug-in's own start-up
// (the tests ask for the offscreen platform), screenshots, finding controls.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <string>

#include "ui/qt_interaction.h"

namespace vz::test {

inline void startQt() { ASSERT_TRUE(startQtGui()) << "Qt did not start on the offscreen platform"; }

// Saves the widget as build/screens/<name>.png.
inline void saveScreen(QWidget& widget, const std::string& name) {
    const char* build = std::getenv("VZ_BUILD_DIR");
    const QString folder = QString::fromUtf8(build ? build : ".") + "/screens";
    QDir().mkpath(folder);
    QApplication::processEvents();
    EXPECT_TRUE(widget.grab().save(folder + "/" + QString::fromStdString(name) + ".png"));
}

template <typename T>
T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << "no control " << name;
    return found;
}

// Runs `act` on the modal window that the next call opens, once it is up.
inline void onNextModal(std::function<void(QWidget&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(*modal);
        }
    });
    timer->start();
}

}  // namespace vz::test
