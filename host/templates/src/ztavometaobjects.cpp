// Every template class, defined and registered from the module's class table
// (ztavotemplateclasses.def).
#include "ze/dek/zdektypes.h"
#include "ze/templates/ztavobuttons.h"
#include "ze/templates/ztavocontainers.h"
#include "ze/templates/ztavodelegates.h"
#include "ze/templates/ztavoindicators.h"
#include "ze/templates/ztavononvisual.h"
#include "ze/templates/ztavovalueinputs.h"
#include "ze/templates/ztavotext.h"
#include "ze/templates/ztavocombobox.h"
#include "ze/templates/ztavoviews.h"
#include "ze/templates/ztavopopups.h"
#include "ztavotemplatedata.h"

using namespace ZTavoTemplates;

// Every class of the module's table: its type record, meta-object and metaObject/ze_metacast,
// and the constructor of each one that is all declaration.
#define ZE_CLASS(Class, Base, declare, element) ZE_DEFINE_PLAIN_HOST_CLASS(Class, Base, declare)
#define ZE_CLASS_BY_HAND(Class, Base, declare, element) ZE_DEFINE_HOST_CLASS(Class, Base, declare)
#include "ze/templates/ztavotemplateclasses.def"
#undef ZE_CLASS
#undef ZE_CLASS_BY_HAND

namespace {
const ZHostClass templateClasses[] = {
#define ZE_CLASS(Class, Base, declare, element) ZE_HOST_CLASS_ROW(Class, element),
#define ZE_CLASS_BY_HAND ZE_CLASS
#include "ze/templates/ztavotemplateclasses.def"
#undef ZE_CLASS
#undef ZE_CLASS_BY_HAND
};

const bool templatesRegistered = [] {
    dekRegisterHostClasses("ZeTavo.Templates", templateClasses);
    dekRegisterElementWithAttached<ZTavoTumbler, ZTavoTumblerAttached>("ZeTavo.Templates", "Tumbler");
    dekRegisterElementWithAttached<ZTavoSelectionRectangle, ZTavoSelectionRectangleAttached>(
        "ZeTavo.Templates", "SelectionRectangle");
    dekRegisterElementWithAttached<ZTavoToolTip, ZTavoToolTipAttached>("ZeTavo.Templates", "ToolTip");
    dekRegisterElementWithAttached<ZTavoButtonGroup, ZTavoButtonGroupAttached>("ZeTavo.Templates", "ButtonGroup");
    // Elements that carry attached objects as well (ScrollBar, ScrollIndicator, SplitHandle).
    registerIndicatorElements();
    return true;
}();
} // namespace
