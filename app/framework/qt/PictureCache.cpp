#include "PictureCache.h"

#include <algorithm>

namespace {
// Keys seen once that are remembered; past this the memory starts afresh, which at worst
// delays keeping a picture by one more sighting.
constexpr std::size_t kMaxSeen = 4096;
// A piece of a layer ends where this many empty columns follow what it holds: blitting
// empty pixels costs more than starting another piece.
constexpr int kPieceGap = 16;

// Each channel of c times a / 255, rounded as the raster engine rounds it when it blends.
QRgb ByteMul(QRgb c, int a) {
    auto channel = [a](unsigned x) {
        const unsigned t = x * static_cast<unsigned>(a);
        return (t + (t >> 8) + 0x80) >> 8;
    };
    return qRgba(static_cast<int>(channel(qRed(c))), static_cast<int>(channel(qGreen(c))),
                 static_cast<int>(channel(qBlue(c))), static_cast<int>(channel(qAlpha(c))));
}

// Premultiplied s over d, as the raster engine blends them.
QRgb Over(QRgb s, QRgb d) {
    const QRgb b = ByteMul(d, 255 - qAlpha(s));
    return qRgba(qRed(s) + qRed(b), qGreen(s) + qGreen(b), qBlue(s) + qBlue(b),
                 qAlpha(s) + qAlpha(b));
}
}  // namespace

std::size_t CPictureCache::CKeyHash::operator()(const CPictureKey& key) const {
    // 64-bit FNV-1a over the words.
    std::uint64_t h = 14695981039346656037ull;
    for (const std::int32_t w : key) {
        h ^= static_cast<std::uint32_t>(w);
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h ^ (h >> 29));
}

CPictureCache::CPictureCache(std::size_t nBudgetBytes) : m_nBudget(nBudgetBytes) {}

CPictureCache& CPictureCache::Shared() {
    thread_local CPictureCache cache;
    return cache;
}

std::size_t CPictureCache::BytesOf(const CPictureKey& key, const CPicture& picture) {
    std::size_t nBytes = key.size() * sizeof(std::int32_t) + sizeof(CEntry);
    for (const CPiece& piece : picture.pieces) {
        nBytes += static_cast<std::size_t>(piece.image.sizeInBytes()) + sizeof(CPiece);
    }
    return nBytes;
}

const CPictureCache::CPicture* CPictureCache::Find(const CPictureKey& key, bool* pbKeep) {
    ++m_stats.nLookups;
    const auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        ++m_stats.nHits;
        it->second.nLastUse = ++m_nClock;
        *pbKeep = false;
        return &it->second.picture;
    }
    const std::size_t h = CKeyHash()(key);
    *pbKeep = m_seen.erase(h) != 0;
    if (!*pbKeep) {
        if (m_seen.size() >= kMaxSeen) {
            m_seen.clear();
        }
        m_seen.insert(h);
    }
    return nullptr;
}

const CPictureCache::CPicture* CPictureCache::Insert(const CPictureKey& key, CPicture picture) {
    const std::size_t nBytes = BytesOf(key, picture);
    if (nBytes > m_nBudget / 4) {
        return nullptr;
    }
    const auto old = m_entries.find(key);
    if (old != m_entries.end()) {
        m_stats.nBytes -= old->second.nBytes;
        m_entries.erase(old);
    }
    MakeRoom(nBytes);
    CEntry& entry = m_entries[key];
    entry.picture = std::move(picture);
    entry.nBytes = nBytes;
    entry.nLastUse = ++m_nClock;
    m_stats.nBytes += nBytes;
    ++m_stats.nInserts;
    m_stats.nEntries = m_entries.size();
    return &entry.picture;
}

void CPictureCache::MakeRoom(std::size_t nBytes) {
    if (m_stats.nBytes + nBytes <= m_nBudget) {
        return;
    }
    // Oldest first, down to three quarters of the budget, so that a run of new pictures
    // does not sort the entries again for every one of them.
    std::vector<std::pair<std::uint64_t, const CPictureKey*>> order;
    order.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries) {
        order.emplace_back(entry.nLastUse, &key);
    }
    std::sort(order.begin(), order.end());
    const std::size_t nRoom = m_nBudget / 4 * 3;
    const std::size_t nTarget = nRoom > nBytes ? nRoom - nBytes : 0;
    std::vector<CPictureKey> victims;
    std::size_t nBytesLeft = m_stats.nBytes;
    for (const auto& [nUse, pKey] : order) {
        if (nBytesLeft <= nTarget) {
            break;
        }
        nBytesLeft -= m_entries.find(*pKey)->second.nBytes;
        victims.push_back(*pKey);
    }
    for (const CPictureKey& key : victims) {
        const auto it = m_entries.find(key);
        m_stats.nBytes -= it->second.nBytes;
        m_entries.erase(it);
        ++m_stats.nEvictions;
    }
    m_stats.nEntries = m_entries.size();
}

