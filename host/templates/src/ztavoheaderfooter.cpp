/*
 * Places a control's header at its top edge and its footer at the bottom, and reduces the content
 * area by the room they take. Changes on the control, or in the visibility of either item, lead to
 * layOut(), which first updates the followed items, then sets their geometry and finally asks the
 * control to lay out again. between() takes the two items from the last layOut(), but reads their
 * heights and the spacing afresh.
 */
#include "ze/templates/ztavoheaderfooter.h"

#include "ze/templates/ztavocontrol.h"
#include "ztavotemplatesupport.h"

#include <algorithm>
#include <string_view>

using namespace ZTavoTemplates;

ZTavoHeaderFooter::ZTavoHeaderFooter(ZTavoControl *control) : control_(control) { control->addPropertyObserver(this, -1); }

ZTavoHeaderFooter::~ZTavoHeaderFooter() {
    control_->removePropertyObserver(this);
    follow(header_, nullptr);
    follow(footer_, nullptr);
}

double ZTavoHeaderFooter::taken(const ZTavoItem *item, const char *implicitHeight) const {
    const double height = num(control_, implicitHeight);
    // A hidden item takes no room, not even the spacing; the negated comparison also catches a
    // not-a-number height.
    if (!item || !flag(item, "visible") || !(height > 0)) return 0;
    return height + num(control_, "spacing");
}

ZTavoItem::Geometry ZTavoHeaderFooter::between(const ZTavoItem::Geometry &padded) const {
    const double top = taken(header_.data(), "implicitHeaderHeight");
    const double bottom = taken(footer_.data(), "implicitFooterHeight");
    // With a padded y of 10 and height of 300, a header of 40, a footer of 30 and a spacing of 6,
    // the result has y 56 and height 300 - 46 - 36 = 218.
    return ZTavoItem::Geometry{padded.x, padded.y + top, padded.width, std::max(0.0, padded.height - top - bottom)};
}

void ZTavoHeaderFooter::follow(ZPointer<ZTavoItem> &followed, ZTavoItem *item) {
    ZTavoItem *old = followed.data();
    if (old == item) return;
    if (old) old->removePropertyObserver(this);
    followed = item;
    // An item the control no longer holds keeps no geometry of the control's.
    if (old && old != header_.data() && old != footer_.data()) old->setLaidOutGeometry({});
    // One item may serve as both header and footer; giving up one role removed the observer that
    // the other still needs.
    if (ZTavoItem *other = &followed == &header_ ? footer_.data() : header_.data(); old && old == other)
        old->addPropertyObserver(this, ZTavoItemProperty::index("visible"));
    if (item) item->addPropertyObserver(this, ZTavoItemProperty::index("visible"));
}

void ZTavoHeaderFooter::layOut() {
    follow(header_, itemProperty(control_, "header"));
    follow(footer_, itemProperty(control_, "footer"));
    const double width = control_->width();
    if (ZTavoItem *header = header_.data())
        header->setLaidOutGeometry(ZTavoItem::Geometry{0, 0, width, num(control_, "implicitHeaderHeight")});
    if (ZTavoItem *footer = footer_.data()) {
        const double h = num(control_, "implicitFooterHeight");
        footer->setLaidOutGeometry(ZTavoItem::Geometry{0, control_->height() - h, width, h});
    }
    // The content area between them moved.
    control_->relayout();
}

void ZTavoHeaderFooter::propertyChanged(ZObject *object, int index) {
    if (object != control_) return layOut(); // a header or footer shown or hidden
    const ZMetaPropertyDecl *decl = control_->metaObject()->property(index);
    static const std::string_view decisive[] = {"width", "height", "header", "footer", "implicitHeaderHeight",
                                                "implicitFooterHeight", "spacing"};
    if (decl && std::find(std::begin(decisive), std::end(decisive), decl->name) != std::end(decisive)) layOut();
}
