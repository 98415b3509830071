// The non-visual templates: ZTavoAction, ZTavoActionGroup and ZTavoButtonGroup. The groups make
// their members exclusive: checking one unchecks the others while `exclusive` is true.
#pragma once

#include "ze/templates/ztavobuttons.h"

class ZTavoExclusiveSet;

class ZTavoAction : public ZObject {
    ZE_OBJECT
public:
    explicit ZTavoAction(ZObject *parent = nullptr);
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoAction*"
    // Toggles a checkable, enabled action; does nothing to a disabled one.
    void trigger();
};

class ZTavoActionGroup : public ZObject {
    ZE_OBJECT
public:
    explicit ZTavoActionGroup(ZObject *parent = nullptr);
    ~ZTavoActionGroup() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoActionGroup*"
    void addAction(ZTavoAction *action);
    void removeAction(ZTavoAction *action);
    ZObject *checkedAction() const;

private:
    std::unique_ptr<ZTavoExclusiveSet> set_;
};

class ZTavoButtonGroup : public ZObject {
    ZE_OBJECT
public:
    explicit ZTavoButtonGroup(ZObject *parent = nullptr);
    ~ZTavoButtonGroup() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoButtonGroup*"
    void addButton(ZTavoAbstractButton *button);
    void removeButton(ZTavoAbstractButton *button);
    ZObject *checkedButton() const;

private:
    std::unique_ptr<ZTavoExclusiveSet> set_;
};
