/*
 * Passes Qt's writes straight to the COutputFile and counts the bytes written, so that seek can
 * refuse other positions.
 */
#include "QtOutputDevice.h"

CQtOutputDevice::CQtOutputDevice(COutputFile* pFile) : m_pFile(pFile) {
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

CQtOutputDevice::~CQtOutputDevice() {
    QIODevice::close();
}

bool CQtOutputDevice::seek(qint64 nPos) {
    // Only the position already reached: the file is written front to back.
    return nPos == m_nWritten && QIODevice::seek(nPos);
}

qint64 CQtOutputDevice::writeData(const char* pData, qint64 nBytes) {
    // A negative count would become a huge size_t in the cast, so it fails first.
    if (nBytes < 0 || !m_pFile->Write(pData, static_cast<std::size_t>(nBytes))) {
        setErrorString(QString::fromStdString(m_pFile->GetError()));
        return -1;
    }
    m_nWritten += nBytes;
    return nBytes;
}
