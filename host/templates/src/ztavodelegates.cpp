#include "ze/templates/ztavodelegates.h"

#include "ze/dek/zdekcomponent.h"
#include "ze/tavo/ztavoscene.h"
#include "ztavotemplatedata.h"
#include "ztavotemplatesupport.h"

using namespace ZTavoTemplates;

namespace ZTavoTemplates {
ZMetaObject::Data itemDelegateData() {
    // Rows do not take the keyboard focus when clicked.
    return ZClassDecl("ZTavoItemDelegate", &ZTavoAbstractButton::staticMetaObject)
        .property<bool>("highlighted", false)
        .classInfo("DefaultFocusPolicy", "NoFocus")
        .data();
}

ZMetaObject::Data swipeData() {
    const ZMetaType component(&ZDekComponent::pointerMetaType);
    const ZMetaType transition(&ZTavoTransition::pointerMetaType);
    return ZClassDecl("ZTavoSwipe", &ZObject::staticMetaObject)
        // How far the row is swiped aside: -1 (fully to the left) to 1 (fully to the right).
        .property<double>("position", 0.0)
        .property<bool>("complete", false)
        .property<bool>("enabled", true)
        // What the swipe uncovers on either side, or behind the row on both.
        .property("left", component)
        .property("right", component)
        .property("behind", component)
        // How the row moves to its position when released.
        .property("transition", transition)
        .data();
}

ZMetaObject::Data swipeDelegateData() {
    return ZClassDecl("ZTavoSwipeDelegate", &ZTavoItemDelegate::staticMetaObject)
        .property("swipe", ZMetaType(&ZTavoSwipe::pointerMetaType), {},
                  ZMetaPropertyDecl::ReadOnly | ZMetaPropertyDecl::Constant)
        .data();
}

ZMetaObject::Data checkDelegateData() {
    ZClassDecl decl("ZTavoCheckDelegate", &ZTavoItemDelegate::staticMetaObject);
    declareCheckState(decl);
    return decl.classInfo("DefaultCheckable", "true").data();
}

ZMetaObject::Data radioDelegateData() {
    return ZClassDecl("ZTavoRadioDelegate", &ZTavoItemDelegate::staticMetaObject)
        .classInfo("DefaultCheckable", "true")
        .classInfo("DefaultAutoExclusive", "true")
        .data();
}

ZMetaObject::Data switchDelegateData() {
    ZClassDecl decl("ZTavoSwitchDelegate", &ZTavoItemDelegate::staticMetaObject);
    declareSwitchPosition(decl);
    return decl.classInfo("DefaultCheckable", "true").data();
}
} // namespace ZTavoTemplates

ZTavoSwipeDelegate::ZTavoSwipeDelegate(ZObject *parent) : ZTavoItemDelegate(parent), swipe_(new ZTavoSwipe(this)) {
    setStoredValue(metaObject()->indexOfProperty("swipe"), ZVariant(ZMetaType(&ZTavoSwipe::pointerMetaType), &swipe_));
}
