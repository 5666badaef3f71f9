// Pictures of groups of drawing calls, kept so that a group that comes again is blitted
// instead of rasterised again. A group is named by its whole call list, tools and their
// attributes included, with every coordinate relative to the group's first point, so that
// one picture serves the group wherever it lies on a raster target.
//
// A picture is a stack of premultiplied ARGB pieces, transparent where the group draws
// nothing, to be blitted source over in order. Drawing calls one after another rounds
// each pixel once per call that covers it in part, which one blended image cannot repeat;
// so a pixel that two such calls cover, with no call in between that covers it whole, gets
// one layer per call (CPictureBuilder). Blitted in order, the layers then give the very
// pixels that the calls give, whatever lies beneath.
//
// The cache is bounded in bytes: when a new picture would pass the budget, the pictures
// used longest ago go first. A group is kept only from its second sighting on, so that
// groups that never come again cost a key and a look-up, not a picture.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A group's call list as the device context writes it: a few header words (render hints and
// the tools selected when the group began), then one opcode and its operands per call.
using CPictureKey = std::vector<std::int32_t>;

class CPictureCache {
public:
    // The budget of a cache made without one: room for the cells of several mazes at the
    // largest units that fit a screen.
    static constexpr std::size_t kDefaultBudget = 16u << 20;

    struct CPiece {
        QImage image;
        QPoint offset;  // the image's top-left corner relative to the group's first point
    };
    struct CPicture {
        std::vector<CPiece> pieces;  // none when the group leaves every pixel as it was
    };

    // What the cache knows of the calls since it was made or last cleared.
    struct CStats {
        std::int64_t nLookups = 0;    // groups looked up
        std::int64_t nHits = 0;       // of those, found with a picture
        std::int64_t nInserts = 0;    // pictures kept
        std::int64_t nEvictions = 0;  // pictures dropped to stay within the budget
        std::size_t nBytes = 0;       // bytes of the pictures and keys kept now
        std::size_t nEntries = 0;     // pictures kept now
    };

    explicit CPictureCache(std::size_t nBudgetBytes = kDefaultBudget);
    CPictureCache(const CPictureCache&) = delete;
    CPictureCache& operator=(const CPictureCache&) = delete;

    // The cache that device contexts of this thread use unless they are given another one;
    // it lives as long as the thread.
    static CPictureCache& Shared();

    // The picture of key, or null. When there is none, *pbKeep says whether a picture of
    // this key should now be made and inserted (true from the key's second sighting on).
    const CPicture* Find(const CPictureKey& key, bool* pbKeep);
    // Keeps picture for key and returns it as kept; null when the picture alone is larger
    // than a quarter of the budget, and then nothing is kept. Older pictures are dropped
    // until the new one fits.
    const CPicture* Insert(const CPictureKey& key, CPicture picture);

    // Drops every picture and everything seen; the statistics start again too.
    void Clear();
    // Sets the budget and drops pictures until they fit it.
    void SetBudget(std::size_t nBudgetBytes);
    std::size_t GetBudget() const { return m_nBudget; }
    const CStats& GetStats() const { return m_stats; }

private:
    struct CKeyHash {
        std::size_t operator()(const CPictureKey& key) const;
    };
    struct CEntry {
        CPicture picture;
        std::size_t nBytes = 0;
        std::uint64_t nLastUse = 0;
    };

    static std::size_t BytesOf(const CPictureKey& key, const CPicture& picture);
    // Drops the pictures used longest ago until nBytes more fit the budget.
    void MakeRoom(std::size_t nBytes);

    std::size_t m_nBudget;
    std::uint64_t m_nClock = 0;  // counts uses, for the order of eviction
    std::unordered_map<CPictureKey, CEntry, CKeyHash> m_entries;
    // Hashes of keys seen once without a picture; cleared when it grows past kMaxSeen.
    std::unordered_set<std::size_t> m_seen;
    CStats m_stats;
};

// Builds a picture from the group's calls, each drawn alone, in order, into a transparent
// premultiplied image of the builder's size: the image holds, for each pixel, the call's
// colour times its coverage, and the coverage as alpha.
class CPictureBuilder {
public:
    explicit CPictureBuilder(QSize size);

    // call: QImage::Format_ARGB32_Premultiplied, of the builder's size.
    void AddCall(const QImage& call);
    // The layers, cut into pieces around what they hold, offset by offset.
    CPictureCache::CPicture Finish(QPoint offset) const;

private:
    // Adds the pieces of what layer holds within area.
    static void CutLayer(const QImage& layer, QRect area, QPoint offset,
                         CPictureCache::CPicture* pPicture);

    QSize m_size;
    std::vector<QImage> m_layers;
    // Per pixel: the layers in use, and whether the first is opaque (a call covered the
    // pixel whole, and every later call is blended onto it).
    std::vector<std::uint16_t> m_nLayers;
    std::vector<std::uint8_t> m_bOpaque;
};
