// ZTavoItem: the base of every visual item of the scene: geometry, implicit size, visual parent,
// visibility, enabled state and opacity. Declared as data (see ztavoitem.cpp); the little
// behaviour it has is how width and height fall back to the implicit size and how `enabled`
// follows the parent.
#pragma once

#include "ze/zobject.h"

#include <optional>

class ZTavoItem : public ZObject {
    ZE_OBJECT
public:
    explicit ZTavoItem(ZObject *parent = nullptr);
    ~ZTavoItem() override;

    static const ZMetaTypeInterface pointerMetaType; // "ZTavoItem*"

    ZTavoItem *parentItem() const;
    void setParentItem(ZTavoItem *parent);
    const std::vector<ZTavoItem *> &childItems() const { return childItems_; }

    // Where the item's container (a control, a positioner) lays it out. Each of x, y, width and
    // height that the item's own binding or an assignment wrote keeps that value; the others follow
    // the layout. Without a layout the position is 0 and the size the implicit size; a side that is
    // not a number is left to that fallback (a positioner places its children but keeps their size).
    struct Geometry {
        double x = 0, y = 0, width = 0, height = 0;
        // Sides left open (not a number) are equal.
        friend bool operator==(const Geometry &a, const Geometry &b) {
            auto same = [](double p, double q) { return p == q || (p != p && q != q); };
            return same(a.x, b.x) && same(a.y, b.y) && same(a.width, b.width) && same(a.height, b.height);
        }
    };
    const std::optional<Geometry> &laidOutGeometry() const { return laidOut_; }
    void setLaidOutGeometry(std::optional<Geometry> geometry);

    // Typed access to the item's own properties, for host code.
    double width() const;
    double height() const;
    bool isEnabled() const;

private:
    std::vector<ZTavoItem *> childItems_;
    std::optional<Geometry> laidOut_;
};

namespace ZTavoItemProperty {
// Absolute indexes of ZTavoItem's properties, for host code of derived classes.
int index(const char *name);
}
