// Finding the modal boxes and dialogs that a program shows, for code that answers them.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

// The application's active modal widget when it is visible and is not pLast, which it then
// becomes; nullptr otherwise. Polled, it gives each box that appears once.
inline QWidget* TakeNewModalWidget(QPointer<QWidget>& pLast) {
    QWidget* pModal = QApplication::activeModalWidget();
    if (pModal == nullptr || !pModal->isVisible() || pModal == pLast) {
        return nullptr;
    }
    pLast = pModal;
    return pModal;
}