void CPictureCache::Clear() {
    m_entries.clear();
    m_seen.clear();
    m_stats = CStats();
}

void CPictureCache::SetBudget(std::size_t nBudgetBytes) {
    m_nBudget = nBudgetBytes;
    MakeRoom(0);
}

CPictureBuilder::CPictureBuilder(QSize size)
    : m_size(size),
      m_nLayers(static_cast<std::size_t>(size.width()) * size.height(), 0),
      m_bOpaque(m_nLayers.size(), 0) {}

// A call that covers a pixel whole replaces all that lies there; one that covers it in part
// is blended onto an opaque first layer as the device would blend it, and otherwise goes
// into a layer of its own above the others.
void CPictureBuilder::AddCall(const QImage& call) {
    const int w = m_size.width();
    for (int y = 0; y < m_size.height(); ++y) {
        const QRgb* pCall = reinterpret_cast<const QRgb*>(call.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb s = pCall[x];
            const int a = qAlpha(s);
            if (a == 0) {
                continue;
            }
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (a == 255) {
                for (std::uint16_t n = 1; n < m_nLayers[i]; ++n) {
                    reinterpret_cast<QRgb*>(m_layers[n].scanLine(y))[x] = 0;
                }
                if (m_layers.empty()) {
                    m_layers.emplace_back(m_size, QImage::Format_ARGB32_Premultiplied);
                    m_layers.back().fill(Qt::transparent);
                }
                reinterpret_cast<QRgb*>(m_layers[0].scanLine(y))[x] = s;
                m_nLayers[i] = 1;
                m_bOpaque[i] = 1;
            } else if (m_bOpaque[i] != 0) {
                QRgb& d = reinterpret_cast<QRgb*>(m_layers[0].scanLine(y))[x];
                d = Over(s, d);
            } else {
                if (m_nLayers[i] == m_layers.size()) {
                    m_layers.emplace_back(m_size, QImage::Format_ARGB32_Premultiplied);
                    m_layers.back().fill(Qt::transparent);
                }
                reinterpret_cast<QRgb*>(m_layers[m_nLayers[i]].scanLine(y))[x] = s;
                ++m_nLayers[i];
            }
        }
    }
}

// Each layer is cut into bands of rows that hold something, and each band into runs of
// columns apart by at least kPieceGap empty ones; each piece is then cut to what it holds.
CPictureCache::CPicture CPictureBuilder::Finish(QPoint offset) const {
    CPictureCache::CPicture picture;
    const int w = m_size.width();
    const int h = m_size.height();
    for (const QImage& layer : m_layers) {
        auto rowHolds = [&](int y, int x0, int x1) {
            const QRgb* p = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
            for (int x = x0; x < x1; ++x) {
                if (qAlpha(p[x]) != 0) {
                    return true;
                }
            }
            return false;
        };
        std::vector<char> column(static_cast<std::size_t>(w));
        int y = 0;
        while (y < h) {
            if (!rowHolds(y, 0, w)) {
                ++y;
                continue;
            }
            int yEnd = y;
            while (yEnd < h && rowHolds(yEnd, 0, w)) {
                ++yEnd;
            }
            // The band is rows y to yEnd - 1: which of its columns hold something.
            std::fill(column.begin(), column.end(), 0);
            for (int yy = y; yy < yEnd; ++yy) {
                const QRgb* p = reinterpret_cast<const QRgb*>(layer.constScanLine(yy));
                for (int x = 0; x < w; ++x) {
                    column[static_cast<std::size_t>(x)] |= qAlpha(p[x]) != 0;
                }
            }
            int x = 0;
            while (x < w) {
                if (column[static_cast<std::size_t>(x)] == 0) {
                    ++x;
                    continue;
                }
                int xEnd = x + 1;  // one past the last column of the piece that holds
                for (int xx = x + 1; xx < w && xx < xEnd + kPieceGap; ++xx) {
                    if (column[static_cast<std::size_t>(xx)] != 0) {
                        xEnd = xx + 1;
                    }
                }
                int yTop = y;
                while (!rowHolds(yTop, x, xEnd)) {
                    ++yTop;
                }
                int yBottom = yEnd - 1;
                while (!rowHolds(yBottom, x, xEnd)) {
                    --yBottom;
                }
                picture.pieces.push_back(
                    {layer.copy(x, yTop, xEnd - x, yBottom - yTop + 1), offset + QPoint(x, yTop)});
                x = xEnd;
            }
            y = yEnd;
        }
    }
    return picture;
}
