// Templates that hold other items: ZTavoContainer (a list of content children and a content size)
// and ZTavoApplicationWindow (the top-level window with its colour and palette).
#pragma once

#include "ze/templates/ztavocontrol.h"

class ZTavoContainer : public ZTavoControl {
    ZE_OBJECT
public:
    explicit ZTavoContainer(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoContainer*"

    int count() const { return int(items_.size()); }
    ZTavoItem *itemAt(int index) const;
    void addItem(ZTavoItem *item) { insertItem(count(), item); }
    // Out-of-range indexes are clamped; a null item or one already held is ignored.
    void insertItem(int index, ZTavoItem *item);
    void removeItem(int index);

private:
    void itemsChanged();
    std::vector<ZPointer<ZTavoItem>> items_;
};

class ZTavoApplicationWindow : public ZTavoItem, private ZPropertyObserver {
    ZE_OBJECT
public:
    explicit ZTavoApplicationWindow(ZObject *parent = nullptr);
    ~ZTavoApplicationWindow() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoApplicationWindow*"

    ZTavoPalette *palette() const { return palette_; }
    void itemPropertyWritten(const char *name);

private:
    void propertyChanged(ZObject *object, int propertyIndex) override;
    std::vector<std::unique_ptr<ZTavoItemLink>> links_;
    ZTavoPalette *palette_ = nullptr;
};

#include "ze/templates/ztavotemplateclasses.h"
