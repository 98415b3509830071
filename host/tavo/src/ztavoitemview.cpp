// The item view's behaviour: the rows it makes or shows, their places and the content size.
#include "ze/tavo/ztavoitemholder.h"
#include "ze/tavo/ztavoscene.h"
#include "ztavoviewsupport_p.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/dek/zdekinstancemodel.h"
#include "ze/dek/zdekmodels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

ZTavoItemHolder::~ZTavoItemHolder() = default;

void ZTavoItemHolder::addView(View *view) {
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}
void ZTavoItemHolder::removeView(View *view) { std::erase(views_, view); }
void ZTavoItemHolder::tellViews() {
    // A view that makes another leave meanwhile is not told after it left.
    const std::vector<View *> views = views_;
    for (View *view : views)
        if (std::find(views_.begin(), views_.end(), view) != views_.end()) view->heldItemsChanged();
}

using namespace ZTavoViewSupport;

ZTavoItemView::ZTavoItemView(ZObject *parent) : ZTavoFlickable(parent), instances_("ListView", this) {}

ZTavoItemView::~ZTavoItemView() {
    removePropertyObserver(this); // its own size, while its rows fill it
    watchSource(nullptr);
    clearRows();
}

ZTavoItem *ZTavoItemView::rowItem(int index) const {
    return index >= 0 && index < rowCount() ? rows_[size_t(index)].data() : nullptr;
}

bool ZTavoItemView::horizontal() const {
    const int horizontal = ZTavoEnums::value(metaObject(), "Orientation", "Horizontal", -1);
    // The two fallbacks differ, so a missing enumeration value and an unreadable orientation
    // cannot match by accident; the view then counts as vertical.
    return horizontal >= 0 && property("orientation").value<int>(-2) == horizontal;
}

void ZTavoItemView::remake() {
    // A holder of items hears of the view at once, so that it has the view show its items before
    // it announces them, also while the rebuild waits for the batch to end.
    if (auto *holder = dynamic_cast<ZTavoItemHolder *>(objectIn(unwrapped(property("model")))))
        watchSource(dynamic_cast<ZObject *>(holder));
    if (!deferred(busy_, this, rebuildPending_)) rebuild();
}

void ZTavoItemView::modelWritten(const ZVariant &model) {
    if (rebuild_.modelWritten(this, metaObject()->indexOfProperty("model"), model)) remake();
}

void ZTavoItemView::placeRows() {
    if (deferred(busy_, this, placePending_)) return;
    busy_ = true;
    for (int round = 0; round < kMaxRounds; ++round) {
        placeRounds_.beginRound();
        placePending_ = false;
        const bool h = horizontal();
        const double spacing = property("spacing").value<double>(0.0);
        double cursor = 0, across = 0;
        bool first = true;
        for (const ZPointer<ZTavoItem> &row : rows_) {
            ZTavoItem *item = row.data();
            if (!item || !item->property("visible").value<bool>(true)) continue;
            if (!first) cursor += spacing;
            first = false;
            item->setLaidOutGeometry(rowsFillView_ ? ZTavoItem::Geometry{h ? cursor : 0, h ? 0 : cursor, width(), height()}
                                                   : ZTavoItem::Geometry{h ? cursor : 0, h ? 0 : cursor, 0, 0,
                                                                         /*positionOnly=*/true});
            cursor += h ? item->width() : item->height();
            across = std::max(across, h ? item->height() : item->width());
        }
        const bool changed = cursor != along_ || across != across_;
        along_ = cursor;
        across_ = across;
        if (changed)
            for (const char *name : {"contentWidth", "contentHeight"}) notifyPropertyChanged(metaObject()->indexOfProperty(name));
        if (!placePending_) break;
    }
    // The rounds ran out with a row still changing: the rows follow what their placing changes.
    placeRounds_.end(!placePending_, "through the layout of a view");
    busy_ = false;
}

void ZTavoItemView::setRowsFillView(bool fill) {
    if (fill == rowsFillView_) return;
    rowsFillView_ = fill;
    const ZTavoItemProperty::Indexes &item = ZTavoItemProperty::indexes();
    if (fill) {
        addPropertyObserver(this, item.width);
        addPropertyObserver(this, item.height);
    } else {
        removePropertyObserver(this);
    }
    placeRows();
}

