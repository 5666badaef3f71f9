#include "tools/render/PdfDateDevice.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

const QByteArray kKey = QByteArrayLiteral("/CreationDate (D:");
// A date string is at most "YYYYMMDDHHMMSS+hh'mm'"; anything longer is no date of ours.
constexpr qsizetype kLongestDate = 32;
constexpr std::int64_t kLastEpoch = 253402300799;  // 9999-12-31 23:59:59 UTC

}  // namespace

CPdfDateDevice::CPdfDateDevice(QIODevice* pTarget, std::int64_t nEpoch)
    : m_pTarget(pTarget), m_digits(DateDigits(nEpoch)) {
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

CPdfDateDevice::~CPdfDateDevice() {
    QIODevice::close();
}

bool CPdfDateDevice::ParseEpoch(const std::string& strValue, std::int64_t& rEpoch,
                                std::string& rError) {
    std::int64_t n = 0;
    bool bOk = !strValue.empty() && strValue.size() <= 12;
    for (char ch : strValue) {
        if (!bOk || ch < '0' || ch > '9') {
            bOk = false;
            break;
        }
        n = n * 10 + (ch - '0');
    }
    if (!bOk || n > kLastEpoch) {
        rError = "SOURCE_DATE_EPOCH: '" + strValue +
                 "' is not a number of seconds since 1970 (0 to " + std::to_string(kLastEpoch) +
                 ")";
        return false;
    }
    rEpoch = n;
    return true;
}

QByteArray CPdfDateDevice::DateDigits(std::int64_t nEpoch) {
    const std::time_t t = static_cast<std::time_t>(nEpoch);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char sz[32];
    std::snprintf(sz, sizeof sz, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return QByteArray(sz);
}

bool CPdfDateDevice::seek(qint64 nPos) {
    return nPos == m_nWritten && QIODevice::seek(nPos);
}

bool CPdfDateDevice::Pass(const char* pData, qint64 nBytes) {
    qint64 nDone = 0;
    while (nDone < nBytes) {
        const qint64 n = m_pTarget->write(pData + nDone, nBytes - nDone);
        if (n <= 0) {
            setErrorString(m_pTarget->errorString());
            return false;
        }
        nDone += n;
    }
    return true;
}

// The date's key may arrive split over several writes, so the bytes from a possible start
// of it on are held back until the key and its date are complete, or cannot be any more.
// The date keeps its length: its fourteen digits are replaced, and a time zone after them
// ("Z", or "+hh'mm'") becomes UTC in the same form.
qint64 CPdfDateDevice::writeData(const char* pData, qint64 nBytes) {
    if (nBytes < 0) {
        return -1;
    }
    if (m_bDone) {
        if (!Pass(pData, nBytes)) {
            return -1;
        }
        m_nWritten += nBytes;
        return nBytes;
    }
    m_held.append(pData, nBytes);
    const qsizetype nKey = m_held.indexOf(kKey);
    if (nKey < 0) {
        // Keep only what could still begin the key.
        qsizetype nKeep = 0;
        for (qsizetype n = std::min<qsizetype>(kKey.size() - 1, m_held.size()); n > 0; --n) {
            if (m_held.endsWith(kKey.left(n))) {
                nKeep = n;
                break;
            }
        }
        if (!Pass(m_held.constData(), m_held.size() - nKeep)) {
            return -1;
        }
        m_held = m_held.right(nKeep);
    } else {
        const qsizetype nFrom = nKey + kKey.size();
        const qsizetype nEnd = m_held.indexOf(')', nFrom);
        if (nEnd < 0 && m_held.size() - nFrom <= kLongestDate) {
            m_nWritten += nBytes;  // wait for the rest of the date
            return nBytes;
        }
        if (nEnd >= 0) {
            const QByteArray old = m_held.mid(nFrom, nEnd - nFrom);
            QByteArray stamp = m_digits;
            if (old.size() == 15 && old.endsWith('Z')) {
                stamp += 'Z';
            } else if (old.size() == 21 && (old[14] == '+' || old[14] == '-')) {
                stamp += "+00'00'";
            }
            if (stamp.size() == old.size()) {
                m_held.replace(nFrom, old.size(), stamp);
                m_bStamped = true;
            }
        }
        m_bDone = true;
        const QByteArray held = m_held;
        m_held.clear();
        if (!Pass(held.constData(), held.size())) {
            return -1;
        }
    }
    m_nWritten += nBytes;
    return nBytes;
}

bool CPdfDateDevice::Flush() {
    const QByteArray held = m_held;
    m_held.clear();
    return held.isEmpty() || Pass(held.constData(), held.size());
}
