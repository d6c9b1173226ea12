/*
 * Packs boxes of text pixels onto shared textures, each page cut into horizontal shelves whose
 * free spans are kept in lists. add tries the pages in order and makes a new one when none has
 * room; reserve picks the spot, and the box with its border is then uploaded there. remove runs
 * the other way: it finds the page by its texture, and release merges the freed space with what
 * lies beside it. Both sides rely on the same border arithmetic, and on free spans staying sorted
 * and joined.
 */
#include "engine/nodes/LabelAtlas.h"

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

LabelAtlas* s_instance = nullptr;

// A shelf a little taller than the text may take it: labels of one font size vary a little.
bool shelfFits(int shelfHeight, int h) { return shelfHeight >= h && shelfHeight <= h + h / 4 + 2; }

}  // namespace

LabelAtlas* LabelAtlas::getInstance() {
    if (!s_instance) s_instance = new LabelAtlas();
    return s_instance;
}

void LabelAtlas::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

LabelAtlas::LabelAtlas(int pageWidth, int pageHeight) : pageWidth_(pageWidth), pageHeight_(pageHeight) {}

// Works only because release joins touching spans: a shelf with nothing on it then has exactly one
// span of full width.
bool LabelAtlas::isEmpty(const Shelf& shelf, int pageWidth) {
    return shelf.free.size() == 1 && shelf.free[0].x == 0 && shelf.free[0].width == pageWidth;
}

// Tries three things, cheapest in space first: a span on a shelf of fitting height, an empty shelf
// cut to size, and a new shelf at the bottom. x and y are written only on success.
bool LabelAtlas::reserve(Page& page, int w, int h, int& x, int& y) {
    const int width = page.texture->getPixelsWide();
    if (w > width) return false;
    // Cuts the box from the left end of the span. A span used up is erased, so no zero-width spans
    // stay in the list.
    auto take = [&](Shelf& shelf, size_t spanIndex) {
        Span& span = shelf.free[spanIndex];
        x = span.x;
        y = shelf.y;
        span.x += w;
        span.width -= w;
        if (span.width == 0) shelf.free.erase(shelf.free.begin() + static_cast<std::ptrdiff_t>(spanIndex));
        return true;
    };
    for (Shelf& shelf : page.shelves) {
        // For h = 20 the shelf may be 20 to 27 rows high (20 + 5 + 2).
        if (!shelfFits(shelf.height, h)) continue;
        for (size_t i = 0; i < shelf.free.size(); ++i)
            if (shelf.free[i].width >= w) return take(shelf, i);
    }
    // An empty shelf taller than needed is cut to size, the rest stays an empty shelf.
    for (size_t i = 0; i < page.shelves.size(); ++i) {
        // With h = 20, an empty shelf of 60 rows at y = 100 becomes one of 20 rows at 100 and an
        // empty one of 40 rows at 120.
        if (page.shelves[i].height < h || !isEmpty(page.shelves[i], width)) continue;
        const int rest = page.shelves[i].height - h;
        page.shelves[i].height = h;
        if (rest > 0)
            page.shelves.insert(page.shelves.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                Shelf{page.shelves[i].y + h, rest, {Span{0, width}}});
        // Indexed afresh, since the insert may have moved the shelves in memory.
        return take(page.shelves[i], 0);
    }
    if (page.bottom + h > page.texture->getPixelsHigh()) return false;
    page.shelves.push_back(Shelf{page.bottom, h, {Span{0, width}}});
    page.bottom += h;
    return take(page.shelves.back(), 0);
}

