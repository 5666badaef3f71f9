// A QIODevice that passes a PDF through to another device and rewrites its creation date on
// the way, in place and to the same length, so that every offset in the file still holds:
// with a fixed date (from SOURCE_DATE_EPOCH, the reproducible-builds convention) the same
// pages give the same bytes. Everything else passes unchanged.
#pragma once

#include <cstdint>
#include <string>

#include <QByteArray>
#include <QIODevice>

class CPdfDateDevice : public QIODevice {
public:
    // pTarget is open for writing and outlives this device. nEpoch: seconds since
    // 1970-01-01 00:00:00 UTC of the date to write.
    CPdfDateDevice(QIODevice* pTarget, std::int64_t nEpoch);
    ~CPdfDateDevice() override;

    // Reads SOURCE_DATE_EPOCH's value: digits only, up to the last second of the year 9999.
    // FALSE, with the reason, for anything else.
    static bool ParseEpoch(const std::string& strValue, std::int64_t& rEpoch, std::string& rError);
    // The date as a PDF writes it, "YYYYMMDDHHMMSS", in UTC.
    static QByteArray DateDigits(std::int64_t nEpoch);

    // Passes on what is still held back (at most the beginning of a date that never came);
    // false when the target refuses it.
    bool Flush();
    // Whether a creation date has been found and rewritten.
    bool HasStamped() const { return m_bStamped; }

    bool isSequential() const override { return false; }
    bool seek(qint64 nPos) override;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* pData, qint64 nBytes) override;

private:
    bool Pass(const char* pData, qint64 nBytes);

    QIODevice* m_pTarget;
    QByteArray m_digits;
    QByteArray m_held;  // bytes that may begin the date's key
    bool m_bDone = false;
    bool m_bStamped = false;
    qint64 m_nWritten = 0;
};
