// ZTavoHeaderFooter: the header and footer of a page or a dialog, laid out across the control, the
// header at the top and the footer at the bottom, each as high as it wants. What lies between them
// (less the spacing beside each that is shown) is the control's content area.
#pragma once

#include "ze/tavo/ztavoitem.h"
#include "ze/zobject.h"

class ZTavoControl;

class ZTavoHeaderFooter : private ZPropertyObserver {
public:
    explicit ZTavoHeaderFooter(ZTavoControl *control);
    ~ZTavoHeaderFooter() override;
    ZTavoHeaderFooter(const ZTavoHeaderFooter &) = delete;
    ZTavoHeaderFooter &operator=(const ZTavoHeaderFooter &) = delete;

    // `padded` (the control's padded area) less the shown header and footer.
    ZTavoItem::Geometry between(const ZTavoItem::Geometry &padded) const;

private:
    void layOut();
    // How much of the height the header or footer in `item` takes from the content, spacing
    // included: none while it is hidden or has no height.
    double taken(const ZTavoItem *item, const char *implicitHeight) const;
    void follow(ZPointer<ZTavoItem> &followed, ZTavoItem *item);
    void propertyChanged(ZObject *object, int propertyIndex) override;
    ZTavoControl *control_;
    ZPointer<ZTavoItem> header_, footer_;
};
