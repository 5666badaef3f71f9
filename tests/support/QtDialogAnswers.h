// Answers for Qt's own dialogs, for tests that drive them.
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QString>

// Chooses path in a widget-based file dialog as a user does who types it into the file
// name box, and accepts it. QFileDialog::selectFile leaves that box alone while it has the
// keyboard focus, so its outcome depends on whether the dialog was activated before the
// answer came; typing the path gives the same result either way. Returns false, with the
// dialog cancelled so that nothing waits for it, when the dialog did not take the path.
inline bool ChooseFileInDialog(QFileDialog* pDialog, const QString& path) {
    auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (pName != nullptr) {
        pName->setText(path);
        QMetaObject::invokeMethod(pDialog, "accept");
    }
    if (pDialog->isVisible()) {
        pDialog->reject();
        return false;
    }
    return pDialog->result() == QDialog::Accepted && pDialog->selectedFiles() == QStringList{path};
}
