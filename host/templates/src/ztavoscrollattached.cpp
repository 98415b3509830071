#include "ze/templates/ztavoscrollattached.h"

#include "ze/tavo/ztavoscene.h"
#include "ztavotemplatesupport.h"

#include <cmath>
#include <string_view>

using namespace ZTavoTemplates;

namespace {
// What a bar along one axis measures: the length in view, the content's length and where the
// view starts in it.
struct Extent {
    double view = 0, content = 0, start = 0;
};

// The part of the content in view: everything (1) when there is no content to scroll or it fits.
double visibleFraction(const Extent &e) {
    if (!(e.content > 0)) return 1.0;
    const double fraction = e.view / e.content;
    if (!(fraction < 1.0)) return 1.0; // a view that is not a number shows all it can
    return fraction > 0.0 ? fraction : 0.0;
}

double startFraction(const Extent &e) {
    if (!(e.content > 0)) return 0.0;
    const double fraction = e.start / e.content;
    return std::isfinite(fraction) ? fraction : 0.0;
}

ZTavoItem *flickableOf(ZObject *o) { return ze_objectcast<ZTavoFlickable>(o); }

// What decides the bars of the attachee or of the flickable it measures.
bool decisive(const ZObject *object, int index) {
    const ZMetaPropertyDecl *decl = object->metaObject()->property(index);
    if (!decl) return false;
    static const std::string_view names[] = {"width",         "height",          "contentWidth",   "contentHeight",
                                             "contentX",      "contentY",        "availableWidth", "availableHeight",
                                             "contentItem",   "implicitWidth",   "implicitHeight"};
    for (std::string_view name : names)
        if (name == decl->name) return true;
    return false;
}
} // namespace

ZTavoScrollAttached::ZTavoScrollAttached(ZObject *attachee)
    : ZObject(attachee), attachee_(ze_objectcast<ZTavoItem>(attachee)) {
    if (ZTavoItem *a = attachee_.data()) a->addPropertyObserver(this, -1);
    rewatch();
}

ZTavoScrollAttached::~ZTavoScrollAttached() {
    if (ZTavoItem *a = attachee_.data()) a->removePropertyObserver(this);
    if (ZObject *c = content_.data()) c->removePropertyObserver(this);
    for (auto &bar : bars_)
        if (ZTavoItem *b = bar.data()) b->removePropertyObserver(this);
}

void ZTavoScrollAttached::barWritten(bool vertical, ZObject *bar) {
    ZPointer<ZTavoItem> &slot = bars_[vertical ? Vertical : Horizontal];
    ZTavoItem *now = ze_objectcast<ZTavoItem>(bar);
    if (ZTavoItem *old = slot.data(); old && old != now) {
        old->removePropertyObserver(this);
        if (parented_[vertical ? Vertical : Horizontal].data() == old) old->setLaidOutGeometry({});
    }
    slot = now;
    if (now) now->addPropertyObserver(this, -1);
    if (!ZDeferredUpdate::defer(this)) update();
}

void ZTavoScrollAttached::rewatch() {
    ZTavoItem *a = attachee_.data();
    ZObject *content = a && !flickableOf(a) ? flickableOf(itemProperty(a, "contentItem")) : nullptr;
    if (content == content_.data()) return;
    if (ZObject *old = content_.data()) old->removePropertyObserver(this);
    content_ = content;
    if (content) content->addPropertyObserver(this, -1);
}

void ZTavoScrollAttached::propertyChanged(ZObject *object, int index) {
    if (!decisive(object, index)) return;
    // A bar's own size only moves it along the edge; the attachee's content item may be a new
    // flickable to measure.
    if (object == attachee_.data()) rewatch();
    if (!ZDeferredUpdate::defer(this)) update();
}

void ZTavoScrollAttached::objectDestroyed(ZObject *object) {
    if (object == content_.data()) content_ = nullptr;
}

void ZTavoScrollAttached::update() {
    ZTavoItem *a = attachee_.data();
    // Placing a bar announces its new size, which comes back here.
    if (!a || updating_) return;
    updating_ = true;
    ZTavoItem *flickable = flickableOf(a);
    ZObject *measured = flickable ? flickable : content_.data();
    for (Axis axis : {Horizontal, Vertical}) {
        ZTavoItem *bar = bars_[axis].data();
        if (!bar) continue;
        const bool vertical = axis == Vertical;
        Extent e;
        if (measured) {
            e = {num(measured, vertical ? "height" : "width"), num(measured, vertical ? "contentHeight" : "contentWidth"),
                 num(measured, vertical ? "contentY" : "contentX")};
        } else {
            e = {num(a, vertical ? "availableHeight" : "availableWidth"),
                 num(a, vertical ? "contentHeight" : "contentWidth"), 0.0};
        }
        bar->setProperty("size", ZVariant::fromValue(visibleFraction(e)));
        bar->setProperty("position", ZVariant::fromValue(startFraction(e)));
        place(axis, bar, flickable);
    }
    updating_ = false;
}

void ZTavoScrollAttached::place(Axis axis, ZTavoItem *bar, ZTavoItem *flickable) {
    ZPointer<ZTavoItem> &parented = parented_[axis];
    // A bar without a parent item joins the flickable; one the document places elsewhere stays.
    if (flickable && !bar->parentItem()) {
        bar->setParentItem(flickable);
        parented = bar;
    }
    if (parented.data() != bar || bar->parentItem() != flickable) return;
    const double width = flickable->width(), height = flickable->height();
    if (axis == Vertical) {
        const double thickness = num(bar, "implicitWidth");
        bar->setLaidOutGeometry(ZTavoItem::Geometry{width - thickness, 0, thickness, height});
    } else {
        const double thickness = num(bar, "implicitHeight");
        bar->setLaidOutGeometry(ZTavoItem::Geometry{0, height - thickness, width, thickness});
    }
}