void ZTavoItemView::clearRows() {
    for (ZPointer<ZTavoItem> &row : rows_)
        if (ZTavoItem *item = row.data()) item->removePropertyObserver(this);
    rows_.clear();
    instances_.clear();
}

void ZTavoItemView::watchSource(ZObject *source) {
    ZObject *old = source_.data();
    if (!followRowCount(this, source_, source)) return;
    if (auto *holder = dynamic_cast<ZTavoItemHolder *>(old)) holder->removeView(this);
    if (auto *holder = dynamic_cast<ZTavoItemHolder *>(source)) holder->addView(this);
}

void ZTavoItemView::heldItemsChanged() {
    // Shown and placed now: the holder announces its new count once this is done.
    rebuild();
    if (placePending_ && !ZDeferredUpdate::inBatch()) placeRows();
}

void ZTavoItemView::rebuild() {
    // What the bindings of the new rows and of the view's readers change about the rows' sizes
    // is placed once they have run, not in the middle of them (a row's width that follows the
    // view's own size would otherwise find its binding still running).
    ZDeferredUpdate::Batch batch;
    ZDekRebuildGuard::Rebuild running(rebuild_, property("model"));
    busy_ = true;
    rebuildPending_ = false;
    // Items shown as they are that the model no longer holds leave the view.
    std::vector<ZPointer<ZTavoItem>> shownBefore = rows_;
    clearRows(); // what the view made is gone now, and so not among the items shown before
    const ZVariant model = unwrapped(property("model"));
    ZObject *source = objectIn(model);
    watchSource(source);
    auto show = [this](ZObject *object) {
        if (auto *item = ze_objectcast<ZTavoItem>(object)) {
            if (item->parentItem() != this) item->setParentItem(this);
            rows_.emplace_back(item);
        }
    };
    if (auto *instances = ze_objectcast<ZDekInstanceModel>(source)) {
        for (int i = 0; i < instances->count(); ++i) show(instances->object(i));
    } else if (auto *holder = dynamic_cast<ZTavoItemHolder *>(source)) {
        for (int i = 0; i < holder->heldItemCount(); ++i) show(holder->heldItem(i));
    } else {
        instances_.make(ze_objectcast<ZDekComponent>(objectIn(property("delegate"))), this, ZDekModelEntries(model),
                        [&show](ZObject *instance, int) { show(instance); });
    }
    for (ZTavoItem *item : itemsGone(shownBefore, rows_))
        if (item->parentItem() == this) {
            item->setLaidOutGeometry({});
            item->setParentItem(nullptr);
        }
    for (ZPointer<ZTavoItem> &row : rows_) row->addPropertyObserver(this, -1);
    const int count = metaObject()->indexOfProperty("count");
    const bool countChanged = storedValue(count).value<int>(-1) != rowCount();
    setStoredValue(count, ZVariant::fromValue(rowCount()));
    busy_ = false;
    placeRows();
    if (countChanged) notifyPropertyChanged(count);
    notifyPropertyChanged(metaObject()->indexOfProperty("currentItem"));
    rebuildPending_ = false; // a row that writes the model back waits for the next change
}

void ZTavoItemView::propertyChanged(ZObject *object, int index) {
    if (object == source_.data()) {
        remake();
        return;
    }
    if (object == this) { // its own size, which rows that fill it follow
        placeRounds_.note(object, index, false);
        placeRows();
        return;
    }
    static const int visible = ZTavoItemProperty::index("visible");
    const ZTavoItemProperty::Indexes &item = ZTavoItemProperty::indexes();
    if (index == item.width || index == item.height || index == visible) {
        placeRounds_.note(object, index, true);
        placeRows();
    }
}

void ZTavoItemView::objectDestroyed(ZObject *object) {
    if (object == source_.data()) source_ = nullptr;
}

void ZTavoItemView::deferredUpdate() {
    // A rebuild ends by placing the rows, so it also covers a placement that was waiting.
    if (rebuildPending_) rebuild();
    else if (placePending_) placeRows();
}
