// A Qt plugin for tests that run the desktop program as a process: loaded through
// QT_QPA_GENERIC_PLUGINS=answerboxes (with QT_PLUGIN_PATH naming the folder above its
// "generic" folder), it answers every modal box and dialog that the program shows, so
// that nothing waits for a user. Each gets one line on standard error, then closes:
//   BOX <caption>|<text>     a message box, closed through its escape button
//   DIALOG <caption>         any other dialog, cancelled
#include <QAbstractButton>
#include <QApplication>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdio>

#include "tests/support/ModalWidget.h"

namespace {

class CBoxAnswerer : public QObject {
public:
    CBoxAnswerer() {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &CBoxAnswerer::Poll);
        m_timer.start();
    }

private:
    void Poll() {
        QWidget* pModal = TakeNewModalWidget(m_pLast);
        if (pModal == nullptr) {
            return;
        }
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
            std::fprintf(stderr, "BOX %s|%s\n", qPrintable(pBox->windowTitle()),
                         qPrintable(pBox->text()));
            std::fflush(stderr);
            if (QAbstractButton* pButton = pBox->escapeButton()) {
                pButton->click();
            } else {
                pBox->done(0);
            }
        } else if (auto* pDialog = qobject_cast<QDialog*>(pModal)) {
            std::fprintf(stderr, "DIALOG %s\n", qPrintable(pDialog->windowTitle()));
            std::fflush(stderr);
            pDialog->reject();
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_pLast;
};

}  // namespace

class CAnswerBoxesPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "answer_boxes_plugin.json")
public:
    QObject* create(const QString&, const QString&) override { return new CBoxAnswerer; }
};

#include "answer_boxes_plugin.moc"
