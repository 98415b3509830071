// ZTavoItem: the base of every visual item of the scene: geometry, implicit size, visual parent,
// visibility, enabled state and opacity. Declared as data (see ztavoitem.cpp); the little
// behaviour it has is how width and height fall back to the implicit size and how `enabled`
// follows the parent.
#pragma once

#include "ze/zobject.h"

class ZTavoItem : public ZObject {
    ZE_OBJECT
public:
    explicit ZTavoItem(ZObject *parent = nullptr);
    ~ZTavoItem() override;

    static const ZMetaTypeInterface pointerMetaType; // "ZTavoItem*"

    ZTavoItem *parentItem() const;
    void setParentItem(ZTavoItem *parent);
    const std::vector<ZTavoItem *> &childItems() const { return childItems_; }

    // Typed access to the item's own properties, for host code.
    double width() const;
    double height() const;
    bool isEnabled() const;

private:
    std::vector<ZTavoItem *> childItems_;
};

namespace ZTavoItemProperty {
// Absolute indexes of ZTavoItem's properties, for host code of derived classes.
int index(const char *name);
}
