#include "PictureCache.h"

#include <algorithm>

namespace {
// Keys seen once that are remembered; past this the memory starts afresh, which at worst
// delays keeping a picture by one more sighting.
constexpr std::size_t kMaxSeen = 4096;
// A layer is cut in two across an empty strip of at least this many pixels: blitting that
// many empty pixels costs about what one more blit costs.
constexpr int kSplitArea = 512;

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
    // Two words at a time: each pair is mixed in by a multiply and the high half folded down.
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = key.size();
    std::size_t i = 0;
    for (; i + 1 < key.size(); i += 2) {
        const std::uint64_t w = static_cast<std::uint32_t>(key[i]) |
                                static_cast<std::uint64_t>(static_cast<std::uint32_t>(key[i + 1]))
                                    << 32;
        h = (h ^ w) * kMultiplier;
        h ^= h >> 32;
    }
    if (i < key.size()) {
        h = (h ^ static_cast<std::uint32_t>(key[i])) * kMultiplier;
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

// Each layer is cut to what it holds, then cut again across any empty strip of rows or
// columns that is worth a blit of its own (kSplitArea), the widest first, until none is.
CPictureCache::CPicture CPictureBuilder::Finish(QPoint offset) const {
    CPictureCache::CPicture picture;
    for (const QImage& layer : m_layers) {
        CutLayer(layer, QRect(QPoint(0, 0), m_size), offset, &picture);
    }
    return picture;
}

void CPictureBuilder::CutLayer(const QImage& layer, QRect area, QPoint offset,
                               CPictureCache::CPicture* pPicture) {
    auto holds = [&](int x, int y) {
        return qAlpha(reinterpret_cast<const QRgb*>(layer.constScanLine(y))[x]) != 0;
    };
    // Which rows and columns of the area hold something.
    std::vector<char> rows(static_cast<std::size_t>(area.height()), 0);
    std::vector<char> columns(static_cast<std::size_t>(area.width()), 0);
    bool bAny = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (holds(x, y)) {
                rows[static_cast<std::size_t>(y - area.top())] = 1;
                columns[static_cast<std::size_t>(x - area.left())] = 1;
                bAny = true;
            }
        }
    }
    if (!bAny) {
        return;
    }
    auto first = [](const std::vector<char>& v) {
        return static_cast<int>(std::find(v.begin(), v.end(), 1) - v.begin());
    };
    auto last = [](const std::vector<char>& v) {
        return static_cast<int>(v.rend() - std::find(v.rbegin(), v.rend(), 1)) - 1;
    };
    const QRect held(QPoint(area.left() + first(columns), area.top() + first(rows)),
                     QPoint(area.left() + last(columns), area.top() + last(rows)));
    // The widest empty run of rows or of columns inside what is held, by its area.
    auto widestGap = [](const std::vector<char>& v, int nFrom, int nTo, int* pStart) {
        int nBest = 0;
        for (int i = nFrom; i <= nTo;) {
            if (v[static_cast<std::size_t>(i)] != 0) {
                ++i;
                continue;
            }
            int j = i;
            while (j <= nTo && v[static_cast<std::size_t>(j)] == 0) {
                ++j;
            }
            if (j - i > nBest) {
                nBest = j - i;
                *pStart = i;
            }
            i = j;
        }
        return nBest;
    };
    int nRowStart = 0;
    int nColumnStart = 0;
    const int nRows =
        widestGap(rows, held.top() - area.top(), held.bottom() - area.top(), &nRowStart);
    const int nColumns =
        widestGap(columns, held.left() - area.left(), held.right() - area.left(), &nColumnStart);
    const int nRowArea = nRows * held.width();
    const int nColumnArea = nColumns * held.height();
    if (std::max(nRowArea, nColumnArea) >= kSplitArea) {
        if (nRowArea >= nColumnArea) {
            const int yCut = area.top() + nRowStart;
            CutLayer(layer, QRect(held.left(), held.top(), held.width(), yCut - held.top()), offset,
                     pPicture);
            CutLayer(layer, QRect(QPoint(held.left(), yCut + nRows), held.bottomRight()), offset,
                     pPicture);
        } else {
            const int xCut = area.left() + nColumnStart;
            CutLayer(layer, QRect(held.left(), held.top(), xCut - held.left(), held.height()),
                     offset, pPicture);
            CutLayer(layer, QRect(QPoint(xCut + nColumns, held.top()), held.bottomRight()), offset,
                     pPicture);
        }
        return;
    }
    pPicture->pieces.push_back({layer.copy(held), offset + held.topLeft()});
}
