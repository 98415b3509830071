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
    std::vector<ZObject *> buttons() const;
    // The group's buttons are these (the others leave it).
    void setButtons(const std::vector<ZTavoAbstractButton *> &buttons);

private:
    std::unique_ptr<ZTavoExclusiveSet> set_;
};

// `ButtonGroup.group` of a button: the group it belongs to.
class ZTavoButtonGroupAttached : public ZObject {
    ZE_OBJECT
public:
    explicit ZTavoButtonGroupAttached(ZObject *button = nullptr);
    ~ZTavoButtonGroupAttached() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZTavoButtonGroupAttached*"
    void setGroup(ZTavoButtonGroup *group);

private:
    ZObject *button_; // owns this object
    ZPointer<ZTavoButtonGroup> group_;
};
