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
    const std::vector<ZTavoItem *> &childItems() const {
        if (gapBegin_ != gapEnd_) closeGap();
        return childItems_;
    }

    // Told which child item came or went, as the child list changes and before the item announces
    // `children` changed, so that a container following its children (ZTavoChildrenWatch) keeps
    // up with one child at a time instead of walking them all. It must not change the item tree.
    class ChildObserver {
    public:
        virtual void childItemAdded(ZTavoItem *child) = 0;
        virtual void childItemRemoved(ZTavoItem *child) = 0;

    protected:
        ~ChildObserver() = default;
    };
    // One per item: the behaviour of its own class; null to stop.
    void setChildObserver(ChildObserver *observer) { childObserver_ = observer; }

    // Where the item's container (a control, a positioner) lays it out. Each of x, y, width and
    // height that the item's own binding or an assignment wrote keeps that value; the others follow
    // the layout. Without a layout the position is 0 and the size the implicit size, and so is the
    // size under a layout of the position only (a positioner's).
    struct Geometry {
        double x = 0, y = 0, width = 0, height = 0;
        bool positionOnly = false; // the item keeps its own size (width and height are not used)
        friend bool operator==(const Geometry &, const Geometry &) = default;
    };
    const std::optional<Geometry> &laidOutGeometry() const { return laidOut_; }
    void setLaidOutGeometry(std::optional<Geometry> geometry);

    // Typed access to the item's own properties, for host code.
    double width() const;
    double height() const;
    bool isEnabled() const;

private:
    void removeChildItem(ZTavoItem *child);
    void closeGap() const;
    // The parent whose child list holds this item: the `parent` property may be written before
    // the lists follow (a binding's write, then its setter), so the lists keep their own record.
    ZTavoItem *parentItem_ = nullptr;
    // The child items in the order they came. Those that leave one after another from the same
    // place (a container's items moved, oldest first, into the view that shows them; a repeater's
    // instances, newest first) leave a gap [gapBegin_, gapEnd_) that is closed once, when the list
    // is next read: N of them leave in N steps, not N squared.
    mutable std::vector<ZTavoItem *> childItems_;
    mutable size_t gapBegin_ = 0, gapEnd_ = 0;
    ChildObserver *childObserver_ = nullptr;
    std::optional<Geometry> laidOut_;
};

namespace ZTavoItemProperty {
// Absolute indexes of ZTavoItem's properties, for host code of derived classes.
int index(const char *name);
// The ones that layout and change announcements use on every change, resolved once.
struct Indexes {
    int x, y, width, height, implicitWidth, implicitHeight, children, parent, enabled;
};
const Indexes &indexes();
} // namespace ZTavoItemProperty
