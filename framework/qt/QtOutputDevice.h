// A QIODevice that writes through a COutputFile, so that Qt's image, SVG and PDF writers
// produce files that are whole or untouched. A failed write is reported to the writer
// (-1) and kept by the file; the caller asks the file whether everything arrived.
#pragma once

#include <QIODevice>

#include "framework/OutputFile.h"

class CQtOutputDevice : public QIODevice {
public:
    // pFile is open; it outlives the device.
    explicit CQtOutputDevice(COutputFile* pFile);
    ~CQtOutputDevice() override;

    // Written only from the start to the end: Qt's writers never go back.
    bool isSequential() const override { return false; }
    bool seek(qint64 nPos) override;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* pData, qint64 nBytes) override;

private:
    COutputFile* m_pFile;
    qint64 m_nWritten = 0;
};