// Takes the box as reserve gave it, border included; y must be the top of a shelf.
void LabelAtlas::release(Page& page, int x, int y, int w) {
    auto shelf = std::find_if(page.shelves.begin(), page.shelves.end(), [y](const Shelf& s) { return s.y == y; });
    if (shelf == page.shelves.end()) return;
    std::vector<Span>& free = shelf->free;
    auto at = std::lower_bound(free.begin(), free.end(), x, [](const Span& s, int v) { return s.x < v; });
    at = free.insert(at, Span{x, w});
    // Join the neighbours it touches.
    if (at + 1 != free.end() && at->x + at->width == (at + 1)->x) {
        at->width += (at + 1)->width;
        free.erase(at + 1);
    }
    // The right neighbour was joined first, so a box freed between two free spans leaves one:
    // 0..9, 10..29 and 30..49 end as 0..49.
    if (at != free.begin() && (at - 1)->x + (at - 1)->width == at->x) {
        (at - 1)->width += at->width;
        free.erase(at);
    }
    // Neighbouring empty shelves become one; an empty last shelf gives its rows back.
    const int width = page.texture->getPixelsWide();
    // i stays put after a merge, so a run of three or more empty shelves collapses into one.
    for (size_t i = 0; i + 1 < page.shelves.size();) {
        if (isEmpty(page.shelves[i], width) && isEmpty(page.shelves[i + 1], width)) {
            page.shelves[i].height += page.shelves[i + 1].height;
            page.shelves.erase(page.shelves.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        } else {
            ++i;
        }
    }
    if (!page.shelves.empty() && isEmpty(page.shelves.back(), width)) {
        page.bottom = page.shelves.back().y;
        page.shelves.pop_back();
    }
}

LabelAtlas::Place LabelAtlas::add(const uint8_t* rgba, int width, int height) {
    Place place;
    const int w = width + 2, h = height + 2;  // with the border
    if (!rgba || width <= 0 || height <= 0 || w > pageWidth_ || h > pageHeight_) return place;
    Page* page = nullptr;
    int x = 0, y = 0;
    for (Page& p : pages_) {
        if (reserve(p, w, h, x, y)) {
            page = &p;
            break;
        }
    }
    if (!page) {
        if (pages_.size() >= kMaxPages) return place;
        Page fresh;
        auto* texture = new Texture2D();
        const std::vector<uint8_t> clear(static_cast<size_t>(pageWidth_) * pageHeight_ * 4, 0);
        if (!texture->initWithData(clear.data(), pageWidth_, pageHeight_, true, 1.0f)) {
            texture->release();
            return place;
        }
        texture->setKeepsPixelData(true);
        fresh.texture = texture;
        // The page's RefPtr holds the texture now, so the creation reference is given up.
        texture->release();
        pages_.push_back(std::move(fresh));
        page = &pages_.back();
        if (!reserve(*page, w, h, x, y)) return place;
    }
    // The box: the pixels with each edge row and column once more around them.
    std::vector<uint8_t> box(static_cast<size_t>(w) * h * 4);
    for (int by = 0; by < h; ++by) {
        // For height 10, box rows 0 and 1 both read source row 0, and rows 10 and 11 both read row
        // 9.
        const int sy = std::clamp(by - 1, 0, height - 1);
        for (int bx = 0; bx < w; ++bx) {
            const int sx = std::clamp(bx - 1, 0, width - 1);
            std::memcpy(&box[(static_cast<size_t>(by) * w + bx) * 4], rgba + (static_cast<size_t>(sy) * width + sx) * 4,
                        4);
        }
    }
    page->texture->updatePixels(x, y, w, h, box.data());
    ++page->places;
    place.page = page->texture;
    place.x = x + 1;
    place.y = y + 1;
    place.width = width;
    place.height = height;
    return place;
}

// The place is emptied even when its page is no longer in the list.
void LabelAtlas::remove(Place& place) {
    if (!place) return;
    auto page = std::find_if(pages_.begin(), pages_.end(),
                             [&place](const Page& p) { return p.texture.get() == place.page.get(); });
    if (page != pages_.end()) {
        release(*page, place.x - 1, place.y - 1, place.width + 2);
        // The last place leaving resets the page, so the next label starts from a blank layout.
        if (page->places > 0 && --page->places == 0) {
            page->shelves.clear();
            page->bottom = 0;
        }
    }
    place = Place();
}

void LabelAtlas::releaseEmptyPages() {
    pages_.erase(std::remove_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.places == 0; }),
                 pages_.end());
}

bool LabelAtlas::isPage(const Texture2D* texture) const {
    return std::any_of(pages_.begin(), pages_.end(), [texture](const Page& p) { return p.texture.get() == texture; });
}

size_t LabelAtlas::getPlaceCount() const {
    size_t n = 0;
    for (const Page& p : pages_) n += p.places;
    return n;
}

}  // namespace eng
