// Templates that hold other items: ZTavoContainer (a list of content children and a content size)
// and ZTavoApplicationWindow (the top-level window with its colour and palette).
#pragma once

#include "ze/tavo/ztavoitemholder.h"
#include "ze/tavo/ztavoscene.h"
#include "ze/templates/ztavocontrol.h"

// The items a container or a menu holds, which its document's view shows (its content model).
// A change of them is announced as a change of the owner's `count`; a change of one's implicit
// size as one of the owner's content size.
class ZTavoContentItems : private ZPropertyObserver {
public:
    explicit ZTavoContentItems(ZObject *owner);
    ~ZTavoContentItems() override;
    ZTavoContentItems(const ZTavoContentItems &) = delete;
    ZTavoContentItems &operator=(const ZTavoContentItems &) = delete;

    int count() const { return items_.count(); }
    ZTavoItem *at(int index) const { return items_.at(index); }
    // Out-of-range indexes are clamped; a null item or one already held is ignored.
    void insert(int index, ZTavoItem *item);
    void remove(int index);
    // The items of a `contentData` list that are not held yet join at the end.
    void adopt(const ZVariant &list);
    // The items' implicit sizes side by side, `spacing` apart, and the tallest of them.
    double rowWidth(double spacing) const;
    double tallest() const;

private:
    void changed();
    void propertyChanged(ZObject *object, int propertyIndex) override;
    void objectDestroyed(ZObject *object) override;
    ZObject *owner_;
    ZTavoItemList items_;
};

class ZTavoContainer : public ZTavoControl, public ZTavoItemHolder {
    ZE_OBJECT
public:
    explicit ZTavoContainer(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoContainer*"

    int count() const { return content_.count(); }
    ZTavoItem *itemAt(int index) const { return content_.at(index); }
    void addItem(ZTavoItem *item) { insertItem(count(), item); }
    // Out-of-range indexes are clamped; a null item or one already held is ignored.
    void insertItem(int index, ZTavoItem *item) { content_.insert(index, item); }
    void removeItem(int index) { content_.remove(index); }
    const ZTavoContentItems &content() const { return content_; }
    ZTavoContentItems &content() { return content_; }

    int heldItemCount() const override { return count(); }
    ZTavoItem *heldItem(int index) const override { return itemAt(index); }

private:
    ZTavoContentItems content_;
};

// A window: its size, its overlay for popups (ZTavoWindow) and the items it lays out.
class ZTavoApplicationWindow : public ZTavoWindow, public ZTavoFontOwner, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoApplicationWindow(ZObject *parent = nullptr);
    ~ZTavoApplicationWindow() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoApplicationWindow*"

    ZTavoPalette *palette() const { return palette_; }
    const ZTavoInheritedFont &inheritedFont() const override { return font_; }
    void itemPropertyWritten(const char *name);

private:
    void propertyChanged(ZObject *object, int propertyIndex) override;
    std::vector<std::unique_ptr<ZTavoItemLink>> links_;
    ZTavoPalette *palette_ = nullptr;
    ZTavoInheritedFont font_{this};
};

#include "ze/templates/ztavotemplateclasses.h"
